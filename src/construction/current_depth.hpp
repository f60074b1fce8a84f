#pragma once
// Where a well stands, taken from its construction record: the wellhead and the depth reached
// by the last usable run in hole.
#include <string>
#include <string_view>

#include "model/cmr.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::construction {

/// A run counts when its number is a whole decimal number above 0 and its service staff,
/// waiting hours and working hours are all given.
bool QualifyingRun(const model::Drilling& run);

/// In_depth + Footage with two decimals; a text that is not a number counts as 0.
std::string RunDepth(const model::Drilling& run);

/// Refreshes the answer from the record as it stands: name and wellhead, then each qualifying
/// run in list order, so the last one stays.
void UpdateCurrentDepth(const model::Cmr& cmr, model::get_cur_well_dep_resp& resp);

/// get_well_cur_data: the answer for one well, refreshed after every stored document read.
model::get_cur_well_dep_resp GetWellCurData(db::Pool& main, base::Log& log, std::string_view wellname);

}  // namespace vesk::construction
