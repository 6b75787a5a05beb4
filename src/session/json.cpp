#include "session/json.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <system_error>
#include <utility>

namespace bloom {

Json::Json() = default;
Json::Json(std::nullptr_t) {}
Json::Json(bool value) : type_(Type::Bool), bool_(value) {}
Json::Json(float value) : type_(Type::Float), single_(true), float_(value) {}
Json::Json(double value) : type_(Type::Float), float_(value) {}
Json::Json(const char* value) : type_(Type::String), string_(value != nullptr ? value : "") {}
Json::Json(std::string value) : type_(Type::String), string_(std::move(value)) {}
Json::Json(std::string_view value) : type_(Type::String), string_(value) {}
Json::Json(const Json&) = default;
Json::Json(Json&&) noexcept = default;
Json& Json::operator=(const Json&) = default;
Json& Json::operator=(Json&&) noexcept = default;
Json::~Json() = default;

Json Json::Array(std::initializer_list<Json> items) {
    Json json;
    json.type_ = Type::Array;
    json.items_.assign(items.begin(), items.end());
    return json;
}

Json Json::Object() {
    Json json;
    json.type_ = Type::Object;
    return json;
}

Json& Json::Set(std::string_view key, Json value) {
    if (type_ != Type::Object) *this = Object();
    for (Member& member : members_) {
        if (member.key == key) {
            member.value = std::move(value);
            return *this;
        }
    }
    members_.push_back({std::string(key), std::move(value)});
    return *this;
}

Json& Json::Push(Json value) {
    if (type_ != Type::Array) *this = Array();
    items_.push_back(std::move(value));
    return *this;
}

bool Json::AsBool(bool fallback) const {
    return type_ == Type::Bool ? bool_ : fallback;
}

std::int64_t Json::AsInt(std::int64_t fallback) const {
    if (type_ == Type::Int) return int_;
    if (type_ == Type::Float && std::isfinite(float_) && std::fabs(float_) < 9.2e18) {
        return static_cast<std::int64_t>(float_);
    }
    return fallback;
}

double Json::AsDouble(double fallback) const {
    if (type_ == Type::Float) return float_;
    if (type_ == Type::Int) return static_cast<double>(int_);
    return fallback;
}

const std::string& Json::AsString() const {
    static const std::string empty;
    return type_ == Type::String ? string_ : empty;
}

std::size_t Json::size() const {
    if (type_ == Type::Array) return items_.size();
    if (type_ == Type::Object) return members_.size();
    return 0;
}

const Json* Json::Find(std::string_view key) const {
    for (const Member& member : members_) {
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

namespace {
const Json& NullJson() {
    static const Json null;
    return null;
}
}  // namespace

const Json& Json::operator[](std::string_view key) const {
    const Json* found = Find(key);
    return found != nullptr ? *found : NullJson();
}

const Json& Json::At(std::size_t index) const {
    return type_ == Type::Array && index < items_.size() ? items_[index] : NullJson();
}

bool Json::operator==(const Json& other) const {
    if (IsNumber() && other.IsNumber()) {
        if (type_ == Type::Int && other.type_ == Type::Int) return int_ == other.int_;
        return AsDouble() == other.AsDouble();
    }
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
            return bool_ == other.bool_;
        case Type::String:
            return string_ == other.string_;
        case Type::Array:
            return items_ == other.items_;
        case Type::Object:
            if (members_.size() != other.members_.size()) return false;
            for (std::size_t i = 0; i < members_.size(); ++i) {
                if (members_[i].key != other.members_[i].key) return false;
                if (!(members_[i].value == other.members_[i].value)) return false;
            }
            return true;
        default:
            return false;
    }
}

// ---- writing ----

void AppendJsonString(std::string& out, std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xf];
                } else {
                    out += ch;  // UTF-8 passes through
                }
        }
    }
    out += '"';
}

namespace {

template <typename F>
void AppendNumber(std::string& out, F value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // Shortest form that reads back as the same value.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) {
        out += "null";
        return;
    }
    out.append(buffer, end);
}

}  // namespace

void Json::DumpTo(std::string& out) const {
    switch (type_) {
        case Type::Null:
            out += "null";
            break;
        case Type::Bool:
            out += bool_ ? "true" : "false";
            break;
        case Type::Int:
            out += std::to_string(int_);
            break;
        case Type::Float:
            if (single_) {
                AppendNumber(out, static_cast<float>(float_));
            } else {
                AppendNumber(out, float_);
            }
            break;
        case Type::String:
            AppendJsonString(out, string_);
            break;
        case Type::Array:
            out += '[';
            for (std::size_t i = 0; i < items_.size(); ++i) {
                if (i > 0) out += ", ";
                items_[i].DumpTo(out);
            }
            out += ']';
            break;
        case Type::Object:
            out += '{';
            for (std::size_t i = 0; i < members_.size(); ++i) {
                if (i > 0) out += ", ";
                AppendJsonString(out, members_[i].key);
                out += ": ";
                members_[i].value.DumpTo(out);
            }
            out += '}';
            break;
    }
}

