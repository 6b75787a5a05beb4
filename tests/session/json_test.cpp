#include "session/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bloom {
namespace {

TEST(JsonTest, DumpsOneLineInInsertionOrder) {
    Json doc = Json::Object();
    doc.Set("z", 1).Set("a", Json::Array({true, nullptr, "x"})).Set("m", Json::Object());
    doc.Set("z", -7);  // replaced in place, keeps its position
    EXPECT_EQ(doc.Dump(), R"({"z": -7, "a": [true, null, "x"], "m": {}})");
    EXPECT_EQ(Json::Array().Dump(), "[]");
    EXPECT_EQ(Json().Dump(), "null");
    EXPECT_EQ(Json(std::numeric_limits<std::int64_t>::min()).Dump(), "-9223372036854775808");
}

TEST(JsonTest, EscapesStrings) {
    EXPECT_EQ(Json("a\"b\\c\n\t\r\b\f").Dump(), R"("a\"b\\c\n\t\r\b\f")");
    EXPECT_EQ(Json(std::string("\x01\x1f\x7f", 3)).Dump(), R"("\u0001\u001f\u007f")");
    EXPECT_EQ(Json("caf\xc3\xa9 /").Dump(), "\"caf\xc3\xa9 /\"");  // UTF-8 and '/' as is
    EXPECT_EQ(Json(std::string_view("a\0b", 3)).Dump(), R"("a\u0000b")");
}

TEST(JsonTest, NumbersPrintShortest) {
    struct Case {
        Json value;
        const char* text;
    };
    const Case cases[] = {
        {13.53f, "13.53"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {2.0, "2"},
        {-0.5f, "-0.5"},
        {1e21, "1e+21"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.Dump(), c.text);
}

TEST(JsonTest, ParseReadsWhatDumpWrites) {
    Json doc = Json::Object();
    doc.Set("s", "q\"\\\n\x01\xc3\xa9").Set("i", -42).Set("f", 2.5).Set("b", false);
    doc.Set("n", nullptr).Set("a", Json::Array({Json::Array({1}), Json::Object().Set("k", "")}));
    const std::optional<Json> back = Json::Parse(doc.Dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, doc);
    EXPECT_EQ(back->Dump(), doc.Dump());
    EXPECT_TRUE((*back)["i"].IsInt());
    EXPECT_EQ((*back)["a"][1]["k"].AsString(), "");
    EXPECT_TRUE((*back)["missing"][3]["x"].IsNull());
}

TEST(JsonTest, ParseDetails) {
    const std::optional<Json> ok = Json::Parse(
        " {\"u\": \"\\u00e9\\ud83c\\udf38\\/\", \"e\": -1.5E2, \"z\": 0, "
        "\"huge\": 123456789012345678901}\n");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["u"].AsString(), "\xc3\xa9\xf0\x9f\x8c\xb8/");
    EXPECT_EQ((*ok)["e"].AsDouble(), -150.0);
    EXPECT_TRUE((*ok)["z"].IsInt());
    EXPECT_FALSE((*ok)["huge"].IsInt());
    EXPECT_DOUBLE_EQ((*ok)["huge"].AsDouble(), 123456789012345678901.0);
}

TEST(JsonTest, ParseRejectsBadText) {
    const char* const bad[] = {
        "",          "{",           "[1,]",
        "{\"a\" 1}", "{\"a\": 1,}", "01",
        "1.",        "-",           "+1",
        "tru",       "\"abc",       "\"\\x\"",
        "\"\t\"",    "\"\\ud800\"", "\"\\udc00\"",
        "[1] 2",     "{1: 2}",      "1e",
        "1e400",     "nul",         "[\"a\" \"b\"]",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(Json::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Deep nesting is refused rather than overflowing the stack.
    EXPECT_FALSE(Json::Parse(std::string(100000, '[')));
}

}  // namespace
}  // namespace bloom
