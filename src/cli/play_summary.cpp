// What a set of plays of one level adds up to: wins, stars, end causes, moves left.
#include "cli/autoplay.h"

#include <algorithm>
#include <cmath>

namespace bloom::autoplay {

// The switch has no default label, so a compiler that checks switches can point out a cause
// without a name; a value outside the enum gives `unknown`.
const char* ToString(EndCause cause) {
    switch (cause) {
        case EndCause::Won:
            return "won";
        case EndCause::Limit:
            return "limit";
        case EndCause::Bomb:
            return "bomb";
        case EndCause::Capped:
            return "capped";
    }
    return "unknown";
}

// Keeps sums and counts only; shares and means are worked out when asked for, which is what lets
// Add merge two summaries exactly.
void LevelSummary::Record(const PlayResult& r) {
    ++plays;
    if (r.won) ++wins;
    if (r.capped) ++capped;
    refusedChains += r.refusedChains;
    stars += r.stars;
    moves += r.moves;
    score += r.score;
    // The clamp keeps the index inside the four slots, whereas the `stars` total above takes the
    // value as given.
    ++starCounts[static_cast<size_t>(std::clamp(r.stars, 0, 3))];
    ++causeCounts[static_cast<size_t>(r.cause)];
    // Lost plays are left out, so the moves-left figures describe wins alone.
    if (r.won) movesLeftOfWins.push_back(r.movesLeft);
}

double LevelSummary::CauseShare(EndCause cause) const {
    // The cast comes before the division, so 3 of 4 plays give 0.75 and not 0.
    return plays > 0 ? static_cast<double>(causeCounts[static_cast<size_t>(cause)]) / plays : 0;
}

double LevelSummary::StarShare(int n) const {
    if (plays <= 0 || n < 0 || n > 3) return 0;
    return static_cast<double>(starCounts[static_cast<size_t>(n)]) / plays;
}

double LevelSummary::MeanMovesLeft() const {
    if (movesLeftOfWins.empty()) return 0;
    double sum = 0;
    for (const int m : movesLeftOfWins) sum += m;
    return sum / static_cast<double>(movesLeftOfWins.size());
}

int LevelSummary::MovesLeftP5() const {
    if (movesLeftOfWins.empty()) return 0;
    // Sorts a copy, since the method is const.
    std::vector<int> sorted = movesLeftOfWins;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest value with at least 5 % of the wins at or below it.
    const size_t rank = static_cast<size_t>(std::ceil(0.05 * static_cast<double>(sorted.size())));
    // 30 wins give ceil(1.5) = 2, the second smallest value; 10 wins give rank 1, the smallest.
    return sorted[std::max<size_t>(rank, 1) - 1];
}

void LevelSummary::Add(const LevelSummary& other) {
    for (size_t i = 0; i < starCounts.size(); ++i) starCounts[i] += other.starCounts[i];
    for (size_t i = 0; i < causeCounts.size(); ++i) causeCounts[i] += other.causeCounts[i];
    // `other` has to be a different object, because a vector may not insert a range of itself.
    movesLeftOfWins.insert(movesLeftOfWins.end(), other.movesLeftOfWins.begin(),
                           other.movesLeftOfWins.end());
    plays += other.plays;
    wins += other.wins;
    capped += other.capped;
    refusedChains += other.refusedChains;
    stars += other.stars;
    moves += other.moves;
    score += other.score;
    // Record leaves this total alone.
    cpuSeconds += other.cpuSeconds;
}

}  // namespace bloom::autoplay
