#include "platform/core/Notice.h"

#include <set>

#include "platform/core/Log.h"

namespace bd {

namespace {

struct NoticeState {
  std::set<std::string, std::less<>> told;
  std::string pending;
};

NoticeState& State() {
  static NoticeState state;
  return state;
}

}  // namespace

void Notice::Post(std::string_view text) {
  NoticeState& s = State();
  if (!s.told.insert(std::string(text)).second) return;
  Log::Write("notice: " + std::string(text));
  // The newest wins: two at one start (a restored store, then a full disk) show the later one,
  // and the log keeps both.
  s.pending = text;
}

std::string Notice::Take() {
  std::string text;
  std::swap(text, State().pending);
  return text;
}

void Notice::Reset() {
  State().told.clear();
  State().pending.clear();
}

}  // namespace bd
