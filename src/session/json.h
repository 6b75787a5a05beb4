#pragma once
// A small JSON value for the tools' output: build objects and arrays, then Dump() one line.
// Objects keep the order their keys were set in. Parse() reads JSON back (tests, scripts).
//
//   Json row = Json::Object();
//   row.Set("file", "a.txt").Set("ok", true).Set("grid", Json::Array({"10", "20"}));
//   out << row.Dump() << "\n";   // {"file": "a.txt", "ok": true, "grid": ["10", "20"]}

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bloom {

class Json {
  public:
    enum class Type { Null, Bool, Int, Float, String, Array, Object };
    struct Member;

    Json();
    Json(std::nullptr_t);
    Json(bool value);
    template <std::integral T>
    requires(!std::same_as<T, bool>) Json(T value)
        : type_(Type::Int), int_(static_cast<std::int64_t>(value)) {}
    /// A float prints as the shortest text that reads back as the same float (13.53f gives
    /// 13.53, not 13.529999732971191).
    Json(float value);
    Json(double value);
    Json(const char* value);
    Json(std::string value);
    Json(std::string_view value);

    Json(const Json&);
    Json(Json&&) noexcept;
    Json& operator=(const Json&);
    Json& operator=(Json&&) noexcept;
    ~Json();

    static Json Array(std::initializer_list<Json> items = {});
    static Json Object();

    /// Object: sets `key` (replacing an earlier value of it in place). Returns *this.
    Json& Set(std::string_view key, Json value);
    /// Array: appends. Returns *this.
    Json& Push(Json value);

    /// One line: {"a": 1, "b": [true, null]}. Non-finite numbers print as null.
    std::string Dump() const;
    void DumpTo(std::string& out) const;

    /// Reads one JSON text (white space around it allowed); nullopt and `error` on failure.
    static std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsBool() const { return type_ == Type::Bool; }
    bool IsNumber() const { return type_ == Type::Int || type_ == Type::Float; }
    bool IsInt() const { return type_ == Type::Int; }
    bool IsString() const { return type_ == Type::String; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsObject() const { return type_ == Type::Object; }

    /// The value, or `fallback` when the value has another type.
    bool AsBool(bool fallback = false) const;
    std::int64_t AsInt(std::int64_t fallback = 0) const;  // a Float is truncated
    double AsDouble(double fallback = 0) const;
    const std::string& AsString() const;  // "" for a non-string

    /// Elements of an array or members of an object (0 for other types).
    std::size_t size() const;
    const std::vector<Json>& Items() const { return items_; }
    const std::vector<Member>& Members() const { return members_; }
    /// Object member, or nullptr.
    const Json* Find(std::string_view key) const;
    /// Object member / array element; a shared null value when absent, so lookups chain:
    /// doc["grid"][0][3].AsString().
    const Json& operator[](std::string_view key) const;
    const Json& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    template <std::integral T>
    const Json& operator[](T index) const {
        return At(static_cast<std::size_t>(index));
    }
    const Json& At(std::size_t index) const;

    bool operator==(const Json& other) const;

  private:
    Type type_ = Type::Null;
    bool bool_ = false;
    bool single_ = false;  // a Float that came in as float
    std::int64_t int_ = 0;
    double float_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<Member> members_;
};

struct Json::Member {
    std::string key;
    Json value;
};

/// Appends `text` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view text);

/// Writes Dump() (also lets test frameworks print values).
std::ostream& operator<<(std::ostream& out, const Json& json);

}  // namespace bloom
