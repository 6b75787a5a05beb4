/*
 * Turns a text grid into rows of pieces of equal length, or into an error with no rows at all.
 * LoadPiecesGrid gets the text through a size-capped reader and hands it to ParsePiecesGrid, which
 * takes it line by line and word by word. Both report failure through the error string, so an
 * empty one marks a usable grid.
 */
#include "platform/sdl/pieces_file.h"

#include <optional>
#include <sstream>

#include "engine/text_file.h"
#include "level/level_loader.h"

namespace bloom::sdl {

PiecesGrid ParsePiecesGrid(std::string_view text) {
    PiecesGrid grid;
    std::istringstream in{std::string(text)};
    std::string line;
    bool first = true;
    for (int number = 1; std::getline(in, line); ++number) {
        // Cutting at '#' before splitting lets a comment follow pieces on a line; "1 2 # x" gives
        // two tokens. Skipped lines still advance number, so errors name the real line.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        if (tokens.empty()) continue;
        // Accepted only before any other content; further down the word goes to ParsePieceToken
        // like any token.
        if (first && tokens.size() == 1 && tokens[0] == "pieces") {
            first = false;
            continue;
        }
        first = false;
        std::vector<scenario::PieceToken> row;
        for (const std::string& t : tokens) {
            auto token = scenario::ParsePieceToken(t);
            if (!token) {
                grid.error = "line " + std::to_string(number) + ": not a piece: " + t;
                grid.rows.clear();
                return grid;
            }
            row.push_back(*token);
        }
        if (!grid.rows.empty() && row.size() != grid.rows.front().size()) {
            grid.error = "line " + std::to_string(number) + ": " + std::to_string(row.size()) +
                         " pieces, the first row has " + std::to_string(grid.rows.front().size());
            grid.rows.clear();
            return grid;
        }
        grid.rows.push_back(std::move(row));
    }
    if (grid.rows.empty()) grid.error = "no rows of pieces";
    return grid;
}

PiecesGrid LoadPiecesGrid(const std::string& path) {
    // A pieces file is a board of a level: the same bounded reader, the same cap.
    std::string why;
    const std::optional<std::string> text = engine::ReadTextFile(path, kMaxLevelFileBytes, why);
    if (!text) {
        PiecesGrid g;
        g.error = "cannot read " + path + ": " + why;
        return g;
    }
    return ParsePiecesGrid(*text);
}

}  // namespace bloom::sdl
