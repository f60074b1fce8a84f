#pragma once
// A fresh folder of SQLite database files per test, made from tests/schema and a scenario's seed
// rows, with the settings that point the server at it and the database layer opened on them.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.hpp"
#include "base/console.hpp"
#include "base/log.hpp"
#include "db/db.hpp"
#include "db/dialect.hpp"
#include "support/temp_dir.hpp"

namespace vesk::test {

/// A file of the source tree, by its path relative to the checkout.
std::filesystem::path SourcePath(std::string_view relative);

/// Runs SQL text on a database file (created when missing); throws std::runtime_error on failure.
void ExecSqlite(const std::filesystem::path& file, const std::string& sql);

/// The rows of a portable query on a fixture database (a <name>.db of a SqliteFolder), each value
/// as text ("NULL" for NULL; on the T-SQL server date-times as "YYYY-MM-DD hh:mm:ss[.fff]").
std::vector<std::vector<std::string>> QueryRows(const std::filesystem::path& file, const std::string& sql);

/// True when the fixtures work on the T-SQL server of `./test.sh --tds` (backend sqlserver).
bool OnTds();

/// Portable INSERT statements for `count` rows, row i (from 0) given by `row(i)` as a VALUES tuple
/// "(...)", at most 1000 rows a statement as SQL Server allows.
std::string InsertRows(const std::string& into, int count, const std::function<std::string(int)>& row);

/// The date-time "YYYY-MM-DD hh:mm:ss" that lies `seconds` after `base` (of the same form, UTC).
std::string TimePlus(std::string_view base, long long seconds);

/// A temporary folder removed with the object, holding <name>.db files. On the T-SQL test backend
/// (support/tds.hpp) each <name>.db is an empty marker of the server's database <name>, which is
/// made from tests/schema/sqlserver and dropped with the folder; ExecSqlite runs on that database.
class SqliteFolder {
  public:
    SqliteFolder() = default;
    ~SqliteFolder();
    SqliteFolder(const SqliteFolder&) = delete;
    SqliteFolder& operator=(const SqliteFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_.path(); }

    /// Creates <name>.db from tests/schema/main.sql and, when given, tests/data/<seed>.sql
    /// (seed as "<area>/<scenario>").
    std::filesystem::path CreateMain(std::string_view seed = {}, const std::string& name = "WellNameInformation");
    /// Creates a well's <name>.db from tests/schema/well.sql and an optional seed.
    std::filesystem::path CreateWell(const std::string& name, std::string_view seed = {});

    /// Settings of the sqlite backend on this folder with the given main database (on the T-SQL
    /// test backend: backend sqlserver on the test server).
    base::Settings Settings(const std::string& database = "WellNameInformation") const;

  private:
    std::filesystem::path Create(const std::string& name, std::string_view schema, std::string_view seed);
    TempDir dir_;
};

/// Makes the project's ODBC driver list (in the build folder) the one the driver manager reads,
/// unless the environment names another.
void UseProjectOdbcDrivers();

/// What a console prints, captured in memory.
class CapturedOutput {
  public:
    /// Captures what `console` prints from now on, and lets `log` record to that console.
    void Capture(base::Console& console, base::Log& log);
    /// Everything printed so far.
    std::string Text() const;

  private:
    mutable std::mutex mu_;
    std::string text_;
};

/// The database layer's share of the services over a fixture folder: its settings, the dialect
/// they give, the main pool opened as start-up opens it, and a log whose lines are captured.
struct CapturedDb {
    /// Opens the main pool; throws db::Error when it cannot connect.
    explicit CapturedDb(base::Settings st);
    /// Everything printed so far.
    std::string Output() const { return output.Text(); }

    CapturedOutput output;  // first: it outlives the console and the log that print into it
    base::Console console;
    base::Log log;
    base::Settings settings;
    db::Dialect dialect;
    db::Pool main;
};

}  // namespace vesk::test
