#pragma once
// Board cells and pieces as scripts and piece files write them: a cell "col,row", and the
// tokens of a `pieces` grid ("." empty, "3" plain, "v2"/"h2" striped, "i0" ingredient,
// "b1:5" bomb with its timer).

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class World;
}
namespace bloom {
class LevelManager;
}

namespace bloom::scenario {

/// A board cell as the scenario writes it: "col,row".
struct Cell {
    int col = 0;
    int row = 0;
    bool operator==(const Cell&) const = default;
};

/// One token of a `pieces` grid.
struct PieceToken {
    enum class Kind { None, Plain, Vertical, Horizontal, Ingredient, Bomb };
    Kind kind = Kind::None;
    int color = 0;  // colour index; the goal entry for an ingredient
    int timer = 0;  // bombs only
    bool operator==(const PieceToken&) const = default;
};

/// A number written whole ("+" allowed in front); nothing for anything else.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

/// "3,2" -> {3, 2}; nothing unless both are whole numbers >= 0.
std::optional<Cell> ParseCell(std::string_view text);
/// One token of a `pieces` grid; nothing when the token is not one.
std::optional<PieceToken> ParsePieceToken(std::string_view text);

/// Replaces every piece of the board with `rows` (rows[row][col]), without falling, and
/// steps one frame so the old pieces go and the new ones start. The whole grid is checked
/// first: a grid of the wrong size, a piece on a cell that takes none, an ingredient of a
/// goal entry the level lacks or a colour not in play throws SessionError (its gridRow the
/// row at fault) and leaves the board as it was.
void PlacePieces(engine::World& world, LevelManager& lm,
                 const std::vector<std::vector<PieceToken>>& rows);

}  // namespace bloom::scenario
