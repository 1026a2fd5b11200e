/*
 * Checks a name from left to right, first its opening characters and then each part between
 * slashes, and returns the first problem as a phrase to follow the name.
 */
#include "platform/storage/DataFileName.h"

namespace bd {

std::string DataFileNameProblem(std::string_view name) {
  if (name.empty()) return "is empty; a file in the data folder is named like \"/Burrowdash.dat\"";
  if (name.front() != '/') {
    return "must start with '/': it is joined to the data folder as it stands, so without one it "
           "names a file beside the folder, not in it";
  }
  if (name.size() > 1 && name[1] == '/') return "is an absolute path; it must name a file inside the data folder";
  size_t start = 1;
  while (true) {
    const size_t end = name.find('/', start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty()) return "has an empty part (\"//\" or a trailing '/'); it must name a file";
    if (part == "." || part == "..") return "has a \"" + std::string(part) + "\" part; it must stay inside the data folder";
    for (const char c : part) {
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return "holds a control character or '\\'";
    }
    if (end == std::string_view::npos) return "";
    // May equal the size, which substr accepts: "/a/" gives start 3 and an empty part, refused on
    // the next turn.
    start = end + 1;
  }
}

}  // namespace bd
