/*
 * Checks the scenario language in two stages: text is parsed into a Script of commands, and the
 * expressions carried by require and until are evaluated against a JSON document. ParseOk and
 * ParseBad wrap the same parser, which answers with either a Script or a ParseError, and turn the
 * unexpected answer into a test failure. The require tests build expressions with Expr and mostly
 * judge them on the document from StateDoc, so no game has to run. The two parameterized tables
 * give each row a test of its own.
 */
#include "cli/scenario.h"

#include <gtest/gtest.h>

#include "cli/scenario_require.h"

namespace bloom::scenario {
namespace {

// Returns the parsed script, or records the error and returns an empty one. Callers therefore
// assert the number of commands before they index into them. The base is the directory that
// relative level paths are joined to.
Script ParseOk(std::string_view text, const std::string& base = "scn") {
    auto parsed = Parse(text, base);
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    // The error case has returned above, so the variant holds a Script and this get cannot throw.
    return std::get<Script>(std::move(parsed));
}

// The reverse of ParseOk: success is the failure here, and the caller then goes on with a default
// ParseError.
ParseError ParseBad(std::string_view text) {
    auto parsed = Parse(text, "scn");
    if (auto* error = std::get_if<ParseError>(&parsed)) return *error;
    ADD_FAILURE() << "parsed although it should not: " << text;
    return {};
}

TEST(ScenarioParse, CommandsKeepTheirLinesAndSkipCommentsAndBlanks) {
    const Script s = ParseOk(
        "# a session\n"
        "\n"
        "seed 42\n"
        "   screen 720x1280   # smaller phone\n"
        "level levels/a.txt 3\n"
        "chain 0,0 1,1 2,1\n"
        "wait 1.5\n"
        "dump\n");
    ASSERT_EQ(s.commands.size(), 6u);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(std::get<Seed>(s.commands[0].action).value, 42u);
    EXPECT_EQ(s.commands[1].line, 4);
    // The kept text has lost its indentation and the trailing comment.
    EXPECT_EQ(s.commands[1].text, "screen 720x1280");
    EXPECT_EQ(std::get<Screen>(s.commands[1].action).width, 720);
    const auto& level = std::get<Level>(s.commands[2].action);
    // The relative path is joined to the base that ParseOk passes by default.
    EXPECT_EQ(level.file, "scn/levels/a.txt");
    EXPECT_EQ(level.number, 3);
    EXPECT_EQ(std::get<Chain>(s.commands[3].action).cells,
              (std::vector<Cell>{{0, 0}, {1, 1}, {2, 1}}));
    EXPECT_DOUBLE_EQ(std::get<Wait>(s.commands[4].action).seconds, 1.5);
    // A dump without an argument means the state dump.
    EXPECT_EQ(std::get<Dump>(s.commands[5].action).what, "state");
}

TEST(ScenarioParse, LevelNumberDefaultsToOneAndAbsolutePathsStay) {
    const Script s = ParseOk("level /abs/x.txt\n");
    ASSERT_EQ(s.commands.size(), 1u);
    // The base "scn" is passed here too, but an absolute path is not joined to it.
    EXPECT_EQ(std::get<Level>(s.commands[0].action).file, "/abs/x.txt");
    EXPECT_EQ(std::get<Level>(s.commands[0].action).number, 1);
}

TEST(ScenarioParse, StoreValuesByType) {
    const Script s = ParseOk(
        "store Gems int 40\n"
        "store Volume float 0.5\n"
        "store DateOfExit text 2026-01-01 10:00:00\n"
        "store Name text \"  padded # not a comment\"\n");
    ASSERT_EQ(s.commands.size(), 4u);
    // The word after the key picks the type stored: 40 is kept as an int, and 0.5 below as a
    // float.
    EXPECT_EQ(std::get<StoreWrite>(s.commands[0].action).value, engine::StoreValue(40));
    EXPECT_EQ(std::get<StoreWrite>(s.commands[1].action).value, engine::StoreValue(0.5f));
    // Unquoted text runs to the end of the line, so the blank between date and time is part of the
    // value.
    EXPECT_EQ(std::get<StoreWrite>(s.commands[2].action).value,
              engine::StoreValue(std::string("2026-01-01 10:00:00")));
    // Quotes keep the leading blanks and stop the # from starting a comment.
    EXPECT_EQ(std::get<StoreWrite>(s.commands[3].action).value,
              engine::StoreValue(std::string("  padded # not a comment")));
}

TEST(ScenarioParse, PathsWithBlanksAndInvokeArguments) {
    const Script s = ParseOk(
        "click CanvasGlobal/LiveShop/Image/Image (2)/Buy\n"
        "invoke CanvasGlobal/BoostShop BuyBoost Bomb 7 2\n"
        "invoke \"A/Image (1)\" Open\n"
        "invoke @GUIEvents OpenChestBox 15\n");
    ASSERT_EQ(s.commands.size(), 4u);
    // The path of a click is the whole rest of the line, so its blanks need no quotes. An invoke
    // is split at blanks, which is why "A/Image (1)" has to be quoted below.
    EXPECT_EQ(std::get<Click>(s.commands[0].action).path,
              "CanvasGlobal/LiveShop/Image/Image (2)/Buy");
    const auto& buy = std::get<Invoke>(s.commands[1].action);
    EXPECT_EQ(buy.path, "CanvasGlobal/BoostShop");
    EXPECT_EQ(buy.operation, "BuyBoost");
    // Arguments stay texts, numbers included; the parser does not interpret them.
    EXPECT_EQ(buy.args, (std::vector<std::string>{"Bomb", "7", "2"}));
    EXPECT_EQ(std::get<Invoke>(s.commands[2].action).path, "A/Image (1)");
    EXPECT_EQ(std::get<Invoke>(s.commands[3].action).path, "@GUIEvents");
}

TEST(ScenarioParse, ClockKeysAndRestart) {
    const Script s = ParseOk(
        "clock +3600\n"
        "clock =2026-03-04T05:06:07\n"
        "key back\n"
        "key W\n"
        "restart\n"
        "restart +90\n"
        "online on\n");
    ASSERT_EQ(s.commands.size(), 7u);
    // A leading + moves the clock by seconds, while = sets a date and time and marks the change as
    // absolute.
    EXPECT_EQ(std::get<ClockChange>(s.commands[0].action).seconds, 3600);
    const auto& at = std::get<ClockChange>(s.commands[1].action);
    EXPECT_TRUE(at.absolute);
    EXPECT_EQ(at.at, (engine::LocalDateTime{2026, 3, 4, 5, 6, 7}));
    EXPECT_EQ(std::get<KeyPress>(s.commands[2].action).key, engine::Key::Back);
    EXPECT_EQ(std::get<KeyPress>(s.commands[3].action).key, engine::Key::W);
    // A bare restart passes no time; +90 below passes 90 seconds.
    EXPECT_EQ(std::get<Restart>(s.commands[4].action).seconds, 0);
    EXPECT_EQ(std::get<Restart>(s.commands[5].action).seconds, 90);
    EXPECT_TRUE(std::get<Online>(s.commands[6].action).on);
}

TEST(ScenarioParse, PiecesTakeTheFollowingRows) {
    const Script s = ParseOk(
        "pieces\n"
        "0 1 v3 .\n"
        "# comment inside the grid\n"
        "h5 i0 b2:7 4\n"
        "settle\n");
    ASSERT_EQ(s.commands.size(), 2u);
    const auto& grid = std::get<Pieces>(s.commands[0].action);
    // The grid ends at settle, the next command. The comment inside it is skipped and does not
    // become a row.
    ASSERT_EQ(grid.rows.size(), 2u);
    // Each row keeps its own line, 2 and 4 here with the comment between them, so that a bad piece
    // can be reported where it stands.
    EXPECT_EQ(grid.rows[0].line, 2);
    EXPECT_EQ(grid.rows[1].line, 4);
    using K = PieceToken::Kind;
    // A token is kind, color and timer: v3 is Vertical with color 3, b2:7 a Bomb with color 2 and
    // timer 7, and a dot is None.
    EXPECT_EQ(grid.rows[0].tokens,
              (std::vector<PieceToken>{
                  {K::Plain, 0, 0}, {K::Plain, 1, 0}, {K::Vertical, 3, 0}, {K::None, 0, 0}}));
    EXPECT_EQ(
        grid.rows[1].tokens,
        (std::vector<PieceToken>{
            {K::Horizontal, 5, 0}, {K::Ingredient, 0, 0}, {K::Bomb, 2, 7}, {K::Plain, 4, 0}}));
    EXPECT_EQ(s.commands[1].line, 5);
}

TEST(ScenarioParse, PieceTokens) {
    // Colors of plain, striped and bomb pieces end at 5, so 6, v6 and b9:1 are refused. A bomb
    // needs both its color and its timer, and 01 fails although 0 and 1 are each valid.
    for (const char* bad : {"6", "v6", "x3", "b2", "b2:", "b2:x", "b9:1", "i", "i-1", "01", "v"}) {
        EXPECT_FALSE(ParsePieceToken(bad)) << bad;
    }
    // The number after i is not held to the color limit of 5.
    EXPECT_EQ(ParsePieceToken("i12")->color, 12);
    EXPECT_EQ(ParsePieceToken("b0:15")->timer, 15);
}

TEST(ScenarioParse, Cells) {
    EXPECT_EQ(ParseCell("3,2"), (Cell{3, 2}));
    // Only the form is judged, as ParseCell is given no board size to check 10 against.
    EXPECT_EQ(ParseCell("0,10"), (Cell{0, 10}));
    // Exactly two numbers joined by one comma are taken; signs, blanks and a third number are
    // refused.
    for (const char* bad : {"3", "3,", ",2", "-1,2", "a,b", "3;2", "3,2,1", "1 ,2"}) {
        EXPECT_FALSE(ParseCell(bad)) << bad;
    }
}

struct BadLine {
    const char* text;
    // The line that must be blamed when the text has several.
    int line;
    const char* message;  // a part of the message
};

class ScenarioParseErrors : public testing::TestWithParam<BadLine> {};

TEST_P(ScenarioParseErrors, NameTheLineAndTheProblem) {
    const ParseError e = ParseBad(GetParam().text);
    EXPECT_EQ(e.line, GetParam().line);
    EXPECT_NE(e.message.find(GetParam().message), std::string::npos) << e.message;
}

// Some rows fix which line is blamed: jump is on 3 because the blank line counts, a pieces command
// without rows is blamed on itself, and a bad piece on its own row. 'clock 60' is refused because
// it has neither + nor =, so it could mean a shift or a time.
INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioParseErrors,
    testing::Values(BadLine{"start\n\njump 3\n", 3, "unknown command 'jump'"},
                    BadLine{"press 3\n", 1, "bad cell '3'"},
                    BadLine{"chain 0,0 1,x\n", 1, "bad cell '1,x'"},
                    BadLine{"press 1,1 2,2\n", 1, "usage: press C,R"},
                    BadLine{"screen 1080*1920\n", 1, "bad screen size"},
                    BadLine{"store Gems number 3\n", 1, "bad store type"},
                    BadLine{"store Gems int 3.5\n", 1, "bad int"},
                    BadLine{"wait -1\n", 1, "bad time"}, BadLine{"clock 60\n", 1, "bad time '60'"},
                    BadLine{"clock =yesterday\n", 1, "bad date and time"},
                    BadLine{"key enter\n", 1, "unknown key"},
                    BadLine{"dump board\n", 1, "unknown dump 'board'"},
                    BadLine{"level a.txt 0\n", 1, "bad level number"},
                    BadLine{"online maybe\n", 1, "online on|off"},
                    BadLine{"require Limit 3\n", 1, "usage: require"},
                    BadLine{"require Limit =~ 3\n", 1, "unknown comparison"},
                    BadLine{"require Limit < true\n", 1, "needs a number or a text"},
                    BadLine{"require board:Limit == 3\n", 1, "unknown dump 'board'"},
                    BadLine{"require cells..0 == 3\n", 1, "empty step"},
                    BadLine{"click \"open\n", 1, "unclosed quote"},
                    BadLine{"pieces\nsettle\n", 1, "rows of the board must follow"},
                    BadLine{"pieces\n", 1, "rows of the board must follow"},
                    BadLine{"pieces\n0 1\n0 7\n", 3, "bad piece '7'"},
                    BadLine{"pieces\n0 x\n", 2, "bad piece 'x'"},
                    BadLine{"cloud invitable\n", 1, "usage: cloud"},
                    BadLine{"cloud invitable ann two\n", 1, "usage: cloud"},
                    BadLine{"cloud board 1 ann\n", 1, "usage: cloud"},
                    BadLine{"cloud board x ann 30\n", 1, "usage: cloud"}));

// ---- require --------------------------------------------------------------------------

Json StateDoc() {
    // The literal is valid JSON, so the result is dereferenced unchecked. It holds one null item
    // and one filled item, which lets paths both stop at null and go through an object.
    return *ParseJson(
        R"({"state": "Playing", "Limit": 24, "time": 13.53, "dragBlocked": false,
            "chain": [[3, 2], [4, 3]], "popups": [],
            "cells": [[{"type": "EMPTY", "item": null},
                       {"type": "BLOCK", "item": {"kind": "NONE", "color": 2}}]]})");
}

