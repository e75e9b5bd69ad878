// twindeck-soundcloud: looks things up on SoundCloud with the app's client, signs in, and saves a
// track's stream as a WAV file. The client id and hosts come from TWINDECK_SOUNDCLOUD_* variables
// (CLIENT_ID, CLIENT_SECRET, API_HOST, WEB_HOST, REDIRECT_URI, STATE) or the options below.
// Exit status: 0 done, 1 not found or failed (with the reason), 2 usage error. Text from the
// service is printed with its control characters replaced, so it cannot drive the terminal.
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "media/soundcloud_client.h"
#include "media/soundcloud_user.h"
#include "tools/guarded_main.h"

namespace {

using namespace media;

// `text` with every control character (C0, DEL, and C1 as UTF-8) shown as "?".
std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += '?';
      ++i;
    } else {
      out += c < 0x20 || c == 0x7F ? '?' : text[i];
    }
  }
  return out;
}

void PrintTrack(const SoundCloudTrack& t, const std::string& indent = "") {
  std::cout << indent << t.Id << "  " << Printable(t.Name) << "  (" << Printable(t.Genre) << ", " << t.Length / 1000
            << " s" << (t.IsStreamable ? ", streamable" : "") << ")\n";
}

void PrintUser(const SoundCloudUser& u) {
  std::cout << Printable(u.FullName) << "  " << Printable(u.City) << " " << Printable(u.Country) << "\n  "
            << Printable(u.ProfileUrl) << "\n  " << u.FollowersCount << " followers, " << u.FollowingsCount
            << " followings\n";
  for (const auto& t : u.Tracks) PrintTrack(t, "  ");
  for (const auto& p : u.Playlists) std::cout << "  [" << Printable(p.Title) << "] " << p.Length() << " tracks\n";
}

// A whole positive 64-bit id; "99999999999999999999" is refused, not clamped.
std::string PositiveId(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0)
    return "ID wants a positive whole number of at most 19 digits, not '" + text + "'";
  return {};
}

