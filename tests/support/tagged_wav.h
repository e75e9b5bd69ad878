/*
 * Assembles a complete WAV file in memory and writes it in one go. The tag is built first because
 * its size enters the RIFF header, then the format, silence and tag chunks follow in that order.
 * Two byte-order helpers serve the two formats: ID3 sizes are big-endian, RIFF numbers
 * little-endian.
 */
#pragma once
// Small audio files with tags, written byte by byte: a WAV of silence carrying an ID3v2.4 chunk
// (title, artist, album, genre, BPM and key as UTF-8 text frames), which TagLib reads as it reads
// an MP3's tags.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

struct Tags {
  std::string title, artist, album, genre, bpm, key;
};

// A syncsafe number carries 7 bits per byte, leaving each top bit clear: 200 splits into 1 and 72
// and is written as 00 00 01 48 in hex. Only the low 28 bits of the value survive.
inline void AppendBigEndian(std::vector<char>& out, std::uint32_t value, bool syncsafe) {
  if (syncsafe)
    value =
        ((value & 0x0fe00000u) << 3) | ((value & 0x001fc000u) << 2) | ((value & 0x00003f80u) << 1) | (value & 0x7fu);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

inline void AppendLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

inline std::vector<char> Id3Tag(const Tags& tags) {
  std::vector<char> frames;
  const auto frame = [&](const char* id, const std::string& text) {
    // An empty field leaves its frame out altogether.
    if (text.empty()) return;
    frames.insert(frames.end(), id, id + 4);
    // The extra 1 counts the encoding byte that precedes the text; the two flag bytes before it
    // are not part of the size.
    AppendBigEndian(frames, static_cast<std::uint32_t>(text.size() + 1), true);
    frames.push_back(0);
    frames.push_back(0);
    frames.push_back(3);  // UTF-8
    frames.insert(frames.end(), text.begin(), text.end());
  };
  frame("TIT2", tags.title);
  frame("TPE1", tags.artist);
  frame("TALB", tags.album);
  frame("TCON", tags.genre);
  frame("TBPM", tags.bpm);
  frame("TKEY", tags.key);
  std::vector<char> tag{'I', 'D', '3', 4, 0, 0};
  // The size covers the frames only, without this ten-byte header.
  AppendBigEndian(tag, static_cast<std::uint32_t>(frames.size()), true);
  tag.insert(tag.end(), frames.begin(), frames.end());
  return tag;
}

// `seconds` of 8 kHz mono 16-bit silence.
inline bool WriteTaggedWav(const std::string& path, const Tags& tags, double seconds = 0.25) {
  // Whole samples are counted before doubling, so the byte count stays even: 0.25 s gives 2000
  // samples and 4000 bytes.
  const auto dataBytes = static_cast<std::uint32_t>(seconds * 8000) * 2;
  std::vector<char> id3 = Id3Tag(tags);
  // RIFF chunks start on even offsets; this pad byte is counted in the chunk's size as well.
  if (id3.size() % 2) id3.push_back(0);
  std::vector<char> out{'R', 'I', 'F', 'F'};
  // Everything after the first 8 bytes: "WAVE", the 24-byte format chunk, and two chunk headers
  // with their contents. With 4000 data bytes and an empty 10-byte tag that is 4054.
  AppendLittleEndian(out, static_cast<std::uint32_t>(4 + 24 + 8 + dataBytes + 8 + id3.size()), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  AppendLittleEndian(out, 16, 4);
  AppendLittleEndian(out, 1, 2);     // PCM
  AppendLittleEndian(out, 1, 2);     // mono
  AppendLittleEndian(out, 8000, 4);  // rate
  // Bytes per second, then bytes per sample frame, then bits per sample.
  AppendLittleEndian(out, 16000, 4);
  AppendLittleEndian(out, 2, 2);
  AppendLittleEndian(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  AppendLittleEndian(out, dataBytes, 4);
  out.resize(out.size() + dataBytes, 0);
  out.insert(out.end(), {'i', 'd', '3', ' '});
  AppendLittleEndian(out, static_cast<std::uint32_t>(id3.size()), 4);
  out.insert(out.end(), id3.begin(), id3.end());
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

}  // namespace testing_support
