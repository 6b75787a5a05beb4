/*
 * Turns the text of a level file into LevelData. ProcessGameDataFromString gives a Reader a copy
 * of the caller's data; the Reader walks the lines, treating those that begin with a keyword as
 * settings and other non-empty ones as grid rows. Most settings a file omits keep their earlier
 * value, while the goal list and the block and cage totals are made anew. Order counts: SIZE
 * precedes the grid, MODE the COLLECT lines, and in a COLLECT level COLLECT COUNT precedes COLLECT
 * ITEMS. The first error ends the read and leaves the caller's data as it was.
 */
#include "level/level_loader.h"

#include <charconv>
#include <cstddef>
#include <utility>

namespace bloom {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
// Grid tokens are separated by runs of blanks; a tab counts as one, since editors put them in.
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kWhiteSpace);
    // Text of white space alone has no first character to keep. Returning here also means that the
    // second search below is sure to find something.
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(kWhiteSpace);
    return s.substr(first, last - first + 1);
}

/// A piece of file text for an error message: quoted, control bytes escaped, long ones cut.
std::string Quote(std::string_view s) {
    // Counts bytes of the input, not of the output: an escaped byte takes four characters, so 24
    // of them print as 96.
    constexpr std::size_t kMaxShown = 24;
    static const char* const kHex = "0123456789abcdef";
    std::string out = "'";
    for (std::size_t i = 0; i < s.size() && i < kMaxShown; ++i) {
        // Made unsigned first, because a plain char may be negative and would then give a negative
        // index into kHex. A tab comes out as \x09, and each byte of a non-ASCII character is
        // escaped separately.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > kMaxShown) out += "...";
    return out + "'";
}

// One entry of the keyword table. The text is compared with the very start of the line, so a
// keyword with a blank before it is not recognised and the line is read as a grid row.
struct KeywordRule {
    std::string_view text;  // the line's beginning, trailing blank included where it counts
    LevelKeyword keyword;
};

// Tested in this order, first match wins.
constexpr KeywordRule kKeywords[] = {
    {"MODE", LevelKeyword::MODE},
    {"SIZE ", LevelKeyword::SIZE},
    {"LIMIT", LevelKeyword::LIMIT},
    {"COLOR LIMIT ", LevelKeyword::COLOR_LIMIT},
    {"STARS", LevelKeyword::STARS},
    {"COLLECT COUNT ", LevelKeyword::COLLECT_COUNT},
    {"COLLECT ITEMS ", LevelKeyword::COLLECT_ITEMS},
    {"CAGE ", LevelKeyword::CAGE},
    {"BOMBS ", LevelKeyword::BOMBS},
    {"GETSTARS ", LevelKeyword::GETSTARS},
};

// Accepts ASCII digits alone and takes a negative char too, for which std::isdigit has no defined
// result.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one file. Its counters are not reset between reads, so each text needs a new Reader, and
// it holds references to the data and the catalogue and a view of the file name, which must
// outlive it.
class Reader {
  public:
    Reader(LevelData& data, const std::vector<IngredientKind>& catalogue, std::string_view file)
        : data_(data), catalogue_(catalogue), file_(file) {}

    std::optional<LoadError> Read(std::string_view text) {
        // COLLECT COUNT appends to this list, so entries of an earlier level would otherwise stay
        // in front of the new ones.
        data_.ingrTarget.clear();
        std::size_t start = 0;
        // The comparison includes the size so that the text after the last newline, possibly
        // empty, is handled as a line too. For a text of 3 characters with a newline at index 1,
        // start takes the values 0, 2 and 4, and 4 ends the loop.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            ++lineNo_;
            // Drops the carriage return of a CRLF ending. Otherwise an empty line would no longer
            // be empty, and one after a trailing blank would be taken for a cell.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // Empty lines are skipped but have been counted, which keeps error lines true to the
            // file. A line of blanks is not empty and goes on to become a grid row.
            if (!line.empty() && !ReadLine(line)) return error_;
            start = end + 1;
        }
        // No line is current any more; the checks that follow name the line of the setting
        // concerned.
        lineNo_ = 0;
        if (!CheckPlayable()) return error_;
        // Needs the finished grid, and also runs when the file has no grid rows, on the board
        // carried over.
        CountTargets();
        return std::nullopt;
    }

    LoadInfo info() const { return info_; }

  private:
    // Returns false so that a parse step can record its error and leave in one statement; each
    // caller passes the false up to Read, which returns error_.
    bool Fail(std::string reason) { return FailAt(lineNo_, std::move(reason)); }
    bool FailAt(int line, std::string reason) {
        error_ = LoadError{std::string(file_), line, std::move(reason)};
        return false;
    }

    // Values the format allows but from which no level can be played: a board without a
    // cell for a piece, more bombs than such cells. The line is this file's line that set
    // the value, or 0 when it came from an earlier file.
    bool CheckPlayable() {
        const int cells = CellsTakingAPiece(data_);
        if (cells == 0) {
            return FailAt(info_.Line(LevelKeyword::SIZE),
                          "no cell of the board takes a piece (every cell is a hole or a "
                          "blocker)");
        }
        // The bomb count matters in a BOMBS level alone. As many bombs as cells is still accepted:
        // 56 on a plain 7 by 8 board load, 57 do not.
        if (data_.target == Target::BOMBS && data_.bombsCollect > cells) {
            return FailAt(info_.Line(LevelKeyword::BOMBS),
                          "BOMBS count " + std::to_string(data_.bombsCollect) +
                              " is more than the " + std::to_string(cells) +
                              " cells that take a piece");
        }
        return true;
    }

    bool FailIfNegative(std::string_view what, int value) {
        if (value >= 0) return true;
        return Fail(std::string(what) + " " + std::to_string(value) + " is negative");
    }

    bool ReadLine(std::string_view line) {
        // A match on the beginning is enough: "MODEST" is read as MODE with the value "ST" and
        // fails as a number, whereas "SIZE7/8" lacks the blank of its entry and falls through to
        // the grid row.
        for (const KeywordRule& rule : kKeywords) {
            if (line.starts_with(rule.text)) {
                return ReadKeyword(rule, Trim(line.substr(rule.text.size())));
            }
        }
        return ReadGridRow(line);
    }

    // A decimal integer with an optional sign and white space around it.
    bool ParseInt(std::string_view what, std::string_view piece, int& out) {
        const std::string_view s = Trim(piece);
        std::size_t digits = 0;
        if (!s.empty() && (s[0] == '+' || s[0] == '-')) digits = 1;
        // Demands a digit right after the sign. This is what rejects "+-5": the plus is skipped
        // below, and from_chars would accept the "-5" that remains. An empty piece stops here too,
        // so s[0] exists from here on.
        if (digits >= s.size() || !IsDigit(s[digits])) {
            return Fail(std::string(what) + ": " + Quote(piece) + " is not an integer");
        }
        // from_chars takes a minus sign but no plus sign.
        const char* first = s.data() + (s[0] == '+' ? 1 : 0);
        const char* last = s.data() + s.size();
        int value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec == std::errc::result_out_of_range) {
            return Fail(std::string(what) + ": " + Quote(piece) + " is out of range");
        }
        // from_chars stops at the first character it cannot use, so "12x" parses as 12 with ptr
        // before last. Comparing the two rejects such leftovers.
        if (ec != std::errc() || ptr != last) {
            return Fail(std::string(what) + ": " + Quote(piece) + " is not an integer");
        }
        out = value;
        return true;
    }

    // The pieces of a list value: split at "/", empty pieces dropped.
    static std::vector<std::string_view> SplitList(std::string_view value) {
        // "7//8/" gives 7 and 8. A piece made of blanks is not empty and is kept, so ParseInt
        // reports it.
        std::vector<std::string_view> pieces;
        std::size_t start = 0;
        while (start <= value.size()) {
            std::size_t end = value.find('/', start);
            if (end == std::string_view::npos) end = value.size();
            if (end > start) pieces.push_back(value.substr(start, end - start));
            start = end + 1;
        }
        return pieces;
    }

    // The first `count` values of a list; further pieces are not looked at.
    bool ParseList(std::string_view what, std::string_view value, std::size_t count,
                   std::string_view names, int* out) {
        // Fewer pieces than asked for is an error, more is not: with a count of 2, "0/30/5" yields
        // 0 and 30. The caller's array must have room for count values, and may be partly filled
        // when a later piece fails.
        const std::vector<std::string_view> pieces = SplitList(value);
        if (pieces.size() < count) {
            return Fail(std::string(what) + " needs " + std::to_string(count) + " values (" +
                        std::string(names) + "), found " + std::to_string(pieces.size()));
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!ParseInt(what, pieces[i], out[i])) return false;
        }
        return true;
    }

    bool ReadKeyword(const KeywordRule& rule, std::string_view value) {
        const std::string_view what = Trim(rule.text);
        int v[3] = {};
        // Noted before the value is parsed. When a keyword occurs twice, the later line is the one
        // that stays, matching the value that stays for single settings such as LIMIT.
        info_.lines[static_cast<std::size_t>(rule.keyword)] = lineNo_;
        switch (rule.keyword) {
            case LevelKeyword::MODE:
                if (!ParseInt(what, value, v[0])) return false;
                if (v[0] < 0 || v[0] > static_cast<int>(Target::BOMBS)) {
                    return Fail("MODE " + std::to_string(v[0]) +
                                " is not a goal kind (0 SCORE, 1 COLLECT, 2 ITEMS, 3 BLOCKS, "
                                "4 CAGES, 5 BOMBS)");
                }
                // The COLLECT lines look at the target when they are read, so a MODE line below
                // them comes too late to affect how they are understood.
                data_.target = static_cast<Target>(v[0]);
                return true;
            case LevelKeyword::SIZE:
                if (!ParseList(what, value, 2, "columns/rows", v)) return false;
                return SetSize(v[0], v[1]);
            case LevelKeyword::LIMIT:
                if (!ParseList(what, value, 2, "type/amount", v)) return false;
                if (v[0] != static_cast<int>(LIMIT::MOVES) &&
                    v[0] != static_cast<int>(LIMIT::TIME)) {
                    return Fail("LIMIT type " + std::to_string(v[0]) +
                                " is neither 0 (MOVES) nor 1 (TIME)");
                }
                // An amount of 0 loads; CheckLimit warns about it.
                if (!FailIfNegative("LIMIT amount", v[1])) return false;
                data_.limitType = static_cast<LIMIT>(v[0]);
                data_.Limit = v[1];
                return true;
            case LevelKeyword::COLOR_LIMIT:
                if (!ParseInt(what, value, v[0])) return false;
                // The piece generator picks among 0 .. colorLimit - 1, and there are pictures
                // for kMaxColors colours only.
                if (v[0] < 1 || v[0] > kMaxColors) {
                    return Fail("COLOR LIMIT " + std::to_string(v[0]) + " must be 1 to " +
                                std::to_string(kMaxColors));
                }
                data_.colorLimit = v[0];
                return true;
            case LevelKeyword::STARS:
                if (!ParseList(what, value, 3, "one/two/three stars", v)) return false;
                for (int threshold : v)
                    if (!FailIfNegative("STARS threshold", threshold)) return false;
                data_.star1 = v[0];
                data_.star2 = v[1];
                data_.star3 = v[2];
                return true;
            case LevelKeyword::COLLECT_COUNT:
                return ReadCollectCount(value);
            case LevelKeyword::COLLECT_ITEMS:
                return ReadCollectItems(value);
            case LevelKeyword::CAGE:
                if (!ParseInt(what, value, v[0])) return false;
                // Any integer is taken. A value of 0 or less is left to CheckCages, which warns if
                // the board has cages.
                data_.cageHP = v[0];
                return true;
            case LevelKeyword::BOMBS:
                if (!ParseList(what, value, 2, "count/timer", v)) return false;
                if (!FailIfNegative("BOMBS count", v[0])) return false;
                data_.bombsCollect = v[0];
                data_.bombTimer = v[1];
                return true;
            case LevelKeyword::GETSTARS:
                if (!ParseInt(what, value, v[0])) return false;
                // The lower bound is 1 because CollectStars has no member for 0, even though an
                // unset field holds that.
                if (v[0] < static_cast<int>(CollectStars::STAR_1) ||
                    v[0] > static_cast<int>(CollectStars::STARS_3)) {
                    return Fail("GETSTARS " + std::to_string(v[0]) + " must be 1, 2 or 3");
                }
                data_.starsTargetCount = static_cast<CollectStars>(v[0]);
                return true;
        }
        return true;
    }

    bool SetSize(int cols, int rows) {
        // Checked before the multiplication below, where a negative product would turn into a huge
        // length when cast to size_t.
        if (cols < 1 || cols > kMaxBoardSide || rows < 1 || rows > kMaxBoardSide) {
            return Fail("SIZE " + std::to_string(cols) + "/" + std::to_string(rows) +
                        ": columns and rows must be 1 to " + std::to_string(kMaxBoardSide));
        }
        // A second size line after grid rows would silently throw those rows away.
        if (row_ > 0) return Fail("SIZE after grid rows (the size line must come first)");
        data_.maxCols = cols;
        data_.maxRows = rows;
        // Resets every cell to a plain one, so nothing of an earlier board shows through. With
        // SIZE 7/8 and five grid rows, the last 21 of the 56 cells stay plain.
        data_.levelSquaresFile.assign(static_cast<std::size_t>(cols * rows), SquareBlocks{});
        sizeRead_ = true;
        info_.sizeRead = true;
        return true;
    }

    // Appends one goal entry per number. In a COLLECT level the position picks the catalogue kind,
    // so "0/4" means none of kind 0 and four of kind 1, until COLLECT ITEMS renames them; in other
    // modes the entries have no name.
    bool ReadCollectCount(std::string_view value) {
        const bool collect = data_.target == Target::COLLECT;
        const std::vector<std::string_view> pieces = SplitList(value);
        for (std::size_t j = 0; j < pieces.size(); ++j) {
            // Beyond the catalogue there is no kind to collect: the rest is ignored.
            if (collect && j >= catalogue_.size()) break;
            int count = 0;
            if (!ParseInt("COLLECT COUNT", pieces[j], count)) return false;
            CollectedIngredients entry;
            if (collect) {
                entry.name = catalogue_[j].name;
                entry.sprite = catalogue_[j].sprite;
            }
            entry.count = count;
            data_.ingrTarget.push_back(std::move(entry));
        }
        return true;
    }

    // Reads colours in an ITEMS level and ingredient kinds in a COLLECT level; for other targets
    // the values are not even parsed. Kinds are written into entries that COLLECT COUNT has
    // already made, so without that line before it there is nothing to name.
    bool ReadCollectItems(std::string_view value) {
        const std::vector<std::string_view> pieces = SplitList(value);
        if (data_.target == Target::ITEMS) {
            if (pieces.size() > static_cast<std::size_t>(kCollectSlots)) {
                return Fail("COLLECT ITEMS takes at most " + std::to_string(kCollectSlots) +
                            " colours, found " + std::to_string(pieces.size()));
            }
            for (std::size_t j = 0; j < pieces.size(); ++j) {
                int colour = 0;
                if (!ParseInt("COLLECT ITEMS", pieces[j], colour)) return false;
                if (colour < 0 || colour >= kMaxColors) {
                    return Fail("COLLECT ITEMS: colour " + std::to_string(colour) +
                                " is not a piece colour (0 to " + std::to_string(kMaxColors - 1) +
                                ")");
                }
                // Shifted by one because 0 stands for None: colour 2 becomes Item3. Slots beyond
                // the list keep what they held, which is why LevelManager::PrepareGame fills them
                // with None before it loads.
                data_.collectItems[j] = static_cast<CollectItems>(colour + 1);
            }
        } else if (data_.target == Target::COLLECT) {
            // Values beyond the goal list have no entry to name and are ignored.
            for (std::size_t j = 0; j < pieces.size() && j < data_.ingrTarget.size(); ++j) {
                int kind = 0;
                if (!ParseInt("COLLECT ITEMS", pieces[j], kind)) return false;
                // The sign is tested before the cast, which would turn a negative kind into a
                // large index.
                if (kind < 0 || static_cast<std::size_t>(kind) >= catalogue_.size()) {
                    return Fail("COLLECT ITEMS: " + std::to_string(kind) +
                                " is not an ingredient kind (0 to " +
                                std::to_string(static_cast<int>(catalogue_.size()) - 1) + ")");
                }
                CollectedIngredients& entry = data_.ingrTarget[j];
                entry.name = catalogue_[static_cast<std::size_t>(kind)].name;
                entry.sprite = catalogue_[static_cast<std::size_t>(kind)].sprite;
                entry.check = true;
            }
        }
        return true;
    }

    // Reads one row of cells from left to right. A row with fewer cells than columns is accepted,
    // and the rest keep the plain cell that SetSize gave them.
    bool ReadGridRow(std::string_view line) {
        // A misspelt keyword lands here; say so, or the message about digits would puzzle.
        const auto fail = [&](std::string reason) {
            if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') {
                reason += " (not a keyword line, so read as a grid row)";
            }
            return Fail(std::move(reason));
        };
        // Without SIZE in this file the grid still has the dimensions and cells of an earlier
        // load, so rows could not be placed reliably.
        if (!sizeRead_) return fail("grid row before the SIZE line");
        if (row_ >= data_.maxRows) {
            return fail("more grid rows than the " + std::to_string(data_.maxRows) +
                        " of SIZE (a line of blanks counts as a row)");
        }
        const auto cols = static_cast<std::size_t>(data_.maxCols);
        std::size_t k = 0;  // tokens seen
        std::size_t start = line.find_first_not_of(kBlanks);
        while (start != std::string_view::npos) {
            std::size_t end = line.find_first_of(kBlanks, start);
            if (end == std::string_view::npos) end = line.size();
            const std::string_view token = line.substr(start, end - start);
            // Moved on before the token is examined, so that the count of surplus cells below
            // starts at the token after this one.
            start = line.find_first_not_of(kBlanks, end);
            if (k == cols) {
                // The current token is already one too many, and the loop adds those after it:
                // with 3 columns and 5 tokens, count starts at 4 and ends at 5.
                std::size_t count = k + 1;
                for (; start != std::string_view::npos; ++count) {
                    start = line.find_first_not_of(kBlanks, line.find_first_of(kBlanks, start));
                }
                return fail("grid row has " + std::to_string(count) + " cells, SIZE allows " +
                            std::to_string(cols));
            }
            const char* problem = nullptr;
            // Only the first two characters are looked at further on, so "123" is read as block 1
            // and obstacle 2.
            if (token.size() < 2) {
                problem = ": a cell needs two digits (block, obstacle)";
            } else if (!IsDigit(token[0])) {
                problem = ": block digit is not a digit";
            } else if (!IsDigit(token[1])) {
                problem = ": obstacle digit is not a digit";
            }
            if (problem != nullptr) {
                return fail("cell " + std::to_string(k) + " " + Quote(token) + problem);
            }
            // The same row-by-row index as LevelData::FileSquare: with 7 columns, row 2 and k 3
            // give cell 17. The checks on row_ and k above keep it inside the grid.
            SquareBlocks& cell = data_.levelSquaresFile[static_cast<std::size_t>(row_) * cols + k];
            cell.block = static_cast<SquareTypes>(token[0] - '0');
            cell.obstacle = static_cast<SquareTypes>(token[1] - '0');
            ++k;
        }
        // Pushed once per accepted row, so that index and board row agree; GridLineOf relies on
        // this.
        info_.gridLines.push_back(lineNo_);
        ++row_;
        info_.gridRows = row_;
        return true;
    }

    // Works out the totals of blocks and cages from the whole grid. A double block counts as two,
    // so two single blocks and one double make 4, and a block under an obstacle is counted as
    // well.
    void CountTargets() {
        int blocks = 0;
        int cages = 0;
        for (const SquareBlocks& cell : data_.levelSquaresFile) {
            if (cell.block == SquareTypes::BLOCK) blocks += 1;
            if (cell.block == SquareTypes::DOUBLEBLOCK) blocks += 2;
            // Only cells with block digit 1, 2 or 6 get their obstacle built; a cage digit on
            // a hole or on another digit makes no cage and must not count, or a cage level
            // could never be won.
            const bool takesObstacle = cell.block == SquareTypes::EMPTY ||
                                       cell.block == SquareTypes::BLOCK ||
                                       cell.block == SquareTypes::DOUBLEBLOCK;
            if (takesObstacle && cell.obstacle == SquareTypes::WIREBLOCK) cages += 1;
        }
        data_.targetBlocks = blocks;
        data_.TargetCages = cages;
    }

    LevelData& data_;
    const std::vector<IngredientKind>& catalogue_;
    // A view of the caller's string; FailAt copies it into the error, which can therefore outlive
    // the Reader.
    std::string_view file_;
    std::optional<LoadError> error_;
    int lineNo_ = 0;
    // Index of the next grid row, and so also the number of rows read so far.
    int row_ = 0;
    bool sizeRead_ = false;
    LoadInfo info_;
};

}  // namespace

