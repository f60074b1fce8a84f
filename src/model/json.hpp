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
// Member kinds: std::string, bool, std::int32_t, std::int64_t (any integer type works), float
// (32-bit: parsed straight from the literal and written at 32-bit precision), double, List<T>
// (null until filled), std::vector<T> (always a list), std::optional<T> (null when empty),
// nested records, Json. The same kinds may stand at the top level (a bare list, for instance).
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

/// An already-encoded JSON value carried through unchanged: written as its text (null when the
/// text is empty); decoding stores the member's value as compact JSON text.
struct Json {
    std::string text;
    bool operator==(const Json&) const = default;
};

namespace json {

template <class C, class M>
struct Field {
    const char* key;
    M C::* member;
};

/// One (JSON key, member) pair of a record's description.
template <class C, class M>
constexpr Field<C, M> F(const char* key, M C::* member) {
    return {key, member};
}

}  // namespace json

/// Decodes a request body into a fresh record. Keys match without regard to case (the last
/// matching key wins); unknown keys are ignored; a member of the wrong kind stays empty while
/// the others are taken; a body that is not a JSON object leaves every member empty.
template <class T>
T Decode(std::string_view body);

/// Decodes a document onto an existing record, so later documents overwrite only what they
/// carry: absent keys and values of the wrong kind leave members as they are, null empties a
/// list (and an optional) but leaves other members alone, and a list merges by position (entry
/// i of the array is decoded onto entry i held before; the list takes the array's length,
/// entries beyond the old length start empty). Returns false, changing nothing, when the body
/// is not JSON.
template <class T>
bool DecodeInto(T& value, std::string_view body);

/// JSON text in which each `\u` escape of a lone surrogate (a high one not followed by an escaped
/// low one, a low one not preceded by an escaped high one) reads `\ufffd`. A browser writes such
/// an escape for a text cut inside a pair, and the parser would refuse the whole document for it;
/// rewritten, the text reads with U+FFFD in its place. Returns `text` itself when it holds none,
/// else the rewritten copy, of the same length, kept in `storage`. Every JSON reader of the server
/// parses through this.
std::string_view ReplaceLoneSurrogateEscapes(std::string_view text, std::string& storage);

/// Encodes a record (or a bare list or value): members in declared order, "<", ">" and "&"
/// escaped as \u003c, \u003e, \u0026, invalid UTF-8 replaced by \ufffd, numbers in their
/// shortest exact form (exponent form below 1e-6 and from 1e21 on). A NaN or infinite number,
/// which JSON cannot hold, is written null.
template <class T>
std::string Encode(const T& value);

}  // namespace vesk::model

#include "model/json_impl.hpp"
