/*
 * Turns the text of a scenario into a list of typed commands, or into the first error with its
 * line number. Parse walks the lines: Tokenize splits one, a LineParser picks the action by its
 * first word, and the command is stored with its line number and source text. Rows after `pieces`
 * skip the LineParser and join the grid of that command, the one thing carried from line to line.
 * Helpers report trouble by throwing a Failure, to which Parse adds the line number. Nothing is
 * played here and no named file is opened.
 */
#include "cli/scenario.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

#include "session/session.h"

namespace bloom::scenario {

namespace {

// Holds both the cleaned text and the place in the source, because some arguments are copied from
// the line with their blanks and quotes intact. `end` is one past the last character.
struct Token {
    std::string text;   // quotes removed
    std::size_t begin;  // raw span in the line
    std::size_t end;
    bool quoted;
};

// Used only as an exception inside the parser. It doesn't derive from std::exception, so it has to
// be caught by this type, as Parse does around each line.
struct Failure {
    std::string message;
};

// Splits a line at blanks. A token that starts with a double quote runs to the closing
// quote (\" and \\ escape); `#` at the start of a token starts a comment.
std::vector<Token> Tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    // Counting `\r` as a blank lets files with Windows line ends read the same as others.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        // A `#` inside a token is ordinary text: `a#b` stays one token.
        if (i >= line.size() || line[i] == '#') break;
        Token token{{}, i, i, false};
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                // Whatever follows the backslash is taken literally, so `\n` gives the letter n
                // and not a line break.
                if (c == '\\' && i < line.size()) {
                    token.text += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    token.text += c;
                }
            }
            if (!closed) throw Failure{"unclosed quote"};
        }
        while (i < line.size() && !blank(line[i])) token.text += line[i++];
        // The span runs to the next blank, not to the closing quote: `"a b"c` is a single token
        // with text `a bc`, still marked as quoted.
        token.end = i;
        out.push_back(std::move(token));
    }
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Parses one line into one action. It needs at least one token, and both the line and `baseDir`
// must outlive it, since it keeps a view and a reference. Argument access has no bounds check, so
// each command has to check the number of tokens before it reads one.
class LineParser {
  public:
    LineParser(std::string_view line, std::vector<Token> tokens, const std::string& baseDir)
        : line_(line), tokens_(std::move(tokens)), baseDir_(baseDir) {}

    const std::string& word() const { return tokens_[0].text; }
    // Runs from the first token to the last, dropping indentation and a trailing comment but
    // keeping inner blanks and quotes: `  wait 2  # x` gives `wait 2`.
    std::string Content() const {
        return std::string(
            line_.substr(tokens_.front().begin, tokens_.back().end - tokens_.front().begin));
    }

