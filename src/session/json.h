#pragma once
// The tools' JSON: nlohmann's ordered_json, whose objects keep the order their keys were set
// in, written one value to a line in the form the dumps promise:
//
//   Json row = {{"file", "a.txt"}, {"ok", true}, {"grid", Json::array({"10", "20"})}};
//   out << DumpLine(row) << "\n";   // {"file": "a.txt", "ok": true, "grid": ["10", "20"]}

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bloom {

using Json = nlohmann::ordered_json;

/// One line: {"a": 1, "b": [true, null]}. A number that is exactly a float prints as the
/// shortest text that reads back as that float (13.53f gives 13.53, not 13.529999732971191),
/// any other as the shortest that reads back as the double; non-finite numbers print as
/// null; text that is not UTF-8 has the bad bytes replaced.
std::string DumpLine(const Json& value);

/// Reads one JSON text (white space around it allowed); nullopt and `error` on failure.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

}  // namespace bloom
