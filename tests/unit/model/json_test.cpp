/*
 * Pins down how JSON text maps to records and back. Small local records declare their keys in
 * kJson; Decode builds a fresh record from a body, DecodeInto merges a body into an existing one
 * and reports whether the text parsed, and Encode writes a value out. The decoding tests centre on
 * leniency: a member of the wrong kind is passed over while its neighbours are still read, but a
 * syntax error discards the whole body. The encoding tests compare exact bytes, and the last test
 * feeds Encode's output back through Decode.
 */
#include "model/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vesk::model {
namespace {

// kJson pairs each key with a pointer to its member. Its order is the order in which Encode writes
// the members, so reordering the tuple changes the expected texts below.
struct Entry {
    std::string Drilling_num;
    std::string Servicer;
    bool operator==(const Entry&) const = default;
    static constexpr auto kJson =
        std::make_tuple(json::F("Drilling_num", &Entry::Drilling_num), json::F("Servicer", &Entry::Servicer));
};

// Holds members of many kinds, so that one body can mix good and bad values. The defaulted
// comparison covers all of them, which lets a test compare a whole record with Rec{} to show that
// nothing was set.
struct Rec {
    std::string wellname;
    bool flag = false;
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::int64_t big = 0;
    float Max_temp = 0;
    double depth = 0;
    // A List can be absent or present but empty, and the two encode as null and []. The plain
    // vector in tags has no absent state and encodes as [] when empty.
    List<Entry> Drilling_data;
    std::vector<std::string> tags;
    std::optional<Entry> extra;
    Entry last;
    bool operator==(const Rec&) const = default;
    static constexpr auto kJson =
        std::make_tuple(json::F("wellname", &Rec::wellname), json::F("flag", &Rec::flag), json::F("index", &Rec::index),
                        json::F("count", &Rec::count), json::F("big", &Rec::big), json::F("Max_temp", &Rec::Max_temp),
                        json::F("depth", &Rec::depth), json::F("Drilling_data", &Rec::Drilling_data),
                        json::F("tags", &Rec::tags), json::F("extra", &Rec::extra), json::F("last", &Rec::last));
};

// Two keys that differ only by letter case: an exact match wins over a folded one.
struct CasePair {
    std::string upper;
    std::string lower;
    static constexpr auto kJson = std::make_tuple(json::F("Ab", &CasePair::upper), json::F("ab", &CasePair::lower));
};

struct Raw {
    std::int32_t r = 0;
    // Holds a nested document of any shape as JSON text instead of spreading it over members.
    Json doc;
    static constexpr auto kJson = std::make_tuple(json::F("r", &Raw::r), json::F("doc", &Raw::doc));
};

// Gives a single value an object around it, because decoding fills members from the keys of a root
// object. The key is always "v", whatever T is.
template <class T>
struct Box {
    T v{};
    static constexpr auto kJson = std::make_tuple(json::F("v", &Box::v));
};

TEST(JsonDecode, KeysIgnoreCaseAndLastMatchWins) {
    EXPECT_EQ(Decode<Rec>(R"({"WELLNAME":"a"})").wellname, "a");
    EXPECT_EQ(Decode<Rec>(R"({"WellName":"a","max_TEMP":3})").Max_temp, 3.0f);
    // Position in the body decides between spellings of one key: an exact "wellname" that comes
    // first still loses to a later "WELLNAME".
    EXPECT_EQ(Decode<Rec>(R"({"wellname":"a","WELLNAME":"b"})").wellname, "b");
    EXPECT_EQ(Decode<Rec>(R"({"WELLNAME":"b","wellname":"a"})").wellname, "a");
    EXPECT_EQ(Decode<Rec>(R"({"unknown":1,"wellname":"a","well_name":"x"})").wellname, "a");

    const auto exact = Decode<CasePair>(R"({"ab":"1"})");
    EXPECT_EQ(exact.upper, "");
    EXPECT_EQ(exact.lower, "1");
    // "AB" matches neither key exactly and both when folded, so it goes to the member declared
    // first.
    const auto folded = Decode<CasePair>(R"({"AB":"2"})");
    EXPECT_EQ(folded.upper, "2");
    EXPECT_EQ(folded.lower, "");
}

TEST(JsonDecode, WrongKindLeavesMemberEmptyAndTakesTheRest) {
    // A number in quotes is not converted, and 1.5 is not truncated to 1. Both members keep 0, and
    // the keys after them are still read.
    const auto rec = Decode<Rec>(R"({"index":"2","count":1.5,"wellname":"w","flag":true})");
    EXPECT_EQ(rec.index, 0);
    EXPECT_EQ(rec.count, 0);
    EXPECT_EQ(rec.wellname, "w");
    EXPECT_TRUE(rec.flag);

    struct Case {
        const char* body;
        std::int32_t index;
    };
    // An integer member takes plain integer literals within its range. 1.0 and 1e2 have whole
    // values but are refused for their notation, and 2147483648, one past the maximum, leaves 0
    // instead of wrapping to a negative number.
    for (const auto& c : std::vector<Case>{{R"({"index":7})", 7},
                                           {R"({"index":-7})", -7},
                                           {R"({"index":-2147483648})", std::numeric_limits<std::int32_t>::min()},
                                           {R"({"index":2147483648})", 0},
                                           {R"({"index":1.0})", 0},
                                           {R"({"index":1e2})", 0},
                                           {R"({"index":true})", 0},
                                           {R"({"index":null})", 0},
                                           {R"({"index":[1]})", 0}}) {
        EXPECT_EQ(Decode<Rec>(c.body).index, c.index) << c.body;
    }
    EXPECT_EQ(Decode<Rec>(R"({"big":9223372036854775807})").big, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Decode<Rec>(R"({"big":-9223372036854775808})").big, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Decode<Rec>(R"({"big":9223372036854775808})").big, 0);
    // A negative literal for an unsigned member leaves 0; wrapping would have given 4294967295.
    EXPECT_EQ(Decode<Box<std::uint32_t>>(R"({"v":-1})").v, 0u);
    EXPECT_EQ(Decode<Box<std::uint64_t>>(R"({"v":18446744073709551615})").v, std::numeric_limits<std::uint64_t>::max());

    EXPECT_FALSE(Decode<Rec>(R"({"flag":1})").flag);
    EXPECT_FALSE(Decode<Rec>(R"({"flag":"true"})").flag);
    EXPECT_EQ(Decode<Rec>(R"({"wellname":5})").wellname, "");
    EXPECT_EQ(Decode<Rec>(R"({"wellname":{"a":1}})").wellname, "");
    EXPECT_EQ(Decode<Rec>(R"({"Max_temp":"36.6"})").Max_temp, 0.0f);
    // 1e39 is beyond the largest float, about 3.4e38, and counts as a value that does not fit, so
    // the member stays 0 and does not become infinity.
    EXPECT_EQ(Decode<Rec>(R"({"Max_temp":1e39})").Max_temp, 0.0f);
    EXPECT_EQ(Decode<Rec>(R"({"tags":"x"})").tags, std::vector<std::string>{});
    // A bad element keeps its place as an empty text, so "c" stays at position 2 and does not move
    // up to 1.
    EXPECT_EQ(Decode<Rec>(R"({"tags":["a",1,"c"]})").tags, (std::vector<std::string>{"a", "", "c"}));
}

TEST(JsonDecode, BodyThatIsNotAnObjectLeavesEveryMemberEmpty) {
    // Some of these bodies are valid JSON with another root, such as [] and 42; others are broken,
    // among them a trailing comma, a byte order mark, a second document and a leading zero.
    // Several are broken only after a complete wellname, so comparing with Rec{} also shows that
    // no partly read record gets out.
    for (const char* body : {"", " ", "[]", "null", "42", "\"x\"", "garbage", "{\"wellname\":", "{\"wellname\":\"a\"",
                             "{\"wellname\":\"a\"} x", "{\"wellname\":\"a\",}", "{'wellname':'a'}",
                             "\xEF\xBB\xBF{\"wellname\":\"a\"}", "{\"wellname\":\"a\"}{}", "{\"index\":01}"}) {
        EXPECT_EQ(Decode<Rec>(body), Rec{}) << body;
    }
    EXPECT_EQ(Decode<Rec>(" \r\n\t{\"wellname\":\"a\"} \n").wellname, "a");
}

TEST(JsonDecode, DeepNestingIsRefusedWithoutCrashing) {
    // Parsing that recursed once per bracket without a limit could exhaust the stack at 200000
    // levels. The input is well-formed, so the false result below comes from its depth alone, and
    // the record is filled beforehand to show that a refusal leaves it untouched.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    Rec rec;
    rec.wellname = "kept";
    EXPECT_FALSE(DecodeInto(rec, deep));
    EXPECT_EQ(rec.wellname, "kept");

    // 500 levels are still accepted. The nested arrays are the wrong kind for a list of texts, yet
    // the reader gets past them to the next key.
    const std::string nested = "{\"tags\":" + std::string(500, '[') + std::string(500, ']') + ",\"wellname\":\"a\"}";
    EXPECT_EQ(Decode<Rec>(nested).wellname, "a");
}

TEST(JsonDecode, MembersTheRecordDoesNotTakeAreSkipped) {
    // Unknown members of every kind, large and nested, even holding known names, leave the
    // record's members to the root's own keys.
    std::string many = "[";
    // Builds an array of 100000 objects that each carry a known key. The closing 1 gives the last
    // comma an element to follow, which keeps the array valid.
    for (int i = 0; i < 100000; ++i) many += "{\"wellname\":\"inner\"},";
    many += "1]";
    const std::string body = R"({"x":)" + many + R"(,"y":{"wellname":"inner","tags":["no"]},"WELLNAME":"outer",)" +
                             R"("tags":["a","b"],"z":"long text","index":3,"q":null,"w":true,"v":1.5})";
    const Rec rec = Decode<Rec>(body);
    EXPECT_EQ(rec.wellname, "outer");
    EXPECT_EQ(rec.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rec.index, 3);

    // A root that is not an object is valid JSON that sets nothing.
    Rec kept;
    kept.wellname = "kept";
    // The result of DecodeInto says whether the text parsed, not whether it set anything: an array
    // or a text as root returns true and leaves the record as it was.
    EXPECT_TRUE(DecodeInto(kept, many));
    EXPECT_TRUE(DecodeInto(kept, "\"text\""));
    EXPECT_EQ(kept.wellname, "kept");
    // Skipped members are still checked for syntax, so an error inside the unknown "x" refuses the
    // document.
    EXPECT_FALSE(DecodeInto(kept, "{\"x\":[1,}"));
}

TEST(JsonDecode, StringsAndNumbersReadExactly) {
    EXPECT_EQ(Decode<Rec>(R"({"wellname":"\u00e9\ud83d\ude00\"\\\/\n<"})").wellname,
              "\xC3\xA9\xF0\x9F\x98\x80\"\\/\n<");
    // Invalid UTF-8 inside a text becomes U+FFFD, byte by byte; the document still decodes.
    EXPECT_EQ(Decode<Rec>("{\"wellname\":\"a\xFF"
                          "b\xE2\x82\"}")
                  .wellname,
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");

    // 32-bit members read the literal itself: through a 64-bit value this literal would round
    // to the tie between two floats and then to the upper one.
    EXPECT_EQ(Decode<Rec>(R"({"Max_temp":1.0000001788139343261718749})").Max_temp, 1.00000011920928955078125f);
    EXPECT_EQ(Decode<Rec>(R"({"Max_temp":2.675})").Max_temp, 2.675f);
    EXPECT_EQ(Decode<Rec>(R"({"Max_temp":36})").Max_temp, 36.0f);
    EXPECT_EQ(Decode<Rec>(R"({"Max_temp":1E+2})").Max_temp, 100.0f);
    // Too small is treated differently from too large: 1e-50 rounds to zero and is stored. The
    // negative case proves the store, since an untouched member would hold +0 and have no sign
    // bit.
    EXPECT_EQ(Decode<Rec>(R"({"Max_temp":1e-50})").Max_temp, 0.0f);
    EXPECT_TRUE(std::signbit(Decode<Rec>(R"({"Max_temp":-1e-50})").Max_temp));
    // A float member takes an integer literal of any length that is in range, even one far beyond
    // 64 bits, and rounds it to the nearest float.
    EXPECT_EQ(Decode<Rec>(R"({"Max_temp":123456789012345678901234567890})").Max_temp, 1.2345679e29f);
    EXPECT_EQ(Decode<Rec>(R"({"depth":0.1})").depth, 0.1);
    EXPECT_EQ(Decode<Rec>(R"({"depth":1e-400})").depth, 0.0);
    EXPECT_EQ(Decode<Rec>(R"({"depth":-5})").depth, -5.0);
}

// A lone surrogate escape, as a browser writes it for a text cut inside a pair, reads as U+FFFD
// instead of refusing the whole document; pairs, other escapes and `\\` followed by text stay.
TEST(JsonDecode, LoneSurrogateEscapesReadAsReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const std::string smile = "\xF0\x9F\x98\x80";
    struct Case {
        const char* name;
        std::string in;         ///< a JSON string
        std::string rewritten;  ///< the string as the parser is given it
        std::string text;       ///< the decoded text; empty when the document is refused
    };
    const Case cases[] = {
        {"pair", R"("\ud83d\ude00")", R"("\ud83d\ude00")", smile},
        {"pair in upper-case hex", R"("\uD83D\uDE00")", R"("\uD83D\uDE00")", smile},
        {"lone high at the end", R"("a\ud83d")", R"("a\ufffd")", "a" + r},
        {"lone high before text", R"("\ud83dabc")", R"("\ufffdabc")", r + "abc"},
        {"lone high in upper-case hex", R"("\uD83D!")", R"("\ufffd!")", r + "!"},
        {"lone low", R"("\ude00b")", R"("\ufffdb")", r + "b"},
        {"lone low in mixed-case hex", R"("\uDe00")", R"("\ufffd")", r},
        {"low before high", R"("\ude00\ud83d")", R"("\ufffd\ufffd")", r + r},
        {"high, then a pair", R"("\ud83d\ud83d\ude00")", R"("\ufffd\ud83d\ude00")", r + smile},
        {"high before another escape", R"("\ud83d\n")", R"("\ufffd\n")", r + "\n"},
        {"high before an escaped letter", R"("\ud83d\u0041")", R"("\ufffd\u0041")", r + "A"},
        {"escaped backslash before text", R"("\\ud83d")", R"("\\ud83d")", "\\ud83d"},
        {"escaped backslash before a lone high", R"("\\\ud83d")", R"("\\\ufffd")", "\\" + r},
        {"two escaped backslashes before text", R"("\\\\ud83d")", R"("\\\\ud83d")", "\\\\ud83d"},
        {"escaped quote before a lone low", R"("\"\udc00")", R"("\"\ufffd")", "\"" + r},
        {"three hex digits", R"("\ud83")", R"("\ud83")", ""},
    };
    for (const Case& c : cases) {
        // Receives the rewritten text when there is one. The returned view may point into it, so
        // it must outlive out.
        std::string storage;
        const std::string_view out = ReplaceLoneSurrogateEscapes(c.in, storage);
        EXPECT_EQ(out, c.rewritten) << c.name;
        if (c.in == c.rewritten) {
            // Comparing addresses, not contents, shows that a text needing no change comes back as
            // a view of the input, without a copy.
            EXPECT_EQ(out.data(), c.in.data()) << c.name << ": copied without need";
        }
        EXPECT_EQ(Decode<Box<std::string>>(R"({"v":)" + c.in + "}").v, c.text) << c.name;
    }
    // Keys and stored documents read the same way.
    EXPECT_EQ(Decode<Rec>(R"({"wellname\ud83d":"x","flag":true})").flag, true);
    Rec rec;
    ASSERT_TRUE(DecodeInto(rec, R"({"wellname":"\udc00W"})"));
    EXPECT_EQ(rec.wellname, r + "W");
}

