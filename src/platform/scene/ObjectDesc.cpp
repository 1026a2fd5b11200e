/*
 * Formats a content location as text, leaving out a line or column that is zero.
 */
#include "platform/scene/ObjectDesc.h"

namespace bd {

std::string SourceLoc::Format() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  if (column > 0) out += ":" + std::to_string(column);
  return out;
}

}  // namespace bd
