/*
 * Checks the JSON text layer in both directions: DumpLine turns a Json value into one line, and
 * ParseJson turns text back into an optional Json. The dump tests compare whole lines, so a change
 * in spacing, key order or number format fails them. The parse tests take good input from DumpLine
 * itself and bad input from a handwritten list.
 */
#include "session/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bloom {
namespace {

TEST(JsonTest, DumpsOneLineInInsertionOrder) {
    Json doc = {{"z", 1}, {"a", Json::array({true, nullptr, "x"})}, {"m", Json::object()}};
    doc["z"] = -7;  // replaced in place, keeps its position
    EXPECT_EQ(DumpLine(doc), R"({"z": -7, "a": [true, null, "x"], "m": {}})");
    EXPECT_EQ(DumpLine(Json::array()), "[]");
    EXPECT_EQ(DumpLine(Json()), "null");
    EXPECT_EQ(DumpLine(Json(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    // 2^64 - 1 needs all 64 bits and an unsigned type: through a double it would round up to
    // 18446744073709551616, and as an int64_t it would print -1.
    EXPECT_EQ(DumpLine(Json(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
}

TEST(JsonTest, EscapesStrings) {
    EXPECT_EQ(DumpLine(Json("a\"b\\c\n\t\r\b\f")), R"("a\"b\\c\n\t\r\b\f")");
    EXPECT_EQ(DumpLine(Json(std::string("\x01\x1f", 2))), R"("\u0001\u001f")");
    EXPECT_EQ(DumpLine(Json("caf\xc3\xa9 /")), "\"caf\xc3\xa9 /\"");  // UTF-8 and '/' as is
    // The explicit length keeps the zero byte; built from the bare literal, the string would end
    // after the a.
    EXPECT_EQ(DumpLine(Json(std::string("a\0b", 3))), R"("a\u0000b")");
    // A key is escaped as a text is; bytes that are not UTF-8 never make the line unreadable.
    EXPECT_EQ(DumpLine(Json{{"k\"", 1}}), R"({"k\"": 1})");
    // 0xff cannot occur in UTF-8, and a final 0xc3 starts a two-byte character that never ends.
    // One sits in a key, the other in a value.
    EXPECT_TRUE(ParseJson(DumpLine(Json{{"bad\xff", "x\xc3"}})));
}

TEST(JsonTest, NumbersPrintShortest) {
    struct Case {
        Json value;
        const char* text;
    };
    // A float has to print from its own precision: widened to a double first, 13.53f would come
    // out as 13.52999973 and more digits. NaN and infinity have no JSON number, so they print as
    // null.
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
    for (const Case& c : cases) EXPECT_EQ(DumpLine(c.value), c.text);
}

TEST(JsonTest, ParseReadsWhatDumpWrites) {
    Json doc = {{"s", "q\"\\\n\x01\xc3\xa9"}, {"i", -42}, {"f", 2.5}, {"b", false}};
    doc["n"] = nullptr;
    doc["a"] = Json::array({Json::array({1}), Json{{"k", ""}}});
    const std::optional<Json> back = ParseJson(DumpLine(doc));
    // Stops the test here on a failed parse, because the next lines dereference the optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, doc);
    EXPECT_EQ(DumpLine(*back), DumpLine(doc));
}

TEST(JsonTest, ParseRefusesBadTextWithAReason) {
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
        EXPECT_FALSE(ParseJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Deep nesting is refused rather than overflowing the stack.
    EXPECT_FALSE(ParseJson(std::string(100000, '[')));
}

}  // namespace
}  // namespace bloom
