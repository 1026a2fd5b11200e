// The scene files' YAML reader: what tree a text gives (kinds, text, tags, places, aliases), and
// where and why a text that is not YAML is refused, alone and through the loader.

#include "backends/yaml/YamlTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameSetup.h"
#include "backends/yaml/SceneLoader.h"
#include "support/TempDir.h"

namespace bd {
namespace {

struct Parsed {
  yaml::Document doc;
  yaml::ParseError error;
  bool ok = false;
};

// The result lives on the heap, so document, error and flag are handed over together and the
// document itself is neither copied nor moved. The default depth equals the limit named in the
// loader's message.
std::unique_ptr<Parsed> Read(const std::string& text, int maxDepth = 64) {
  auto p = std::make_unique<Parsed>();
  p->ok = yaml::Parse(text, p->doc, p->error, maxDepth);
  return p;
}

std::string Place(yaml::Mark m) { return std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1); }

TEST(YamlTreeTest, ScalarsNullsAndTagsReadAsTheLoaderExpects) {
  const auto p = Read(
      "plain: LVL 1\n"
      "quoted: \"A\\tB\\u00e9\"\n"
      "single: 'it''s'\n"
      "number: -2.5\n"
      "tilde: ~\n"
      "nullWord: null\n"
      "empty:\n"
      "quotedTilde: \"~\"\n"
      "str: !!str 3\n"
      "literal: |\n  one\n  two\n"
      "folded: >\n  one\n  two\n");
  ASSERT_TRUE(p->ok) << p->error.message;
  const yaml::Node root = p->doc.root();
  ASSERT_TRUE(root.IsMap());
  EXPECT_EQ(root.size(), 11u);
  // The tag tells how the text was written: "?" for a plain scalar, "!" for a quoted or block one,
  // the full name for an explicit !!str. So "~" in quotes stays text, while a bare ~ is null, with
  // neither text nor tag. The folded block joins its lines with a space and keeps the final break.
  const struct {
    const char* key;
    bool null;
    const char* text;
    const char* tag;
  } cases[] = {
      {"plain", false, "LVL 1", "?"},       {"quoted", false, "A\tB\xc3\xa9", "!"},
      {"single", false, "it's", "!"},       {"number", false, "-2.5", "?"},
      {"tilde", true, "", ""},              {"nullWord", true, "", ""},
      {"empty", true, "", ""},              {"quotedTilde", false, "~", "!"},
      {"str", false, "3", "tag:yaml.org,2002:str"}, {"literal", false, "one\ntwo\n", "!"},
      {"folded", false, "one two\n", "!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const yaml::Node n = root[c.key];
    ASSERT_TRUE(n);
    EXPECT_EQ(n.IsNull(), c.null);
    EXPECT_EQ(n.IsScalar(), !c.null);
    EXPECT_EQ(n.Scalar(), c.text);
    EXPECT_EQ(n.Tag(), c.tag);
  }
}

TEST(YamlTreeTest, ListsMapsAndPlacesComeInFileOrder) {
  const auto p = Read(
      "objects:\n"
      "  - name: A\n"
      "    position: [1, 2, 3]\n"
      "  - {name: B, tag: Player}\n");
  ASSERT_TRUE(p->ok) << p->error.message;
  const yaml::Node objects = p->doc.root()["objects"];
  ASSERT_TRUE(objects.IsSequence());
  ASSERT_EQ(objects.size(), 2u);
  // A block list is placed at its first dash and a block map at its first key, hence 2:3 for the
  // list and 2:5 for the map in its first item. Flow lists and maps are placed at their opening
  // bracket.
  EXPECT_EQ(Place(objects.Mark()), "2:3");
  EXPECT_EQ(Place(objects[0].Mark()), "2:5");
  EXPECT_EQ(Place(objects[0]["position"].Mark()), "3:15");
  EXPECT_EQ(Place(objects[0]["position"][2].Mark()), "3:22");
  EXPECT_EQ(objects[0]["position"][2].Scalar(), "3");
  EXPECT_EQ(Place(objects[1].Mark()), "4:5");
  std::string keys;
  for (const auto& kv : objects[1]) keys += kv.first.Scalar() + "=" + kv.second.Scalar() + " ";
  EXPECT_EQ(keys, "name=B tag=Player ");
  std::string names;
  for (const yaml::Node& o : objects) names += o["name"].Scalar();
  EXPECT_EQ(names, "AB");
  // What is not there is no node, with no place, whatever is asked of it.
  EXPECT_FALSE(objects[2]);
  EXPECT_FALSE(objects[0]["colour"]);
  // A key asked of a scalar or of a list finds nothing, just as an absent key does, so lookups can
  // be chained without a check at each step.
  EXPECT_FALSE(objects[0]["name"]["deeper"]);
  EXPECT_FALSE(objects["name"]);
  EXPECT_EQ(objects[0]["colour"].Mark().line, -1);
  EXPECT_EQ(objects[0]["colour"].size(), 0u);
  EXPECT_EQ(objects[0]["colour"].begin(), objects[0]["colour"].end());
}

TEST(YamlTreeTest, AnAliasIsItsAnchorsNodeAndRepeatedOrMergeKeysStayAsWritten) {
  const auto p = Read(
      "parts: &blade [{name: Saw}]\n"
      "again: *blade\n"
      "twice: 1\n"
      "twice: 2\n"
      "base: &b {x: 1}\n"
      "merged: {<<: *b, y: 2}\n"
      "self: &s [*s]\n");
  ASSERT_TRUE(p->ok) << p->error.message;
  const yaml::Node root = p->doc.root();
  // Comparing data() shows that the alias is the very same node; equal text would also pass for a
  // copy.
  EXPECT_EQ(root["again"].data(), root["parts"].data());
  EXPECT_EQ(Place(root["again"].Mark()), "1:8");  // the anchor's place: where the text is
  EXPECT_EQ(root.size(), 7u);
  EXPECT_EQ(root["twice"].Scalar(), "1");  // the first of two
  const yaml::Node merged = root["merged"];
  // The merge key is an ordinary entry: the two are "<<" and y, and x is reached through "<<"
  // alone.
  EXPECT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged["<<"].data(), root["base"].data());
  EXPECT_FALSE(merged["x"]);
  // This list holds itself, so code that walks the whole tree needs a depth limit to come to an
  // end.
  EXPECT_EQ(root["self"][0].data(), root["self"].data());
}

TEST(YamlTreeTest, OnlyTheFirstDocumentIsReadAndNoDocumentIsNull) {
  // The second document has an unclosed list, so success here shows that the reader stops after
  // the first.
  const auto two = Read("--- {a: 1}\n--- [unclosed\n");
  ASSERT_TRUE(two->ok) << two->error.message;
  EXPECT_EQ(two->doc.root()["a"].Scalar(), "1");
  for (const char* none : {"", "# a comment only\n", "---\n"}) {
    SCOPED_TRACE(none);
    const auto p = Read(none);
    ASSERT_TRUE(p->ok) << p->error.message;
    EXPECT_TRUE(p->doc.root().IsNull());
  }
}

TEST(YamlTreeTest, TextThatIsNotYamlIsRefusedAtItsPlace) {
  const struct {
    const char* what;
    const char* text;
    const char* place;
    const char* message;
  } cases[] = {
      {"an unclosed list", "a: [1, 2\nb: 3\n", "2:2", "did not find expected ',' or ']'"},
      {"an unclosed quote", "a: \"open\n", "2:1", "found unexpected end of stream"},
      {"an unknown alias", "a: 1\nb: *nowhere\n", "2:4", "the referenced anchor is not defined"},
      {"a tab for indentation", "a:\n\t- b\n", "2:1", "found character that cannot start any token"},
      {"a key out of line", "a:\n  b: 1\n c: 2\n", "3:2", "did not find expected key"},
      {"a stray closing bracket", "a: ]\n", "1:4", "did not find expected node content"},
      {"a control character", "a: 1\nb: \xc3\xa9\x01\n", "2:5", "control characters are not allowed (0x1)"},
      {"broken UTF-8", "a: 1\nbb: \xff\n", "2:5", "invalid leading UTF-8 octet (0xFF)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = Read(c.text);
    ASSERT_FALSE(p->ok);
    EXPECT_FALSE(p->error.tooDeep);
    EXPECT_EQ(Place(p->error.mark), c.place) << p->error.message;
    EXPECT_NE(p->error.message.find(c.message), std::string::npos) << p->error.message;
  }
}

// The limit counts nested collections, the outer map included, but not the scalar inside. With a
// limit of 4 the map and three lists fit; a fourth list is level five and opens at column 7.
TEST(YamlTreeTest, NestingPastTheLimitStopsTheReadAtTheFirstListTooDeep) {
  const auto fits = Read("a: [[[x]]]\n", 4);
  EXPECT_TRUE(fits->ok) << fits->error.message;
  const auto deep = Read("a: [[[[x]]]]\n", 4);
  ASSERT_FALSE(deep->ok);
  EXPECT_TRUE(deep->error.tooDeep);
  EXPECT_EQ(Place(deep->error.mark), "1:7");
}

class YamlSceneErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAllClasses(registry); }
  SceneRegistry registry;
};

