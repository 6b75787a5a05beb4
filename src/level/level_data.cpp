/*
 * Gives the goal and limit kinds their member names as string literals.
 */
#include "level/level_data.h"

namespace bloom {

const char* ToString(Target target) {
    switch (target) {
        case Target::SCORE:
            return "SCORE";
        case Target::COLLECT:
            return "COLLECT";
        case Target::ITEMS:
            return "ITEMS";
        case Target::BLOCKS:
            return "BLOCKS";
        case Target::CAGES:
            return "CAGES";
        case Target::BOMBS:
            return "BOMBS";
    }
    // A Target cast from a number outside 0 to 5 ends here; the loader rejects such a MODE value
    // beforehand.
    return "UNKNOWN";
}

const char* ToString(LIMIT limit) {
    switch (limit) {
        case LIMIT::MOVES:
            return "MOVES";
        case LIMIT::TIME:
            return "TIME";
    }
    return "UNKNOWN";
}

}  // namespace bloom