// Prompts on stderr, so redirected standard output holds results only. Echo is turned off just for
// the one line read, and the password may also be piped in.
std::string ReadPasswordWithoutEcho() {
  std::cerr << "Password: " << std::flush;
  termios saved{};
  // Fails when stdin is a pipe or a file; then there is no echo to turn off and nothing to
  // restore.
  const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    // Clears the echo bit alone, in a copy: line editing keeps working, and saved still holds what
    // must be put back.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string password;
  std::getline(std::cin, password);
  // Terminal settings outlive the process, so without this the user's shell would stay without
  // echo.
  if (terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // The Enter key was not echoed either, so the line is ended here.
  std::cerr << "\n";
  return password;
}

// Writes the clip as 16-bit PCM: a 44-byte header, then the samples with their channels
// interleaved. Numbers go out in the byte order of the host, and WAV is little-endian, so the code
// relies on a little-endian machine.
bool WriteWav(const engine::SoundClip& clip, const std::string& path) {
  const std::size_t frames = clip.samples();
  const int channels = clip.channels();
  // samples() counts frames, so the buffer needs one float per channel for each of them.
  std::vector<float> data(frames * std::size_t(channels));
  clip.GetData(data.data(), frames, 0);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  // Two bytes per sample: one second of stereo at 44100 Hz is 88200 floats, or 176400 bytes.
  const std::uint32_t bytes = std::uint32_t(data.size() * 2);
  // The RIFF size leaves out its own 8-byte header. The 36 is "WAVE" (4), the format chunk (24)
  // and the header of the data chunk (8).
  std::fwrite("RIFF", 1, 4, f), u32(36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
  // The format chunk is 16 bytes long, and format 1 means PCM. For 44100 Hz stereo the fields on
  // the next line are 176400 bytes per second, 4 bytes per frame and 16 bits per sample.
  u32(16), u16(1), u16(std::uint16_t(channels)), u32(std::uint32_t(clip.frequency()));
  u32(std::uint32_t(clip.frequency() * channels * 2)), u16(std::uint16_t(channels * 2)), u16(16);
  std::fwrite("data", 1, 4, f), u32(bytes);
  for (float v : data) {
    // Without the limit a sample of 1.2 would become 39320, which does not fit 16 bits.
    const float clamped = v < -1 ? -1 : v > 1 ? 1 : v;
    // Full scale maps to 32767 and -32767, and fractions are cut off: 0.5 gives 16383. The step
    // through int16_t keeps the bit pattern of negative samples.
    u16(std::uint16_t(std::int16_t(clamped * 32767)));
  }
  // Closing flushes what is still buffered, so a failure here also means the file is not complete.
  return std::fclose(f) == 0;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  CLI::App app{"Looks things up on SoundCloud, signs in and saves track streams"};
  app.require_subcommand(1);
  app.footer("Exit status: 0 done, 1 not found or failed (with the reason), 2 usage error.");
  SoundCloudSettings settings = SoundCloudSettings::FromEnvironment();
  app.add_option("--api-host", settings.apiHost, "API address (https; http only for 127.0.0.1)");
  app.add_option("--web-host", settings.webHost, "sign-in address");
  app.add_option("--client-id", settings.clientId, "the application's client id");
  app.add_option("--ca-bundle", settings.caBundlePath, "trust these certificate authorities instead (PEM)");
  std::string url, out;
  std::int64_t id = 0;
  bool withPassword = false;
  std::string login;
  auto* resolve = app.add_subcommand("resolve", "the API address of a SoundCloud page");
  resolve->add_option("URL", url)->required();
  auto* track = app.add_subcommand("track", "a track");
  auto* playlist = app.add_subcommand("playlist", "a playlist");
  auto* user = app.add_subcommand("user", "a user with tracks and playlists");
  auto* stream = app.add_subcommand("stream", "save a track's audio as WAV");
  for (auto* sub : {track, playlist, user, stream})
    sub->add_option("ID", id)->required()->check(CLI::Validator(PositiveId, "ID"));
  stream->add_option("--out", out, "WAV file")->required();
  auto* me = app.add_subcommand("me", "the signed-in user (signs in first)");
  auto* loginCommand = app.add_subcommand("login", "sign in (in the browser, or with --password)");
  for (auto* sub : {me, loginCommand}) {
    sub->add_flag("--password", withPassword, "sign in with name and password (asked for on the terminal)");
    sub->add_option("--user", login, "name for --password sign-in");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version are no errors; every usage error is status 2, as the help says.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }
  engine::Log::SetEchoToStderr(std::getenv("TWINDECK_SOUNDCLOUD_VERBOSE") != nullptr);
  SoundCloudClient::Init(settings);
  // The first warning or error the client logged: the reason a look-up failed (what follows it is
  // mostly its consequence).
  std::string firstProblem;
  [[maybe_unused]] const auto problems =
      engine::Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, engine::LogLevel level) {
        if (level != engine::LogLevel::Info && firstProblem.empty()) firstProblem = text;
      });
  auto fail = [&](const std::string& what) {
    std::cerr << what << (firstProblem.empty() ? "" : ": " + Printable(firstProblem)) << "\n";
    return 1;
  };

  auto signIn = [&] {
    if (!withPassword) return SoundCloudClient::LoginInBrowser();
    if (login.empty()) {
      std::cerr << "Name: " << std::flush;
      std::getline(std::cin, login);
    }
    return SoundCloudClient::Login(login, ReadPasswordWithoutEcho());
  };

  if (resolve->parsed()) {
    const std::string api = SoundCloudClient::Resolve(url);
    if (api.empty()) return fail("not found");
    std::cout << Printable(api) << "\n";
  } else if (track->parsed()) {
    const auto t = SoundCloudTrack::GetTrack(id);
    if (t == SoundCloudTrack::EmptyTrack) return fail("no such track");
    PrintTrack(t);
  } else if (playlist->parsed()) {
    const auto p = SoundCloudPlaylist::GetPlaylist(id);
    if (p == SoundCloudPlaylist::EmptyPlaylist) return fail("no such playlist");
    std::cout << Printable(p.Title) << "\n";
    for (const auto& t : p.Tracks) PrintTrack(t, "  ");
  } else if (user->parsed()) {
    const auto u = SoundCloudUser::GetUser(id);
    if (u == SoundCloudUser::EmptyUser) return fail("no such user");
    PrintUser(u);
  } else if (me->parsed() || loginCommand->parsed()) {
    if (!signIn()) return fail("sign-in failed");
    std::cerr << "signed in\n";
    if (me->parsed()) {
      const auto u = SoundCloudUser::Me();
      if (u == SoundCloudUser::EmptyUser) return fail("the signed-in user's profile could not be read");
      PrintUser(u);
    }
  } else if (stream->parsed()) {
    const auto t = SoundCloudTrack::GetTrack(id);
    if (t == SoundCloudTrack::EmptyTrack) return fail("no such track");
    const auto audio = t.GetAudioStream();
    audio->Wait();
    if (!audio->clip()) return std::cerr << "no audio: " << Printable(audio->error()) << "\n", 1;
    if (!WriteWav(*audio->clip(), out)) return std::cerr << "cannot write " << out << "\n", 1;
    std::cout << out << ": " << audio->clip()->length() << " s\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::GuardedMain("twindeck-soundcloud", 1, [&] { return Run(argc, argv); });
}
