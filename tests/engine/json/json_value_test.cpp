/*
 * Pins down how JsonValue writes text, parses it and is built or changed in place. Numbers are
 * written in plain decimal form with at most 15 significant digits and independently of the C
 * locale, which is why a round trip can alter a double slightly. Parse reports success as a bool
 * and fills an out value, while lookups of absent or wrong-kind entries give null or the caller's
 * default.
 */
#include "engine/json/json_value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace {

using engine::JsonValue;

TEST(JsonValueTest, NumberTextForms) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.1 + 0.2 is 0.30000000000000004 as a double and becomes 0.3 at 15 digits; 999999999999999.9
  // has 16 digits and rounds up to 1000000000000000. Very large and very small values are spelled
  // out without an exponent, and negative zero loses its sign.
  const Case cases[] = {
      {2048, "2048"},
      {0.95, "0.95"},
      {0.1 + 0.2, "0.3"},
      {1e21, "1000000000000000000000"},
      {-0.0, "0"},
      {0.0, "0"},
      {-1.5, "-1.5"},
      {1e-7, "0.0000001"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {123456789012345678.0, "123456789012346000"},
      {999999999999999.9, "1000000000000000"},
      {2147483647, "2147483647"},
      {-4.5e-3, "-0.0045"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonValue::NumberText(c.value), c.text) << c.text;
    EXPECT_EQ(JsonValue(c.value).ToText(), c.text);
  }
}

TEST(JsonValueTest, NumberTextIgnoresTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // German writes the decimal mark as a comma, which would show up in the output or stop the
  // parser at the point.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  const std::string text = JsonValue::NumberText(0.95);
  JsonValue parsed;
  const bool ok = JsonValue::Parse("[0.5]", parsed);
  // The locale is put back before any assertion can leave the test; otherwise the tests after it
  // would run under the German one.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(text, "0.95");
  ASSERT_TRUE(ok);
  EXPECT_EQ(parsed[0].AsNumber(), 0.5);
}

// ToText is a display form, not JSON: booleans are capitalised, null is empty and a string has no
// quotes unless it sits inside an array.
TEST(JsonValueTest, TextFormsOfOtherKinds) {
  EXPECT_EQ(JsonValue(true).ToText(), "True");
  EXPECT_EQ(JsonValue(false).ToText(), "False");
  EXPECT_EQ(JsonValue("60").ToText(), "60");
  EXPECT_EQ(JsonValue().ToText(), "");
  EXPECT_EQ(JsonValue::MakeArray().Push(1).Push("a").ToText(), "[1, \"a\"]");
}

TEST(JsonValueTest, WriterLayoutAndEscapes) {
  JsonValue doc = JsonValue::MakeObject();
  doc.Set("list",
          JsonValue::MakeArray().Push(1).Push(2.5).Push("x").Push(true).Push(nullptr).Push(JsonValue::MakeObject()));
  // Serialize puts a space after each comma but none after a colon; the compact form drops the
  // space too.
  EXPECT_EQ(doc.Serialize(), "{\"list\":[1, 2.5, \"x\", true, null, {}]}");
  EXPECT_EQ(doc.SerializeCompact(), "{\"list\":[1,2.5,\"x\",true,null,{}]}");

  const std::string every = std::string("q\" b\\ \b \f \n \r \t ") + '\x01' + " / \xc3\xa9";
  EXPECT_EQ(JsonValue(every).Serialize(), "\"q\\\" b\\\\ \\b \\f \\n \\r \\t \\u0001 / \xc3\xa9\"");
  // JSON has no infinity, so the writer gives null where NumberText gives "Infinity".
  EXPECT_EQ(JsonValue(std::numeric_limits<double>::infinity()).Serialize(), "null");

  // Members come in no fixed order; each is written "key":value and joined by ", ".
  JsonValue two = JsonValue::MakeObject().Set("gender", "m").Set("age", 30);
  const std::string text = two.Serialize();
  EXPECT_TRUE(text == "{\"gender\":\"m\", \"age\":30}" || text == "{\"age\":30, \"gender\":\"m\"}") << text;
}

TEST(JsonValueTest, ReaderDecodesValues) {
  JsonValue doc;
  ASSERT_TRUE(JsonValue::Parse(
      R"( {"bannerType":"interstitial","event":"imp","data":{"reward":5},"n":[-0, 1E2, 12345678901234567890,
           9007199254740993, 0.95],"esc":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00","yes":true,"none":null} )",
      doc));
  EXPECT_EQ(doc["bannerType"].AsString(), "interstitial");
  EXPECT_EQ(doc["data"]["reward"].AsNumber(), 5);
  EXPECT_EQ(doc["n"][0].AsNumber(), 0);
  EXPECT_EQ(doc["n"][1].AsNumber(), 100);
  EXPECT_EQ(doc["n"][2].AsNumber(), 12345678901234567890.0);
  // The source number is 2^53 + 1, halfway between two doubles; the tie goes to the even one,
  // 2^53.
  EXPECT_EQ(doc["n"][3].AsNumber(), 9007199254740992.0);  // nearest double
  EXPECT_EQ(doc["n"][4].AsNumber(), 0.95);
  EXPECT_EQ(doc["esc"].AsString(), "\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_TRUE(doc["yes"].AsBool());
  EXPECT_TRUE(doc["none"].IsNull());
  // A member holding null is still present, which IsNull alone cannot show.
  EXPECT_TRUE(doc.Contains("none"));
  EXPECT_EQ(doc.Size(), 7u);
}