std::string Json::Dump() const {
    std::string out;
    DumpTo(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Json& json) {
    return out << json.Dump();
}

// ---- reading ----

namespace {

class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    std::optional<Json> ParseDocument(std::string* error) {
        Json value;
        SkipSpace();
        if (ParseValue(value, 0)) {
            SkipSpace();
            if (pos_ == text_.size()) return value;
            error_ = "unexpected text after the value";
        }
        if (error != nullptr) *error = error_ + " at offset " + std::to_string(pos_);
        return std::nullopt;
    }

  private:
    // Deep enough for any output of ours, shallow enough that garbage cannot blow the stack.
    static constexpr int kMaxDepth = 200;

    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    void SkipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    bool Literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return Fail("invalid literal");
        pos_ += word.size();
        return true;
    }

    bool ParseValue(Json& out, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deeply");
        if (pos_ >= text_.size()) return Fail("unexpected end");
        switch (text_[pos_]) {
            case 'n':
                out = Json();
                return Literal("null");
            case 't':
                out = Json(true);
                return Literal("true");
            case 'f':
                out = Json(false);
                return Literal("false");
            case '"': {
                std::string s;
                if (!ParseString(s)) return false;
                out = Json(std::move(s));
                return true;
            }
            case '[':
                return ParseArray(out, depth);
            case '{':
                return ParseObject(out, depth);
            default:
                return ParseNumber(out);
        }
    }

    bool ParseArray(Json& out, int depth) {
        ++pos_;
        out = Json::Array();
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            Json item;
            SkipSpace();
            if (!ParseValue(item, depth + 1)) return false;
            out.Push(std::move(item));
            SkipSpace();
            if (pos_ >= text_.size()) return Fail("unterminated array");
            if (text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            if (text_[pos_] != ',') return Fail("expected ',' or ']'");
            ++pos_;
        }
    }

    bool ParseObject(Json& out, int depth) {
        ++pos_;
        out = Json::Object();
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a key");
            std::string key;
            if (!ParseString(key)) return false;
            SkipSpace();
            if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected ':'");
            ++pos_;
            SkipSpace();
            Json value;
            if (!ParseValue(value, depth + 1)) return false;
            out.Set(key, std::move(value));
            SkipSpace();
            if (pos_ >= text_.size()) return Fail("unterminated object");
            if (text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            if (text_[pos_] != ',') return Fail("expected ',' or '}'");
            ++pos_;
        }
    }

    bool ParseHex4(unsigned& out) {
        if (pos_ + 4 > text_.size()) return Fail("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                out |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                out |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return Fail("bad \\u escape");
            }
        }
        return true;
    }

    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }

    bool ParseString(std::string& out) {
        ++pos_;  // opening quote
        while (true) {
            if (pos_ >= text_.size()) return Fail("unterminated string");
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return Fail("unterminated string");
            switch (text_[pos_++]) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!ParseHex4(cp)) return false;
                    if (cp >= 0xd800 && cp < 0xdc00) {
                        unsigned low = 0;
                        if (text_.substr(pos_, 2) != "\\u") return Fail("lone surrogate");
                        pos_ += 2;
                        if (!ParseHex4(low)) return false;
                        if (low < 0xdc00 || low >= 0xe000) return Fail("lone surrogate");
                        cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                    } else if (cp >= 0xdc00 && cp < 0xe000) {
                        return Fail("lone surrogate");
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    return Fail("bad escape");
            }
        }
    }

    bool ParseNumber(Json& out) {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return Fail("unexpected character");
        }
        bool integral = true;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) return Fail("bad number");
            integral = false;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return Fail("bad number");
            integral = false;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        if (integral) {
            std::int64_t value = 0;
            const auto [ptr, ec] = std::from_chars(first, last, value);
            if (ec == std::errc() && ptr == last) {
                out = Json(value);
                return true;
            }
            // Too large for 64 bits: keep it as a double.
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec == std::errc::result_out_of_range) return Fail("number out of range");
        if (ec != std::errc() || ptr != last) return Fail("bad number");
        out = Json(value);
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

std::optional<Json> Json::Parse(std::string_view text, std::string* error) {
    return JsonParser(text).ParseDocument(error);
}

}  // namespace bloom
