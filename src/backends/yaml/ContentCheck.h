#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/ObjectDesc.h"

namespace bd {

class SceneSections;

/// What a check of the content finds: each problem at its place in the scene files.
using ContentProblems = std::vector<std::pair<SourceLoc, std::string>>;

/// Adds a load check written by code that knows the scene's description but not its file format
/// (the game's level plan, for one): each problem it returns is reported as the loader reports
/// its own, with file and line, and the scene does not load.
void RegisterContentCheck(SceneSections& sections, const std::string& name,
                          std::function<ContentProblems(const SceneDesc&)> check);

}  // namespace bd
