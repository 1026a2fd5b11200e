#pragma once

#include <string>
#include <vector>

#include "platform/analytics/Analytics.h"

namespace bd {

/// One batch as it goes on the wire: JSON lines for `INSERT ... FORMAT JSONEachRow`, one row per
/// event. The desktop's sender and the page's (web/analytics.js, handed its batches by the game)
/// post the same rows, `platform` telling them apart.
std::string EncodeBatch(const std::vector<ProgressionEvent>& events, const std::string& platform);

}  // namespace bd
