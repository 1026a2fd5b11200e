/*
 * Pins the byte format of a saved Player from both sides: EncodePlayer must produce one exact
 * stream, and DecodePlayer must accept streams of the same structure from other writers and return
 * an empty result for the rest. StandardStream supplies bytes that don't pass through
 * EncodePlayer, so a mistake shared by encoder and decoder can't hide. Offsets follow from the
 * layout: 22 bytes come before the library name's length prefix and 34 from the class record to
 * the end, so a stream is 56 bytes plus prefix and name.
 */
#include "progress/Player.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace game {
namespace {

using Bytes = std::vector<uint8_t>;

// Goes through unsigned so that shifting a negative number gives its two's complement bytes,
// lowest first: -5 becomes FB FF FF FF.
void Append32(Bytes& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
}

void AppendText(Bytes& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// A writer of the same record sequence, written from the format's description and independent of
// EncodePlayer, with every field open to change so that each test can break exactly one thing.
struct StandardStream {
  uint8_t headerRecord = 0x00;
  // Must equal objectId below, just as libraryId must equal memberLibraryId, or the stream is
  // refused. The defaults 7 and 3 differ from the 1 and 2 that EncodePlayer writes, so a decoder
  // expecting fixed ids would fail.
  int32_t rootId = 7;
  int32_t headerId = -1;
  int32_t major = 1;
  int32_t minor = 0;
  uint8_t libraryRecord = 0x0C;
  int32_t libraryId = 3;
  std::string libraryName = "Other.Runtime, Version=4.2.0.0, Culture=neutral, PublicKeyToken=null";
  // When set, written instead of the library name's computed length prefix.
  std::optional<Bytes> rawNamePrefix;
  uint8_t classRecord = 0x05;
  int32_t objectId = 7;
  std::string className = "Player";
  // Just the number written: Write() puts out one member whatever this says.
  int32_t memberCount = 1;
  std::string memberName = "_level";
  uint8_t binaryType = 0x00;
  uint8_t primitiveType = 0x08;
  int32_t memberLibraryId = 3;
  int32_t value = 42;
  // Resetting it leaves out the final byte altogether, which differs from writing a wrong one.
  std::optional<uint8_t> end = 0x0B;

  // Writes the length in groups of seven bits, lowest first, with the top bit set while more
  // follow. 300 is 0x12C: the low seven bits 0x2C become 0xAC, and the remaining 2 is the last
  // group. The loop tests at its end so that an empty string still gets its single 0 byte.
  static void AppendLengthPrefixed(Bytes& out, std::string_view s) {
    size_t n = s.size();
    do {
      uint8_t group = n & 0x7F;
      n >>= 7;
      if (n) group |= 0x80;
      out.push_back(group);
    } while (n);
    AppendText(out, s);
  }

  Bytes Write() const {
    Bytes out;
    out.push_back(headerRecord);
    Append32(out, rootId);
    Append32(out, headerId);
    Append32(out, major);
    Append32(out, minor);
    out.push_back(libraryRecord);
    Append32(out, libraryId);
    // The name is written in full whatever the raw prefix claims, so prefix and data can be made
    // to disagree.
    if (rawNamePrefix) {
      out.insert(out.end(), rawNamePrefix->begin(), rawNamePrefix->end());
      AppendText(out, libraryName);
    } else {
      AppendLengthPrefixed(out, libraryName);
    }
    out.push_back(classRecord);
    Append32(out, objectId);
    AppendLengthPrefixed(out, className);
    Append32(out, memberCount);
    AppendLengthPrefixed(out, memberName);
    out.push_back(binaryType);
    out.push_back(primitiveType);
    Append32(out, memberLibraryId);
    Append32(out, value);
    if (end) out.push_back(*end);
    return out;
  }
};

// The stream's bytes from the class record on, for level 1 (ids 1 and 2).
const Bytes kLevelOneTail = {0x05, 0x01, 0x00, 0x00, 0x00, 0x06, 0x50, 0x6C, 0x61, 0x79, 0x65, 0x72,
                             0x01, 0x00, 0x00, 0x00, 0x06, 0x5F, 0x6C, 0x65, 0x76, 0x65, 0x6C, 0x00,
                             0x08, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0B};

TEST(PlayerEncodeTest, WritesTheExactStreamForTheGame) {
  const std::string name = kGameLibraryName;
  ASSERT_LT(name.size(), 128u);  // so its length prefix is one byte
  const size_t n = 1 + name.size();

  // The 17 header bytes (record type, root id 1, header id -1, version 1 and 0), then the library
  // record type and library id 2.
  Bytes expected = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x02, 0x00, 0x00, 0x00};
  expected.push_back(uint8_t(name.size()));
  AppendText(expected, name);
  expected.insert(expected.end(), kLevelOneTail.begin(), kLevelOneTail.end());

  const Bytes bytes = EncodePlayer(Player(1), kGameLibraryName);
  EXPECT_EQ(bytes.size(), 56 + n);
  EXPECT_EQ(bytes, expected);
}

TEST(PlayerEncodeTest, WritesTheLevelAsLittleEndianTwosComplement) {
  const Bytes bytes = EncodePlayer(Player(-5), kGameLibraryName);
  // Offset of the class record, counting one byte of length prefix. The value starts 29 bytes
  // further on, after the record type, object id, class name, member count, member name, two type
  // bytes and library id: 1+4+7+4+7+1+1+4.
  const size_t c = 22 + 1 + std::strlen(kGameLibraryName);
  ASSERT_EQ(bytes.size(), c + 34);
  EXPECT_EQ(Bytes(bytes.begin() + long(c) + 29, bytes.begin() + long(c) + 33),
            (Bytes{0xFB, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bytes.back(), 0x0B);
}

TEST(PlayerEncodeTest, LongLibraryNameTakesATwoByteLengthPrefix) {
  const std::string name(200, 'x');
  const Bytes bytes = EncodePlayer(Player(1), name);
  // 202 is the two prefix bytes plus the 200 characters of the name.
  ASSERT_EQ(bytes.size(), 56u + 202u);
  EXPECT_EQ(bytes[22], 0xC8);  // 200 = 0x48 | continuation, then 1
  EXPECT_EQ(bytes[23], 0x01);
  EXPECT_EQ(std::string(bytes.begin() + 24, bytes.begin() + 224), name);
  EXPECT_EQ(Bytes(bytes.begin() + 224, bytes.end()), kLevelOneTail);
}

TEST(PlayerDecodeTest, RoundTripsEveryLevel) {
  // Zero, negative numbers and both ends of the range decode like any other: the decoder sets no
  // limits on the level.
  for (int level : {0, 1, -5, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(level);
    const auto p = DecodePlayer(EncodePlayer(Player(level), kGameLibraryName));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->level(), level);
  }
}

TEST(PlayerDecodeTest, AcceptsOtherWritersOfTheSameRecords) {
  struct Case {
    const char* what;
    Bytes bytes;
    int level;
  };
  Bytes trailing = EncodePlayer(Player(9), kGameLibraryName);
  // The extra bytes begin with a second end marker; decoding must stop at the first and ignore
  // what follows.
  trailing.insert(trailing.end(), {0x0B, 0x00, 0xFF, 0x05});

  StandardStream emptyName;
  emptyName.libraryName = "";
  StandardStream longName;
  longName.libraryName = std::string(300, 'n');
  // Five groups carrying 3: not the shortest form, but within the five the format allows.
  StandardStream fiveGroupPrefix;
  fiveGroupPrefix.libraryName = "abc";
  // 0x83 carries the 3 and a continuation bit, the three 0x80 add nothing but ask for more, and
  // 0x00 ends the number.
  fiveGroupPrefix.rawNamePrefix = Bytes{0x83, 0x80, 0x80, 0x80, 0x00};
  StandardStream negativeIds;
  // Ids are compared with each other, not checked for sign or range.
  negativeIds.rootId = negativeIds.objectId = -3;
  negativeIds.libraryId = negativeIds.memberLibraryId = INT32_MIN;

  const Case cases[] = {
      {"another library name", EncodePlayer(Player(12), "Somewhere.Else, Version=0.1"), 12},
      {"bytes after the end marker", trailing, 9},
      {"standard writer, other ids", StandardStream{}.Write(), 42},
      {"empty library name", emptyName.Write(), 42},
      {"library name of 300 bytes", longName.Write(), 42},
      {"five-group length prefix", fiveGroupPrefix.Write(), 42},
      {"negative ids that agree", negativeIds.Write(), 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = DecodePlayer(c.bytes);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->level(), c.level);
  }
}

TEST(PlayerDecodeTest, RejectsEveryTruncation) {
  for (const Bytes& full : {EncodePlayer(Player(3), kGameLibraryName), StandardStream{}.Write()}) {
    // Proves the untouched stream decodes, so the refusals below are due to the cut alone.
    ASSERT_TRUE(DecodePlayer(full).has_value());
    // Runs from no bytes at all up to a stream that lacks just its end marker.
    for (size_t len = 0; len < full.size(); ++len) {
      SCOPED_TRACE(len);
      EXPECT_FALSE(DecodePlayer(std::span(full.data(), len)).has_value());
    }
  }
}

TEST(PlayerDecodeTest, RejectsStreamsThatDifferInStructure) {
  using Edit = void (*)(StandardStream&);
  struct Case {
    const char* what;
    Edit edit;
  };
  // Each row breaks one rule of a stream that otherwise decodes. Among the prefixes, FF FF FF FF
  // 0F is 0xFFFFFFFF, or -1 as a signed length; 80 80 80 80 08 sets bit 31 alone, one past the
  // largest signed length; and AC 02 claims 300 bytes where 102 are left, 68 of name and 34 after
  // it.
  const Case cases[] = {
      {"other first record", [](StandardStream& s) { s.headerRecord = 0x01; }},
      {"header id", [](StandardStream& s) { s.headerId = 1; }},
      {"major version", [](StandardStream& s) { s.major = 2; }},
      {"minor version", [](StandardStream& s) { s.minor = 1; }},
      {"no library record", [](StandardStream& s) { s.libraryRecord = 0x05; }},
      {"class record kind ClassWithMembers", [](StandardStream& s) { s.classRecord = 0x03; }},
      {"class record kind SystemClass", [](StandardStream& s) { s.classRecord = 0x04; }},
      {"object id is not the root", [](StandardStream& s) { s.objectId = 8; }},
      {"class name", [](StandardStream& s) { s.className = "Playerx"; }},
      {"class name case", [](StandardStream& s) { s.className = "player"; }},
      {"two members", [](StandardStream& s) { s.memberCount = 2; }},
      {"no members", [](StandardStream& s) { s.memberCount = 0; }},
      {"member name", [](StandardStream& s) { s.memberName = "level"; }},
      {"member of type String", [](StandardStream& s) { s.binaryType = 0x01; }},
      {"member of type Object", [](StandardStream& s) { s.binaryType = 0x02; }},
      {"primitive Int64", [](StandardStream& s) { s.primitiveType = 0x09; }},
      {"primitive UInt32", [](StandardStream& s) { s.primitiveType = 0x0F; }},
      {"primitive of code 0C", [](StandardStream& s) { s.primitiveType = 0x0C; }},
      {"library id mismatch", [](StandardStream& s) { s.memberLibraryId = 4; }},
      {"missing end marker", [](StandardStream& s) { s.end.reset(); }},
      {"other record after the value", [](StandardStream& s) { s.end = 0x0C; }},
      {"length prefix of six groups",
       [](StandardStream& s) {
         // The groups add up to 1, the true length of "a", so the sixth group is the sole reason
         // for refusal.
         s.libraryName = "a";
         s.rawNamePrefix = Bytes{0x81, 0x80, 0x80, 0x80, 0x80, 0x00};
       }},
      {"length prefix of a negative length",
       [](StandardStream& s) { s.rawNamePrefix = Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}; }},
      {"length prefix of 2^31",
       [](StandardStream& s) { s.rawNamePrefix = Bytes{0x80, 0x80, 0x80, 0x80, 0x08}; }},
      {"length beyond the data",
       [](StandardStream& s) { s.rawNamePrefix = Bytes{0xAC, 0x02}; }},  // 300
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, so edits don't pile up.
    StandardStream s;
    c.edit(s);
    EXPECT_FALSE(DecodePlayer(s.Write()).has_value());
  }
}

TEST(PlayerDecodeTest, RejectsALengthPrefixThatRunsPastTheEnd) {
  Bytes bytes = StandardStream{}.Write();
  bytes.resize(22);  // up to and including the library id
  // The last byte of each prefix has its continuation bit set, so the reader needs one more byte
  // than there is.
  for (const Bytes& prefix : {Bytes{0x80}, Bytes{0xFF, 0xFF}, Bytes{0x80, 0x80, 0x80, 0x80}}) {
    Bytes b = bytes;
    b.insert(b.end(), prefix.begin(), prefix.end());
    EXPECT_FALSE(DecodePlayer(b).has_value());
  }
}

TEST(PlayerDecodeTest, EveryByteOutsideTheNameAndValueMatters) {
  const Bytes good = EncodePlayer(Player(5), kGameLibraryName);
  const size_t nameBegin = 23;
  const size_t nameEnd = nameBegin + std::strlen(kGameLibraryName);
  // The last five bytes are the four of the value and the end marker.
  const size_t valueBegin = good.size() - 5;
  for (size_t i = 0; i < good.size(); ++i) {
    // Any library name and any level are valid, so changes there still decode. The name's length
    // prefix at offset 22 is not skipped: changing it moves the place where the class record is
    // expected.
    if ((i >= nameBegin && i < nameEnd) || (i >= valueBegin && i < valueBegin + 4)) continue;
    // Flips the lowest and the highest bit in turn, the latter being the continuation bit in a
    // length prefix and the sign in the last byte of an integer.
    for (uint8_t flip : {0x01, 0x80}) {
      SCOPED_TRACE(testing::Message() << "offset " << i << " xor " << int(flip));
      Bytes b = good;
      b[i] ^= flip;
      EXPECT_FALSE(DecodePlayer(b).has_value());
    }
  }
}

TEST(PlayerDecodeTest, RejectsEmptyAndForeignData) {
  EXPECT_FALSE(DecodePlayer({}).has_value());
  const std::string text = "{\"level\": 3}";
  // Views the characters as bytes; the first is '{', not the 0x00 that opens a stream.
  EXPECT_FALSE(DecodePlayer(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
                   .has_value());
}

}  // namespace
}  // namespace game