TEST(JsonDecode, NestedRecordsOptionalsAndRawDocuments) {
    // Key folding applies inside nested records too, so SERVICER fills Servicer while the missing
    // Drilling_num stays empty.
    const auto rec = Decode<Rec>(R"({"last":{"SERVICER":"s"},"extra":{"Drilling_num":"9"}})");
    EXPECT_EQ(rec.last, (Entry{"", "s"}));
    ASSERT_TRUE(rec.extra);
    EXPECT_EQ(rec.extra->Drilling_num, "9");
    EXPECT_FALSE(Decode<Rec>(R"({"extra":null})").extra);
    EXPECT_EQ(Decode<Rec>(R"({"last":"x"})").last, Entry{});

    const auto raw = Decode<Raw>(R"({"r":1, "doc": { "a" : [1, 2.50, "x<", null, true] } })");
    EXPECT_EQ(raw.doc.text, R"({"a":[1,2.50,"x\u003c",null,true]})");
    EXPECT_EQ(Encode(raw), R"({"r":1,"doc":{"a":[1,2.50,"x\u003c",null,true]}})");
    // An unset raw document is written as null, which keeps the surrounding object valid JSON.
    EXPECT_EQ(Encode(Raw{}), R"({"r":0,"doc":null})");
}

TEST(JsonDecodeInto, LaterDocumentsOverwriteOnlyWhatTheyCarry) {
    Rec rec;
    ASSERT_TRUE(DecodeInto(rec, R"({"wellname":"w","Max_temp":36.6,"flag":true,
        "Drilling_data":[{"Drilling_num":"1","Servicer":"a"},{"Drilling_num":"2","Servicer":"b"}]})"));

    // A shorter list keeps its length; each entry merges onto the one at the same position.
    ASSERT_TRUE(DecodeInto(rec, R"({"Drilling_data":[{"Servicer":"c"}],"wellname":null,"Max_temp":"x"})"));
    // Both null and a value of the wrong kind leave a text or number as the earlier document set
    // it. Lists differ: null clears them, as shown further down.
    EXPECT_EQ(rec.wellname, "w");
    EXPECT_EQ(rec.Max_temp, 36.6f);
    EXPECT_TRUE(rec.flag);
    // The old first entry was {"1", "a"}. The new one carries only Servicer, so "1" remains, and
    // the second entry is cut off.
    EXPECT_EQ(rec.Drilling_data, (std::vector<Entry>{{"1", "c"}}));

    // Entries beyond the old length start empty.
    ASSERT_TRUE(DecodeInto(rec, R"({"drilling_data":[{"Servicer":"d"},{"Servicer":"e"}]})"));
    // The second entry starts with an empty number, not the "2" it held before the list was
    // shortened.
    EXPECT_EQ(rec.Drilling_data, (std::vector<Entry>{{"1", "d"}, {"", "e"}}));

    // A list of the wrong kind, a document that is not an object, and one that is not JSON change nothing.
    ASSERT_TRUE(DecodeInto(rec, R"({"Drilling_data":5})"));
    ASSERT_TRUE(DecodeInto(rec, R"([{"wellname":"x"}])"));
    EXPECT_FALSE(DecodeInto(rec, R"({"wellname":"x")"));
    EXPECT_EQ(rec.wellname, "w");
    EXPECT_EQ(rec.Drilling_data, (std::vector<Entry>{{"1", "d"}, {"", "e"}}));

    ASSERT_TRUE(DecodeInto(rec, R"({"Drilling_data":[]})"));
    // An empty array leaves a list that is present with no entries. The null below removes the
    // list itself, and the entry added in between gives that null something to clear.
    ASSERT_TRUE(rec.Drilling_data);
    EXPECT_TRUE(rec.Drilling_data->empty());
    ASSERT_TRUE(DecodeInto(rec, R"({"Drilling_data":[{"Servicer":"f"}]})"));
    ASSERT_TRUE(DecodeInto(rec, R"({"Drilling_data":null})"));
    EXPECT_FALSE(rec.Drilling_data);

    rec.tags = {"a", "b"};
    ASSERT_TRUE(DecodeInto(rec, R"({"tags":null})"));
    // A plain vector cannot be absent, so null empties it.
    EXPECT_TRUE(rec.tags.empty());
}

