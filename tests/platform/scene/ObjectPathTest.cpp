/*
 * Checks the path syntax and the upward match against a chain of parents. Problem gives the reason
 * a text is not a path, and Parse must yield a value exactly when there is no such reason. EndsAt
 * then walks from a leaf towards the root through two callables, so it can be tested on plain
 * nodes without a scene.
 */
#include "platform/scene/ObjectPath.h"

#include <gtest/gtest.h>

#include <string>

namespace bd {
namespace {

struct PathCase {
  const char* text;
  const char* problem;  // nullptr: a path
};

TEST(ObjectPathTest, APathIsNamesJoinedBySlashesNoneOfThemEmpty) {
  const PathCase cases[] = {
      {"Runner", nullptr},
      {"Runner/BOX", nullptr},
      {"Canvas/Menu/KickPanel/KickButton", nullptr},
      {"Main Camera", nullptr},
      {"../x", nullptr},  // dots are plain characters
      {"", "it is empty"},
      {"/", "it starts with '/'"},
      {"/Canvas", "it starts with '/'"},
      {"Canvas/Bar/", "it ends with '/'"},
      {"A//B", "it has an empty name between two '/'"},
  };
  for (const PathCase& c : cases) {
    const char* problem = ObjectPath::Problem(c.text);
    // A null on either side becomes "a path", because a std::string cannot be built from a null
    // pointer and a mismatch should print readably.
    EXPECT_EQ(std::string(problem ? problem : "a path"), std::string(c.problem ? c.problem : "a path")) << c.text;
    const auto parsed = ObjectPath::Parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.problem == nullptr) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->text(), c.text);
    }
  }
}

// Parents are held by plain pointer, so they must outlive their children; a null parent marks the
// root.
struct Node {
  std::string name;
  const Node* parent;
};

TEST(ObjectPathTest, APathEndsAtTheObjectWhoseNamesFromItUpwardAreItsOwnInReverse) {
  const Node canvas{"Canvas", nullptr}, menu{"Menu", &canvas}, play{"Play", &menu};
  struct Case {
    const char* path;
    const Node* leaf;
    bool endsThere;
  };
  // For Canvas/Play, Play matches the leaf, but the next name up is Menu, not Canvas, so the match
  // fails. Canvas/Menu does not match Play because the last name must be the leaf's own.
  const Case cases[] = {
      {"Play", &play, true},
      {"Menu/Play", &play, true},
      {"Canvas/Menu/Play", &play, true},
      {"Canvas/Play", &play, false},       // the names are consecutive parents
      {"Top/Canvas/Menu/Play", &play, false},  // more names than ancestors
      {"Menu", &play, false},
      {"Canvas/Menu", &menu, true},
      {"Pla", &play, false},
      {"Play/", &play, false},  // not a path: never ends anywhere
  };
  auto nameOf = [](const Node& n) -> const std::string& { return n.name; };
  auto parentOf = [](const Node& n) { return n.parent; };
  for (const Case& c : cases) {
    const auto path = ObjectPath::Parse(c.path);
    // A text that does not parse gives no path, and the && turns that into false without calling
    // EndsAt.
    EXPECT_EQ(path && path->EndsAt(c.leaf, nameOf, parentOf), c.endsThere) << c.path;
  }
  EXPECT_FALSE(ObjectPath().EndsAt(&play, nameOf, parentOf)) << "the empty path names nothing";
}

}  // namespace
}  // namespace bd
