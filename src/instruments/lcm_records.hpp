#pragma once
// The pieces of the life-cycle registers that other instrument views reuse: the 12-hour edit flag
// with the record time in the user's date form, the repair record row reader, and the service
// personnel of a well's runs.
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "db/db.hpp"
#include "model/cmr.hpp"
#include "model/instruments_lcm.hpp"
#include "model/settings.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::instruments {

/// if_show_op: the stored time, read as a local "YYYY-MM-DD hh:mm:ss", lies less than 12 hours
/// (fractional) before `now`; a time after `now` counts too. A text of another form gives false.
bool EditFlag(std::string_view stored, base::SysTime now);

/// A record time as answered, with its edit flag.
struct ShownRecordTime {
    std::string time;
    bool if_show_op = false;
};

/// A stored record time of more than 18 characters is normalised, flagged and written in the
/// user's date form; a shorter one is kept as read and flagged as it is.
ShownRecordTime ShowRecordTime(const shared::LookupTables& tables, const std::string& stored,
                               const model::page_setting_req& ps, base::SysTime now);

/// One repair record from a row of lcm_sql::kRepairColumns. Throws db::Error when a column
/// is NULL or not of its kind.
model::GetLcmRespData ReadRepairRecord(const db::Rows& rows, const shared::LookupTables& tables,
                                       const model::page_setting_req& ps, base::SysTime now);

/// The service personnel of a well's runs: the Servicer of the first run whose number (a whole
/// decimal number, any other text counting 0) is the largest; nullopt when there is no run.
std::optional<std::string> LatestServicer(const model::List<model::Drilling>& runs);

}  // namespace vesk::instruments
