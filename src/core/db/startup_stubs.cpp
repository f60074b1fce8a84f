// Stand-ins for the main pool and well-name table start-up steps, so the process frame links on
// its own; the real definitions replace this file.
#include <mutex>

#include "core/db/main_pool.hpp"
#include "core/services.hpp"
#include "core/well_names.hpp"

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

SysTime WellNames::LastUpdate() const {
    std::shared_lock lock(update_mu_);
    return last_update_;
}

void WellNames::SetLastUpdate(SysTime t) {
    std::unique_lock lock(update_mu_);
    last_update_ = t;
}

std::optional<std::string> InitWellnamesMap(Services&) { return std::nullopt; }

}  // namespace vesk::core

namespace vesk::core::db {

bool InitSqlPool(Services&) { return true; }

}  // namespace vesk::core::db
