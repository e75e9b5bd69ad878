#include "engine/content/content_cache.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "../web/frame_steps.h"
#include "../web/local_server.h"
#include "content_test_package.h"
#include "engine/content/package_archive.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"
#include "engine/web/web_system.h"

namespace fs = std::filesystem;
using content_test::MakePackage;
using content_test::ReadFile;
using content_test::TestPackage;
using content_test::WriteFile;
using engine::ContentCache;
using engine::ContentFetch;

namespace {

// GoogleTest builds a new fixture object for each test, so no transfer state passes from one to
// the next through web_.
class ContentCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run side by side out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("twindeck-content-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    // The root is static state of ContentCache, so each test has to point it at its own folder
    // again.
    ContentCache::SetRoot((dir_ / "cache").string());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string FileAddress(const TestPackage& p) const { return "file://" + p.path; }

  // Runs frames until the fetch is done; false when it never finishes.
  bool Await(const ContentFetch& fetch) {
    // The condition is looked at between frames; a caller has to assert the result, since after
    // false the fetch has no outcome to check.
    return web_test::StepFramesUntil(web_, [&] { return fetch.isDone(); });
  }

  // Names in the cache folder other than the index, the marker and the lock file.
  std::vector<std::string> CacheEntries() const {
    // Lists the top level only, so an unpacked package counts as one name. Directory order is
    // unspecified, hence the sort before tests compare whole lists.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_ / "cache")) {
      const std::string name = e.path().filename().string();
      if (name != "index.json" && name != "CACHEDIR.TAG" && name != ".lock") out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  engine::WebSystem web_;
};

// Follows one address through a miss, a download and a hit. Two scenes and a file in a subfolder
// show that the manifest and the folder tree both survive packing and unpacking.
TEST_F(ContentCacheTest, FetchesUnpacksAndThenServesFromTheCache) {
  const TestPackage p = MakePackage(dir_ / "work", 3, {{"Snd/Extra/loop.txt", "left-right"}},
                                    {"Assets/Scenes/Console", "Assets/Scenes/Extra"});
  const std::string address = FileAddress(p);
  EXPECT_FALSE(ContentCache::IsCached(address));

  ContentFetch first = ContentCache::LoadFromCacheOrDownload(address, 3, p.crc, p.bytes.size());
  ASSERT_TRUE(Await(first));
  // Compared with an empty string rather than tested with empty(), so that a failure prints the
  // message itself.
  ASSERT_EQ(first.error(), "");
  ASSERT_TRUE(first.package());
  EXPECT_FALSE(first.fromCache());
  EXPECT_EQ(first.package()->GetAllScenePaths(),
            (std::vector<std::string>{"Assets/Scenes/Console", "Assets/Scenes/Extra"}));
  EXPECT_EQ(ReadFile(fs::path(first.package()->folder()) / "Snd/Extra/loop.txt"), "left-right");
  EXPECT_TRUE(ContentCache::IsCached(address));
  EXPECT_EQ(ContentCache::CachedVersion(address), 3);
  // Only the unpacked package stays: the downloaded archive is gone.
  EXPECT_EQ(CacheEntries(), std::vector<std::string>{ContentCache::EntryName(address, 3)});

  // The source may vanish: the second load never reads it.
  fs::remove(p.path);
  ContentFetch second = ContentCache::LoadFromCacheOrDownload(address, 3, p.crc);
  // No frame is stepped before this check: a hit has to be complete when the call returns.
  EXPECT_TRUE(second.isDone());
  EXPECT_TRUE(second.fromCache());
  ASSERT_TRUE(second.package());
  // The same folder as before means the hit reuses the unpacked files instead of unpacking again.
  EXPECT_EQ(second.package()->folder(), first.package()->folder());
}

TEST_F(ContentCacheTest, NewVersionReplacesTheOldOne) {
  const TestPackage v1 = MakePackage(dir_ / "work", 1, {{"a.txt", "one"}});
  const TestPackage v2 = MakePackage(dir_ / "work", 2, {{"a.txt", "two"}});
  // Both versions live at one address, as a server's package would.
  const std::string address = "file://" + (dir_ / "work" / "package").string();
  // The copy gives both versions the same address; v1.path and v2.path differ by their version
  // number and would count as two packages.
  fs::copy_file(v1.path, dir_ / "work" / "package");
  ContentFetch f1 = ContentCache::LoadFromCacheOrDownload(address, 1, v1.crc);
  ASSERT_TRUE(Await(f1));
  ASSERT_TRUE(f1.package()) << f1.error();

  // Without overwrite_existing, copy_file reports an error when the target exists.
  fs::copy_file(v2.path, dir_ / "work" / "package", fs::copy_options::overwrite_existing);
  ContentFetch f2 = ContentCache::LoadFromCacheOrDownload(address, 2, v2.crc);
  // Version 2 was asked for while version 1 is stored, so the entry found under this address must
  // not be served.
  EXPECT_FALSE(f2.fromCache());
  ASSERT_TRUE(Await(f2));
  ASSERT_TRUE(f2.package()) << f2.error();
  EXPECT_EQ(ReadFile(fs::path(f2.package()->folder()) / "a.txt"), "two");
  // f1 still holds its package object here, so a live handle does not keep a replaced version's
  // folder on disk.
  EXPECT_FALSE(fs::exists(f1.package()->folder()));
  EXPECT_EQ(CacheEntries(), std::vector<std::string>{ContentCache::EntryName(address, 2)});
  EXPECT_EQ(ContentCache::CachedVersion(address), 2);
}

// Address and version are the same in both calls, so the checksum alone decides whether the stored
// copy may be served.
TEST_F(ContentCacheTest, ZeroChecksumSkipsTheCheckAndAChangedChecksumFetchesAgain) {
  const TestPackage p = MakePackage(dir_ / "work", 1, {{"a.txt", "x"}});
  ContentFetch unverified = ContentCache::LoadFromCacheOrDownload(FileAddress(p), 1, 0);
  ASSERT_TRUE(Await(unverified));
  EXPECT_TRUE(unverified.package()) << unverified.error();
  // The cache stored no checksum to compare with, so asking for the real one fetches and checks.
  ContentFetch verified = ContentCache::LoadFromCacheOrDownload(FileAddress(p), 1, p.crc + 1);
  EXPECT_FALSE(verified.fromCache());
  ASSERT_TRUE(Await(verified));
  // crc + 1 cannot match the file, so the second fetch has to fail. A package here would mean that
  // the unchecked copy was served or the new download was not checked.
  EXPECT_FALSE(verified.package());
}

// Bad deliveries over HTTP: nothing of them is ever cached and the error says why.
TEST_F(ContentCacheTest, BrokenDeliveriesCacheNothing) {
  const TestPackage p = MakePackage(dir_ / "work", 1, {{"Snd/Extra/a.txt", std::string(200000, 'a')}});
  const std::string body = p.bytes;  // before the server, whose threads read it until it is gone
  web_test::LocalServer server;
  auto& r = server.routes();
  r.Get("/package",
        [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/octet-stream"); });
  r.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  // Announces the whole length, sends half and closes.
  r.Get("/early-close", [&](const httplib::Request&, httplib::Response& res) {
    // The provider is given the total size, which is announced to the client. The first call, at
    // offset 0, sends half; the next has a non-zero offset and returns false, which breaks the
    // transfer off.
    res.set_content_provider(body.size(), "application/octet-stream",
                             [&](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;
                               return sink.write(body.data(), body.size() / 2);
                             });
  });
  // Chunked, ends cleanly after half: only the length check can tell.
  r.Get("/short", [&](const httplib::Request&, httplib::Response& res) {
    // A chunked response announces no length, and done() ends it properly, so at HTTP level this
    // half body looks complete.
    res.set_chunked_content_provider("application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) return sink.write(body.data(), body.size() / 2);
      sink.done();
      return true;
    });
  });
  std::string corrupt = body;
  // Flips a single bit in the middle byte. The length stays right, so the size check passes and
  // the CRC-32, which detects any one-bit change, has to catch it.
  corrupt[corrupt.size() / 2] ^= 0x20;
  r.Get("/corrupt",
        [&](const httplib::Request&, httplib::Response& res) { res.set_content(corrupt, "application/octet-stream"); });
  server.Start();

  struct Case {
    const char* path;
    std::uint32_t crc;
    const char* errorPart;
  };
  // The first two rows reach the same error from both sides: good bytes with a wrong expected
  // checksum, then damaged bytes with the right one.
  const Case cases[] = {
      {"/package", p.crc + 1, "CRC-32"}, {"/corrupt", p.crc, "CRC-32"},         {"/missing", p.crc, "404"},
      {"/early-close", p.crc, ""},       {"/short", p.crc, "bytes instead of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string address = server.Url(c.path);
    // The expected size goes in with every case; "/short" depends on it for its "bytes instead of"
    // message.
    ContentFetch fetch = ContentCache::LoadFromCacheOrDownload(address, 1, c.crc, p.bytes.size());
    ASSERT_TRUE(Await(fetch));
    EXPECT_FALSE(fetch.package());
    EXPECT_NE(fetch.error(), "");
    EXPECT_NE(fetch.error().find(c.errorPart), std::string::npos) << fetch.error();
    EXPECT_FALSE(ContentCache::IsCached(address));
    // Checked inside the loop, so a file left behind is reported under the path that caused it.
    EXPECT_EQ(CacheEntries(), std::vector<std::string>{});
  }
  // The same server delivers the whole package fine.
  ContentFetch good = ContentCache::LoadFromCacheOrDownload(server.Url("/package"), 1, p.crc, p.bytes.size());
  // Shows that the failures came from the deliveries, not from the server or the package, and that
  // the failed try at this very address does not block a later one.
  ASSERT_TRUE(Await(good));
  EXPECT_TRUE(good.package()) << good.error();
}

TEST_F(ContentCacheTest, ProgressMovesWhileSlowChunksArriveAndCancellingLeavesNothing) {
  // The body is captured by reference in the route, and locals are destroyed in reverse order, so
  // body and gate outlive the server.
  const TestPackage p = MakePackage(dir_ / "work", 1, {{"a.bin", std::string(300000, 'z')}});
  // Declared before the server, whose threads still read them until it is gone.
  const std::string body = p.bytes;
  const size_t half = body.size() / 2;
  web_test::Gate gate;
  web_test::LocalServer server;
  server.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(body.size(), "application/octet-stream",
                             [&, half](size_t offset, size_t, httplib::DataSink& sink) {
                               // Holds the second half back until the gate opens, so the transfer
                               // cannot finish while the test looks at it.
                               if (offset >= half) gate.Wait();
                               // The second part takes whatever is left, which matters for odd
                               // sizes: 101 bytes go out as 50 and then 51.
                               const size_t n = offset < half ? half : body.size() - half;
                               return sink.write(body.data() + offset, n);
                             });
  });
  server.Start();

  {
    // Lives in a block of its own because its destruction is what cancels the transfer.
    ContentFetch dropped = ContentCache::LoadFromCacheOrDownload(server.Url("/slow"), 1, p.crc, body.size());
    // With half the body delivered progress comes to about 0.5, so 0.4 is passed while the gate is
    // still shut.
    ASSERT_TRUE(web_test::StepFramesUntil(web_, [&] { return dropped.progress() > 0.4; }));
    EXPECT_FALSE(dropped.isDone());
  }
  // Opened only after the fetch is gone, so the second half can never complete it. The folder is
  // read once no worker is busy, since a worker still running could have its file there.
  gate.Open();
  // The cancelled transfer's worker ends and is taken back.
  ASSERT_TRUE(web_test::StepFramesUntil(web_, [] { return engine::WebSystem::BusyWorkers() == 0; }));
  // The cancelled transfer's file went with it.
  EXPECT_EQ(CacheEntries(), std::vector<std::string>{});
  EXPECT_FALSE(ContentCache::IsCached(server.Url("/slow")));
}

// Leftovers of a process that no longer runs go; another running instance's download, entries
// the index does not list and files of others stay.
TEST_F(ContentCacheTest, StartRemovesLeftoversButNothingElse) {
  const fs::path cache = dir_ / "cache";
  // Lets the cache set the folder up as its own before the files below are planted; a folder
  // already holding such files without its marker would be refused.
  ContentCache::Root();
  // The parent of the test process is alive for as long as it waits for the test, so its id stands
  // for another running instance.
  const std::string running = std::to_string(::getppid());
  // The number after the dot is the owner's process id. 999999999 lies above the largest id Linux
  // hands out, so no such process can exist.
  WriteFile(cache / "0123456789abcdef.999999999-0.part", "half a download");
  // The folder form of a leftover, an archive half unpacked, has to go together with its contents.
  WriteFile(cache / "0123456789abcdef.999999999-0.part.d/manifest.json", "{}");
  WriteFile(cache / ("0123456789abcdef." + running + "-0.part"), "another instance's download");
  WriteFile(cache / "fedcba9876543210/manifest.json", "{}");  // a folder the index does not list
  WriteFile(cache / "notes.txt", "mine");
  // Setting the root again, even to the same folder, makes the following Root() call go through
  // the start-up clean-up.
  ContentCache::SetRoot(cache.string());
  ContentCache::Root();
  EXPECT_EQ(CacheEntries(),
            (std::vector<std::string>{"0123456789abcdef." + running + "-0.part", "fedcba9876543210", "notes.txt"}));
}

// A folder the cache did not make, holding someone's files: nothing is stored or removed there.
TEST_F(ContentCacheTest, AFolderInUseIsNeverWrittenOrCleaned) {
  const fs::path cache = dir_ / "cache";
  // An index under the cache's own file name is not enough to claim the folder: there is no
  // CACHEDIR.TAG, and that decides.
  WriteFile(cache / "index.json", "{\"packages\": []}");
  WriteFile(cache / "0123456789abcdef.1-0.part", "looks like a leftover");
  WriteFile(cache / "fedcba9876543210" / "photo.jpg", "a photo");
  const TestPackage p = MakePackage(dir_ / "work", 1, {{"a.txt", "x"}});
  // Set after the files are in place, so the cache meets the folder already filled.
  ContentCache::SetRoot(cache.string());
  ContentFetch fetch = ContentCache::LoadFromCacheOrDownload(FileAddress(p), 1, p.crc);
  ASSERT_TRUE(Await(fetch));
  EXPECT_NE(fetch.error().find("not Twin Deck's own"), std::string::npos) << fetch.error();
  EXPECT_FALSE(ContentCache::ClearCache());
  std::string error;
  // The plain false would look like an ordinary miss; the error text tells the caller that the
  // folder itself was refused.
  EXPECT_FALSE(ContentCache::IsCached(FileAddress(p), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(CacheEntries(), (std::vector<std::string>{"0123456789abcdef.1-0.part", "fedcba9876543210"}));
  // CacheEntries leaves out the index and the marker, so both are checked on their own here and
  // below.
  EXPECT_EQ(ReadFile(cache / "index.json"), "{\"packages\": []}");
  EXPECT_EQ(ReadFile(cache / "fedcba9876543210" / "photo.jpg"), "a photo");
  EXPECT_FALSE(fs::exists(cache / "CACHEDIR.TAG"));
}

// Two instances starting on one new folder: what the other has put there while marking it (its
// lock, a marker not yet written whole) does not make the folder someone else's.
TEST_F(ContentCacheTest, AFolderAnotherInstanceIsMarkingIsTaken) {
  const fs::path cache = dir_ / "cache";
  // These three files are the whole content of the folder. Unlike the photo and index of the test
  // before, each belongs to the marking itself.
  WriteFile(cache / ".lock", "");
  WriteFile(cache / "CACHEDIR.TAG", "");
  WriteFile(cache / "CACHEDIR.TAG.99999.part", "Signature");
  const TestPackage p = MakePackage(dir_ / "work", 1, {{"a.txt", "x"}});
  ContentCache::SetRoot(cache.string());
  ContentFetch fetch = ContentCache::LoadFromCacheOrDownload(FileAddress(p), 1, p.crc);
  ASSERT_TRUE(Await(fetch));
  EXPECT_TRUE(fetch.error().empty()) << fetch.error();
  // rfind with position 0 tries only the start of the text, so this is a prefix test. The marker
  // was planted empty, so the cache must have written it whole.
  EXPECT_EQ(ReadFile(cache / "CACHEDIR.TAG").rfind("Signature: 8a477f597d28d172789f06886806bc55\n", 0), 0u);
}

// Another instance holding the cache's lock (here a child process) makes the clean-up wait.
TEST_F(ContentCacheTest, TheCleanUpWaitsForAnotherInstancesLock) {
  const fs::path cache = dir_ / "cache";
  // Creates the folder and its lock file; the child opens .lock without O_CREAT and depends on it
  // being there.
  ContentCache::Root();
  // The pipe orders the two processes: the child writes its byte only after taking the lock, and
  // the parent's read blocks until then.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child opens the file itself, because flock belongs to the open file description and a
  // shared one would not conflict. It leaves through _exit, so no test or fixture code runs twice,
  // and its end releases the lock.
  if (child == 0) {
    const int fd = ::open((cache / ".lock").c_str(), O_RDWR);
    ::flock(fd, LOCK_EX);
    (void)!::write(ready[1], "x", 1);
    ::usleep(300 * 1000);
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  // Started after the byte arrives, so the time the fork took is not counted as waiting.
  const auto start = std::chrono::steady_clock::now();
  ContentCache::SetRoot(cache.string());
  ContentCache::Root();
  // The child holds the lock for 300 ms after its byte; asking for 250 leaves 50 ms for the parent
  // to wake up and read the clock.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  // Reaps the child, so that no zombie stays for the rest of the test run.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(ContentCacheTest, ClearingStaysInsideTheCacheAndKeepsForeignFiles) {
  const TestPackage p = MakePackage(dir_ / "work", 1, {{"a.txt", "x"}});
  ContentFetch fetch = ContentCache::LoadFromCacheOrDownload(FileAddress(p), 1, p.crc);
  ASSERT_TRUE(Await(fetch));
  ASSERT_TRUE(fetch.package());
  // A link named like a package, pointing out of the cache.
  WriteFile(dir_ / "outside" / "precious.txt", "keep me");
  // Sixteen hex digits have the form of an entry name, so a clean-up going by names alone would
  // take the link, and one following it would empty the folder outside.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "cache" / "00000000000000aa");
  WriteFile(dir_ / "cache" / "notes.txt", "mine");

  // Foreign files left in the folder do not count as a failure to clear it.
  EXPECT_TRUE(ContentCache::ClearCache());
  EXPECT_FALSE(ContentCache::IsCached(FileAddress(p)));
  // Only what the index listed went; the link is not the cache's, so it stays.
  EXPECT_EQ(CacheEntries(), (std::vector<std::string>{"00000000000000aa", "notes.txt"}));
  EXPECT_EQ(ReadFile(dir_ / "outside" / "precious.txt"), "keep me");
}

// Archives with entries a data package must never hold.
TEST_F(ContentCacheTest, RefusesHostileArchiveEntries) {
  struct Case {
    const char* name;
    mode_t type;
    const char* link;
  };
  // Three names that lead out of the unpacking folder, absolute or through "..", and three types
  // that are not plain files.
  const Case cases[] = {
      {"../escape.txt", AE_IFREG, nullptr},
      {"/tmp/absolute.txt", AE_IFREG, nullptr},
      {"Snd/../../up.txt", AE_IFREG, nullptr},
      {"link", AE_IFLNK, "/etc/passwd"},
      {"dev", AE_IFCHR, nullptr},
      {"fifo", AE_IFIFO, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tar = (dir_ / "work" / "hostile.tar").string();
    // Written with libarchive directly, since MakePackage packs real files from a folder and
    // cannot produce such names or types.
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, tar.c_str());
    auto add = [&](const char* name, mode_t type, const char* link, const std::string& data) {
      archive_entry* e = archive_entry_new();
      archive_entry_set_pathname(e, name);
      archive_entry_set_filetype(e, type);
      archive_entry_set_perm(e, 0644);
      if (link) archive_entry_set_symlink(e, link);
      // A tar header precedes its data, so the size has to be known here. Links, devices and pipes
      // carry no data and get 0.
      archive_entry_set_size(e, type == AE_IFREG ? static_cast<la_int64_t>(data.size()) : 0);
      archive_write_header(a, e);
      if (type == AE_IFREG) archive_write_data(a, data.data(), data.size());
      archive_entry_free(e);
    };
    // A valid manifest comes first, so the refusal can only be due to the entry that follows.
    add("manifest.json", AE_IFREG, nullptr, "{\"scenes\": []}");
    add(c.name, c.type, c.link, "payload");
    archive_write_close(a);
    archive_write_free(a);

    // The true checksum lets the archive pass verification and reach unpacking, where entries are
    // judged.
    const std::string crc = std::to_string(content_test::Crc(ReadFile(tar)));
    ContentFetch fetch = ContentCache::LoadFromCacheOrDownload("file://" + tar, 1, std::stoul(crc));
    ASSERT_TRUE(Await(fetch));
    EXPECT_FALSE(fetch.package());
    EXPECT_NE(fetch.error().find("refused"), std::string::npos) << fetch.error();
    // Unpacking happens in a folder inside the cache, so a file that climbs one level would land
    // in the cache folder and show up in this list.
    EXPECT_EQ(CacheEntries(), std::vector<std::string>{});
    // Where the two relative names would end up if they were resolved from the cache or work
    // folder instead.
    EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "work" / "up.txt"));
  }
}

// A sparse entry declaring 10 GiB around one 4 KiB block is refused, not unpacked short.
TEST_F(ContentCacheTest, RefusesSparseEntries) {
  const std::string tar = (dir_ / "work" / "sparse.tar").string();
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  archive_write_open_filename(a, tar.c_str());
  const std::string manifest = "{\"scenes\": []}";
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, "manifest.json");
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, static_cast<la_int64_t>(manifest.size()));
  archive_write_header(a, e);
  archive_write_data(a, manifest.data(), manifest.size());
  // Resets every field, so nothing of the manifest's header carries over into the second entry.
  archive_entry_clear(e);
  archive_entry_set_pathname(e, "big.bin");
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  // 10 × 2^30 is 10737418240 bytes, which does not fit an int; hence the ll.
  archive_entry_set_size(e, 10ll << 30);
  // Maps the first 4096 bytes as data and leaves the rest a hole, so the tar stays small while its
  // header declares the full size.
  archive_entry_sparse_add_entry(e, 0, 4096);
  archive_write_header(a, e);
  const std::string block(4096, 'b');
  archive_write_data(a, block.data(), block.size());
  archive_entry_free(e);
  archive_write_close(a);
  archive_write_free(a);

  // Checksum 0 skips verification, so the error has to come from the unpacking.
  ContentFetch fetch = ContentCache::LoadFromCacheOrDownload("file://" + tar, 1, 0);
  ASSERT_TRUE(Await(fetch));
  EXPECT_FALSE(fetch.package());
  EXPECT_NE(fetch.error().find("sparse"), std::string::npos) << fetch.error();
  EXPECT_EQ(CacheEntries(), std::vector<std::string>{});
}

TEST_F(ContentCacheTest, MountedPackageAddsResourcesAfterTheDataFolder) {
  // One name exists only in the package and one in both places, with texts that tell the source
  // apart.
  const TestPackage p = MakePackage(dir_ / "work", 1, {{"Snd/Extra/beat.txt", "pkg"}, {"Snd/Shared/same.txt", "pkg"}});
  WriteFile(dir_ / "data" / "Snd/Shared/same.txt", "data");
  WriteFile(dir_ / "data" / "Snd/Shared/only-data.txt", "data");
  // The data path is shared by the whole process, so the old value is kept and put back at the end
  // for the tests that follow.
  const std::string oldData = engine::Paths::DataPath();
  engine::Paths::SetDataPath((dir_ / "data").string());
  ContentFetch fetch = ContentCache::LoadFromCacheOrDownload(FileAddress(p), 1, p.crc);
  ASSERT_TRUE(Await(fetch));
  ASSERT_TRUE(fetch.package());

  // A fetched package adds nothing by itself; its files are found only between Mount and Unmount.
  // Resource names leave out the extension.
  EXPECT_FALSE(engine::Resources::Find("Snd/Extra/beat"));
  fetch.package()->Mount();
  EXPECT_EQ(engine::Resources::LoadText("Snd/Extra/beat"), "pkg");
  // Both places hold this name, and the data folder wins.
  EXPECT_EQ(engine::Resources::LoadText("Snd/Shared/same"), "data");
  std::vector<std::string> names;
  for (const auto& e : engine::Resources::List("Snd/Shared")) names.push_back(e.name);
  // The listing merges both sources and gives the shared name once.
  EXPECT_EQ(names, (std::vector<std::string>{"only-data", "same"}));
  fetch.package()->Unmount();
  EXPECT_FALSE(engine::Resources::Find("Snd/Extra/beat"));
  engine::Paths::SetDataPath(oldData);
}

}  // namespace