    // The command word must match exactly, case included. In `return Expect(...), X{}` the comma
    // makes the count check run first, so a wrong count throws before an argument is read.
    Action Parse() {
        const std::string& w = word();
        if (w == "seed") {
            Expect(1, "seed N");
            auto v = ParseNumber<uint64_t>(Arg(1));
            if (!v) throw Failure{"bad seed '" + Arg(1) + "' (a whole number >= 0)"};
            return Seed{*v};
        }
        if (w == "screen") return ParseScreen();
        if (w == "store") return ParseStore();
        if (w == "start") return Expect(0, "start"), Start{};
        if (w == "level") return ParseLevel();
        // Shares a parser with `level`, which looks at the command word again to tell the two
        // apart.
        if (w == "choose") return ParseLevel();
        // Starts with no rows; Parse appends them as it reads the following lines.
        if (w == "pieces") return Expect(0, "pieces (the rows follow on the next lines)"), Pieces{};
        if (w == "press") return Expect(1, "press C,R"), Press{CellArg(1)};
        if (w == "drag") return Expect(1, "drag C,R"), Drag{CellArg(1)};
        if (w == "release") return Expect(0, "release"), Release{};
        if (w == "tap") return Expect(1, "tap C,R"), Tap{CellArg(1)};
        if (w == "maptap") {
            Expect(1, "maptap N");
            auto v = ParseNumber<int>(Arg(1));
            if (!v || *v < 1) throw Failure{"bad level '" + Arg(1) + "' (a number >= 1)"};
            return MapTap{*v};
        }
        // The two map points are read in the same `A,B` form as board cells, so a bad one gets the
        // cell error.
        if (w == "mapdrag") return Expect(2, "mapdrag X,Y X,Y"), MapDrag{CellArg(1), CellArg(2)};
        if (w == "wheel") {
            Expect(1, "wheel STEPS");
            auto v = ParseNumber<int>(Arg(1));
            if (!v) throw Failure{"bad wheel steps '" + Arg(1) + "' (a whole number)"};
            return Wheel{*v};
        }
        if (w == "chain") {
            if (tokens_.size() < 2) throw Failure{"usage: chain C,R C,R ..."};
            Chain chain;
            for (std::size_t i = 1; i < tokens_.size(); ++i) chain.cells.push_back(CellArg(i));
            return chain;
        }
        if (w == "settle") return Expect(0, "settle"), Settle{};
        if (w == "wait") {
            Expect(1, "wait SECONDS");
            auto v = ParseNumber<double>(Arg(1));
            // The finite test also catches NaN, which would pass `< 0` and the limit below,
            // because comparisons with NaN are false.
            if (!v || !std::isfinite(*v) || *v < 0)
                throw Failure{"bad time '" + Arg(1) + "' (seconds >= 0)"};
            // A wait of exactly the limit is accepted.
            if (*v > Session::kWaitLimit) {
                throw Failure{"wait " + Arg(1) + ": at most " +
                              std::to_string(static_cast<int>(Session::kWaitLimit)) +
                              " s of game time (clock +SECONDS moves the clock further)"};
            }
            return Wait{*v};
        }
        if (w == "key") return ParseKey();
        if (w == "click") {
            if (tokens_.size() < 2) throw Failure{"usage: click PATH"};
            // Takes the rest of the line as one path, so `click Menu/Play button` works without
            // quotes. `invoke` splits its arguments, so a path with a blank needs quotes there.
            return Click{Rest(1)};
        }
        if (w == "invoke") {
            if (tokens_.size() < 3)
                throw Failure{"usage: invoke PATH|@Component OPERATION [ARG...]"};
            Invoke invoke{Arg(1), Arg(2), {}};
            for (std::size_t i = 3; i < tokens_.size(); ++i) invoke.args.push_back(Arg(i));
            return invoke;
        }
        if (w == "clock") return ParseClock();
        if (w == "online") {
            Expect(1, "online on|off");
            if (Arg(1) != "on" && Arg(1) != "off") throw Failure{"usage: online on|off"};
            return Online{Arg(1) == "on"};
        }
        if (w == "account") {
            Expect(3, "account signup|signin NAME PASSWORD");
            if (Arg(1) != "signup" && Arg(1) != "signin")
                throw Failure{"usage: account signup|signin NAME PASSWORD"};
            return Account{Arg(1) == "signup", Arg(2), Arg(3)};
        }
        if (w == "sync") return Expect(0, "sync"), Sync{};
        if (w == "cloud") return ParseCloud();
        if (w == "remote") return Expect(2, "remote KEY VALUE"), Remote{Arg(1), Arg(2)};
        if (w == "settings") return Expect(1, "settings FILE"), SettingsFile{FileArg(1)};
        if (w == "ads") return ParseAds();
        if (w == "pause") return Expect(0, "pause"), Pause{};
        if (w == "resume") return Expect(0, "resume"), Resume{};
        if (w == "restart") {
            if (tokens_.size() > 2) throw Failure{"usage: restart [+SECONDS]"};
            Restart restart;
            // Without an argument the action keeps its default seconds.
            if (tokens_.size() == 2) restart.seconds = ForwardSeconds(Arg(1), "restart [+SECONDS]");
            return restart;
        }
        if (w == "dump") {
            if (tokens_.size() > 2)
                throw Failure{"usage: dump [state|store|events|ui|device|online|audio|ads]"};
            // A plain `dump` means `dump state`; the name is checked now so that a misspelling
            // fails before the run starts.
            Dump dump{tokens_.size() == 2 ? Arg(1) : "state"};
            if (!IsDumpName(dump.what)) {
                throw Failure{"unknown dump '" + dump.what +
                              "' (state, store, events, ui, device, online, audio or ads)"};
            }
            return dump;
        }
        if (w == "require") return Require{ParseExpression("require")};
        if (w == "until") return Until{ParseExpression("until")};
        throw Failure{"unknown command '" + w + "'"};
    }