// Parses the three parts of an expression. A refusal is recorded as a test failure, and the caller
// goes on with a default expression.
RequireExpr Expr(std::string_view field, std::string_view op, std::string_view value) {
    std::string error;
    auto expr = ParseRequire(field, op, value, &error);
    EXPECT_TRUE(expr) << error;
    return expr ? *expr : RequireExpr{};
}

struct RequireCase {
    const char* field;
    const char* op;
    const char* value;
    // The verdict expected; a row with false still has to parse.
    bool holds;
};

class RequireSemantics : public testing::TestWithParam<RequireCase> {};

TEST_P(RequireSemantics, OverTheStateDump) {
    const RequireCase& c = GetParam();
    const Verdict v = Evaluate(Expr(c.field, c.op, c.value), StateDoc());
    EXPECT_EQ(v.holds, c.holds) << c.field << " " << c.op << " " << c.value << ": " << v.reason;
}

// Numbers compare by value, so 24 equals 24.0, while a number against a text is simply unequal and
// no error. Texts are ordered too: BLOCK comes before EMPTY. The length step is worked out from
// the array, not stored in the document, and a value may itself be an array.
INSTANTIATE_TEST_SUITE_P(
    Table, RequireSemantics,
    testing::Values(
        RequireCase{"state", "==", "Playing", true},
        RequireCase{"state", "==", "\"Playing\"", true},
        RequireCase{"state", "!=", "GameOver", true}, RequireCase{"Limit", "==", "24", true},
        RequireCase{"Limit", "==", "24.0", true}, RequireCase{"Limit", "<", "24", false},
        RequireCase{"Limit", "<=", "24", true}, RequireCase{"Limit", ">", "23.5", true},
        RequireCase{"Limit", ">=", "25", false}, RequireCase{"Limit", "==", "Playing", false},
        RequireCase{"time", "==", "13.53", true}, RequireCase{"time", "<", "13.6", true},
        RequireCase{"dragBlocked", "==", "false", true},
        RequireCase{"dragBlocked", "!=", "true", true},
        RequireCase{"chain.length", "==", "2", true}, RequireCase{"chain.1.0", "==", "4", true},
        RequireCase{"chain", "==", "[[3, 2], [4, 3]]", true},
        RequireCase{"popups", "==", "[]", true}, RequireCase{"popups.length", "==", "0", true},
        RequireCase{"cells.0.0.item", "==", "null", true},
        RequireCase{"cells.0.1.item", "!=", "null", true},
        RequireCase{"cells.0.1.item.color", "==", "2", true},
        RequireCase{"cells.0.1.type", "<", "EMPTY", true}));

