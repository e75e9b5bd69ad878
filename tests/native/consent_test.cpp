#include "native/consent.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/input/key.h"
#include "engine/store/settings_database.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "native/consent_window.h"
#include "native/native_fixture.h"

// The process environment, which POSIX leaves to the program to declare; it is handed on to the
// spawned tool.
extern char** environ;

namespace native_test {
namespace {

using native::Consent;

class ConsentTest : public NativeFixture {
 protected:
  void SetUp() override {
    WritePolicy();
    StartApp();
  }
  native::ConsentWindow* Window() const { return service->consent().window(); }
  // The window's text lines, joined by line feeds.
  std::string WindowText() const {
    std::string text;
    for (int i = 0;; ++i) {
      const engine::Node* line = Window()->node().FindDescendant("ConsentLine" + std::to_string(i));
      if (!line) return text;
      if (i > 0) text += '\n';
      text += line->GetComponent<engine::Label>()->text;
    }
  }
  std::size_t Policy(const std::string& event, const std::string& type) const {
    return log->Json("onPolicyHandler", "event", event, "type", type);
  }

  // Runs the settings tool as the other process a user would run; false when it is not built.
  bool DeleteFromAnotherProcess(const std::string& key) {
    const std::string tool = std::string(TWINDECK_BINARY_DIR) + "/twindeck-settings";
    if (!std::filesystem::exists(tool)) return false;
    std::vector<std::string> words = {tool, "--file", storePath, "delete", key};
    // The pointers lead into the strings of words, which must stay alive and unchanged until the
    // spawn call. The list ends with a null pointer, as an argument vector must.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number directly, so anything but 0 means there is no child to
    // wait for.
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status of its own, so WIFEXITED is checked first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(ConsentTest, ShownOnceWhenNoDecisionIsStoredAndRememberedAcrossARestart) {
  EXPECT_TRUE(Call<bool>("isPolicyReady"));
  EXPECT_EQ(Window(), nullptr) << "nothing before the policy listener is added";
  Listen("policy");
  world->Step();
  EXPECT_EQ(Policy("ready", "base"), 1u);
  EXPECT_EQ(Policy("shown", "base"), 1u);
  ASSERT_NE(Window(), nullptr);

  // One tap on the first window decides both policies, so an event and a stored value are expected
  // for each.
  world->Tap(Window()->acceptButton()->node());
  world->Step();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(Policy("accepted", "base"), 1u);
  EXPECT_EQ(Policy("accepted", "register"), 1u);
  EXPECT_EQ(engine::SettingsStore::GetInt(Consent::kBaseKey), Consent::kAccepted);
  EXPECT_EQ(engine::SettingsStore::GetInt(Consent::kRegisterKey), Consent::kAccepted);
  // Long enough for the watch on the settings to run, since another test expects it to report an
  // outside change within one second.
  world->StepSeconds(1.5);
  EXPECT_EQ(Policy("accepted", "base"), 1u) << "the app's own decision is not reported twice by the watch";

  // The stored decision must survive: the new run reports ready again but neither opens a window
  // nor sends a shown event.
  Restart();
  Listen("policy");
  world->Step(2);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(Policy("ready", "base"), 1u);
  EXPECT_EQ(Policy("shown", "base"), 0u);
}

// The window speaks the interface language: its title, buttons, links and both texts from the
// language's table; a table without both texts shows the whole English text, never a shorter one.
TEST_F(ConsentTest, TheWindowFollowsTheInterfaceLanguage) {
  const std::string buttons =
      R"("consent.title": "Deine Privatsphäre", "consent.accept": "Zustimmen", "consent.decline": "Ablehnen",)"
      R"( "consent.terms": "Nutzungsbedingungen")";
  struct Case {
    std::string texts;
    std::string shown;
  } cases[] = {
      {R"("consent.baseText": "Basistext.\nZweite Zeile.", "consent.registerText": "Registrierung.")",
       "Basistext.\nZweite Zeile.\n\nRegistrierung."},
      {R"("consent.baseText": "Nur der kurze Text.")", "Base policy text.\nSecond line.\n\nRegister policy text."},
      {R"("consent.baseText": "", "consent.registerText": "Registrierung.")",
       "Base policy text.\nSecond line.\n\nRegister policy text."},
  };
  Listen("policy");
  for (const auto& c : cases) {
    engine::Localization::Reset();
    WriteData("Localization/DE.json", "{" + buttons + ", " + c.texts + "}");
    engine::Localization::SetLanguage("DE");
    world->Step();
    if (!Window()) service->consent().ShowPolicy();
    world->Step();
    ASSERT_NE(Window(), nullptr);
    auto textOf = [](const engine::Node& node) {
      const auto* label = node.GetComponentInChildren<engine::Label>(true);
      return label ? label->text : std::string();
    };
    EXPECT_EQ(textOf(Window()->acceptButton()->node()), "Zustimmen");
    EXPECT_EQ(textOf(Window()->declineButton()->node()), "Ablehnen");
    EXPECT_EQ(textOf(Window()->linkButton(native::ConsentWindow::Link::Terms)->node()), "Nutzungsbedingungen");
    EXPECT_EQ(textOf(Window()->linkButton(native::ConsentWindow::Link::Eula)->node()), "EULA")
        << "English where DE has none";
    EXPECT_EQ(WindowText(), c.shown) << c.texts;
    world->PressKey(engine::Key::Escape);
    world->Step();
  }
  engine::Localization::Reset();
}

// Every shipped table carries its own translation of both texts, and the window shows all of it,
// inside the panel, in every language.
TEST_F(ConsentTest, EveryShippedLanguageShowsBothWholeTexts) {
  namespace fs = std::filesystem;
  const fs::path shipped = fs::path(TWINDECK_SOURCE_DIR) / "resources" / "Localization";
  for (const auto& entry : fs::directory_iterator(shipped)) {
    std::ifstream in(entry.path());
    WriteData("Localization/" + entry.path().filename().string(),
              std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  engine::Localization::Reset();
  service->consent().Reload();
  auto withoutSpaces = [](std::string text) {
    std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
    return text;
  };
  const std::string english = engine::Localization::Get(Consent::kBaseTextKey, "");
  Listen("policy");
  for (const char* code : {"EN", "DE", "FR", "ES", "RU", "PT", "IT", "CN", "JP", "KR"}) {
    engine::Localization::SetLanguage(code);
    world->Step();
    ASSERT_NE(Window(), nullptr) << code;
    const std::string base = engine::Localization::Get(Consent::kBaseTextKey, "");
    const std::string reg = engine::Localization::Get(Consent::kRegisterTextKey, "");
    if (std::string(code) != "EN") EXPECT_NE(base, english) << code << " is not translated";
    EXPECT_EQ(withoutSpaces(WindowText()), withoutSpaces(base + reg)) << code;
    EXPECT_GE(Window()->textPixels(), 12) << code;
  }
  engine::Localization::Reset();
}

// A text too long for the panel even at the smallest size is cut visibly, never silently.
TEST_F(ConsentTest, ATextTooLongForThePanelEndsInAnEllipsisAtTheSmallestSize) {
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "Zeile " + std::to_string(i) + ".\\n";
  WriteData("Localization/DE.json",
            R"({"consent.baseText": ")" + lines + R"(", "consent.registerText": "Registrierung."})");
  engine::Localization::SetLanguage("DE");
  Listen("policy");
  world->Step();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->textPixels(), 12);
  const std::string text = WindowText();
  EXPECT_EQ(text.substr(text.size() - 3), "…") << text;
  EXPECT_EQ(text.find("Registrierung."), std::string::npos);
  engine::Localization::Reset();
}

// A window opened before the language was chosen (a first start) follows the choice, without a
// second "shown", and its buttons still decide.
TEST_F(ConsentTest, AnOpenWindowTakesTheLanguageChosenAfterIt) {
  WriteData("Localization/DE.json", R"({"consent.accept": "Zustimmen"})");
  Listen("policy");
  world->Step();
  ASSERT_NE(Window(), nullptr);
  engine::Localization::SetLanguage("DE");
  // The language change takes effect on the open window during this step. The window is fetched
  // again afterwards, as nothing here promises that it is still the same object.
  world->Step();
  ASSERT_NE(Window(), nullptr);
  const auto* label = Window()->acceptButton()->node().GetComponentInChildren<engine::Label>(true);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Zustimmen");
  EXPECT_EQ(Policy("shown", "base"), 1u);
  world->Tap(Window()->acceptButton()->node());
  world->Step();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(engine::SettingsStore::GetInt(Consent::kBaseKey), Consent::kAccepted);
  engine::Localization::Reset();
}

TEST_F(ConsentTest, DeclineIsStoredAsRevokedAndBackKeyLeavesNoDecision) {
  Listen("policy");
  world->Step();
  // Escape closes the window without writing the key, which keeps "not decided" apart from
  // "declined".
  world->PressKey(engine::Key::Escape);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_FALSE(engine::SettingsStore::HasKey(Consent::kBaseKey));

  Call("showPolicyContent");  // the settings panel's Privacy button
  world->Step();
  ASSERT_NE(Window(), nullptr);
  world->Tap(Window()->declineButton()->node());
  world->Step();
  EXPECT_EQ(Policy("revoked", "base"), 1u);
  EXPECT_EQ(Policy("revoked", "register"), 1u);
  EXPECT_EQ(engine::SettingsStore::GetInt(Consent::kBaseKey), Consent::kDeclined);

  // Opens the window for the register policy alone. Accepting there must leave the base policy
  // declined, as set by the previous window.
  Call("showRegisterPolicyContent");
  world->Step();
  EXPECT_EQ(Policy("shown", "register"), 1u);
  world->Tap(Window()->acceptButton()->node());
  world->Step();
  EXPECT_EQ(Policy("accepted", "register"), 1u);
  EXPECT_EQ(Policy("accepted", "base"), 0u) << "the register window decides the register policy only";
  EXPECT_EQ(engine::SettingsStore::GetInt(Consent::kBaseKey), Consent::kDeclined);
}

// Removing the base decision withdraws the consent: the registration goes with it.
TEST_F(ConsentTest, DecisionRemovedByAnotherProcessIsReportedRevokedWithinASecond) {
  engine::SettingsStore::SetInt(Consent::kBaseKey, Consent::kAccepted);
  engine::SettingsStore::SetInt(Consent::kRegisterKey, Consent::kAccepted);
  Restart();
  Listen("policy");
  world->Step();
  ASSERT_EQ(Window(), nullptr);
  if (!DeleteFromAnotherProcess(Consent::kBaseKey)) {
    // The tool is not built in this configuration: a second connection to the file stands in.
    engine::SettingsDatabase other;
    ASSERT_TRUE(other.Open(storePath));
    other.DeleteKey(Consent::kBaseKey);
  }
  world->StepSeconds(1.0);
  EXPECT_EQ(Policy("revoked", "base"), 1u);
  world->StepSeconds(1.0);
  EXPECT_EQ(Policy("revoked", "base"), 1u) << "reported once";
  EXPECT_EQ(Policy("revoked", "register"), 1u);
  EXPECT_FALSE(engine::SettingsStore::HasKey(Consent::kRegisterKey));

  engine::SettingsDatabase other;
  ASSERT_TRUE(other.Open(storePath));
  other.SetInt(Consent::kBaseKey, Consent::kAccepted);
  world->StepSeconds(1.0);
  EXPECT_EQ(Policy("accepted", "base"), 1u);
}

TEST_F(ConsentTest, ARegistrationLeftWithoutABaseDecisionIsClearedAtStart) {
  engine::SettingsStore::SetInt(Consent::kRegisterKey, Consent::kAccepted);
  Restart();
  EXPECT_FALSE(engine::SettingsStore::HasKey(Consent::kRegisterKey));
  engine::SettingsStore::SetInt(Consent::kBaseKey, Consent::kDeclined);
  engine::SettingsStore::SetInt(Consent::kRegisterKey, Consent::kAccepted);
  Restart();
  EXPECT_EQ(engine::SettingsStore::GetInt(Consent::kRegisterKey), Consent::kAccepted)
      << "a registration accepted beside a declined base is a choice of its own";
}

TEST_F(ConsentTest, PageAddressesAreHttpsOnly) {
  // Replaces only the privacy address with a plain HTTP one. After Reload that address reads as
  // empty, while the other two and the register text are unaffected.
  WritePolicy("http://example.org/privacy");
  service->consent().Reload();
  EXPECT_EQ(Call<std::string>("getPrivacyUrl"), "");
  EXPECT_EQ(Call<std::string>("getEulaUrl"), "https://example.org/eula");
  EXPECT_EQ(Call<std::string>("getTosUrl"), "https://example.org/terms");
  EXPECT_EQ(Call<std::string>("getRegisterText"), "Register policy text.");
}

using ConsentWithoutTextsTest = NativeFixture;

TEST_F(ConsentWithoutTextsTest, NoWindowAndAnErrorWhenTheTextsAreMissing) {
  // No policy texts are written before the start, unlike in ConsentTest.
  StartApp();
  EXPECT_FALSE(Call<bool>("isPolicyReady"));
  Listen("policy");
  Call("showPolicyContent");
  world->Step();
  EXPECT_EQ(service->consent().window(), nullptr);
  // Adding the listener and asking for the window lead to exactly one error event between them.
  EXPECT_EQ(log->Json("onPolicyHandler", "event", "error"), 1u);
}

}  // namespace
}  // namespace native_test
