#pragma once
// Decoding MP3, WAV, FLAC, Ogg Vorbis and Opus bytes held in memory into a SoundClip.
// Thread-safe: may be called from worker threads at once. Never throws; a corrupt, empty or
// non-audio input gives a null clip and a readable error text. A file whose end is cut off gives
// the audio it holds and a warning, which is also logged.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/sound_clip.h"

namespace engine {

enum class AudioType { Unknown, Mpeg, Wav, OggVorbis, Flac, Opus };

struct DecodedAudio {
  SoundClipPtr clip;    // null on failure
  std::string error;    // empty on success
  std::string warning;  // what was wrong with an input that still decoded (a cut-off end)
};

// `type` Unknown guesses from the leading bytes. `name` becomes the clip's name.
DecodedAudio DecodeAudio(std::span<const unsigned char> bytes, AudioType type, std::string name);

// How many times DecodeAudio has been called in this process, for checking that a file is decoded
// no more often than it must be.
std::uint64_t DecodeAudioCalls();

// ".mp3"/"mp3"/"MP3" -> Mpeg, "wav" -> Wav, "ogg" -> OggVorbis, "flac" -> Flac, "opus" -> Opus,
// else Unknown. Accepts a bare extension with or without the dot, or a file name or path.
AudioType AudioTypeFromExtension(std::string_view extension);

// "MP3", "WAV", "FLAC", "Ogg Vorbis", "Opus", "audio" for messages.
const char* AudioTypeName(AudioType type);

// Whether libsndfile's format code (SF_INFO::format) is a file of `type`; Unknown and Mpeg take
// any. An Ogg file of either kind is taken as either: the container says which codec it holds.
bool SndfileFormatIs(int format, AudioType type);

}  // namespace engine
