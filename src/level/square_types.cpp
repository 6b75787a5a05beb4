/*
 * Turns a cell kind into its printable name, and any number outside the enumeration into a
 * fallback text instead of failing.
 */
#include "level/square_types.h"

namespace bloom {

const char* ToString(SquareTypes type) {
    // With no default case, compilers can warn when a new kind is added without a name here.
    switch (type) {
        case SquareTypes::NONE:
            return "NONE";
        case SquareTypes::EMPTY:
            return "EMPTY";
        case SquareTypes::BLOCK:
            return "BLOCK";
        case SquareTypes::WIREBLOCK:
            return "WIREBLOCK";
        case SquareTypes::SOLIDBLOCK:
            return "SOLIDBLOCK";
        case SquareTypes::DOUBLESOLIDBLOCK:
            return "DOUBLESOLIDBLOCK";
        case SquareTypes::DOUBLEBLOCK:
            return "DOUBLEBLOCK";
        case SquareTypes::UNDESTROYABLE:
            return "UNDESTROYABLE";
        case SquareTypes::THRIVING:
            return "THRIVING";
    }
    return "UNKNOWN";
}

}  // namespace bloom
