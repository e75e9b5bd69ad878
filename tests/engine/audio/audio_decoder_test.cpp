/*
 * Builds audio bytes in memory, decodes and measures them, and compares names, lengths and samples
 * with values worked out by hand. Wav16 lays out a WAV byte by byte, and Mp3 passes such a WAV
 * through the external lame program. Where lame cannot run, Mp3 returns no bytes: one test then
 * skips itself, and the others leave out their MP3 cases or treat them as more empty input. Tests
 * that need files write them to a folder from TempFolder and remove it at their end. The folder
 * loading test also points the static data path at its own folder and puts the old one back.
 */
#include "engine/audio/audio_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_length.h"
#include "engine/audio/clip_folder_load.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// WAV fields are little-endian, so the low byte goes first and bits above 16 are dropped: 44100 is
// 0xAC44 and becomes 44 AC.
void Put16(std::vector<unsigned char>& b, uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
void Put32(std::vector<unsigned char>& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }
// Copies exactly four characters without a terminator, so `t` must hold at least four; that is why
// "fmt " carries its trailing space.
void PutText(std::vector<unsigned char>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// A 16-bit PCM WAV of a sine.
std::vector<unsigned char> Wav16(double hz, size_t frames, int channels = 2, int rate = 44100) {
  std::vector<unsigned char> b;
  // One frame is a 16-bit sample per channel: 22050 stereo frames take 22050 * 2 * 2 = 88200
  // bytes.
  const uint32_t data = uint32_t(frames * size_t(channels) * 2);
  // The RIFF size leaves out its own first 8 bytes, so a 44-byte header counts as 36.
  PutText(b, "RIFF"), Put32(b, 36 + data), PutText(b, "WAVE");
  // A format block of 16 bytes with code 1, plain integer PCM.
  PutText(b, "fmt "), Put32(b, 16), Put16(b, 1), Put16(b, uint32_t(channels)), Put32(b, uint32_t(rate));
  // Bytes per second, bytes per frame, bits per sample: 176400, 4 and 16 for 44100 Hz stereo. A
  // reader finds frames through these, so they must agree with the loop below.
  Put32(b, uint32_t(rate * channels * 2)), Put16(b, uint32_t(channels * 2)), Put16(b, 16);
  PutText(b, "data"), Put32(b, data);
  for (size_t i = 0; i < frames; ++i) {
    // The peak of 16000 is about 0.488 of full scale, which leaves room for a lossy coder to
    // overshoot without clipping.
    const auto v = int16_t(std::lrint(16000 * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    for (int c = 0; c < channels; ++c) Put16(b, uint16_t(v));
  }
  return b;
}

// The process id keeps test runs in parallel apart, and removing the folder first clears what an
// earlier process with the same id left. Tests within one process need different names.
fs::path TempFolder(const std::string& name) {
  fs::path p = fs::temp_directory_path() / ("twindeck-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are on file
  // before the caller opens it again.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that does not open gives an empty vector, the same as an empty file.
std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An MP3 made with the lame encoder from a WAV, or empty when lame is missing. `lameOptions`
// "-t" leaves out the Info header that states the length.
std::vector<unsigned char> Mp3(const fs::path& folder, double seconds, int channels,
                               const std::string& lameOptions = "") {
  // Both names are fixed, so a second call in the same folder writes over the first. Callers keep
  // the returned bytes, not the path.
  const fs::path wav = folder / "in.wav", mp3 = folder / "out.mp3";
  WriteFile(wav, Wav16(440, size_t(seconds * 44100), channels));
  const std::string cmd =
      "lame --quiet -b 128 " + lameOptions + " '" + wav.string() + "' '" + mp3.string() + "' 2>/dev/null";
  // A shell that finds no lame and a lame that fails both return nonzero, so callers see one
  // result for both: no bytes.
  if (std::system(cmd.c_str()) != 0) return {};
  return ReadFile(mp3);
}

TEST(AudioDecoderTest, DecodesWavAsCompact16BitClips) {
  const auto bytes = Wav16(1000, 22050, 2);
  const DecodedAudio d = DecodeAudio(bytes, AudioType::Wav, "tone");
  ASSERT_TRUE(d.clip) << d.error;
  EXPECT_TRUE(d.error.empty());
  EXPECT_EQ(d.clip->name(), "tone");
  EXPECT_EQ(d.clip->channels(), 2);
  EXPECT_EQ(d.clip->frequency(), 44100);
  EXPECT_EQ(d.clip->samples(), 22050u);
  EXPECT_DOUBLE_EQ(d.clip->length(), 0.5);
  EXPECT_EQ(d.clip->storage(), SoundClip::Storage::Int16);
  // Two bytes a sample, not the four a float would take: 88200 bytes for this half second.
  EXPECT_EQ(d.clip->sampleBytes(), 22050u * 2 * 2);
  float frame[2];
  // The arguments are the buffer, the number of frames and the first frame, so this reads frame 11
  // alone.
  ASSERT_TRUE(d.clip->GetData(frame, 1, 11));
  // Samples come back as the 16-bit value over 32768. One step is about 3e-5, so 1e-4 allows
  // roughly three steps.
  EXPECT_NEAR(frame[0], 16000 * std::sin(2 * std::numbers::pi * 1000 * 11 / 44100.0) / 32768.0, 1e-4);
  // Frame 22049 is the last one, so two frames from there would need one that does not exist.
  EXPECT_FALSE(d.clip->GetData(frame, 2, 22049)) << "reads past the end are refused";

  // With an unknown type the decoder has only the bytes to tell the format by.
  const DecodedAudio mono = DecodeAudio(Wav16(440, 8000, 1, 22050), AudioType::Unknown, "mono");
  ASSERT_TRUE(mono.clip) << mono.error;
  EXPECT_EQ(mono.clip->channels(), 1);
  EXPECT_EQ(mono.clip->frequency(), 22050);
}

TEST(AudioDecoderTest, DecodesMp3MadeByLame) {
  const fs::path folder = TempFolder("mp3");
  const auto bytes = Mp3(folder, 1.0, 2);
  if (bytes.empty()) GTEST_SKIP() << "the lame encoder is not installed";
  const DecodedAudio d = DecodeAudio(bytes, AudioType::Mpeg, "song");
  ASSERT_TRUE(d.clip) << d.error;
  EXPECT_EQ(d.clip->channels(), 2);
  EXPECT_EQ(d.clip->frequency(), 44100);
  // MP3 stores blocks of 1152 frames, and 44100 is no multiple of that: 39 blocks give 44928. The
  // exact count therefore needs the encoder's own length information.
  EXPECT_EQ(d.clip->samples(), 44100u) << "encoder delay and padding are trimmed";
  EXPECT_EQ(d.clip->storage(), SoundClip::Storage::Int16);
  // A tenth of a second from the middle, 44 periods of the tone, so the peak is met and the edges
  // of the file play no part.
  std::vector<float> mid(2 * 4410);
  d.clip->GetData(mid.data(), 4410, 20000);
  double peak = 0;
  for (float v : mid) peak = std::max(peak, double(std::fabs(v)));
  EXPECT_NEAR(peak, 16000 / 32768.0, 0.03);
  EXPECT_EQ(DecodeAudio(bytes, AudioType::Unknown, "sniffed").error, "");
  fs::remove_all(folder);
}

TEST(AudioDecoderTest, BadInputGivesAnErrorAndNoClip) {
  const fs::path folder = TempFolder("bad");
  std::vector<unsigned char> mp3 = Mp3(folder, 1.0, 2);
  const std::string text = "This is a text file that has been named song.wav by mistake.\n";
  auto wav = Wav16(440, 4410);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    AudioType type;
  };
  // Each case must fail by its content or by its stated type. The cut at byte 30 falls inside the
  // 44-byte header, before the data block begins at 36. The last two hold sound audio under the
  // other format's type, so a stated type is binding and is not corrected from the bytes.
  std::vector<Case> cases = {
      {"empty", {}, AudioType::Wav},
      {"empty mp3", {}, AudioType::Mpeg},
      {"text named .wav", {text.begin(), text.end()}, AudioType::Wav},
      {"text named .mp3", {text.begin(), text.end()}, AudioType::Mpeg},
      {"unknown bytes", {text.begin(), text.end()}, AudioType::Unknown},
      {"wav cut inside the header", {wav.begin(), wav.begin() + 30}, AudioType::Wav},
      {"mp3 bytes named .wav", mp3, AudioType::Wav},
      {"wav bytes named .mp3", wav, AudioType::Mpeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedAudio d = DecodeAudio(c.bytes, c.type, "bad");
    EXPECT_FALSE(d.clip);
    EXPECT_FALSE(d.error.empty());
  }
  fs::remove_all(folder);
}

// A file whose tail is missing plays what it holds, the way other players read it; what is
// wrong goes to the log.
TEST(AudioDecoderTest, ACutOffFileDecodesWhatItHoldsWithAWarning) {
  const fs::path folder = TempFolder("cut");
  const std::vector<unsigned char> mp3 = Mp3(folder, 1.0, 2);
  const auto wav = Wav16(440, 4410);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    AudioType type;
    size_t frames;  // 0: about half of the whole
  };
  // 1000 bytes less the 44 of the header are 956, or 239 whole frames of 4 bytes, while the header
  // still promises 17640 bytes.
  std::vector<Case> cases = {
      {"wav cut inside its samples", {wav.begin(), wav.begin() + 1000}, AudioType::Wav, (1000 - 44) / 4}};
  // At a constant bit rate half the bytes hold about half the second, hence 22050 frames with a
  // wide margin in the check below.
  if (!mp3.empty())
    cases.push_back({"mp3 cut in half", {mp3.begin(), mp3.begin() + long(mp3.size() / 2)}, AudioType::Mpeg, 0});
  // Declared before the subscription, whose handler writes into it, so it is destroyed after it.
  std::vector<std::string> logged;
  auto subscription = Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, LogLevel level) {
    if (level == LogLevel::Warning) logged.push_back(text);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the count below is of this case's warnings alone.
    logged.clear();
    const DecodedAudio d = DecodeAudio(c.bytes, c.type, "cut");
    ASSERT_TRUE(d.clip) << d.error;
    EXPECT_EQ(d.error, "");
    EXPECT_NE(d.warning.find("truncated"), std::string::npos) << d.warning;
    if (c.frames) {
      EXPECT_EQ(d.clip->samples(), c.frames);
    } else {
      EXPECT_NEAR(double(d.clip->samples()), 22050.0, 4000.0);
    }
    ASSERT_EQ(logged.size(), 1u);
    // The log line carries the clip's name before the warning, which tells a user which file is
    // damaged.
    EXPECT_NE(logged[0].find("cut: " + d.warning), std::string::npos) << logged[0];
  }
  subscription.Reset();
  EXPECT_EQ(DecodeAudio(wav, AudioType::Wav, "whole").warning, "") << "a whole file decodes without a warning";
  fs::remove_all(folder);
}

TEST(AudioDecoderTest, TypeFromExtension) {
  EXPECT_EQ(AudioTypeFromExtension(".mp3"), AudioType::Mpeg);
  // A bare extension works with or without its dot and in either case.
  EXPECT_EQ(AudioTypeFromExtension("MP3"), AudioType::Mpeg);
  EXPECT_EQ(AudioTypeFromExtension("/music/Set 1/intro.mp3"), AudioType::Mpeg);
  EXPECT_EQ(AudioTypeFromExtension("loop.WAV"), AudioType::Wav);
  EXPECT_EQ(AudioTypeFromExtension("a.ogg"), AudioType::OggVorbis);
  EXPECT_EQ(AudioTypeFromExtension("a.flac"), AudioType::Flac);
  EXPECT_EQ(AudioTypeFromExtension("notes.txt"), AudioType::Unknown);
  // Only the file's own name counts; a dot in a folder's name does not make an extension.
  EXPECT_EQ(AudioTypeFromExtension("/dir.mp3/file"), AudioType::Unknown);
}

TEST(AudioClipLoaderTest, LoadsAFolderInFileNameOrderOnWorkers) {
  const fs::path data = TempFolder("clips");
  const fs::path folder = data / "Snd" / "preset4";
  fs::create_directories(folder);
  // Lengths tell the clips apart.
  WriteFile(folder / "b second.wav", Wav16(440, 2000));
  // Written after "b second", so the order of creation differs from the order of names that the
  // results must have.
  WriteFile(folder / "a first.wav", Wav16(440, 1000));
  WriteFile(folder / "c third.wav", Wav16(440, 3000));
  // An audio extension on four bytes that no decoder takes: it is tried, fails and is left out
  // without stopping the rest.
  WriteFile(folder / "d broken.wav", {'n', 'o', 'p', 'e'});
  WriteFile(folder / "readme.txt", {'h', 'i'});
  const std::string previous = Paths::DataPath();
  Paths::SetDataPath(data.string());

  // Several workers may finish in another order than they started, so the result must be the same
  // with three as with one.
  for (int workers : {1, 3}) {
    SCOPED_TRACE(workers);
    const auto clips = LoadAllClips("Snd/preset4", workers);
    ASSERT_EQ(clips.size(), 3u) << "the broken file is left out, the text file is not audio";
    EXPECT_EQ(clips[0]->name(), "a first");
    EXPECT_EQ(clips[0]->samples(), 1000u);
    EXPECT_EQ(clips[1]->samples(), 2000u);
    EXPECT_EQ(clips[2]->name(), "c third");
  }
  ClipFolderLoad load("Snd/preset4");
  while (!load.isDone()) std::this_thread::yield();  // the frame loop would poll
  // Progress reaches exactly 1 although one file failed, so a failure counts as work done.
  EXPECT_EQ(load.progress(), 1.0f);
  EXPECT_EQ(load.Take().size(), 3u);
  EXPECT_TRUE(load.Take().empty()) << "results are taken once";
  EXPECT_TRUE(LoadAllClips("Snd/missing").empty());
  { ClipFolderLoad abandoned("Snd/preset4"); }  // destroying a running load is safe

  Paths::SetDataPath(previous);
  fs::remove_all(data);
}

}  // namespace

namespace {

// A file's measured length is the length its decoded clip has, and measuring decodes nothing.
TEST(AudioLengthTest, MeasuresWithoutDecodingAsLongAsTheDecodedClip) {
  const fs::path folder = TempFolder("length");
  struct Case {
    std::string name;
    std::vector<unsigned char> bytes;
    AudioType type;
    double tolerance;  // an MP3 without an Info header keeps its encoder padding either way
  };
  // 66150 frames at 44100 Hz last 1.5 s, and 11025 at 22050 Hz last 0.5 s; the second shows that
  // the file's own rate is used.
  std::vector<Case> cases = {{"stereo.wav", Wav16(440, 66150, 2), AudioType::Wav, 1e-9},
                             {"mono22k.wav", Wav16(440, 11025, 1, 22050), AudioType::Wav, 1e-9}};
  if (auto mp3 = Mp3(folder, 2.5, 2); !mp3.empty()) cases.push_back({"tagged.mp3", mp3, AudioType::Mpeg, 1e-9});
  if (auto mp3 = Mp3(folder, 1.5, 1, "-t"); !mp3.empty()) cases.push_back({"untagged.mp3", mp3, AudioType::Mpeg, 1e-9});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder / c.name, c.bytes);
    // Read before measuring and compared before the decode further down, so only MeasureAudioFile
    // can have changed the count.
    const std::uint64_t decodesBefore = DecodeAudioCalls();
    const AudioLength measured = MeasureAudioFile((folder / c.name).string(), c.type);
    EXPECT_EQ(DecodeAudioCalls(), decodesBefore);
    ASSERT_TRUE(measured.error.empty()) << measured.error;
    const DecodedAudio decoded = DecodeAudio(c.bytes, c.type, c.name);
    ASSERT_TRUE(decoded.clip) << decoded.error;
    // One frame at 44100 Hz lasts about 2.3e-5 s, so a tolerance of 1e-9 asks for the same number
    // of frames.
    EXPECT_NEAR(measured.seconds, decoded.clip->length(), c.tolerance);
  }
  fs::remove_all(folder);
}

TEST(AudioLengthTest, WhatIsNotAudioGivesAReasonAndNoLength) {
  const fs::path folder = TempFolder("length-bad");
  const std::string text = "not audio at all, only words";
  WriteFile(folder / "text.wav", {text.begin(), text.end()});
  WriteFile(folder / "text.mp3", {text.begin(), text.end()});
  // A well-formed header with no samples after it. This is reported as an error and not as a valid
  // length of zero.
  WriteFile(folder / "empty.wav", Wav16(440, 0));
  WriteFile(folder / "tone.wav", Wav16(440, 100));
  // The two missing files are never written. "tone.wav" is a good WAV but is asked for with an
  // unknown type: measuring goes by the stated type, where DecodeAudio would look at the bytes.
  const struct {
    const char* file;
    AudioType type;
  } cases[] = {{"missing.wav", AudioType::Wav}, {"missing.mp3", AudioType::Mpeg}, {"text.wav", AudioType::Wav},
               {"text.mp3", AudioType::Mpeg},   {"empty.wav", AudioType::Wav},    {"tone.wav", AudioType::Unknown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const AudioLength measured = MeasureAudioFile((folder / c.file).string(), c.type);
    EXPECT_FALSE(measured.error.empty());
    EXPECT_EQ(measured.seconds, 0);
  }
  fs::remove_all(folder);
}

}  // namespace
