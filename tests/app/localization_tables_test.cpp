// The shipped localization tables: every table holds exactly English's keys, each text keeps the
// "{n}" places of the English text, and none is empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/json/json_value.h"

namespace {

namespace fs = std::filesystem;

// Failures are recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value, so the caller goes on with whatever root then holds. The path in each message tells which
// table failed.
engine::JsonValue Table(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  engine::JsonValue root;
  EXPECT_TRUE(engine::JsonValue::Parse(text.str(), root)) << file;
  EXPECT_TRUE(root.IsObject()) << file;
  return root;
}

// A multiset counts repeats and ignores order: "{1} of {0}" matches "{0}: {1}", but "{0} {0}" does
// not match "{0}".
std::multiset<std::string> Places(const std::string& text) {
  std::multiset<std::string> places;
  static const std::regex place(R"(\{\d+\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
    places.insert(it->str());
  return places;
}

TEST(LocalizationTablesTest, EveryTableHasEnglishsKeysAndPlaces) {
  const fs::path folder = fs::path(TWINDECK_SOURCE_DIR) / "resources" / "Localization";
  const engine::JsonValue english = Table(folder / "EN.json");
  // Stops here if English came out empty or cut short, since the loop over its keys would then
  // check little or nothing.
  ASSERT_GT(english.Size(), 40u);
  std::set<std::string> codes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string code = entry.path().stem().string();
    codes.insert(code);
    const engine::JsonValue table = Table(entry.path());
    // A regional table ("PT_BR") holds only texts of its language's table that differ.
    if (code.find('_') != std::string::npos) {
      // "PT_BR" is cut at the underscore, so it is compared with PT.json and not with English.
      const engine::JsonValue base = Table(folder / (code.substr(0, code.find('_')) + ".json"));
      ASSERT_GT(table.Size(), 0u) << code;
      for (const auto& [key, text] : table.Members()) {
        const engine::JsonValue* own = base.Find(key);
        ASSERT_TRUE(own && own->IsString()) << code << " has " << key << " that its language lacks";
        EXPECT_NE(text.AsString(), own->AsString()) << code << " " << key << " repeats its language's text";
        EXPECT_EQ(Places(text.AsString()), Places(own->AsString())) << code << " " << key;
      }
      continue;
    }
    // An equal count, with each English key found below, leaves no room for a key that English
    // lacks.
    EXPECT_EQ(table.Size(), english.Size()) << code;
    for (const auto& [key, text] : english.Members()) {
      const engine::JsonValue* translated = table.Find(key);
      ASSERT_TRUE(translated && translated->IsString()) << code << " lacks " << key;
      EXPECT_FALSE(translated->AsString().empty()) << code << " " << key;
      EXPECT_EQ(Places(translated->AsString()), Places(text.AsString())) << code << " " << key;
    }
  }
  // The folder loop checks only files that exist, so a table missing from the folder is caught by
  // this list.
  for (const char* code : {"EN", "DE", "ES", "FR", "RU", "PT", "PT_BR", "IT", "CN", "JP", "KR"})
    EXPECT_TRUE(codes.count(code)) << code;
}

}  // namespace
