/*
 * Maps the library's sort orders to fixed lower-case names and back, both by a linear search of
 * one table, so the two directions agree.
 */
#include "media/library/library_sort.h"

#include <array>
#include <utility>

namespace media {
namespace {

constexpr std::array<std::pair<LibrarySort, std::string_view>, 8> kNames{{
    {LibrarySort::Relevance, "relevance"},
    {LibrarySort::Title, "title"},
    {LibrarySort::Artist, "artist"},
    {LibrarySort::Album, "album"},
    {LibrarySort::Bpm, "bpm"},
    {LibrarySort::Key, "key"},
    {LibrarySort::Duration, "duration"},
    {LibrarySort::Added, "added"},
}};

}  // namespace

std::optional<LibrarySort> LibrarySortFromName(std::string_view name) {
  for (const auto& [sort, text] : kNames)
    if (text == name) return sort;
  // The match is exact and case-sensitive, so "Title" gives nullopt.
  return std::nullopt;
}

std::string_view LibrarySortName(LibrarySort sort) {
  for (const auto& [value, text] : kNames)
    if (value == sort) return text;
  // Reached only by a value outside the enumerators, since each has a row in kNames.
  return "title";
}

}  // namespace media