TEST(Require, MissingFieldsAndBadOrderingsFailWithAReason) {
    const Json doc = StateDoc();
    struct Case {
        const char* field;
        const char* op;
        const char* value;
        const char* reason;
    };
    // These expressions all parse, and their faults appear only against a document. 'dragBlocked <
    // 3' is well formed until the field turns out to be a boolean, whereas 'Limit < true' in the
    // table above is refused by the parser. The last row is a plain mismatch, whose reason gives
    // the actual value, 24.
    for (const Case& c : {Case{"Limt", "==", "3", "no field 'Limt'"},
                          Case{"cells.5.0", "==", "3", "index 5 is outside 'cells'"},
                          Case{"chain.x", "==", "3", "'x' is not an index"},
                          Case{"cells.0.0.item.kind", "==", "NONE", "has no field 'kind'"},
                          Case{"dragBlocked", "<", "3", "cannot be ordered"},
                          Case{"Limit", "==", "23", "Limit is 24"}}) {
        const Verdict v = Evaluate(Expr(c.field, c.op, c.value), doc);
        EXPECT_FALSE(v.holds) << c.field;
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.field << ": " << v.reason;
    }
}

TEST(Require, FloatsCompareAsPrinted) {
    // A dump built in memory holds 13.53f, which is not the double 13.53.
    const Json doc = Json{{"time", 13.53f}, {"screen", Json::array({386.4f, 679.54f})}};
    EXPECT_TRUE(Evaluate(Expr("time", "==", "13.53"), doc).holds);
    EXPECT_TRUE(Evaluate(Expr("screen", "==", "[386.4, 679.54]"), doc).holds);
    EXPECT_FALSE(Evaluate(Expr("time", ">", "13.53"), doc).holds);
}

