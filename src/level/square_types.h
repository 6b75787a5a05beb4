#pragma once
// The cell kinds. The level file stores these numbers as digits, so they must not change.

namespace bloom {

enum class SquareTypes {
    NONE = 0,
    EMPTY,
    BLOCK,
    WIREBLOCK,
    SOLIDBLOCK,
    DOUBLESOLIDBLOCK,
    DOUBLEBLOCK,
    UNDESTROYABLE,
    THRIVING,
};

/// The member name ("WIREBLOCK"); "UNKNOWN" for a value outside the enumeration (a level
/// file may hold the digit 9, which builds a plain cell).
const char* ToString(SquareTypes type);

}  // namespace bloom