  private:
    const std::string& Arg(std::size_t i) const { return tokens_[i].text; }

    // The text from token `from` to the end: one quoted token gives its content.
    std::string Rest(std::size_t from) const {
        // Quotes are removed only when a single quoted token makes up the whole rest: `"a b"`
        // gives `a b`, but `"a" b` is returned with its quotes, as written.
        if (from + 1 == tokens_.size() && tokens_[from].quoted) return tokens_[from].text;
        return std::string(
            line_.substr(tokens_[from].begin, tokens_.back().end - tokens_[from].begin));
    }

    Cloud ParseCloud() const {
        constexpr std::string_view usage =
            "cloud KEY [VALUE] | cloud level N STARS SCORE | cloud refuse | "
            "cloud invitable NAME [AVATAR] | cloud board LEVEL NAME SCORE [AVATAR]";
        // Makes sure the word after `cloud` exists before the tests below read it.
        if (tokens_.size() < 2) throw Failure{"usage: " + std::string(usage)};
        if (Arg(1) == "refuse") {
            Expect(1, usage);
            return Cloud{Cloud::Kind::Refuse};
        }
        if (Arg(1) == "level") {
            Expect(4, usage);
            auto level = ParseNumber<int>(Arg(2));
            auto stars = ParseNumber<int>(Arg(3));
            auto score = ParseNumber<int>(Arg(4));
            if (!level || !stars || !score) throw Failure{"usage: " + std::string(usage)};
            Cloud c{Cloud::Kind::Level};
            c.level = *level;
            c.stars = *stars;
            c.score = *score;
            return c;
        }
        if (Arg(1) == "invitable" || Arg(1) == "board") {
            const bool board = Arg(1) == "board";
            // Token positions, with the command word at 0. For `cloud board 3 NAME 500 7` the name
            // is at 3, the score at 4 and the avatar at 5. `avatarAt` is also the token count when
            // the avatar is left out, hence the two sizes allowed.
            const std::size_t nameAt = board ? 3 : 2, avatarAt = board ? 5 : 3;
            if (tokens_.size() != avatarAt && tokens_.size() != avatarAt + 1)
                throw Failure{"usage: " + std::string(usage)};
            Cloud c{board ? Cloud::Kind::Board : Cloud::Kind::Invitable};
            c.key = Arg(nameAt);
            // A part that is absent or doesn't apply becomes an optional holding 0, not an empty
            // one, so the shared test below fails only for numbers that were given and could not
            // be read.
            auto avatar = tokens_.size() > avatarAt ? ParseNumber<int>(Arg(avatarAt)) : 0;
            auto level = board ? ParseNumber<int>(Arg(2)) : 0;
            auto score = board ? ParseNumber<int>(Arg(4)) : 0;
            if (!avatar || !level || !score) throw Failure{"usage: " + std::string(usage)};
            c.avatar = *avatar;
            c.level = *level;
            c.score = *score;
            return c;
        }
        // Any other word is a key, which means that `refuse`, `level`, `invitable` and `board`
        // can't be used as keys here. The value may contain blanks and may be left out.
        Cloud c;
        c.key = Arg(1);
        if (tokens_.size() > 2) c.value = Rest(2);
        return c;
    }

