#pragma once
// The equipment asset register of a well, as the list and the asset report read it.
#include <string>
#include <vector>

#include "instruments/deps.hpp"
#include "model/instruments_assets.hpp"

namespace vesk::instruments {

/// get_dev_manage_info: one record per instrument of the well (the row ranked highest by [6802]),
/// in that order, dates in the user's date form, `wellname` as requested. Unreadable rows are
/// logged and left out; a failed query gives an empty list.
std::vector<model::Dev_manage> GetDevManageInfo(const Deps& d, const std::string& user, const std::string& wellname);

}  // namespace vesk::instruments