// Merges the two digits of a cell into the one kind that ends up on the board. A hole stays a hole
// whatever its obstacle digit says, a listed obstacle hides the block beneath it, and a block
// digit of another kind, 9 included, gives a plain cell. A BLOCK cell with WIREBLOCK is therefore
// WIREBLOCK here, although CountTargets counts both its block and its cage.
SquareTypes BuiltKind(const SquareBlocks& cell) {
    switch (cell.block) {
        case SquareTypes::NONE:
            return SquareTypes::NONE;
        case SquareTypes::EMPTY:
        case SquareTypes::BLOCK:
        case SquareTypes::DOUBLEBLOCK:
            switch (cell.obstacle) {
                case SquareTypes::WIREBLOCK:
                case SquareTypes::SOLIDBLOCK:
                case SquareTypes::DOUBLESOLIDBLOCK:
                case SquareTypes::UNDESTROYABLE:
                case SquareTypes::THRIVING:
                    return cell.obstacle;
                default:
                    return cell.block;
            }
        default:
            return SquareTypes::EMPTY;
    }
}

// Counts by built kind, not by digits, so a plain cell under a solid, permanent or thriving
// obstacle is left out. CheckPlayable uses the number as a minimum and as the bound for bombs,
// CheckLimit as the most a move can clear.
int CellsTakingAPiece(const LevelData& data) {
    int cells = 0;
    for (const SquareBlocks& cell : data.levelSquaresFile) {
        switch (BuiltKind(cell)) {
            case SquareTypes::EMPTY:
            case SquareTypes::BLOCK:
            case SquareTypes::DOUBLEBLOCK:
            case SquareTypes::WIREBLOCK:  // a cage holds its piece
                ++cells;
                break;
            default:
                break;
        }
    }
    return cells;
}

std::string FormatLoadError(const LoadError& error) {
    return error.file + ":" + std::to_string(error.line) + ": error: " + error.reason;
}

std::optional<LoadError> ProcessGameDataFromString(LevelData& data, std::string_view text,
                                                   const std::vector<IngredientKind>& catalogue,
                                                   std::string_view fileName, LoadInfo* info) {
    // Read into a copy and commit only a complete, valid level.
    LevelData next = data;
    Reader reader(next, catalogue, fileName);
    // On an error both data and the caller's info stay untouched, so a caller can carry on with
    // the level it had.
    if (std::optional<LoadError> error = reader.Read(text)) return error;
    data = std::move(next);
    // Filled on success alone, and a caller with no use for the line numbers may pass null.
    if (info != nullptr) *info = reader.info();
    return std::nullopt;
}

}  // namespace bloom
