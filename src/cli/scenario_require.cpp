/*
 * Turns the three parts of a `require` or `until` line into a RequireExpr and tests that
 * expression against a JSON dump. ParseRequire does the text work once: it peels off the dump
 * prefix, splits the field into steps and reads the value as JSON or plain text. Evaluate can then
 * run any number of times on fresh dumps, walking the steps with Lookup before it compares.
 * Nothing here throws on purpose or keeps state between calls; bad input comes back as an empty
 * optional with `error` filled, or as a Verdict with a reason.
 */
#include "cli/scenario_require.h"

#include <array>
#include <charconv>

namespace bloom::scenario {

namespace {

// ParseRequire spells these names out again in its error message, so a name added here has to be
// added there too.
constexpr std::array<std::string_view, 8> kDumps = {"state",  "store",  "events", "ui",
                                                    "device", "online", "audio",  "ads"};

// Splits "a.b.\"c.d\".0" into its segments; nothing on an empty segment or open quote.
std::optional<std::vector<std::string>> SplitPath(std::string_view text, std::string* error) {
    // For example, `cells.3."a.b"` gives the three steps cells, 3 and a.b: the dot inside the
    // quotes does not split.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        std::string segment;
        if (i < text.size() && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) {
                *error = "unclosed quote in field '" + std::string(text) + "'";
                return std::nullopt;
            }
            segment = text.substr(i + 1, close - i - 1);
            i = close + 1;
            // After a closing quote only a dot or the end may follow, so `"a"b` is refused instead
            // of being read as two steps.
            if (i < text.size() && text[i] != '.') {
                *error = "expected '.' after a quoted key in field '" + std::string(text) + "'";
                return std::nullopt;
            }
        } else {
            // A quote counts only as the first character of a step. In `a"b.c"` the dot still
            // splits, giving a"b and c".
            const std::size_t dot = text.find('.', i);
            const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
            segment = text.substr(i, end - i);
            if (segment.empty()) {
                *error = "empty step in field '" + std::string(text) + "'";
                return std::nullopt;
            }
            i = end;
        }
        out.push_back(std::move(segment));
        if (i >= text.size()) break;
        ++i;  // the dot
        // A dot promises another step, so `chain.` is an error and not the same as `chain`.
        if (i >= text.size()) {
            *error = "field '" + std::string(text) + "' ends with '.'";
            return std::nullopt;
        }
    }
    return out;
}

// Accepts plain decimal digits only. The unsigned parse refuses a sign, the end-pointer test
// refuses trailing text such as `3x`, and a number too large for size_t comes back as an error
// code.
std::optional<std::size_t> ParseIndex(std::string_view text) {
    std::size_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string Show(const Json& value) {
    return DumpLine(value);
}

bool Orderable(const Json& a, const Json& b) {
    return (a.is_number() && b.is_number()) || (a.is_string() && b.is_string());
}

// Negative, zero or positive, for two values that Orderable accepts.
int Order(const Json& a, const Json& b) {
    // Both numbers are compared by value, so 9 sorts before 10. As texts they go character by
    // character, and "10" sorts before "9".
    if (a.is_number()) return a < b ? -1 : (b < a ? 1 : 0);
    return a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
}

}  // namespace

bool IsDumpName(std::string_view name) {
    for (std::string_view d : kDumps)
        if (d == name) return true;
    return false;
}

std::optional<CompareOp> ParseCompareOp(std::string_view text) {
    if (text == "==") return CompareOp::Eq;
    if (text == "!=") return CompareOp::Ne;
    if (text == "<") return CompareOp::Lt;
    if (text == "<=") return CompareOp::Le;
    if (text == ">") return CompareOp::Gt;
    if (text == ">=") return CompareOp::Ge;
    return std::nullopt;
}

const char* ToString(CompareOp op) {
    switch (op) {
        case CompareOp::Eq:
            return "==";
        case CompareOp::Ne:
            return "!=";
        case CompareOp::Lt:
            return "<";
        case CompareOp::Le:
            return "<=";
        case CompareOp::Gt:
            return ">";
        case CompareOp::Ge:
            return ">=";
    }
    return "?";
}

