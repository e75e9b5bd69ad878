/*
 * Checks how share addresses are built and how a share request runs from the native call to its
 * answer. A request either fails at once or opens a confirmation; tapping yes hands the encoded
 * address to an external program, and the exit status of that program decides between complete and
 * error. The tests replace it with a small shell script that writes its argument to a file, so the
 * exact address can be read back without a browser. Each answer is read from the message log,
 * which a test clears before it asks for another.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/device.h"
#include "engine/input/key.h"
#include "engine/json/json_value.h"
#include "engine/ui/button.h"
#include "native/native_fixture.h"
#include "native/share_address.h"
#include "native/share_confirm.h"

namespace native_test {
namespace {

using native::ShareAddress;

TEST(ShareAddressTest, FixedTemplatesWithEveryValueEncoded) {
  struct Case {
    std::string network;
    engine::NativeTextMap parameters;
    std::string address;  // empty: refused
  } cases[] = {
      {"facebook",
       {{"url", "https://example.org/mix?id=1&x=2#top"}},
       "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fexample.org%2Fmix%3Fid%3D1%26x%3D2%23top"},
      // A value cannot smuggle in a parameter of its own or leave the share site.
      {"vk",
       {{"url", "https://example.org/"}, {"title", "A&B=C"}, {"text", "Ночь 1"}},
       "https://vk.com/"
       "share.php?url=https%3A%2F%2Fexample.org%2F&title=A%26B%3DC&comment=%D0%9D%D0%BE%D1%87%D1%8C%201"},
      {"twitter", {{"text", "my mix @ 128 bpm"}}, "https://twitter.com/intent/tweet?text=my%20mix%20%40%20128%20bpm"},
      {"email",
       {{"to", "dj@example.org?cc=x@evil.example"},
        {"subject", "Mix"},
        {"text", "Hi"},
        {"url", "https://example.org/"}},
       "mailto:dj@example.org%3Fcc%3Dx@evil.example?subject=Mix&body=Hi%0Ahttps%3A%2F%2Fexample.org%2F"},
      {"facebook", {{"text", "no link"}}, ""},
      {"email", {{"subject", "only a subject"}}, ""},
      {"myspace", {{"url", "https://example.org/"}}, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto address = ShareAddress::Build(c.network, c.parameters, error);
    // A refusal has no value and is compared as an empty string, which is how the table marks it.
    EXPECT_EQ(address.value_or(""), c.address) << c.network;
    // The error text must be set exactly when there is no address, so a success with an error or a
    // silent refusal fails here.
    EXPECT_EQ(error.empty(), address.has_value()) << c.network;
  }
}

class ShareServiceTest : public NativeFixture {
 protected:
  void SetUp() override {
    StartApp();
    Listen("sharing");
    record = data->path() + "/opened.txt";
  }
  // A stand-in for xdg-open that writes down the address it was given and exits with `status`.
  void FakeOpener(int status) {
    const std::string path = data->path() + "/opener-" + std::to_string(status);
    // `%s` keeps printf from interpreting the percent signs of an encoded address, and no newline
    // is added, so the file can be compared exactly.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << "'\nexit " << status << "\n";
    // A newly written file is not executable; 0700 lets its owner run it.
    chmod(path.c_str(), 0700);
    engine::Device::SetUrlOpener(path);
  }
  std::string Opened() const {
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  native::ShareConfirm* Confirm() const { return service->sharing().confirm(); }
  // The one share answer's member `key` in its JSON text form.
  std::string Answer(const std::string& key) const {
    engine::JsonValue json;
    EXPECT_EQ(log->Count("onShareHandler"), 1u);
    if (log->messages.empty() || !engine::JsonValue::Parse(log->messages.back().text, json)) return "?";
    return json[key].ToText();
  }
  void Share(const std::string& network, engine::NativeTextMap parameters) {
    Call("share", network, std::move(parameters));
    // One frame is enough for a refusal to reach the log or for the confirmation to be there to
    // tap.
    world->Step();
  }
  // The opener is a separate process that takes real time, so this steps frames until its answer
  // arrives.
  bool Answered() {
    return StepUntil([&] { return log->Count("onShareHandler") > 0; });
  }

  std::string record;
};

TEST_F(ShareServiceTest, CompleteOnlyWhenTheOpenerSucceededWithTheEncodedAddress) {
  FakeOpener(0);
  EXPECT_EQ(Call<std::string>("getSocialNetworks"), R"(["facebook", "vk", "twitter", "email"])");
  Share("twitter", {{"text", "live & loud"}, {"url", "https://example.org/set"}});
  ASSERT_NE(Confirm(), nullptr);
  EXPECT_EQ(log->Count("onShareHandler"), 0u) << "nothing happens before the user says yes";
  world->Tap(Confirm()->shareButton()->node());
  ASSERT_TRUE(Answered());
  EXPECT_EQ(Answer("network"), "twitter");
  EXPECT_EQ(Answer("result"), "complete");
  EXPECT_EQ(Opened(), "https://twitter.com/intent/tweet?text=live%20%26%20loud&url=https%3A%2F%2Fexample.org%2Fset");
}

TEST_F(ShareServiceTest, FailingOpenerIsAnErrorWithItsReason) {
  FakeOpener(1);
  Share("vk", {{"url", "https://example.org/"}});
  world->Tap(Confirm()->shareButton()->node());
  ASSERT_TRUE(Answered());
  EXPECT_EQ(Answer("result"), "error");
  EXPECT_NE(Answer("errorText").find("exit status 1"), std::string::npos);
  // The address was passed on correctly; the error comes from the exit status alone.
  EXPECT_EQ(Opened(), "https://vk.com/share.php?url=https%3A%2F%2Fexample.org%2F");
}

TEST_F(ShareServiceTest, CancelAndBackKeyAreCanceledAndOpenNothing) {
  FakeOpener(0);
  Share("facebook", {{"url", "https://example.org/"}});
  world->Tap(Confirm()->cancelButton()->node());
  world->Step();
  EXPECT_EQ(Answer("result"), "canceled");
  // Without this, the second cancel would make two answers and the count in Answer would fail.
  log->messages.clear();
  Share("facebook", {{"url", "https://example.org/"}});
  world->PressKey(engine::Key::Escape);
  world->Step();
  EXPECT_EQ(Answer("result"), "canceled");
  // The record is created only by the opener script, so its absence shows that neither cancel
  // started it.
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(ShareServiceTest, RefusedRequestsAreErrorsAndOneShareRunsAtATime) {
  Share("facebook", {{"text", "no link"}});
  EXPECT_EQ(Confirm(), nullptr);
  EXPECT_EQ(Answer("result"), "error");
  EXPECT_NE(Answer("errorText").find("url"), std::string::npos);
  log->messages.clear();

  Share("email", {{"text", "hello"}});
  ASSERT_NE(Confirm(), nullptr);
  // The email confirmation is still open, so this request is refused. Answer expects a single
  // message, which also shows that the first share has not been answered yet.
  Share("vk", {{"url", "https://example.org/"}});
  EXPECT_EQ(Answer("network"), "vk");
  EXPECT_EQ(Answer("result"), "error");
}

}  // namespace
}  // namespace native_test
