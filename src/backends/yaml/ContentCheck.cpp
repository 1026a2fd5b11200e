/*
 * Wraps a check that returns plain (place, message) pairs as a scene check, passing each pair on
 * to ParseErrors in order.
 */
#include "backends/yaml/ContentCheck.h"

#include "backends/yaml/SceneSections.h"

namespace bd {

void RegisterContentCheck(SceneSections& sections, const std::string& name,
                          std::function<ContentProblems(const SceneDesc&)> check) {
  sections.AddCheck(name, [check = std::move(check)](const SceneDesc& desc, ParseErrors& errors) {
    for (const auto& [loc, message] : check(desc)) errors.Add(loc, message);
  });
}

}  // namespace bd
