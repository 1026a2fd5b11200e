#include "progress/Player.h"

#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace game {

namespace {

// Record kinds and type codes of the binary record stream.
constexpr uint8_t kSerializationHeader = 0x00;
constexpr uint8_t kClassWithMembersAndTypes = 0x05;
constexpr uint8_t kMessageEnd = 0x0B;
constexpr uint8_t kBinaryLibrary = 0x0C;
constexpr uint8_t kBinaryTypePrimitive = 0x00;
constexpr uint8_t kPrimitiveInt32 = 0x08;

constexpr int32_t kHeaderId = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;
// The ids the game writes; a reader accepts any, as long as the records agree with each other.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;

constexpr std::string_view kClassName = "Player";
constexpr std::string_view kMemberName = "_level";

class Writer {
 public:
  void Byte(uint8_t b) { out_.push_back(b); }

  void Int32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(u >> (8 * i)));
  }

  // Byte length as a 7-bit varint (low group first), then the bytes.
  void String(std::string_view s) {
    if (s.size() > size_t(INT32_MAX)) throw std::length_error("record string too long");
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      out_.push_back(uint8_t(n | 0x80));
      n >>= 7;
    }
    out_.push_back(uint8_t(n));
    out_.insert(out_.end(), s.begin(), s.end());
  }

  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// Every read checks the remaining length first; a failed read leaves the reader unusable, which
// the callers honour by returning at once.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::optional<uint8_t> Byte() {
    if (pos_ >= bytes_.size()) return std::nullopt;
    return bytes_[pos_++];
  }

  std::optional<int32_t> Int32() {
    if (bytes_.size() - pos_ < 4) return std::nullopt;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(bytes_[pos_ + size_t(i)]) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(u);
  }

  // At most five groups, and the value must fit a non-negative int32: the fifth group may carry
  // only the top three bits. The string itself must lie wholly within the data.
  std::optional<std::string_view> String() {
    uint32_t length = 0;
    for (int group = 0;; ++group) {
      const auto b = Byte();
      if (!b) return std::nullopt;
      if (group == 4) {
        if (*b > 0x07) return std::nullopt;
        length |= uint32_t(*b) << 28;
        break;
      }
      length |= uint32_t(*b & 0x7F) << (7 * group);
      if (!(*b & 0x80)) break;
    }
    if (bytes_.size() - pos_ < length) return std::nullopt;
    const std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
    pos_ += length;
    return s;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

template <typename T>
bool Is(const std::optional<T>& v, const std::type_identity_t<T>& expected) {
  return v && *v == expected;
}

}  // namespace

std::vector<uint8_t> EncodePlayer(const Player& p, std::string_view libraryName) {
  Writer w;
  w.Byte(kSerializationHeader);
  w.Int32(kRootId);
  w.Int32(kHeaderId);
  w.Int32(kMajorVersion);
  w.Int32(kMinorVersion);

  w.Byte(kBinaryLibrary);
  w.Int32(kLibraryId);
  w.String(libraryName);

  w.Byte(kClassWithMembersAndTypes);
  w.Int32(kRootId);
  w.String(kClassName);
  w.Int32(1);  // member count
  w.String(kMemberName);
  w.Byte(kBinaryTypePrimitive);
  w.Byte(kPrimitiveInt32);
  w.Int32(kLibraryId);

  w.Int32(p.level());
  w.Byte(kMessageEnd);
  return w.Take();
}

std::optional<Player> DecodePlayer(std::span<const uint8_t> bytes) {
  Reader r(bytes);

  if (!Is(r.Byte(), kSerializationHeader)) return std::nullopt;
  const auto rootId = r.Int32();
  if (!rootId) return std::nullopt;
  if (!Is(r.Int32(), kHeaderId)) return std::nullopt;
  if (!Is(r.Int32(), kMajorVersion)) return std::nullopt;
  if (!Is(r.Int32(), kMinorVersion)) return std::nullopt;

  if (!Is(r.Byte(), kBinaryLibrary)) return std::nullopt;
  const auto libraryId = r.Int32();
  if (!libraryId) return std::nullopt;
  if (!r.String()) return std::nullopt;  // the library's name: any will do

  if (!Is(r.Byte(), kClassWithMembersAndTypes)) return std::nullopt;
  if (!Is(r.Int32(), *rootId)) return std::nullopt;
  if (!Is(r.String(), kClassName)) return std::nullopt;
  if (!Is(r.Int32(), 1)) return std::nullopt;  // member count
  if (!Is(r.String(), kMemberName)) return std::nullopt;
  if (!Is(r.Byte(), kBinaryTypePrimitive)) return std::nullopt;
  if (!Is(r.Byte(), kPrimitiveInt32)) return std::nullopt;
  if (!Is(r.Int32(), *libraryId)) return std::nullopt;

  const auto level = r.Int32();
  if (!level) return std::nullopt;
  if (!Is(r.Byte(), kMessageEnd)) return std::nullopt;
  return Player(*level);
}

}  // namespace game