    // `args` doesn't count the command word: `wait 2` has two tokens and passes Expect(1, ...).
    void Expect(std::size_t args, std::string_view usage) const {
        if (tokens_.size() != args + 1) throw Failure{"usage: " + std::string(usage)};
    }

    Cell CellArg(std::size_t i) const {
        auto cell = ParseCell(Arg(i));
        if (!cell) throw Failure{"bad cell '" + Arg(i) + "' (expected COL,ROW)"};
        return *cell;
    }

    static int64_t ForwardSeconds(const std::string& text, std::string_view usage) {
        // The plus sign is required, so `clock 60` is an error and not a guess between a step and
        // a time of day.
        auto v = text.starts_with('+') ? ParseNumber<int64_t>(text) : std::nullopt;
        if (!v || *v < 0)
            throw Failure{"bad time '" + text + "' (usage: " + std::string(usage) + ")"};
        // The bound itself is allowed. Whether a shorter step still passes the end of the calendar
        // depends on the clock's time during the run, which isn't known here.
        if (*v > engine::LocalDateTime::kLastSecond) {
            throw Failure{"bad time '" + text + "' (at most " +
                          std::to_string(engine::LocalDateTime::kLastSecond) +
                          " s: the calendar runs from year 1 to 9999)"};
        }
        return *v;
    }

    Action ParseScreen() const {
        Expect(1, "screen WIDTHxHEIGHT");
        const std::string& s = Arg(1);
        // Splits at the first lowercase `x`: `1080x1920` gives 1080 and 1920. Without an `x` both
        // halves stay empty, so one error covers a missing, unreadable or non-positive size.
        const std::size_t x = s.find('x');
        auto w = x == std::string::npos ? std::nullopt : ParseNumber<int>(s.substr(0, x));
        auto h = x == std::string::npos ? std::nullopt : ParseNumber<int>(s.substr(x + 1));
        if (!w || !h || *w <= 0 || *h <= 0) {
            throw Failure{"bad screen size '" + s + "' (expected WIDTHxHEIGHT, e.g. 1080x1920)"};
        }
        return Screen{*w, *h};
    }

    Action ParseStore() const {
        // Only a minimum, because a text value may span several tokens; the int and float branches
        // then insist on exactly one value.
        if (tokens_.size() < 4) throw Failure{"usage: store KEY int|float|text VALUE"};
        const std::string& type = Arg(2);
        if (type == "int") {
            Expect(3, "store KEY int VALUE");
            auto v = ParseNumber<int>(Arg(3));
            if (!v) throw Failure{"bad int '" + Arg(3) + "'"};
            return StoreWrite{Arg(1), *v};
        }
        if (type == "float") {
            Expect(3, "store KEY float VALUE");
            auto v = ParseNumber<float>(Arg(3));
            if (!v) throw Failure{"bad float '" + Arg(3) + "'"};
            return StoreWrite{Arg(1), *v};
        }
        if (type == "text") return StoreWrite{Arg(1), Rest(3)};
        throw Failure{"bad store type '" + type + "' (int, float or text)"};
    }

    /// A file argument, relative to the scenario's folder.
    std::string FileArg(std::size_t i) const {
        std::filesystem::path file(Arg(i));
        // An absolute path is kept, and with an empty base folder a relative one stays relative to
        // the working directory.
        if (file.is_relative() && !baseDir_.empty()) file = std::filesystem::path(baseDir_) / file;
        // Works on the text alone, without touching the disk: `../levels/3.txt` in a scenario
        // under `runs` becomes `levels/3.txt`.
        return file.lexically_normal().string();
    }

