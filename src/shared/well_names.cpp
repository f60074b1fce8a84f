/*
 * Maps user-facing well names to database names and loads that map from the register table. The
 * names and the last-update time have separate locks, so reading one does not wait for a writer of
 * the other. InitWellnamesMap collects the rows first and stores them in one SetMany, so the names
 * lock is not held during the query.
 */
#include "shared/well_names.hpp"

#include <mutex>
#include <utility>

#include "db/dialect.hpp"
#include "db/read_rows.hpp"
#include "shared/services.hpp"

namespace vesk::shared {

std::optional<std::string> WellNames::DbName(std::string_view name) const {
    std::shared_lock lock(mu_);
    const auto it = names_.find(name);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

void WellNames::Set(const std::string& name, const std::string& db) {
    std::unique_lock lock(mu_);
    names_[name] = db;
}

void WellNames::SetMany(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::unique_lock lock(mu_);
    // Merges into the map: names absent from `entries` stay, and of duplicates the last wins,
    // which for the register load is the row with the highest ID.
    for (const auto& [name, db] : entries) names_[name] = db;
}

std::size_t WellNames::Size() const {
    std::shared_lock lock(mu_);
    return names_.size();
}

base::SysTime WellNames::LastUpdate() const {
    std::shared_lock lock(update_mu_);
    return last_update_;
}

void WellNames::SetLastUpdate(base::SysTime t) {
    std::unique_lock lock(update_mu_);
    last_update_ = t;
}

namespace {

/// A register row: the user-facing name and the database name.
std::pair<std::string, std::string> EntryFromRow(const db::Rows& rows) { return {rows.Text(0), rows.Text(1)}; }

}  // namespace

std::optional<std::string> InitWellnamesMap(const db::Db& main, base::Log& log, WellNames& names) {
    const std::string sql = "select WELLNameSource,WELLName from " + main.dialect.RegisterTable() + " order by ID";
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<std::string> error;
    try {
        db::Rows rows = main.pool.Query(sql);
        try {
            const auto on_error = [&log](const db::Error& e) { log.Info("Query Error", e.what()); };
            for (auto& entry : db::ReadRows(rows, EntryFromRow, on_error)) entries.push_back(std::move(entry));
        } catch (const db::Error& e) {
            log.Info("Query Error", e.what());
            // A failure while reading does not return at once: entries gathered so far are still
            // stored, and the caller gets the error as well.
            error = e.what();
        }
    } catch (const db::Error& e) {
        log.Info("initWellnamesMap Query Error", e.what());
        // When the query itself fails, the map is left as it was.
        return e.what();
    }
    names.SetMany(entries);
    return error;
}

std::optional<std::string> InitWellnamesMap(Services& s) { return InitWellnamesMap(s.main_db(), s.log, s.well_names); }

}  // namespace vesk::shared
