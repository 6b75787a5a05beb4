#pragma once
// `require FIELD OP VALUE`: a check over a dump of the running session.
//
// FIELD is a dotted path into the `state` dump: `Limit`, `cells.3.2.item.kind`, `chain.0.1`.
// Array elements are addressed by index; `length` of an array is its number of elements.
// A segment in double quotes is taken as one key, dots included (store keys such as
// "Level.001.StarsCount" have dots). A prefix `store:`, `events:`, `ui:` or `device:`
// reads that dump instead: `store:"Level.001.StarsCount".value >= 2`.
//
// VALUE is JSON when it reads as JSON (numbers, true, false, null, "text", [..], {..}) and
// plain text otherwise, so enumeration names need no quotes: `state == Playing`.
// Numbers compare numerically, as printed in the dump, and texts as text; `<`, `<=`, `>`, `>=` need
// two numbers or two texts; `==` between values of different kinds is false.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/json.h"

namespace bloom::scenario {

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

struct RequireExpr {
    std::string dump = "state";
    std::string field;  // as written, without the dump prefix
    std::vector<std::string> path;
    CompareOp op = CompareOp::Eq;
    Json value;
    std::string valueText;  // as written
};

/// The dumps a FIELD may name with a prefix.
bool IsDumpName(std::string_view name);

std::optional<CompareOp> ParseCompareOp(std::string_view text);
const char* ToString(CompareOp op);

/// Builds the expression; nothing, with `error` set, on a bad field, operator or value.
std::optional<RequireExpr> ParseRequire(std::string_view field, std::string_view op,
                                        std::string_view value, std::string* error);

/// The value at `path` in `doc`; nothing, with `error` naming the first missing step,
/// when the path leads nowhere.
std::optional<Json> Lookup(const Json& doc, const std::vector<std::string>& path,
                           std::string* error);

struct Verdict {
    bool holds = false;
    /// Why it does not hold: "Limit is 24", "no field 'Limt'", "cannot order true".
    std::string reason;
};

Verdict Evaluate(const RequireExpr& expr, const Json& doc);

}  // namespace bloom::scenario
