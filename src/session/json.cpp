/*
 * Turns JSON values into one line of text and text back into values. DumpLine hands an empty
 * string to Append, which recurses through arrays and objects and puts a space after each comma
 * and colon, something the library's own one-line dump leaves out. Floating-point numbers take a
 * separate path that picks the shorter of two spellings, and the remaining kinds are left to the
 * library.
 */
#include "session/json.h"

#include <charconv>
#include <cmath>

namespace bloom {

namespace {

// The type of F decides the digits: to_chars writes the shortest text that reads back as that
// type. A whole value such as 2.0 comes out as 2, without a point. If the conversion fails,
// nothing is appended.
template <typename F>
void AppendNumber(std::string& out, F value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

void AppendFloat(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
    } else if (const auto single = static_cast<float>(value);
               std::isfinite(single) && static_cast<double>(single) == value) {
        AppendNumber(out, single);
    } else {
        AppendNumber(out, value);
    }
}

void Append(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : value) {
                if (!first) out += ", ";
                first = false;
                Append(out, item);
            }
            out += ']';
            break;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ", ";
                first = false;
                // The key is wrapped in a Json string so that dump adds the quotes and escapes.
                // The replace handler matters here too, because the default one throws on bad
                // UTF-8.
                out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
                out += ": ";
                Append(out, item);
            }
            out += '}';
            break;
        }
        case Json::value_t::number_float:
            AppendFloat(out, value.get<double>());
            break;
        default:
            out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

}  // namespace

std::string DumpLine(const Json& value) {
    std::string out;
    Append(out, value);
    return out;
}

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // On success `error` is left untouched, so callers should test the returned optional, not
        // the string.
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace bloom