    Action ParseLevel() const {
        if (tokens_.size() < 2 || tokens_.size() > 3)
            throw Failure{"usage: " + Arg(0) + " FILE [N]"};
        Level level;
        // True for `level`, false for `choose`; the other fields are filled in the same way for
        // both.
        level.play = Arg(0) == "level";
        level.file = FileArg(1);
        if (tokens_.size() == 3) {
            auto n = ParseNumber<int>(Arg(2));
            if (!n || *n < 1) throw Failure{"bad level number '" + Arg(2) + "' (1 or more)"};
            level.number = *n;
        }
        return level;
    }

    Action ParseAds() const {
        constexpr const char* kUsage =
            "usage: ads interstitial fill|none | ads video watch AMOUNT|skip|none";
        // Three tokens are the least that any form has, which makes Arg(2) readable below before
        // the exact count is checked.
        if (tokens_.size() < 3) throw Failure{kUsage};
        if (Arg(1) == "interstitial") {
            Expect(2, "ads interstitial fill|none");
            if (Arg(2) != "fill" && Arg(2) != "none") throw Failure{kUsage};
            return AdsInterstitial{Arg(2) == "fill"};
        }
        if (Arg(1) != "video") throw Failure{kUsage};
        if (Arg(2) == "watch") {
            Expect(3, "ads video watch AMOUNT");
            auto amount = ParseNumber<int>(Arg(3));
            if (!amount || *amount < 0)
                throw Failure{"bad amount '" + Arg(3) + "' (a whole number >= 0)"};
            return AdsVideo{AdsVideo::Mode::Watch, *amount};
        }
        Expect(2, "ads video skip|none");
        if (Arg(2) == "skip") return AdsVideo{AdsVideo::Mode::Skip};
        if (Arg(2) == "none") return AdsVideo{AdsVideo::Mode::None};
        throw Failure{kUsage};
    }

    Action ParseKey() const {
        Expect(1, "key back|space|W|L|U|ctrl");
        // Key names ignore case, unlike command words, so `W` and `w` are the same key. The error
        // below still quotes the name as typed.
        const std::string k = Lower(Arg(1));
        if (k == "back" || k == "escape" || k == "esc") return KeyPress{engine::Key::Back};
        if (k == "space") return KeyPress{engine::Key::Space};
        if (k == "w") return KeyPress{engine::Key::W};
        if (k == "l") return KeyPress{engine::Key::L};
        if (k == "u") return KeyPress{engine::Key::U};
        if (k == "ctrl") return KeyPress{engine::Key::LeftControl};
        throw Failure{"unknown key '" + Arg(1) + "' (back, space, W, L, U or ctrl)"};
    }

    Action ParseClock() const {
        Expect(1, "clock +SECONDS | clock =YYYY-MM-DDTHH:MM:SS");
        const std::string& a = Arg(1);
        ClockChange change;
        // `=` sets the time outright and leaves `seconds` at its default; anything else must be a
        // forward step with a plus sign.
        if (a.starts_with('=')) {
            auto at = engine::LocalDateTime::ParseIso(a.substr(1));
            if (!at) throw Failure{"bad date and time '" + a.substr(1) + "' (YYYY-MM-DDTHH:MM:SS)"};
            change.absolute = true;
            change.at = *at;
            return change;
        }
        change.seconds = ForwardSeconds(a, "clock +SECONDS | clock =YYYY-MM-DDTHH:MM:SS");
        return change;
    }

