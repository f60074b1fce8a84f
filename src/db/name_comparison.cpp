/*
 * Turns names into keys that are equal when a database collation would treat the names as equal,
 * so that they can be compared in memory. ReadNameComparison fetches the collation from the column
 * or else the database, and ForCollation reads its flags to choose between exact text and an ICU
 * collator. Key then makes the key: the bytes, the text without trailing blanks, or a tagged sort
 * key. Keys are comparable only when made by the same kind of comparison with the same settings.
 */
#include "db/name_comparison.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "db/db.hpp"
#include "model/utf8.hpp"

namespace vesk::db {

/// One collator for the comparison and idle clones of it: an ICU collator serves one thread at a
/// time, so each key is made on a clone taken from the idle ones (or made afresh) and put back.
struct NameComparison::Icu {
    std::string locale;
    icu::Collator::ECollationStrength strength = icu::Collator::TERTIARY;
    bool case_level = false;
    std::unique_ptr<icu::Collator> prototype;
    std::mutex mu;
    // Guarded by mu. It grows to as many clones as were in use at the same time, and they are kept
    // for later keys.
    std::vector<std::unique_ptr<icu::Collator>> idle;

    std::unique_ptr<icu::Collator> Take() {
        {
            std::lock_guard lock(mu);
            if (!idle.empty()) {
                auto c = std::move(idle.back());
                idle.pop_back();
                return c;
            }
        }
        // Cloning happens after the lock is released, so it holds up no other thread. The
        // prototype must therefore stay unchanged once the comparison is in use.
        return std::unique_ptr<icu::Collator>(prototype->clone());
    }
    void Give(std::unique_ptr<icu::Collator> c) {
        std::lock_guard lock(mu);
        idle.push_back(std::move(c));
    }
};

namespace {

/// Collation names by their language, as ICU locales; any other name collates as the root locale.
constexpr std::array<std::pair<std::string_view, const char*>, 19> kLanguages = {{
    {"arabic_", "ar_SA"},         {"chinese_prc_", "zh_CN"},
    {"chinese_taiwan_", "zh_TW"}, {"cyrillic_general_", "ru_RU"},
    {"estonian_", "et_EE"},       {"finnish_swedish_", "sv_SE"},
    {"french_", "fr_FR"},         {"greek_", "el_GR"},
    {"hebrew_", "he_IL"},         {"japanese_", "ja_JP"},
    {"korean_", "ko_KR"},         {"modern_spanish_", "es_ES"},
    {"mongolian_", "mn_MN"},      {"polish_", "pl_PL"},
    {"thai_", "th_TH"},           {"traditional_spanish_", "es@collation=traditional"},
    {"turkish_", "tr_TR"},        {"ukrainian_", "uk_UA"},
    {"vietnamese_", "vi_VN"},
}};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// SQL Server's = pads the shorter text with blanks, so "A1" and "A1  " are the same name there.
// Leading blanks still count.
std::string_view WithoutTrailingBlanks(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

// Keys of the ICU comparison start with 's' (sort key) or 'x' (the bytes of text that is not
// UTF-8), so that the two kinds never meet.
constexpr char kSortKeyTag = 's';
constexpr char kBytesTag = 'x';

}  // namespace

NameComparison NameComparison::ExactText() {
    NameComparison c;
    c.kind_ = Kind::kExact;
    return c;
}

NameComparison NameComparison::ForCollation(std::string_view collation) {
    // Starting from exact text means that each early return below leaves a comparison that works.
    NameComparison c = ExactText();
    c.collation_ = std::string(collation);
    const std::string name = Lower(collation);
    bool ci = false, cs = false, ai = false, as = false, finer = false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('_', start), name.size());
        // Whole pieces between underscores are compared, because "ai" also occurs inside "thai".
        // "Latin1_General_CI_AS" splits into latin1, general, ci and as; the last piece ends at
        // the end of the name.
        const std::string_view flag = std::string_view(name).substr(start, end - start);
        if (flag == "ci") ci = true;
        if (flag == "cs") cs = true;
        if (flag == "ai") ai = true;
        if (flag == "as") as = true;
        if (flag == "bin" || flag == "bin2" || flag == "ws" || flag == "ks" || flag == "vss") finer = true;
        start = end + 1;
    }
    // Binary collations and those sensitive to width, kana or variation selectors keep the exact
    // text, even when they also carry ci or ai.
    if (finer) return c;
    // Equal flags mean that both or neither of a pair were found, as with an empty name, so the
    // sensitivity is undecided and the exact text stays.
    if (ci == cs || ai == as) {
        c.understood_ = false;
        return c;
    }
    if (cs && as) return c;

