/*
 * Checks read access to parsed JSON through JsonNode: lookups by key and position, text forms and
 * placeholders. Absent entries and malformed text both give a node that reports itself missing yet
 * accepts further lookups, so a chain of indexes needs no check in between. A child node also
 * stays usable after its root is gone.
 */
#include "engine/json/json_node.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::JsonNode;

TEST(JsonNodeTest, LooksUpByKeyAndPosition) {
  const JsonNode root = JsonNode::Parse(
      R"({"network":"facebook","result":"complete","errorText":null,"data":{"reward":5,"list":[1,"two",true]}})");
  EXPECT_TRUE(root.IsObject());
  EXPECT_EQ(root.Count(), 4u);
  EXPECT_TRUE(root.HasKey("errorText"));
  // ToString gives JSON text, quotes included; Value gives the bare content.
  EXPECT_EQ(root["result"].ToString(), "\"complete\"");
  EXPECT_EQ(root["result"].Value(), "complete");
  // IsNull holds for a written null and for an absent entry alike; IsMissing tells them apart.
  EXPECT_TRUE(root["errorText"].IsNull());
  EXPECT_FALSE(root["errorText"].IsMissing());
  EXPECT_EQ(root["errorText"].ToString(), "null");
  EXPECT_EQ(root["data"]["reward"].AsNumber(), 5);
  EXPECT_EQ(root["data"]["reward"].Value(), "5");
  EXPECT_EQ(root["data"]["list"][1].Value(), "two");
  EXPECT_EQ(root["data"]["list"][2].Value(), "true");
  EXPECT_EQ(root["data"]["list"].ToString(), "[1,\"two\",true]");
  EXPECT_EQ(root["data"]["list"][0].ToString(), "1");
}

TEST(JsonNodeTest, MissingEntriesArePlaceholdersAllTheWayDown) {
  const JsonNode root = JsonNode::Parse(R"({"a":[1,2],"s":"text"})");
  // Covers an absent key, a chain below it, an index past the end, and lookups of the wrong kind
  // on an array, a string and an object.
  for (const JsonNode& node : {root["missing"], root["missing"]["deeper"][7]["more"], root["a"][2], root["a"]["key"],
                               root["s"][0], root["s"]["key"], root[0]}) {
    EXPECT_TRUE(node.IsMissing());
    EXPECT_TRUE(node.IsNull());
    EXPECT_FALSE(node.IsString() || node.IsNumber() || node.IsObject() || node.IsArray() || node.IsBool());
    EXPECT_EQ(node.ToString(), "null");
    EXPECT_EQ(node.Value(), "");
    EXPECT_EQ(node.Count(), 0u);
    EXPECT_EQ(node.AsNumber(-1), -1);
  }
}

TEST(JsonNodeTest, MalformedTextGivesAPlaceholder) {
  for (const char* text : {"", "{", "{\"a\":1,}", "[1] trailing", "\"\\q\""}) {
    const JsonNode root = JsonNode::Parse(text);
    EXPECT_TRUE(root.IsMissing()) << text;
    EXPECT_EQ(root["a"]["b"].ToString(), "null");
  }
  // Nesting this deep must come back as a failed parse instead of using up the stack.
  EXPECT_TRUE(JsonNode::Parse(std::string(100000, '[')).IsMissing());
}

TEST(JsonNodeTest, ChildNodesKeepTheDocumentAlive) {
  // Declared outside the inner block, so the root is already destroyed when the child is read.
  JsonNode child;
  {
    const JsonNode root = JsonNode::Parse(R"({"type":{"name":"base"}})");
    child = root["type"];
  }
  EXPECT_EQ(child.ToString(), "{\"name\":\"base\"}");
  EXPECT_EQ(child.Keys(), std::vector<std::string>{"name"});
  EXPECT_EQ(child["name"].Value(), "base");
}

}  // namespace