TEST(JsonValueTest, LaterDuplicateKeyWins) {
  JsonValue doc;
  ASSERT_TRUE(JsonValue::Parse(R"({"a":1,"b":{"x":1},"a":"two","b":{"y":2}})", doc));
  EXPECT_EQ(doc.Size(), 2u);
  EXPECT_EQ(doc["a"].AsString(), "two");
  // The later object replaces the earlier one whole; the two are not merged.
  EXPECT_FALSE(doc["b"].Contains("x"));
  EXPECT_EQ(doc["b"]["y"].AsNumber(), 2);
}

TEST(JsonValueTest, LookupsNeverFail) {
  JsonValue doc;
  ASSERT_TRUE(JsonValue::Parse(R"({"a":[1]})", doc));
  EXPECT_TRUE(doc["missing"].IsNull());
  // A lookup on a null value gives null again, so a chain can run past the point where the data
  // ends.
  EXPECT_TRUE(doc["missing"]["deeper"][3].IsNull());
  EXPECT_TRUE(doc["a"][1].IsNull());
  EXPECT_TRUE(doc["a"]["key of an array"].IsNull());
  EXPECT_TRUE(doc[0].IsNull());
  // An array is not converted to text, so the fallback comes back.
  EXPECT_EQ(doc["a"].AsString("fallback"), "fallback");
  EXPECT_EQ(doc["a"][0].AsBool(true), true);
  EXPECT_EQ(doc["a"][0].AsNumber(-1), 1);
}

TEST(JsonValueTest, MalformedInputsFail) {
  const std::string deepOpen(100000, '[');
  // Well-formed apart from its depth, so the nesting limit is what rejects it.
  const std::string deepClosed = deepOpen + std::string(100000, ']');
  // Besides broken syntax this has a number too large for a double, half a surrogate pair, a raw
  // line break inside a string and a byte that is not UTF-8. The NUL case gives its length of 4
  // explicitly, since the literal alone would end at the NUL and be the valid "[1]".
  const std::string cases[] = {
      "",
      "   ",
      "{",
      "[1,",
      "{\"a\":}",
      "{\"a\" 1}",
      "[1] x",
      "{} {}",
      "tru",
      "[1,]",
      "{'a':1}",
      "01",
      "1.",
      "NaN",
      "1e400",
      "\"abc",
      "\"\\x\"",
      "\"\\u12\"",
      "\"\\ud800\"",
      "\"a\nb\"",
      "\"\xff\"",
      std::string("[1]\0", 4),
      deepOpen,
      deepClosed,
  };
  for (const std::string& text : cases) {
    // Starts with a value so that the null check proves a failed parse clears what was there.
    JsonValue out = JsonValue("previous");
    EXPECT_FALSE(JsonValue::Parse(text, out)) << text.substr(0, 20);
    EXPECT_TRUE(out.IsNull());
  }
}

TEST(JsonValueTest, DepthLimit) {
  // The outermost array counts as the first level: exactly kMaxDepth brackets parse, and one more
  // fails.
  const std::size_t limit = JsonValue::kMaxDepth;
  JsonValue out;
  EXPECT_TRUE(JsonValue::Parse(std::string(limit, '[') + std::string(limit, ']'), out));
  EXPECT_FALSE(JsonValue::Parse(std::string(limit + 1, '[') + std::string(limit + 1, ']'), out));
}

TEST(JsonValueTest, RoundTrips) {
  JsonValue built = JsonValue::MakeObject()
                        .Set("size", 38000000)
                        .Set("version", 3)
                        .Set("checksum", 4294967295.0)
                        .Set("ratio", 0.1 + 0.2)
                        .Set("text", "line\nnext \"quoted\" \\ \x1f")
                        .Set("flags", JsonValue::MakeArray().Push(true).Push(false).Push(nullptr))
                        .Set("nested", JsonValue::MakeObject().Set("empty", JsonValue::MakeArray()));
  // Both layouts must read back to the same document.
  for (const std::string& text : {built.Serialize(), built.SerializeCompact()}) {
    JsonValue back;
    ASSERT_TRUE(JsonValue::Parse(text, back)) << text;
    // 0.1 + 0.2 is written with 15 digits, so it comes back as 0.3.
    EXPECT_EQ(back["ratio"].AsNumber(), 0.3);
    // Puts the unrounded sum back, so that the comparison of whole documents is not decided by the
    // digits lost in writing.
    back.Set("ratio", 0.1 + 0.2);
    EXPECT_EQ(back, built) << text;
  }

  const char* source = R"({"build_params":[{"store":"google","langs":["en","de"],"debug":false,"q":[0.5,2048]}]})";
  JsonValue first;
  JsonValue second;
  ASSERT_TRUE(JsonValue::Parse(source, first));
  // Parsing, writing and parsing again must end at the same document.
  ASSERT_TRUE(JsonValue::Parse(first.Serialize(), second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first["build_params"][0]["q"].SerializeCompact(), "[0.5,2048]");
}

TEST(JsonValueTest, BuildersAndMutation) {
  JsonValue value = 5;
  value.Set("a", 1);  // a number becomes an object
  EXPECT_TRUE(value.IsObject());
  value.Set("a", "replaced");
  EXPECT_EQ(value["a"].AsString(), "replaced");
  // Remove tells whether the key was there, so the second call returns false.
  EXPECT_TRUE(value.Remove("a"));
  EXPECT_FALSE(value.Remove("a"));
  EXPECT_EQ(value.Size(), 0u);
  value.Push(1).Push(2);  // and an object becomes an array
  ASSERT_TRUE(value.IsArray());
  // Edits the stored element in place, which the serialized text then shows.
  value.MutableElements()->at(0) = "first";
  EXPECT_EQ(value.Serialize(), "[\"first\", 2]");
  EXPECT_EQ(value.Elements().size(), 2u);
  // Asking an array for its members gives an empty collection, not a failure.
  EXPECT_TRUE(value.Members().empty());
}

}  // namespace
