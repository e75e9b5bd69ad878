// The analytics service as the app runs it: the settings store's consent decides, at the moment of
// each event, whether it is kept, and only kept events ever reach an upload endpoint.
#include "native/analytics_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/log.h"
#include "engine/native/native_class.h"
#include "engine/store/settings_store.h"
#include "support/temp_folder.h"
#include "upload_endpoint.h"

namespace native_test {
namespace {

using native::AnalyticsService;

enum class Decision { None, Accepted, Declined };

void Decide(Decision decision) {
  if (decision == Decision::None)
    engine::SettingsStore::DeleteKey(AnalyticsService::kConsentKey);
  else
    engine::SettingsStore::SetInt(AnalyticsService::kConsentKey, decision == Decision::Accepted ? 1 : 2);
}

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  AnalyticsServiceTest() {
    engine::Log::SetEchoToStderr(false);
    engine::SettingsStore::Open(folder / "settings.db");
  }
  ~AnalyticsServiceTest() override {
    service.Stop();
    engine::SettingsStore::Close();
  }
  std::string StorePath() const { return folder / "analytics.db"; }
  // Button clicks through the registered native class, as the analytics bridge sends them.
  void Clicks(int count, const std::string& name) {
    const auto generator = engine::NativeClass::Find(native::AnalyticsEventGenerator::kClassName);
    ASSERT_NE(generator, nullptr);
    for (int i = 0; i < count; ++i) generator->CallStatic("generateButtonClickEvent", name);
  }
  // Accepts, switches uploading on, sends one last click and waits until the endpoint has it:
  // the uploader sends oldest first, so everything kept before it has arrived by then.
  std::vector<std::string> UploadedClicks(UploadEndpoint& endpoint) {
    Decide(Decision::Accepted);
    engine::SettingsStore::SetInt(AnalyticsService::kUploadKey, 1);
    Clicks(1, "last");
    service.writer().Flush();
    service.uploader().Wake();
    std::vector<std::string> names;
    for (int turn = 0; turn < 50; ++turn) {
      names.clear();
      for (const auto& body : endpoint.Bodies())
        for (std::size_t i = 0; i < body["events"].Size(); ++i)
          names.push_back(body["events"][i]["arguments"][0].AsString());
      if (!names.empty() && names.back() == "last") break;
      endpoint.WaitForEvents(names.size() + 1, std::chrono::milliseconds(200));
    }
    return names;
  }

  testing_support::TempFolder folder;
  AnalyticsService service;
};

TEST_F(AnalyticsServiceTest, EventsAreKeptAndUploadedOnlyWhileConsentReadsAccepted) {
  struct Case {
    const char* name;
    Decision atStart;
    Decision beforeTheSecondClicks;
    std::vector<std::string> uploaded;
  } cases[] = {
      {"none", Decision::None, Decision::None, {"last"}},
      {"declined", Decision::Declined, Decision::Declined, {"last"}},
      {"accepted", Decision::Accepted, Decision::Accepted, {"earlier", "first", "second", "last"}},
      // Withdrawing forgets what was kept, even events stored under the consent.
      {"withdrawn during the run", Decision::Accepted, Decision::None, {"last"}},
      {"declined during the run", Decision::Accepted, Decision::Declined, {"last"}},
      // An event made before Accept is not kept, though the writer stores it after the Accept.
      {"accepted during the run", Decision::None, Decision::Accepted, {"second", "last"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(StorePath());
    {
      // A click kept by an earlier run, while the user had agreed.
      native::AnalyticsStore earlier;
      ASSERT_TRUE(earlier.Open(StorePath()));
      earlier.Append({{0, 1, "run0", "generateButtonClickEvent", R"(["earlier"])"}});
    }
    UploadEndpoint endpoint;
    engine::SettingsStore::SetString(AnalyticsService::kUploadUrlKey, endpoint.Url());
    engine::SettingsStore::SetInt(AnalyticsService::kUploadKey, 0);
    Decide(c.atStart);
    ASSERT_TRUE(service.Start(StorePath()));
    Clicks(1, "first");
    // A withdrawal comes after the first click was stored; an Accept right after the click, before
    // the writer's next turn.
    if (c.atStart == Decision::Accepted) service.writer().Flush();
    Decide(c.beforeTheSecondClicks);
    Clicks(1, "second");
    service.writer().Flush();
    const bool accepted = c.beforeTheSecondClicks == Decision::Accepted;
    EXPECT_EQ(service.store().Count(), accepted ? static_cast<std::int64_t>(c.uploaded.size()) - 1 : 0);
    EXPECT_EQ(UploadedClicks(endpoint), c.uploaded);
    service.Stop();
  }
}

// A damaged store is moved aside once, with a warning, and collection goes on in a fresh one.
TEST_F(AnalyticsServiceTest, ADamagedStoreIsMovedAsideAndReplaced) {
  namespace fs = std::filesystem;
  auto damagedPage = [&] {
    native::AnalyticsStore db;
    ASSERT_TRUE(db.Open(StorePath()));
    std::vector<native::AnalyticsRow> rows(2000,
                                           {0, 1, "run0", "generateLogEvent", "[\"" + std::string(200, 'x') + "\"]"});
    ASSERT_TRUE(db.Append(rows));
    db.Close();
    std::fstream file(StorePath(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096 * 20 + 8);
    file.write(std::string(600, '\x5a').data(), 600);
  };
  auto notADatabase = [&] { std::ofstream(StorePath()) << std::string(8192, '\x5a'); };
  for (const auto& damage : {std::function<void()>(damagedPage), std::function<void()>(notADatabase)}) {
    for (const auto& entry : fs::directory_iterator(folder.path()))
      if (entry.path().filename().string().rfind("analytics.db", 0) == 0) fs::remove(entry.path());
    damage();
    std::vector<std::string> warnings;
    auto subscription = engine::Log::messageReceived.Subscribe(
        [&](const std::string& text, const std::string&, engine::LogLevel level) {
          if (level == engine::LogLevel::Warning) warnings.push_back(text);
        });
    Decide(Decision::Accepted);
    ASSERT_TRUE(service.Start(StorePath()));
    Clicks(1, "after");
    service.writer().Flush();
    EXPECT_EQ(service.store().Count(), 1);
    service.Stop();
    ASSERT_TRUE(service.Start(StorePath()));
    service.Stop();
    subscription.Reset();
    ASSERT_EQ(warnings.size(), 1u) << "moved aside once";
    EXPECT_NE(warnings[0].find("is damaged; moved it to " + StorePath() + ".corrupt-"), std::string::npos)
        << warnings[0];
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      aside += entry.path().filename().string().rfind("analytics.db.corrupt-", 0) == 0 ? 1 : 0;
    EXPECT_GE(aside, 1);
  }
}

}  // namespace
}  // namespace native_test
