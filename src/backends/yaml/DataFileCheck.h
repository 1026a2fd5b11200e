#pragma once

#include <string>
#include <vector>

namespace bd {

class SceneSections;

/// A text field that names a file the game writes in its data folder ("SaveSystem.DATA_PATH").
struct DataFileField {
  std::string cls;
  std::string field;
};

/// Adds the load check of the file names a scene gives for files the game writes: each of
/// `fields` set in a scene must name a file inside the data folder (DataFileNameProblem); one that
/// is absolute, climbs out with "..", or otherwise leaves it is a load error with file and line.
void RegisterDataFileCheck(SceneSections& sections, std::vector<DataFileField> fields);

}  // namespace bd