TEST(JsonEncode, MembersInDeclaredOrderListsNullOrEmpty) {
    EXPECT_EQ(Encode(Rec{}),
              R"({"wellname":"","flag":false,"index":0,"count":0,"big":0,"Max_temp":0,"depth":0,)"
              R"("Drilling_data":null,"tags":[],"extra":null,"last":{"Drilling_num":"","Servicer":""}})");

    // The keys arrive out of order at both levels, and the output follows kJson again. An empty
    // object is enough to make extra present, so it is written with empty members and not as null.
    const auto rec = Decode<Rec>(R"({"last":{"Servicer":"s","Drilling_num":"n"},"tags":["x"],"Drilling_data":[],
        "extra":{},"wellname":"w","big":-9223372036854775808})");
    EXPECT_EQ(Encode(rec),
              R"({"wellname":"w","flag":false,"index":0,"count":0,"big":-9223372036854775808,"Max_temp":0,)"
              R"("depth":0,"Drilling_data":[],"tags":["x"],"extra":{"Drilling_num":"","Servicer":""},)"
              R"("last":{"Drilling_num":"n","Servicer":"s"}})");

    EXPECT_EQ(Encode(std::vector<Entry>{{"1", "a"}, {"2", "b"}}),
              R"([{"Drilling_num":"1","Servicer":"a"},{"Drilling_num":"2","Servicer":"b"}])");
    // The element type plays no part in writing an absent list, so null appears for numbers just
    // as for records.
    EXPECT_EQ(Encode(List<std::int32_t>{}), "null");
    EXPECT_EQ(Encode(List<std::int32_t>{std::vector<std::int32_t>{}}), "[]");
    EXPECT_EQ(Encode(std::string("a")), "\"a\"");
}

