#pragma once
// How a database's "=" sees names: a key per name, equal for two names exactly when the database
// takes them for the same name. SQL Server's comparison follows a collation, read at start-up.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::db {

class Pool;

/// The comparison of one collation (or SQLite's byte comparison) as keys. Copies share their
/// ICU collator; Key may be called from any number of threads at once.
class NameComparison {
  public:
    /// Byte for byte, as SQLite compares text: the key is the name itself.
    NameComparison() = default;

    /// SQL Server's comparison under the named collation (such as "Chinese_PRC_CI_AS"). Blanks
    /// (U+0020) at the end never count. From the name's flags: case- and accent-insensitive
    /// (_CI_AI) is ICU's primary strength, case-insensitive and accent-sensitive (_CI_AS) the
    /// secondary strength, case-sensitive and accent-insensitive (_CS_AI) the primary strength
    /// with the case level, each in the locale of the collation's language (the root locale for
    /// Latin1_General, SQL_Latin1_General and the like). A comparison that tells case and accents
    /// apart (_CS_AS), a binary one (_BIN, _BIN2), one that tells width, kana type or variation
    /// selectors apart (_WS, _KS, _VSS), and a name these rules do not know compare the names'
    /// exact text: ICU has no strength that tells these apart without more, and a key must never
    /// equate two names the database tells apart.
    static NameComparison ForCollation(std::string_view collation);
    /// SQL Server's comparison when its collation is not known: the exact text, blanks at the end
    /// aside, so that no two names the database tells apart ever share a key.
    static NameComparison ExactText();

    /// The collation this follows; empty for the byte and the exact-text comparisons.
    const std::string& collation() const { return collation_; }
    /// False when ForCollation did not know the collation's name (it then compares exact text).
    bool understood() const { return understood_; }
    /// How the key is made, for the log: "bytes", "exact text", or the ICU locale and strength.
    std::string Describe() const;

    /// The key under which the database's "=" sees `name`. Text that is not well-formed UTF-8
    /// keeps a key of its own bytes.
    std::string Key(std::string_view name) const;

  private:
    enum class Kind { kBytes, kExact, kIcu };
    struct Icu;

    Kind kind_ = Kind::kBytes;
    std::string collation_;
    bool understood_ = true;
    std::shared_ptr<Icu> icu_;
};

/// The collation of a column of the pool's database as sys.columns gives it; nullopt when the
/// column is not found or has none. Throws Error when the query fails.
std::optional<std::string> ReadColumnCollation(Pool& pool, std::string_view table, std::string_view column);
/// The default collation of the pool's database; nullopt when the database gives none. Throws Error.
std::optional<std::string> ReadDatabaseCollation(Pool& pool);

/// Start-up on SQL Server: the comparison of `table`.`column` by its collation, or, when no table
/// is named or that collation cannot be read, by the database's default collation; the log says
/// which collation names compare by, and why a fallback was taken. When neither can be read, or
/// the name is not understood, names compare by exact text (logged).
NameComparison ReadNameComparison(Pool& pool, base::Log& log, std::string_view table = {},
                                  std::string_view column = {});

}  // namespace vesk::db