TEST_F(YamlSceneErrorTest, AFileThatIsNotYamlIsOneMessageNamingTheFileAndPlace) {
  // In the second case the map is level 1 and the first bracket stands at column 10, so 63 lists
  // reach level 64 and the next, at column 10 + 63 = 73, is refused.
  const struct {
    const char* what;
    std::string yaml;
    std::string message;
  } cases[] = {
      {"an unclosed list", "objects:\n  - {name: A, position: [1, 2\n",
       "bad.yaml:3:1: did not find expected ',' or ']' (while parsing a flow sequence from 2:25)"},
      {"lists nested past the limit", "objects: " + std::string(70, '[') + std::string(70, ']') + "\n",
       "bad.yaml:1:73: the scene nests more than 64 levels deep (an alias inside its own anchor?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SceneLoadResult r = SceneLoader(registry).LoadString(c.yaml, "bad.yaml");
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], c.message);
  }
}

TEST_F(YamlSceneErrorTest, AnIncludedFileThatIsNotYamlIsNamedWithItsOwnPlace) {
  const bdtest::TempDir dir("bd-yaml-include");
  std::filesystem::create_directories(dir.path() + "/level");
  std::ofstream(dir.File("level.yaml")) << "include: [level/part.yaml]\nobjects:\n  - name: A\n";
  std::ofstream(dir.File("level/part.yaml")) << "objects:\n  - name: 'B\n";
  const SceneLoadResult r = SceneLoader(registry).LoadFile(dir.File("level.yaml"));
  EXPECT_FALSE(r.ok());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(r.errors[0].starts_with(dir.File("level/part.yaml") + ":3:1: ")) << r.errors[0];
}

}  // namespace
}  // namespace bd
