#include "shared/well_names.hpp"

#include <mutex>
#include <utility>

#include "db/dialect.hpp"
#include "shared/services.hpp"

namespace vesk::core {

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
    for (const auto& [name, db] : entries) names_[name] = db;
}

std::size_t WellNames::Size() const {
    std::shared_lock lock(mu_);
    return names_.size();
}

SysTime WellNames::LastUpdate() const {
    std::shared_lock lock(update_mu_);
    return last_update_;
}

void WellNames::SetLastUpdate(SysTime t) {
    std::unique_lock lock(update_mu_);
    last_update_ = t;
}

std::optional<std::string> InitWellnamesMap(Services& s) {
    const std::string sql = "select WELLNameSource,WELLName from " + s.dialect.RegisterTable() + " order by ID";
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<std::string> error;
    try {
        db::Rows rows = s.main.Query(sql);
        try {
            while (rows.Next()) {
                try {
                    entries.emplace_back(rows.Text(0), rows.Text(1));
                } catch (const db::Error& e) {
                    s.log.Info("Query Error", e.what());
                }
            }
        } catch (const db::Error& e) {
            s.log.Info("Query Error", e.what());
            error = e.what();
        }
    } catch (const db::Error& e) {
        s.log.Info("initWellnamesMap Query Error", e.what());
        return e.what();
    }
    s.well_names.SetMany(entries);
    return error;
}

}  // namespace vesk::core
