#pragma once
// A strict decode for records whose members are plain values (texts, booleans, numbers): unlike
// DecodeInto it tells whether the document fitted the record, for readers that refuse a stored
// document rather than take part of it.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "model/json.hpp"

namespace vesk::model {
namespace json::detail {

/// Reads one value onto a plain member; false when it is of the wrong kind or out of the
/// member's range. Null is no error and leaves the member as it is.
template <class T>
bool StrictValue(const Value& v, T& out) {
    using Kind = Value::Kind;
    if (v.kind == Kind::kNull) return true;
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.kind != Kind::kString) return false;
        out = v.text;
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.kind != Kind::kTrue && v.kind != Kind::kFalse) return false;
        out = v.kind == Kind::kTrue;
        return true;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t n = 0;
        if (v.kind != Kind::kNumber || !ParseInt(v.text, n)) return false;
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(n);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t n = 0;
        if (v.kind != Kind::kNumber || !ParseUint(v.text, n) || n > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(n);
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        return v.kind == Kind::kNumber && ParseFloat(v.text, out);
    } else if constexpr (std::is_same_v<T, double>) {
        return v.kind == Kind::kNumber && ParseDouble(v.text, out);
    } else {
        static_assert(kAlwaysFalse<T>, "the strict decode takes plain members only");
    }
}

}  // namespace json::detail

/// Decodes a document onto a record of plain members. Keys match as in Decode (exactly, else
/// without regard to case); unknown keys and null values are no errors. Returns false when the
/// document is not JSON or not an object, or when any known member has the wrong kind or lies
/// outside its type's range; the record may then hold part of the document.
template <class T>
bool DecodeStrict(T& value, std::string_view body) {
    using json::detail::Value;
    const auto root = json::detail::Parse(body);
    if (!root || root->kind != Value::Kind::kObject) return false;
    static constexpr auto kNames = json::detail::KeyNames<T>();
    constexpr std::size_t kCount = kNames.size();
    bool ok = true;
    for (std::size_t m = 0; m < root->keys.size(); ++m) {
        const std::size_t index = json::detail::FindKey(kNames.data(), kCount, root->keys[m]);
        if (index == kCount) continue;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((I == index
                  ? void(ok = json::detail::StrictValue(root->items[m], value.*(std::get<I>(T::kJson).member)) && ok)
                  : void()),
             ...);
        }(std::make_index_sequence<kCount>{});
    }
    return ok;
}

}  // namespace vesk::model