    RequireExpr ParseExpression(const std::string& command) const {
        if (tokens_.size() < 4) throw Failure{"usage: " + command + " FIELD OP VALUE"};
        std::string error;
        // Cut from the source line instead of the token's text, so quotes written inside the field
        // reach ParseRequire.
        const std::string field(line_.substr(tokens_[1].begin, tokens_[1].end - tokens_[1].begin));
        auto expr = ParseRequire(field, Arg(2), Rest(3), &error);
        // Replaces the value that ParseRequire read from the bare text: `"3"` arrives there as 3
        // and is turned back into a string. More than one token after the operator keeps the value
        // as parsed.
        if (tokens_[3].quoted && tokens_.size() == 4 && expr) {
            // A quoted value is always text, even "3" or "true".
            expr->value = Json(tokens_[3].text);
        }
        if (!expr) throw Failure{error};
        // The explicit move is needed because `*expr` is part of a local object, which a return
        // statement would otherwise copy.
        return std::move(*expr);
    }

    std::string_view line_;
    std::vector<Token> tokens_;
    // A reference, not a copy: the caller's string has to live as long as the parser.
    const std::string& baseDir_;
};

// A line that belongs to a `pieces` grid: it starts with a piece token or with what can
// only be a mistyped one (a digit or a dot), so that the error names the bad piece.
bool LooksLikePiecesRow(const std::vector<Token>& tokens) {
    if (tokens.empty()) return false;
    const std::string& first = tokens[0].text;
    // The digit and dot test makes `9 1 2` a row with a bad piece, where it would otherwise be
    // reported as an unknown command.
    return ParsePieceToken(first).has_value() ||
           (!first.empty() &&
            (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '.'));
}

}  // namespace

// Stops at the first error and then returns no commands at all. An empty text is valid and gives
// an empty script.
std::variant<Script, ParseError> Parse(std::string_view text, const std::string& baseDir) {
    Script script;
    // Points into the last element of `script.commands`, so it is good only until the vector
    // grows. It is cleared before the next command is added and taken afresh afterwards.
    Pieces* openGrid = nullptr;  // the `pieces` command whose rows are being read
    int lineNo = 0;
    std::size_t pos = 0;
    // With `<=`, text that ends in a line break gets one more, empty line, which is skipped; `pos`
    // then becomes size + 1 and ends the loop.
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        try {
            std::vector<Token> tokens = Tokenize(line);
            // Skipped before the grid is looked at, so blank lines and comments may stand between
            // the rows of a board.
            if (tokens.empty()) continue;
            if (openGrid != nullptr && LooksLikePiecesRow(tokens)) {
                PiecesRow row{lineNo, {}};
                for (const Token& t : tokens) {
                    // Once the first token has marked the line as a row, each of its tokens must
                    // be a piece.
                    auto piece = ParsePieceToken(t.text);
                    if (!piece) {
                        throw Failure{"bad piece '" + t.text +
                                      "' (0-5, v0-v5, h0-h5, iN, bC:T or .)"};
                    }
                    row.tokens.push_back(*piece);
                }
                openGrid->rows.push_back(std::move(row));
                continue;
            }
            // The next command has arrived before a single row. While a grid is open no other
            // command is added, so the last one is the `pieces` command and the error names its
            // line, not the current one.
            if (openGrid != nullptr && openGrid->rows.empty()) {
                return ParseError{script.commands.back().line,
                                  "pieces: the rows of the board must follow on the next lines"};
            }
            openGrid = nullptr;
            LineParser parser(line, std::move(tokens), baseDir);
            Command command{lineNo, parser.Content(), parser.Parse()};
            script.commands.push_back(std::move(command));
            // Taken from the stored command and not from the local one, which has been moved from,
            // so that rows are added to the script itself.
            if (auto* grid = std::get_if<Pieces>(&script.commands.back().action)) openGrid = grid;
        } catch (const Failure& f) {
            // The helpers know only the text of their line; the number is joined to their message
            // here.
            return ParseError{lineNo, f.message};
        }
    }
    // Repeats the check for a scenario that ends right after `pieces`, where no later command
    // comes to trigger the one in the loop.
    if (openGrid != nullptr && openGrid->rows.empty()) {
        return ParseError{script.commands.back().line,
                          "pieces: the rows of the board must follow on the next lines"};
    }
    return script;
}

}  // namespace bloom::scenario
