#pragma once
// Template definitions of the JSON codec (see json.hpp). The parser itself lives in json.cpp and
// hands over a small value tree; these templates walk that tree onto records and write records.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace vesk::model::json::detail {

/// One parsed JSON value. Numbers keep their literal text, so each member kind reads it at its
/// own precision.
struct Value {
    enum class Kind : std::uint8_t { kNull, kFalse, kTrue, kNumber, kString, kArray, kObject };
    Kind kind = Kind::kNull;
    std::string text;               ///< a string's contents or a number's literal
    std::vector<std::string> keys;  ///< an object's keys, in document order
    std::vector<Value> items;       ///< an array's elements or an object's values (matching `keys`)
};

/// Parses a whole document; nullopt when it is not JSON.
std::optional<Value> Parse(std::string_view body);
/// Parses a whole document for a record with these member names: only the root object's members
/// that the record takes are kept (a root of another kind is kept empty).
std::optional<Value> Parse(std::string_view body, const char* const* names, std::size_t count);

/// Reads an integer literal ("1.0", "1e2" and values out of range are refused).
bool ParseInt(std::string_view literal, std::int64_t& out);
bool ParseUint(std::string_view literal, std::uint64_t& out);
/// Reads a number literal at 32 or 64 bits straight from its text; values beyond the range
/// are refused, values below it give a signed zero.
bool ParseFloat(std::string_view literal, float& out);
bool ParseDouble(std::string_view literal, double& out);

/// Index of the key among `names`: the exact name first, else the first equal without regard
/// to ASCII letter case; `count` when none matches.
std::size_t FindKey(const char* const* names, std::size_t count, std::string_view key);

void AppendString(std::string& out, std::string_view text);
void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);
/// Writes a parsed value back as compact JSON.
void AppendValue(std::string& out, const Value& value);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::optional<std::vector<T>>> : std::true_type {};

template <class T>
concept Record = requires { T::kJson; };

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
void DecodeValue(const Value& v, T& out);

template <class T>
void MergeList(const Value& v, std::vector<T>& list) {
    list.resize(v.items.size());
    for (std::size_t i = 0; i < v.items.size(); ++i) DecodeValue(v.items[i], list[i]);
}

template <Record T>
constexpr auto KeyNames() {
    return std::apply([](const auto&... f) { return std::array<const char*, sizeof...(f)>{f.key...}; }, T::kJson);
}

template <Record T>
void DecodeRecord(const Value& v, T& out) {
    if (v.kind != Value::Kind::kObject) return;
    static constexpr auto kNames = KeyNames<T>();
    constexpr std::size_t kCount = kNames.size();
    for (std::size_t m = 0; m < v.keys.size(); ++m) {
        const std::size_t index = FindKey(kNames.data(), kCount, v.keys[m]);
        if (index == kCount) continue;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((I == index ? DecodeValue(v.items[m], out.*(std::get<I>(T::kJson).member)) : void()), ...);
        }(std::make_index_sequence<kCount>{});
    }
}

template <class T>
void DecodeValue(const Value& v, T& out) {
    using Kind = Value::Kind;
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.kind == Kind::kString) out = v.text;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.kind == Kind::kTrue || v.kind == Kind::kFalse) out = v.kind == Kind::kTrue;
    } else if constexpr (std::is_integral_v<T>) {
        if (v.kind != Kind::kNumber) return;
        if constexpr (std::is_signed_v<T>) {
            std::int64_t n = 0;
            if (ParseInt(v.text, n) && n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max()) {
                out = static_cast<T>(n);
            }
        } else {
            std::uint64_t n = 0;
            if (ParseUint(v.text, n) && n <= std::numeric_limits<T>::max()) out = static_cast<T>(n);
        }
    } else if constexpr (std::is_same_v<T, float>) {
        if (v.kind == Kind::kNumber) ParseFloat(v.text, out);
    } else if constexpr (std::is_same_v<T, double>) {
        if (v.kind == Kind::kNumber) ParseDouble(v.text, out);
    } else if constexpr (std::is_same_v<T, Json>) {
        out.text.clear();
        AppendValue(out.text, v);
    } else if constexpr (IsList<T>::value) {
        // List<T>: null empties it, an array fills it, anything else leaves it alone.
        if (v.kind == Kind::kNull) {
            out.reset();
        } else if (v.kind == Kind::kArray) {
            if (!out) out.emplace();
            MergeList(v, *out);
        }
    } else if constexpr (IsOptional<T>::value) {
        if (v.kind == Kind::kNull) {
            out.reset();
        } else {
            if (!out) out.emplace();
            DecodeValue(v, *out);
        }
    } else if constexpr (IsVector<T>::value) {
        if (v.kind == Kind::kNull) {
            out.clear();
        } else if (v.kind == Kind::kArray) {
            MergeList(v, out);
        }
    } else if constexpr (Record<T>) {
        DecodeRecord(v, out);
    } else {
        static_assert(kAlwaysFalse<T>, "member kind not supported by the JSON codec");
    }
}

template <class T>
void EncodeValue(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        AppendString(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        out.append(buf, res.ptr);
    } else if constexpr (std::is_same_v<T, float>) {
        AppendFloat(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        AppendDouble(out, value);
    } else if constexpr (std::is_same_v<T, Json>) {
        out += value.text.empty() ? std::string_view("null") : std::string_view(value.text);
    } else if constexpr (IsOptional<T>::value) {
        if (value) {
            EncodeValue(out, *value);
        } else {
            out += "null";
        }
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            EncodeValue(out, item);
        }
        out += ']';
    } else if constexpr (Record<T>) {
        out += '{';
        bool first = true;
        std::apply(
            [&](const auto&... f) {
                ((out += first ? "" : ",", first = false, AppendString(out, f.key), out += ':',
                  EncodeValue(out, value.*(f.member))),
                 ...);
            },
            T::kJson);
        out += '}';
    } else {
        static_assert(kAlwaysFalse<T>, "member kind not supported by the JSON codec");
    }
}

}  // namespace vesk::model::json::detail

namespace vesk::model {

template <class T>
bool DecodeInto(T& value, std::string_view body) {
    std::optional<json::detail::Value> root;
    if constexpr (json::detail::Record<T>) {
        static constexpr auto kNames = json::detail::KeyNames<T>();
        root = json::detail::Parse(body, kNames.data(), kNames.size());
    } else {
        root = json::detail::Parse(body);
    }
    if (!root) return false;
    json::detail::DecodeValue(*root, value);
    return true;
}

template <class T>
T Decode(std::string_view body) {
    T value{};
    DecodeInto(value, body);
    return value;
}

template <class T>
std::string Encode(const T& value) {
    std::string out;
    json::detail::EncodeValue(out, value);
    return out;
}

}  // namespace vesk::model
