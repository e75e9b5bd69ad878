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

std::string FirstValue(const TagLib::PropertyMap& properties, const char* name) {
  const auto found = properties.find(name);
  if (found == properties.end() || found->second.isEmpty()) return {};
  return found->second.front().to8Bit(true);
}

bool HasCover(TagLib::File* file) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    TagLib::ID3v2::Tag* id3 = mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    return id3 && !id3->frameListMap()["APIC"].isEmpty();
  }
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) return !flac->pictureList().isEmpty();
  return false;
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
  const TagLib::PropertyMap properties = ref.file()->properties();
  const std::string bpm = FirstValue(properties, "BPM");
  if (!bpm.empty()) {
    const double value = std::strtod(bpm.c_str(), nullptr);
    if (value > 0.0 && value < 1000.0) tags.bpm = value;
  }
  tags.key = FirstValue(properties, "INITIALKEY");
  tags.hasCover = HasCover(ref.file());
  return tags;
}

}  // namespace engine
