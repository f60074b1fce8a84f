#pragma once
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "core/clock.hpp"

namespace vesk::core {
struct Services;

/// wellNamemap: user-facing well name (WELLNameSource) to its database name (WELLName), with
/// rwLocker; entries are added or replaced, never removed. lastUpdateTime has its own lock.
class WellNames {
public:
    std::optional<std::string> DbName(std::string_view name) const;
    void Set(const std::string& name, const std::string& db);

    SysTime LastUpdate() const;
    void SetLastUpdate(SysTime t);

private:
    mutable std::shared_mutex mu_;  // rwLocker
    std::map<std::string, std::string, std::less<>> names_;
    mutable std::shared_mutex update_mu_;  // updateWellNameLocker
    SysTime last_update_{};
};

/// initWellnamesMap: loads the table from the register; returns the error text, or nothing.
std::optional<std::string> InitWellnamesMap(Services& s);

}  // namespace vesk::core
