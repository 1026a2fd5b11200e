#include "backends/yaml/SceneRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "backends/yaml/MachineSection.h"
#include "backends/yaml/SceneLoader.h"
#include "platform/PlatformClasses.h"
#include "platform/machine/ActionRegistry.h"
#include "platform/machine/BuiltinActions.h"

namespace bd {
namespace {

// A scene with a flow whose one state uses the game's touch action.
constexpr const char* kTouchFlow = R"(objects:
  - name: Flow
machines:
  M: {states: {A: {actions: [{TouchObjectEvent2: {gameObject: owner}}]}}}
)";

std::vector<std::string> Errors(const SceneRegistry& registry) {
  return SceneLoader(registry).LoadString(kTouchFlow, "flow.yaml").errors;
}

// Each registry knows only what was added to it: one program (or test) may hold several, and a
// load never sees another's actions or sections.
TEST(SceneRegistryTest, ALoadSeesOnlyTheActionsAndSectionsOfItsOwnRegistry) {
  SceneRegistry full;
  RegisterAllClasses(full);
  EXPECT_TRUE(Errors(full).empty()) << Errors(full)[0];

  SceneRegistry platformOnly;
  RegisterPlatformClasses(platformOnly.classes);
  RegisterPlatformActions(platformOnly.actions);
  RegisterMachineSection(platformOnly.sections, platformOnly.actions);
  EXPECT_EQ(Errors(platformOnly), std::vector<std::string>{"flow.yaml:4:31: unknown action \"TouchObjectEvent2\""});

  SceneRegistry noSections;
  RegisterPlatformClasses(noSections.classes);
  EXPECT_EQ(Errors(noSections), std::vector<std::string>{"flow.yaml:3:1: unknown section \"machines\""});
}

// Two entries under one name would make a scene file ambiguous: like the class registry, each
// table stops the program in every build and says what to fix.
TEST(SceneRegistryDeathTest, ASecondEntryOfTheSameNameStopsTheProgramWithWhatToFix) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SceneRegistry registry;
  RegisterAllClasses(registry);
  ASSERT_NE(registry.actions.Find("Wait"), nullptr);
  EXPECT_DEATH(RegisterBuiltinActions(registry.actions), "two action classes share a name");
  EXPECT_DEATH(RegisterMachineSection(registry.sections, registry.actions), "two readers for one top-level section");
  EXPECT_DEATH(registry.sections.AddCheck("feel", {}), "two scene checks share a name");
}

}  // namespace
}  // namespace bd
