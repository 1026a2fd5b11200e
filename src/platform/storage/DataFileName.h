#pragma once

#include <string>
#include <string_view>

namespace bd {

/// What is wrong with `name` as the name of a file the game writes in its data folder, joined to
/// the folder as it stands ("/Burrowdash.dat" gives "<data folder>/Burrowdash.dat"): "" when it
/// is fine. A name must start with '/', hold only plain names separated by single '/' (a
/// sub-folder is allowed), and no "." or ".." part, so that whatever a scene says, the game never
/// writes outside its folder ("/../../.bashrc" would replace a file of the user's).
std::string DataFileNameProblem(std::string_view name);

}  // namespace bd
