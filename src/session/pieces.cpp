/*
 * Turns the text of cells and piece tokens into values, and lays a grid of such tokens out on the
 * game board. The parsers return nothing for text they don't accept and leave the error message to
 * the caller. PlacePieces goes over its grid twice, once to check each token against the level and
 * once to swap the pieces, then steps the world a single frame. It needs a built board and a grid
 * of exactly the board's size.
 */
#include "session/pieces.h"

#include "engine/world.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "session/session_error.h"

namespace bloom::scenario {

std::optional<Cell> ParseCell(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto digitsOnly = [](std::string_view s) {
        // At most six digits, so the value is at most 999999 and fits an int; that is why the
        // results of ParseNumber are dereferenced below without a test. Checking digits also
        // refuses "+3", which ParseNumber would take, and "1,2,3", whose second part is "2,3".
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    const std::string_view c = text.substr(0, comma), r = text.substr(comma + 1);
    if (!digitsOnly(c) || !digitsOnly(r)) return std::nullopt;
    return Cell{*ParseNumber<int>(c), *ParseNumber<int>(r)};
}

std::optional<PieceToken> ParsePieceToken(std::string_view t) {
    using Kind = PieceToken::Kind;
    auto colour = [](char c) { return c >= '0' && c <= '5'; };
    if (t == ".") return PieceToken{Kind::None, 0, 0};
    if (t.size() == 1 && colour(t[0])) return PieceToken{Kind::Plain, t[0] - '0', 0};
    if (t.size() == 2 && (t[0] == 'v' || t[0] == 'h') && colour(t[1])) {
        return PieceToken{t[0] == 'v' ? Kind::Vertical : Kind::Horizontal, t[1] - '0', 0};
    }
    if (t.size() >= 2 && t[0] == 'i') {
        auto entry = ParseNumber<int>(t.substr(1));
        // ParseNumber drops a leading plus, so "i+1" has to be refused by looking at the text
        // itself. "i-1" parses, but falls to the test for a negative entry.
        if (entry && *entry >= 0 && t[1] != '+') return PieceToken{Kind::Ingredient, *entry, 0};
        return std::nullopt;
    }
    // The shortest bomb is four characters: "b1:5" gives colour 1 and timer 5. A timer of 0 is
    // accepted, while a sign or trailing text makes the token invalid.
    if (t.size() >= 4 && t[0] == 'b' && colour(t[1]) && t[2] == ':') {
        auto timer = ParseNumber<int>(t.substr(3));
        if (timer && *timer >= 0 && t[3] != '+') return PieceToken{Kind::Bomb, t[1] - '0', *timer};
    }
    return std::nullopt;
}

namespace {

const char* PieceKindName(PieceToken::Kind kind) {
    using K = PieceToken::Kind;
    switch (kind) {
        case K::None:
            return ".";
        case K::Plain:
            return "plain piece";
        case K::Vertical:
        case K::Horizontal:
            return "striped piece";
        case K::Ingredient:
            return "ingredient";
        case K::Bomb:
            return "bomb";
    }
    return "piece";
}

}  // namespace

void PlacePieces(engine::World& world, LevelManager& lm,
                 const std::vector<std::vector<PieceToken>>& rows) {
    using K = PieceToken::Kind;
    if (lm.squaresArray.empty()) throw SessionError("no board is built (level first)");
    const int cols = lm.maxCols, height = lm.maxRows;
    if (static_cast<int>(rows.size()) != height) {
        throw SessionError("pieces: the board has " + std::to_string(height) + " rows");
    }
    // Check the whole grid first, so that a bad cell leaves the board as it was.
    for (int r = 0; r < height; ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        if (static_cast<int>(row.size()) != cols) {
            throw SessionError("pieces: the board has " + std::to_string(cols) + " columns", r);
        }
        for (int c = 0; c < cols; ++c) {
            const PieceToken& t = row[static_cast<std::size_t>(c)];
            const Square* sq = lm.GetSquare(c, r);
            const std::string at = "cell " + std::to_string(c) + "," + std::to_string(r);
            // An empty token fits any cell, even one without a square, so it skips the checks
            // below.
            if (t.kind == K::None) continue;
            if (sq == nullptr || !sq->CanGoInto()) {
                throw SessionError("pieces: " + at + " (" +
                                       ToString(sq ? sq->type : SquareTypes::NONE) +
                                       ") takes no piece: write '.'",
                                   r);
            }
            // For an ingredient, `color` is an index into the level's goal entries: with two
            // entries, i0 and i1 pass and i2 is refused.
            if (t.kind == K::Ingredient && t.color >= static_cast<int>(lm.ingrTarget.size())) {
                throw SessionError(
                    "pieces: " + at + ": the level has no goal entry " + std::to_string(t.color),
                    r);
            }
            // A limit of 0 or less turns this check off. With a limit of 4, colours 0 to 3 are in
            // play.
            if (t.kind != K::Ingredient && lm.colorLimit > 0 && t.color >= lm.colorLimit) {
                throw SessionError("pieces: " + at + ": colour " + std::to_string(t.color) +
                                       " is not in play (COLOR LIMIT " +
                                       std::to_string(lm.colorLimit) + ")",
                                   r);
            }
        }
    }
    // The second pass clears each square that exists, including those marked '.', which then stay
    // empty. The grid's size and tokens have been checked by now, so indexing and Preset can rely
    // on them.
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < cols; ++c) {
            const PieceToken& t = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            Square* sq = lm.GetSquare(c, r);
            if (sq == nullptr) continue;
            if (Item* old = sq->item.get()) {
                old->gameObject().tag = "Untagged";  // gone for tag searches before it is freed
                world.Destroy(&old->gameObject());
                sq->item.reset();
            }
            if (t.kind == K::None) continue;
            Item* piece = sq->GenItem(false);
            // Reached when the square gives no piece in spite of the checks. Cells handled earlier
            // in this pass have already been changed by then.
            if (piece == nullptr) {
                throw SessionError(std::string("pieces: the game made no ") +
                                       PieceKindName(t.kind) + " on cell " + std::to_string(c) +
                                       "," + std::to_string(r),
                                   r);
            }
            switch (t.kind) {
                case K::Plain:
                    piece->Preset(t.color, ItemsTypes::NONE);
                    break;
                case K::Vertical:
                    piece->Preset(t.color, ItemsTypes::VERTICAL_STRIPPED);
                    break;
                case K::Horizontal:
                    piece->Preset(t.color, ItemsTypes::HORIZONTAL_STRIPPED);
                    break;
                case K::Ingredient:
                    // Ingredients share the colour field with plain pieces, set apart by an
                    // offset: goal entry 0 becomes kIngredientColorBase itself, entry 1 the number
                    // after it.
                    piece->Preset(kIngredientColorBase + t.color, ItemsTypes::INGREDIENT);
                    break;
                case K::Bomb:
                    piece->Preset(t.color, ItemsTypes::BOMB, t.timer);
                    break;
                case K::None:
                    break;
            }
        }
    }
    // Old pieces go and the new ones start.
    world.Step();
}

}  // namespace bloom::scenario
