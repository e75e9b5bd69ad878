/*
 * Renders history entries in the order given, as text lines or CSV records, through shared helpers
 * for time, tempo and quoting. An empty list gives empty text, or the CSV header alone.
 */
#include "media/library/track_list_export.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace media {
namespace {

std::string LocalTime(std::int64_t seconds, const char* format) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  // localtime_r fills the caller's struct, where localtime would use a buffer shared between
  // threads.
  localtime_r(&time, &local);
  char buffer[40];
  std::strftime(buffer, sizeof buffer, format, &local);
  return buffer;
}

std::string CsvField(const std::string& text) {
  // Only a field with a comma, quote or line break is quoted: a "b" becomes "a ""b""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string Bpm(double bpm) {
  if (bpm <= 0) return {};
  char buffer[16];
  // Within 0.005 of a whole number the decimals go: 127.997 prints as 128, 127.5 as 127.50.
  std::snprintf(buffer, sizeof buffer, std::fabs(bpm - std::round(bpm)) < 0.005 ? "%.0f" : "%.2f", bpm);
  return buffer;
}

}  // namespace

std::string HistoryText(const std::vector<HistoryEntry>& entries) {
  std::string out;
  for (const HistoryEntry& entry : entries) {
    // "left" gets one more space than "right" so that the titles line up.
    out += LocalTime(entry.playedAt, "%H:%M:%S") + "  " + entry.deck + (entry.deck == "left" ? "   " : "  ");
    out += entry.artist.empty() ? entry.title : entry.artist + " - " + entry.title;
    if (entry.bpm > 0) out += "  (" + Bpm(entry.bpm) + " BPM)";
    out += '\n';
  }
  return out;
}

std::string HistoryCsv(const std::vector<HistoryEntry>& entries) {
  std::string out = "time,deck,artist,title,bpm,path\r\n";
  for (const HistoryEntry& entry : entries)
    out += LocalTime(entry.playedAt, "%Y-%m-%dT%H:%M:%S") + ',' + CsvField(entry.deck) + ',' + CsvField(entry.artist) +
           ',' + CsvField(entry.title) + ',' + Bpm(entry.bpm) + ',' + CsvField(entry.path) + "\r\n";
  return out;
}

}  // namespace media