    auto icu = std::make_shared<Icu>();
    icu->locale = "root";
    for (const auto& [prefix, locale] : kLanguages) {
        // The name must begin with the prefix: "french_ci_as" takes fr_FR, while
        // "sql_latin1_general_cp1_ci_as" matches none and stays at root.
        if (name.rfind(prefix, 0) == 0) icu->locale = locale;
    }
    // Primary strength compares base letters, secondary adds accents, and neither sees case. CI_AI
    // thus gives primary and CI_AS secondary; CS_AI needs primary plus the case level, which
    // brings case back without the accents.
    icu->strength = ai ? icu::Collator::PRIMARY : icu::Collator::SECONDARY;
    icu->case_level = cs;
    UErrorCode status = U_ZERO_ERROR;
    icu->prototype.reset(icu::Collator::createInstance(icu::Locale::createFromName(icu->locale.c_str()), status));
    // A fallback to another locale's rules is only an ICU warning, which U_FAILURE does not count,
    // so such a collator is still used.
    if (U_FAILURE(status) || !icu->prototype) {
        c.understood_ = false;
        return c;
    }
    icu->prototype->setStrength(icu->strength);
    icu->prototype->setAttribute(UCOL_CASE_LEVEL, cs ? UCOL_ON : UCOL_OFF, status);
    if (U_FAILURE(status)) {
        c.understood_ = false;
        return c;
    }
    // Kind and collator are set together and last, since Describe and Key use icu_ without a null
    // check once the kind is kIcu.
    c.kind_ = Kind::kIcu;
    c.icu_ = std::move(icu);
    return c;
}

std::string NameComparison::Describe() const {
    switch (kind_) {
        case Kind::kBytes:
            return "bytes";
        case Kind::kExact:
            return "exact text";
        case Kind::kIcu:
            break;
    }
    std::string out = "ICU " + icu_->locale + ", ";
    out += icu_->strength == icu::Collator::PRIMARY ? "primary strength" : "secondary strength";
    if (icu_->case_level) out += " with case level";
    return out;
}

std::string NameComparison::Key(std::string_view name) const {
    if (kind_ == Kind::kBytes) return std::string(name);
    name = WithoutTrailingBlanks(name);
    if (kind_ == Kind::kExact) return std::string(name);
    // Conversion would replace malformed bytes with U+FFFD and could give different names one key,
    // so such names keep their bytes.
    if (!model::IsValidUtf8(name)) return kBytesTag + std::string(name);
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    auto collator = icu_->Take();
    // A first guess at the size: a 4-byte name gets 33 bytes, one for the tag and 32 for the sort
    // key.
    std::string key(1 + 4 * name.size() + 16, '\0');
    key[0] = kSortKeyTag;
    auto fill = [&] {
        auto* out = reinterpret_cast<uint8_t*>(key.data() + 1);
        return collator->getSortKey(text, out, static_cast<int32_t>(key.size() - 1));
    };
    int32_t n = fill();
    // getSortKey returns the length it needs even when the buffer is too small, so one resize and
    // a second call are enough. The lambda reads the key's address and size anew on each call.
    if (n > static_cast<int32_t>(key.size() - 1)) {
        key.resize(1 + static_cast<std::size_t>(n));
        n = fill();
    }
    icu_->Give(std::move(collator));
    // The sort key's length counts its terminating zero byte.
    key.resize(1 + static_cast<std::size_t>(std::max(n - 1, 0)));
    return key;
}

std::optional<std::string> ReadColumnCollation(Pool& pool, std::string_view table, std::string_view column) {
    // OBJECT_ID gives NULL for an unknown table, which matches no row, and a column that holds no
    // text has a NULL collation. Both end as an empty optional.
    auto rows = pool.Query("SELECT [collation_name] FROM sys.columns WHERE [object_id] = OBJECT_ID(?) AND [name] = ?",
                           {std::string(table), std::string(column)});
    std::optional<std::string> out;
    while (rows.Next()) out = rows.TextOrNull(0);
    if (out && out->empty()) out.reset();
    return out;
}

std::optional<std::string> ReadDatabaseCollation(Pool& pool) {
    // DATABASEPROPERTYEX returns a sql_variant; the cast makes it plain text to read.
    auto rows = pool.Query("SELECT CAST(DATABASEPROPERTYEX(DB_NAME(), 'Collation') AS NVARCHAR(128))");
    std::optional<std::string> out;
    while (rows.Next()) out = rows.TextOrNull(0);
    if (out && out->empty()) out.reset();
    return out;
}

// Falls back from the column to the database and then to exact text, logging each step, so a
// failed query costs precision and does not reach the caller as an Error. An empty table name
// skips the column step.
NameComparison ReadNameComparison(Pool& pool, base::Log& log, std::string_view table, std::string_view column) {
    std::optional<std::string> collation;
    const std::string what =
        table.empty() ? std::string("the database") : std::string(table) + "." + std::string(column);
    if (!table.empty()) {
        try {
            collation = ReadColumnCollation(pool, table, column);
            if (!collation) log.Error("names of %s: the column's collation is unknown; using the database's", what);
        } catch (const Error& e) {
            log.Error("names of %s: the column's collation cannot be read; using the database's:", what, e.what());
        }
    }
    if (!collation) {
        try {
            collation = ReadDatabaseCollation(pool);
            if (!collation) log.Error("names of %s: the database gives no collation", what);
        } catch (const Error& e) {
            log.Error("names of %s: the database's collation cannot be read:", what, e.what());
        }
    }
    if (!collation) {
        log.Error("names of %s compare by their exact text", what);
        return NameComparison::ExactText();
    }
    NameComparison out = NameComparison::ForCollation(*collation);
    // An unknown collation is still usable: the comparison returned is then by exact text, as the
    // next log entry shows.
    if (!out.understood()) log.Error("names of %s: collation %s is not known here", what, *collation);
    log.Info("names of %s compare by collation %s (%s)", what, *collation, out.Describe());
    return out;
}

}  // namespace vesk::db
