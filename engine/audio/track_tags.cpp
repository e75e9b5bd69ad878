/*
 * Opens the file once through TagLib and fills the common fields from its generic tag and audio
 * properties. Tempo, key and cover then come by one of two routes: the raw ID3v2 frames of an MPEG
 * file that has such a tag, or the property map otherwise. Both routes pass the tempo text through
 * the same range check.
 */
#include "engine/audio/track_tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <cstdlib>

namespace engine {
namespace {

// Only the first of several values is used; a missing name gives an empty string, which ParseBpm
// turns into 0.
std::string FirstValue(const TagLib::PropertyMap& properties, const char* name) {
  const auto found = properties.find(name);
  if (found == properties.end() || found->second.isEmpty()) return {};
  return found->second.front().to8Bit(true);
}

std::string FirstFrame(const TagLib::ID3v2::FrameListMap& frames, const char* id) {
  const auto found = frames.find(id);
  if (found == frames.end() || found->second.isEmpty()) return {};
  return found->second.front()->toString().to8Bit(true);
}

// strtod stops at the first character that is not part of a number, so "128 BPM" gives 128 and
// "fast" gives 0. Negative values, NaN and anything from 1000 up also become 0.
double ParseBpm(const std::string& text) {
  const double value = text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
  return value > 0.0 && value < 1000.0 ? value : 0.0;
}

// The tempo, key and cover of an MP3 straight from its ID3v2 frames: building the generic
// property map costs more than reading the rest of the tag.
bool ReadId3Extras(TagLib::File* file, TrackTags& tags) {
  auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file);
  // False leaves `tags` untouched, so an MP3 without an ID3v2 tag goes on to the property map.
  if (!mpeg || !mpeg->hasID3v2Tag()) return false;
  const TagLib::ID3v2::FrameListMap& frames = mpeg->ID3v2Tag()->frameListMap();
  tags.bpm = ParseBpm(FirstFrame(frames, "TBPM"));
  tags.key = FirstFrame(frames, "TKEY");
  const auto pictures = frames.find("APIC");
  tags.hasCover = pictures != frames.end() && !pictures->second.isEmpty();
  return true;
}

}  // namespace

TrackTags ReadTrackTags(const std::string& path) {
  TrackTags tags;
  TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Fast);
  if (ref.isNull()) return tags;
  tags.readable = true;
  if (const TagLib::Tag* tag = ref.tag()) {
    tags.title = tag->title().to8Bit(true);
    tags.artist = tag->artist().to8Bit(true);
    tags.album = tag->album().to8Bit(true);
    tags.genre = tag->genre().to8Bit(true);
    tags.year = static_cast<int>(tag->year());
  }
  if (const TagLib::AudioProperties* audio = ref.audioProperties())
    tags.durationSeconds = audio->lengthInMilliseconds() / 1000.0;
  if (ReadId3Extras(ref.file(), tags)) return tags;
  const TagLib::PropertyMap properties = ref.file()->properties();
  tags.bpm = ParseBpm(FirstValue(properties, "BPM"));
  // TagLib's format-independent names for what TBPM and TKEY hold in ID3v2.
  tags.key = FirstValue(properties, "INITIALKEY");
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(ref.file())) tags.hasCover = !flac->pictureList().isEmpty();
  return tags;
}

}  // namespace engine
