#include <gtest/gtest.h>

#include "platform/PlatformClasses.h"
#include "platform/text/Label.h"

namespace bd {
namespace {

// Two classes of one name would make scene files ambiguous: the registry stops the program in
// every build (not only in debug ones) and says what to fix.
TEST(ClassRegistryDeathTest, ASecondClassOfTheSameNameStopsTheProgramWithWhatToFix) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ClassRegistry registry;
  RegisterPlatformClasses(registry);
  EXPECT_NE(registry.Find("Label"), nullptr);
  EXPECT_DEATH(registry.Add(Label::Info()), "two component classes share a name: rename one");
}

}  // namespace
}  // namespace bd