std::optional<RequireExpr> ParseRequire(std::string_view field, std::string_view op,
                                        std::string_view value, std::string* error) {
    RequireExpr expr;
    // A colon marks a dump prefix only if no quote comes before it. `store:"a:b".value` is cut at
    // the first colon, while `"a:b".value` stays whole and reads the default dump.
    if (const std::size_t colon = field.find(':');
        colon != std::string_view::npos && field.substr(0, colon).find('"') == std::string::npos) {
        const std::string_view dump = field.substr(0, colon);
        if (!IsDumpName(dump)) {
            *error = "unknown dump '" + std::string(dump) +
                     "' (state, store, events, ui, device, online, audio or ads)";
            return std::nullopt;
        }
        expr.dump = dump;
        field = field.substr(colon + 1);
    }
    if (field.empty()) {
        *error = "missing field";
        return std::nullopt;
    }
    auto path = SplitPath(field, error);
    if (!path) return std::nullopt;
    expr.path = std::move(*path);
    // By now `field` has lost its prefix; messages that need the prefix rebuild it from expr.dump.
    expr.field = field;

    const auto compare = ParseCompareOp(op);
    if (!compare) {
        *error = "unknown comparison '" + std::string(op) + "' (== != < <= > >=)";
        return std::nullopt;
    }
    expr.op = *compare;

    if (value.empty()) {
        *error = "missing value";
        return std::nullopt;
    }
    expr.valueText = value;
    // `24` becomes a number and `"24"` a text, while `Playing` is no JSON and is kept as the text
    // Playing. valueText holds the spelling from the script for messages.
    if (auto json = ParseJson(value)) {
        expr.value = std::move(*json);
    } else {
        expr.value = Json(std::string(value));
    }
    // Refusing `< true` or `>= null` here reports it when the expression is built. The type of the
    // dumped value is not known yet, so Evaluate checks the pair again.
    if (expr.op != CompareOp::Eq && expr.op != CompareOp::Ne && !expr.value.is_number() &&
        !expr.value.is_string()) {
        *error = std::string("'") + ToString(expr.op) + "' needs a number or a text, not " +
                 std::string(value);
        return std::nullopt;
    }
    return expr;
}

std::optional<Json> Lookup(const Json& doc, const std::vector<std::string>& path,
                           std::string* error) {
    // Walks by pointer and copies only the value it ends on. An empty path would return the whole
    // document.
    const Json* at = &doc;
    std::string walked;
    for (const std::string& step : path) {
        // Names the part already walked, for messages: with `cells.3.99` the last step fails as
        // outside 'cells.3'.
        const std::string where = walked.empty() ? "the dump" : "'" + walked + "'";
        if (at->is_object()) {
            const auto found = at->find(step);
            if (found == at->end()) {
                *error = "no field '" + step + "' in " + where;
                return std::nullopt;
            }
            at = &*found;
        } else if (at->is_array()) {
            // Only arrays have this computed step; in an object, `length` is looked up like any
            // other key. The count is a new value and no node of the document, so it must be the
            // last step.
            if (step == "length") {
                Json length(static_cast<int64_t>(at->size()));
                // Compares addresses, not texts, to tell whether this is the last step;
                // `cells.length.length` is therefore caught at its first `length`.
                if (&step != &path.back()) {
                    *error = "'length' of " + where + " has no fields";
                    return std::nullopt;
                }
                return length;
            }
            const auto index = ParseIndex(step);
            if (!index) {
                *error = where + " is a list: '" + step + "' is not an index";
                return std::nullopt;
            }
            if (*index >= at->size()) {
                *error = "index " + step + " is outside " + where + " (" +
                         std::to_string(at->size()) + " elements)";
                return std::nullopt;
            }
            at = &(*at)[*index];
        } else {
            *error = where + " is " + Show(*at) + ", it has no field '" + step + "'";
            return std::nullopt;
        }
        walked += (walked.empty() ? "" : ".") + step;
    }
    return *at;
}

Verdict Evaluate(const RequireExpr& expr, const Json& doc) {
    std::string error;
    auto actual = Lookup(doc, expr.path, &error);
    // A path that leads nowhere fails under every operator, `!=` included, so a misspelt field
    // cannot make a check pass.
    if (!actual) return {false, error};
    // Compare the value as printed, so that a float shown as 13.53 equals 13.53.
    if (actual->is_number_float() || actual->is_array() || actual->is_object())
        actual = ParseJson(DumpLine(*actual));

    bool holds = false;
    switch (expr.op) {
        case CompareOp::Eq:
            holds = *actual == expr.value;
            break;
        case CompareOp::Ne:
            holds = !(*actual == expr.value);
            break;
        // The four ordering operators share one three-way result. With 24 against 30 the order is
        // negative, so `<` and `<=` hold and `>` and `>=` do not.
        default: {
            if (!Orderable(*actual, expr.value)) {
                return {false, expr.field + " is " + Show(*actual) + ", which cannot be ordered " +
                                   "against " + Show(expr.value)};
            }
            const int order = Order(*actual, expr.value);
            holds = (expr.op == CompareOp::Lt && order < 0) ||
                    (expr.op == CompareOp::Le && order <= 0) ||
                    (expr.op == CompareOp::Gt && order > 0) ||
                    (expr.op == CompareOp::Ge && order >= 0);
        }
    }
    if (holds) return {true, {}};
    return {false, expr.field + " is " + Show(*actual)};
}

}  // namespace bloom::scenario
