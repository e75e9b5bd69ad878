#pragma once
// A session's history as a set list to post: plain text ("21:04:13  left   Artist - Title  (128 BPM)",
// local time) or CSV (RFC 4180: time as ISO 8601 local time, deck, artist, title, BPM, path).
// Any thread.
#include <string>
#include <vector>

#include "media/library/library_database.h"

namespace media {

std::string HistoryText(const std::vector<HistoryEntry>& entries);
std::string HistoryCsv(const std::vector<HistoryEntry>& entries);

}  // namespace media
