#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::db {
struct Db;
}  // namespace vesk::db

namespace vesk::shared {
struct Services;

/// wellNamemap: user-facing well name (WELLNameSource) to its database name (WELLName), with
/// rwLocker; entries are added or replaced, never removed. lastUpdateTime has its own lock.
class WellNames {
  public:
    std::optional<std::string> DbName(std::string_view name) const;
    void Set(const std::string& name, const std::string& db);
    /// Enters every pair in order under one write lock (a later pair for a name wins), so a
    /// look-up sees the table either before or after the whole load.
    void SetMany(const std::vector<std::pair<std::string, std::string>>& entries);

    /// The number of entries (a picker refreshes an empty table at once).
    std::size_t Size() const;

    base::SysTime LastUpdate() const;
    void SetLastUpdate(base::SysTime t);

  private:
    mutable std::shared_mutex mu_;  // rwLocker
    std::map<std::string, std::string, std::less<>> names_;
    mutable std::shared_mutex update_mu_;  // updateWellNameLocker
    base::SysTime last_update_{};
};

/// initWellnamesMap: loads the table from the well register, rows in ID order. A row with a NULL
/// name is logged ("Query Error") and skipped. Returns the error text when the query fails
/// (logged as "initWellnamesMap Query Error"; the table is not touched), or nothing.
std::optional<std::string> InitWellnamesMap(const db::Db& main, base::Log& log, WellNames& names);
/// InitWellnamesMap on the services' main database, log and well-name table.
std::optional<std::string> InitWellnamesMap(Services& s);

}  // namespace vesk::shared