TEST(JsonEncode, TextEscapes) {
    struct Case {
        std::string in;
        std::string out;
    };
    for (const auto& c : std::vector<Case>{
             {"<b>&amp;</b>", R"("\u003cb\u003e\u0026amp;\u003c/b\u003e")"},
             {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
             {"95%", R"("95%")"},
             {"%v %s %%", R"("%v %s %%")"},
             {"a\nb\rc\td\be\ff", R"("a\nb\rc\td\be\ff")"},
             {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
             {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
             {"\xE6\xB8\xA9\xE5\xBA\xA6 \xE2\x84\x83 \xEF\xBF\xBD",
              "\"\xE6\xB8\xA9\xE5\xBA\xA6 \xE2\x84\x83 \xEF\xBF\xBD\""},
             {"a\xFF"
              "b",
              R"("a\ufffdb")"},
             {"\xE2\x82", R"("\ufffd\ufffd")"},
             {"\xC0\xAF", R"("\ufffd\ufffd")"},
             {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
             {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
             {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
         }) {
        EXPECT_EQ(Encode(c.in), c.out) << c.in;
    }
    EXPECT_EQ(Encode(Box<std::string>{"<"}), R"({"v":"\u003c"})");
}

TEST(JsonEncode, NumbersShortestWithExponentOnlyAtTheEnds) {
    struct FloatCase {
        float in;
        const char* out;
    };
    // Digits are the fewest that lead back to the same float. 123456789.0f is really 123456792,
    // and 123456790 is enough to identify it. Plain notation runs from 1e-6 up to, but not
    // including, 1e21; outside that range an exponent is used, without a padding zero, as in 1e-7.
    for (const auto& c : std::vector<FloatCase>{{0.1f, "0.1"},
                                                {2.675f, "2.675"},
                                                {36.6f, "36.6"},
                                                {97.88f, "97.88"},
                                                {-0.0f, "-0"},
                                                {1e-6f, "0.000001"},
                                                {1e-7f, "1e-7"},
                                                {1.5e-10f, "1.5e-10"},
                                                {1e21f, "1e+21"},
                                                {1e20f, "100000000000000000000"},
                                                {123456789.0f, "123456790"},
                                                {3.4028235e38f, "3.4028235e+38"},
                                                {1e-45f, "1e-45"}}) {
        EXPECT_EQ(Encode(c.in), c.out) << c.out;
    }
    struct DoubleCase {
        double in;
        const char* out;
    };
    // The widened 2.675f shows why floats need their own path: as a double it is a different
    // number from 2.675 and needs sixteen digits. 999999999999999900000 sits just below the switch
    // to an exponent at 1e21. JSON has no notation for NaN or infinity, so both become null.
    for (const auto& c : std::vector<DoubleCase>{{0.1, "0.1"},
                                                 {2.675, "2.675"},
                                                 {static_cast<double>(2.675f), "2.674999952316284"},
                                                 {123456789.0, "123456789"},
                                                 {100.0, "100"},
                                                 {-1.5, "-1.5"},
                                                 {123.456, "123.456"},
                                                 {0.001234, "0.001234"},
                                                 {1e20, "100000000000000000000"},
                                                 {0.000001, "0.000001"},
                                                 {1e-7, "1e-7"},
                                                 {-1.25e-8, "-1.25e-8"},
                                                 {1e-100, "1e-100"},
                                                 {1e21, "1e+21"},
                                                 {999999999999999900000.0, "999999999999999900000"},
                                                 {1.5e300, "1.5e+300"},
                                                 {-0.0, "-0"},
                                                 {0.0, "0"},
                                                 {std::nan(""), "null"},
                                                 {std::numeric_limits<double>::infinity(), "null"}}) {
        EXPECT_EQ(Encode(c.in), c.out) << c.out;
    }
    // Both 64-bit limits print every digit. Going through a double would round the maximum to
    // 9223372036854775808.
    EXPECT_EQ(Encode(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Encode(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(Encode(std::int32_t{-1}), "-1");
    EXPECT_EQ(Encode(true), "true");
}

TEST(JsonEncode, FloatsSurviveARoundTrip) {
    // Covers the largest, smallest normal and smallest subnormal float. 16777217 is 2^24 + 1,
    // which a float cannot hold, so the literal is already 16777216 before it is encoded. Equality
    // is exact, because the shortest digits must still name the very same value.
    for (float f : {0.1f, 2.675f, 1e-7f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 16777217.0f, 97.88f}) {
        const auto back = Decode<Box<float>>(Encode(Box<float>{f})).v;
        EXPECT_EQ(back, f) << Encode(f);
    }
    // The same check for doubles, including the smallest subnormal, 5e-324, and the largest finite
    // value. Reading either through a float would lose it to zero or overflow.
    for (double d : {0.1, 1e-7, 5e-324, 1.7976931348623157e308, 123456789.123456789}) {
        const auto back = Decode<Box<double>>(Encode(Box<double>{d})).v;
        EXPECT_EQ(back, d) << Encode(d);
    }
}

}  // namespace
}  // namespace vesk::model