TEST(Require, DumpPrefixAndQuotedKeysWithDots) {
    const Json store = *ParseJson(R"({"Level.001.StarsCount": {"type": "int", "value": 2}})");
    // The part before the colon names the dump. The quotes keep the dots of the key from splitting
    // it, so the path has two steps and not four.
    const RequireExpr expr = Expr("store:\"Level.001.StarsCount\".value", ">=", "2");
    EXPECT_EQ(expr.dump, "store");
    EXPECT_EQ(expr.path, (std::vector<std::string>{"Level.001.StarsCount", "value"}));
    EXPECT_TRUE(Evaluate(expr, store).holds);
}

TEST(ScenarioParse, UntilTakesARequireExpression) {
    const Script s = ParseOk("until state == Win\n");
    ASSERT_EQ(s.commands.size(), 1u);
    const RequireExpr& expr = std::get<Until>(s.commands[0].action).expr;
    EXPECT_EQ(expr.path, (std::vector<std::string>{"state"}));
    // An unquoted word that is no number or other JSON value is taken as text.
    EXPECT_EQ(expr.value, Json("Win"));
    // The same command without operator and value gets the usage as its whole message.
    EXPECT_EQ(ParseBad("until state\n").message, "usage: until FIELD OP VALUE");
}

TEST(Require, QuotedValueIsAlwaysText) {
    const Script s = ParseOk("require Limit == \"24\"\n");
    ASSERT_EQ(s.commands.size(), 1u);
    const RequireExpr& expr = std::get<Require>(s.commands[0].action).expr;
    // Quotes make 24 a text, which does not equal the number 24 in the document; the unquoted form
    // in the table above holds.
    EXPECT_TRUE(expr.value.is_string());
    EXPECT_FALSE(Evaluate(expr, StateDoc()).holds);
}

}  // namespace
}  // namespace bloom::scenario
