#include "session/pieces.h"

namespace bloom::scenario {

std::optional<Cell> ParseCell(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto digitsOnly = [](std::string_view s) {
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
        if (entry && *entry >= 0 && t[1] != '+') return PieceToken{Kind::Ingredient, *entry, 0};
        return std::nullopt;
    }
    if (t.size() >= 4 && t[0] == 'b' && colour(t[1]) && t[2] == ':') {
        auto timer = ParseNumber<int>(t.substr(3));
        if (timer && *timer >= 0 && t[3] != '+') return PieceToken{Kind::Bomb, t[1] - '0', *timer};
    }
    return std::nullopt;
}

}  // namespace bloom::scenario
