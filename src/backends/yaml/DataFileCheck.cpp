/*
 * Checks the text fields that name files the game writes, in the objects and templates of a scene.
 * Each registered class and field pair is compared with every field set in the tree, and
 * DataFileNameProblem decides whether the name will do.
 */
#include "backends/yaml/DataFileCheck.h"

#include "backends/yaml/SceneSections.h"
#include "platform/storage/DataFileName.h"

namespace bd {

namespace {

void CheckObject(const std::vector<DataFileField>& fields, const ObjectDesc& o, ParseErrors& errors) {
  for (const ComponentDesc& c : o.components) {
    for (const FieldDesc& f : c.fields) {
      for (const DataFileField& written : fields) {
        if (c.cls->name != written.cls || f.field->name != written.field) continue;
        const std::string* name = std::get_if<std::string>(&f.value);
        if (!name) continue;  // not text: the loader has said so already
        // An empty answer means the name is accepted; otherwise the answer is the end of the error
        // sentence.
        if (const std::string problem = DataFileNameProblem(*name); !problem.empty()) {
          // Quoted short: the value may be anything a hostile file holds.
          const std::string shown = name->size() > 80 ? name->substr(0, 80) + "..." : *name;
          errors.Add(f.loc, written.cls + "." + written.field + " \"" + shown + "\" " + problem);
        }
      }
    }
  }
  for (const ObjectDesc& child : o.children) CheckObject(fields, child, errors);
}

}  // namespace

void RegisterDataFileCheck(SceneSections& sections, std::vector<DataFileField> fields) {
  // The list moves into the check itself, so the caller need not keep it.
  sections.AddCheck("datafiles", [fields = std::move(fields)](const SceneDesc& desc, ParseErrors& errors) {
    for (const ObjectDesc& o : desc.objects) CheckObject(fields, o, errors);
    for (const auto& [name, t] : desc.templates) CheckObject(fields, t, errors);
  });
}

}  // namespace bd
