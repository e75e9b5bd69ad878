#pragma once
// The key under which a track's analysis is cached: its decoded length and format and a SHA-256
// of its first and last megabyte of samples. The same audio gives the same key whichever file
// or preset it came from, and a second load finds it without reading the rest. Any thread.
#include <string>

namespace engine {

class SoundClip;

// Empty for an empty clip.
std::string ContentKey(const SoundClip& clip);

}  // namespace engine
