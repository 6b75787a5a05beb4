#pragma once
// Names with a number in them for tests ("p3.png" from "p", 3 and ".png").

#include <string>

namespace bloom::testing_support {

/// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal put in front
/// of a temporary string, as `"p" + std::to_string(i)` does.
inline std::string Numbered(const char* prefix, int i, const char* suffix = "") {
    std::string s = prefix;
    s += std::to_string(i);
    s += suffix;
    return s;
}

}  // namespace bloom::testing_support
