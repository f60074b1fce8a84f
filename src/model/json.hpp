#pragma once
// The JSON codec of request and response records. A record is described once, by a static
// member `kJson` listing (JSON key, member) pairs in declared order, and that description
// serves both directions:
//
//   struct CommonResp {
//       std::int32_t r = -1;
//       static constexpr auto kJson = std::make_tuple(json::F("r", &CommonResp::r));
//   };
//
// Member kinds: std::string, bool, std::int32_t, std::int64_t, float (32-bit: parsed straight
// from the literal and written at 32-bit precision), double, List<T> (null until filled),
// std::vector<T> (always a list), std::optional<T> (null when empty), nested records, Json.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace vesk::model {

/// A list that is written null until it is filled, [] when filled with nothing.
template <class T>
using List = std::optional<std::vector<T>>;

namespace json {

template <class C, class M>
struct Field {
    const char* key;
    M C::*member;
};

/// One (JSON key, member) pair of a record's description.
template <class C, class M>
constexpr Field<C, M> F(const char* key, M C::*member) {
    return {key, member};
}

}  // namespace json

/// Decodes a request body into a fresh record. Keys match without regard to case (the last
/// matching key wins); unknown keys are ignored; a member of the wrong kind stays empty while
/// the others are taken; a body that is not a JSON object leaves every member empty.
template <class T>
T Decode(std::string_view body);

/// Encodes a record: members in declared order, "<", ">" and "&" escaped as \u003c, \u003e,
/// \u0026, invalid UTF-8 replaced by U+FFFD, numbers in their shortest exact form.
template <class T>
std::string Encode(const T& value);

}  // namespace vesk::model

#include "model/json_impl.hpp"
