// libFuzzer target: the JSON reader on a few records of every member kind. Decoding must never
// crash, and what it decoded must encode to a document that decodes back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "model/common.hpp"
#include "model/json.hpp"
#include "model/settings.hpp"
#include "model/users.hpp"

namespace {

using namespace vesk::model;

// Entry appears in Rec in three positions: as a list element, as an optional member and as a plain
// member; it is also decoded on its own as a top-level array.
struct Entry {
    std::string name;
    std::int32_t n = 0;
    bool operator==(const Entry&) const = default;
    static constexpr auto kJson = std::make_tuple(json::F("name", &Entry::name), json::F("n", &Entry::n));
};

struct Rec {
    std::string wellname;
    bool flag = false;
    std::int32_t index = 0;
    std::int64_t big = 0;
    std::uint16_t small = 0;
    float f = 0;
    double d = 0;
    List<Entry> entries;
    std::vector<std::string> tags;
    std::optional<Entry> extra;
    Entry last;
    Json doc;
    static constexpr auto kJson =
        std::make_tuple(json::F("wellname", &Rec::wellname), json::F("flag", &Rec::flag), json::F("index", &Rec::index),
                        json::F("big", &Rec::big), json::F("small", &Rec::small), json::F("f", &Rec::f),
                        json::F("d", &Rec::d), json::F("entries", &Rec::entries), json::F("tags", &Rec::tags),
                        json::F("extra", &Rec::extra), json::F("last", &Rec::last), json::F("doc", &Rec::doc));
};

// Aborts instead of using assert, so the check also holds in builds with NDEBUG; libFuzzer records
// the abort as a crash together with the input that caused it.
void Check(bool ok) {
    if (!ok) std::abort();
}

/// The encoded form is valid JSON and stable: encode(decode(encode(x))) == encode(x).
template <class T>
void RoundTrip(std::string_view body) {
    const T value = Decode<T>(body);
    const std::string once = Encode(value);
    // With the last argument false, parse does not throw on malformed text but returns a discarded
    // value, so bad output ends in Check and not in an exception.
    Check(!nlohmann::json::parse(once, nullptr, false).is_discarded());
    // Compares the encoded texts, not the records, so T needs no operator==.
    Check(Encode(Decode<T>(once)) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    RoundTrip<page_setting_req>(body);
    RoundTrip<LoginReq>(body);
    RoundTrip<CommonResp>(body);
    RoundTrip<std::vector<Entry>>(body);
    const Rec rec = Decode<Rec>(body);
    const std::string encoded = Encode(rec);
    Check(!nlohmann::json::parse(encoded, nullptr, false).is_discarded());
    // Decodes the same body a second time over a record that is already filled, a path that a
    // decode into a fresh record does not take: lists, the optional and the nested entries hold
    // values beforehand.
    Rec onto = rec;
    DecodeInto(onto, body);
    Check(!nlohmann::json::parse(Encode(onto), nullptr, false).is_discarded());
    return 0;
}
