/*
 * Follows audio files from disk through SoundPack to a deck. AddLoadedFile and AddLibraryFile list
 * a file and have it measured later, AddTrack loads it onto a deck's voice, and `isLoaded` tells
 * when that load has ended, well or badly. The work finishes over later frames, so the tests step
 * the world until a condition holds. They check the three parallel lists of paths, names and
 * durations, how often files are decoded, which formats are accepted, and what stays unchanged
 * after a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "console/file_dialog.h"
#include "engine/audio/audio_decoder.h"
#include "support/console_fixture.h"
#include "support/encoded_audio.h"

namespace {

using testing_support::ConsoleWorld;

class LibraryDeviceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Build(); }

  // Counts the warnings that contain the text, so a message that has it twice still counts once.
  int WarningsMentioning(const std::string& text) const {
    const auto warnings = world.Warnings();
    return static_cast<int>(std::count_if(warnings.begin(), warnings.end(),
                                          [&](const std::string& w) { return w.find(text) != std::string::npos; }));
  }
  // A duration is appended when a file's measuring ends, with 0 for one that failed, so the length
  // of this list counts finished files and not successful ones.
  bool MeasureFinished(size_t count) {
    return world.StepUntil([&] { return world.pack->durationLoadTrack.size() >= count; });
  }

  ConsoleWorld world;
};

TEST_F(LibraryDeviceFileTest, AddedFileIsListedAtOnceAndMeasuredLater) {
  const std::string path = world.WriteWav("Set 1/intro.wav", 0.5);
  // Must be set before the file is added: the name of the pressed button decides which deck lists
  // it.
  world.pack->namePressedBtn = "RightAddTrackBtn";
  world.pack->AddLoadedFile(path);

  EXPECT_EQ(world.pack->pathLoadTrack, std::vector<std::string>{path});
  EXPECT_EQ(world.pack->nameLoadTrack, std::vector<std::string>{"intro.wav"});
  // Path and name are there at once, the duration follows later, so until then this list is
  // shorter than the other two.
  EXPECT_TRUE(world.pack->durationLoadTrack.empty());
  // The add-track button of the right deck listed it with the first loaded-track number.
  ASSERT_EQ(world.right.Entries().size(), 4u);
  EXPECT_EQ(world.right.Entries().back()->numTrack, 30);
  // The number 30 went to this file; the counter now holds the one for the next.
  EXPECT_EQ(world.main->loadNum, 31);

  ASSERT_TRUE(MeasureFinished(1));
  EXPECT_NEAR(world.pack->durationLoadTrack[0], 0.5f, 1e-3f);
}

// Adding a file only measures it; the file is decoded once, when its deck loads it, and the
// clip it replaces is let go.
TEST_F(LibraryDeviceFileTest, AFileIsDecodedOnceOnItsWayToTheDeck) {
  const std::string first = world.WriteWav("first.wav", 0.25), second = world.WriteWav("second.wav", 0.75);
  world.pack->AddTrack(first, world.left.disk);
  ASSERT_TRUE(world.StepUntil([&] { return world.pack->isLoaded; }));
  // A weak pointer, so that the test does not itself keep the clip alive and spoil the check at
  // the end.
  const std::weak_ptr<engine::SoundClip> replaced = world.pack->new_clip;

  // The counter is a running total, so the test compares differences, not absolute values.
  const std::uint64_t decodesBefore = engine::DecodeAudioCalls();
  world.pack->AddLoadedFile(second);
  ASSERT_TRUE(MeasureFinished(1));
  EXPECT_NEAR(world.pack->durationLoadTrack[0], 0.75f, 1e-3f);
  EXPECT_EQ(engine::DecodeAudioCalls(), decodesBefore) << "measuring decoded the file";
  EXPECT_EQ(world.pack->new_clip->name(), "first");

  // Still true from the first load; left that way, the wait below could end before the second file
  // is there.
  world.pack->isLoaded = false;
  world.pack->AddTrack(second, world.left.disk);
  ASSERT_TRUE(world.StepUntil([&] { return world.pack->isLoaded; }));
  EXPECT_EQ(engine::DecodeAudioCalls(), decodesBefore + 1);
  EXPECT_EQ(world.left.ClipName(), "second");
  EXPECT_EQ(world.pack->new_clip, world.left.voice->clip());
  // The old clip may be let go some frames after the load is reported, hence another wait.
  EXPECT_TRUE(world.StepUntil([&] { return replaced.expired(); })) << "the replaced clip is never freed";
}

TEST_F(LibraryDeviceFileTest, DisplayNameIsThePartAfterTheLastSlash) {
  EXPECT_EQ(console::SoundPack::DisplayName("/storage/music/Set 1/intro.mp3"), "intro.mp3");
  EXPECT_EQ(console::SoundPack::DisplayName("intro.mp3"), "intro.mp3");
}

TEST_F(LibraryDeviceFileTest, AnUnreadableFileIsRequestedFourTimesEachFailureLogged) {
  const std::string path = world.WriteWav("gone/intro.mp3", 0.1);
  std::filesystem::remove(path);
  world.pack->AddLoadedFile(path);
  // A failed file also gets its duration entry, so this wait ends after the last attempt.
  ASSERT_TRUE(MeasureFinished(1));
  // "file://" twice, "file:///", then the bare path: each error text is logged as the fetch gave it.
  EXPECT_EQ(WarningsMentioning("Couldn't open file " + path), 3) << ::testing::PrintToString(world.Warnings());
  // This path has one more slash after "file ", so the two searches never match the same warning
  // and the counts add up to the four requests.
  EXPECT_EQ(WarningsMentioning("Couldn't open file /" + path), 1);
  EXPECT_EQ(WarningsMentioning("gave up loading " + path), 1);
}

// Files that cannot become a clip keep the three lists aligned, release a waiting entry and
// leave the deck's voice as it was.
struct UnplayableCase {
  // Becomes the suffix of the test's name, see the generator below.
  const char* name;
  const char* file;
  // When false, the file is written and then removed, which leaves a proper path to nothing.
  bool exists;
  // When true, the content is real WAV data, so nothing but the file's name can be the reason for
  // the refusal.
  bool validWav;
};

class LibraryUnplayableTest : public LibraryDeviceFileTest, public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(LibraryUnplayableTest, KeepsListsAlignedAndTheDeckUnchanged) {
  const UnplayableCase& c = GetParam();
  std::string path = c.validWav ? world.WriteWav(c.file, 0.2) : world.WriteFile(c.file, "not audio at all");
  if (!c.exists) std::filesystem::remove(path);

  // Gives the deck a known clip, so that "unchanged" can be checked by name.
  world.right.voice->SetClip((*world.pack->songs)[2]);
  world.pack->AddLoadedFile(path);
  world.pack->AddTrack(path, world.right.disk);
  EXPECT_FALSE(world.pack->isLoaded);
  // Measuring and loading are separate requests, so the wait covers both.
  ASSERT_TRUE(world.StepUntil([&] { return world.pack->isLoaded && world.pack->durationLoadTrack.size() == 1; }));

  // The 0 holds the file's place: without it, later durations would stand at the wrong index
  // beside their paths and names.
  EXPECT_EQ(world.pack->durationLoadTrack, std::vector<float>{0.0f});
  EXPECT_EQ(world.pack->pathLoadTrack.size(), 1u);
  EXPECT_EQ(world.pack->nameLoadTrack.size(), 1u);
  EXPECT_EQ(world.right.ClipName(), "p1-song2");
  // After a failed load the pack offers no clip, while the voice keeps the one it had.
  EXPECT_FALSE(world.pack->new_clip);
}

// GoogleTest wants the generated names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, LibraryUnplayableTest,
                         ::testing::Values(UnplayableCase{"Missing", "missing.mp3", false, false},
                                           // The extension test is exact: ".WAV" is not ".wav".
                                           UnplayableCase{"UpperCaseExtension", "loop.WAV", true, true},
                                           UnplayableCase{"NoExtension", "loop", true, true},
                                           UnplayableCase{"NotAudio", "broken.wav", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryDeviceFileTest, ADeckBoundLoadPutsTheClipOnTheDeck) {
  const std::string path = world.WriteWav("deck.wav", 0.3);
  world.pack->AddTrack(path, world.left.disk);
  ASSERT_TRUE(world.StepUntil([&] { return world.pack->isLoaded; }));
  EXPECT_EQ(world.left.ClipName(), "deck");
  // Pack and voice share one clip object, not two equal copies.
  EXPECT_EQ(world.pack->new_clip, world.left.voice->clip());
}

// The music library's files play in every format the engine decodes; a picked file keeps the
// browser's two extensions.
TEST_F(LibraryDeviceFileTest, LibraryFilesOfEveryFormatPlayAndPickedOnesStayMp3OrWav) {
  // 24000 frames at 48000 Hz make 0.5 s, the duration expected for each of the four files.
  const std::vector<float> signal = testing_support::StereoTestSignal(24000, 48000);
  const struct {
    const char* file;
    engine::AudioType type;
  } files[] = {{"a.flac", engine::AudioType::Flac},
               {"b.ogg", engine::AudioType::OggVorbis},
               {"c.opus", engine::AudioType::Opus},
               {"d.FLAC", engine::AudioType::Flac}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    // The empty file just provides a path in the world's folder; the encoder then fills it.
    const std::string path = world.WriteFile(f.file, "");
    ASSERT_TRUE(testing_support::WriteEncodedAudio(path, f.type, signal, 48000));
    world.pack->AddLibraryFile(path);
    // Reset on every round, or the wait would be satisfied by the file before.
    world.pack->isLoaded = false;
    world.pack->AddTrack(path, world.left.disk);
    ASSERT_TRUE(world.StepUntil([&] { return world.pack->isLoaded; }));
    ASSERT_EQ(world.pack->new_clip, world.left.voice->clip());
    EXPECT_EQ(world.left.voice->clip()->samples(), 24000u);
    EXPECT_FALSE(world.pack->IsUnplayable(path));
  }
  ASSERT_TRUE(MeasureFinished(4));
  EXPECT_EQ(world.pack->durationLoadTrack, std::vector<float>(4, 0.5f));

  // The same kind of data that played above as a library file. What differs is the call that added
  // it: AddLoadedFile marks the path as picked by the user.
  const std::string picked = world.WriteFile("picked.flac", "");
  ASSERT_TRUE(testing_support::WriteEncodedAudio(picked, engine::AudioType::Flac, signal, 48000));
  const engine::SoundClipPtr before = world.left.voice->clip();
  world.pack->AddLoadedFile(picked);
  world.pack->isLoaded = false;
  world.pack->AddTrack(picked, world.left.disk);
  // The refused file is listed and measured like the others, so it adds a fifth duration.
  ASSERT_TRUE(world.StepUntil([&] { return world.pack->isLoaded && world.pack->durationLoadTrack.size() == 5; }));
  EXPECT_EQ(world.left.voice->clip(), before);
  EXPECT_TRUE(world.pack->IsUnplayable(picked));
  // Expected twice: the file is asked for once to be measured and once for the deck.
  EXPECT_EQ(WarningsMentioning("picked.flac is neither .mp3 nor .wav; not decoded"), 2);
}

// A long library file streams from disk; a picked file of the same length is decoded whole.
TEST_F(LibraryDeviceFileTest, ALongLibraryFileStreamsAndAPickedOneIsDecodedWhole) {
  // Below the 0.5 s of the test signal, so that a short file already counts as long.
  world.pack->streamAboveSeconds = 0.4;
  const std::vector<float> signal = testing_support::StereoTestSignal(24000, 48000);
  const std::string library = world.WriteFile("long.flac", ""), picked = world.WriteFile("long.wav", "");
  ASSERT_TRUE(testing_support::WriteEncodedAudio(library, engine::AudioType::Flac, signal, 48000));
  ASSERT_TRUE(testing_support::WriteEncodedAudio(picked, engine::AudioType::Wav, signal, 48000));
  world.pack->AddLibraryFile(library);
  world.pack->AddLoadedFile(picked);
  for (const std::string& path : {library, picked}) {
    world.pack->isLoaded = false;
    world.pack->AddTrack(path, world.right.disk);
    ASSERT_TRUE(world.StepUntil([&] { return world.pack->isLoaded; }));
    const engine::SoundClipPtr clip = world.right.voice->clip();
    ASSERT_TRUE(clip);
    // The clip has a stream just when the path is the library one.
    EXPECT_EQ(clip->stream(), path == library) << path;
    EXPECT_EQ(clip->name(), "long");
    std::vector<float> samples(signal.size());
    ASSERT_TRUE(clip->GetData(samples.data(), clip->samples(), 0));
    // Compared without tolerance: streamed FLAC and decoded WAV both have to give back the exact
    // samples.
    EXPECT_EQ(samples, signal);
  }
}

// A stand-in for the file browser: it reports a picked file the way the browser does.
class PickedFile : public engine::Component, public console::FileDialog {
 public:
  engine::Event<> selected;
  std::string path;
  // Hands out the component's own event, so raising `selected` reaches whoever subscribed through
  // the interface.
  engine::Event<>& FileSelected() override { return selected; }
  std::string SelectedPath() const override { return path; }
};

TEST_F(LibraryDeviceFileTest, TheBrowserPickRunsTheAddFileHandler) {
  // Without a template the call opens nothing and logs a warning.
  world.pack->ShowOpenFileDialog();
  EXPECT_EQ(WarningsMentioning("no browser template is set"), 1);

  world.pack->browserTemplate = {"PopupOpenFile", [](engine::Node& n) { n.AddComponent<PickedFile>(); }};
  world.pack->namePressedBtn = "LeftAddTrackBtn";
  world.pack->ShowOpenFileDialog();
  // The instance carries the template's name with "(Clone)" added.
  engine::Node* popup = engine::Node::Find("PopupOpenFile(Clone)");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->parent(), &world.pack->node());
  auto* picker = popup->GetComponent<PickedFile>();
  // The path has to be set before the event is raised, because the handler asks for it then.
  picker->path = world.WriteWav("picked.wav", 0.1);
  picker->selected.Raise();

  EXPECT_EQ(world.pack->nameLoadTrack, std::vector<std::string>{"picked.wav"});
  ASSERT_EQ(world.left.Entries().size(), 4u);
  EXPECT_EQ(world.left.Entries().back()->numTrack, 30);
  // The right deck keeps its three initial entries, as the left deck's button was the one pressed.
  EXPECT_EQ(world.right.Entries().size(), 3u);
}

}  // namespace
