#pragma once
// The construction record of a well: the merge of its stored documents and the conversions
// into the acting user's date form and temperature unit.
#include <functional>
#include <string>
#include <string_view>

#include "model/cmr.hpp"
#include "model/settings.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::shared {
class LookupTables;
class PageSettings;
}  // namespace vesk::shared

namespace vesk::db {
class Pool;
}  // namespace vesk::db

namespace vesk::construction {

/// What read_cmr gives: the merged record, the rows read, and whether the query failed.
struct CmrRead {
    model::Cmr record;  ///< lists are [] unless the query failed (then they stay null)
    int rows = 0;       ///< rows whose document was read, whether or not it applied
    bool failed = false;
};

/// read_cmr: decodes every stored document of the well, in the database's order, onto one
/// record, so later documents overwrite the members they carry and merge lists by position.
/// Failures (the query, a row that cannot be read) are logged as `log_text` with the error.
/// `after_row`, when given, sees the record after each row that was read.
CmrRead ReadCmr(db::Pool& main, base::Log& log, std::string_view wellname, std::string_view log_text,
                const std::function<void(const model::Cmr&)>& after_row = {});

/// The maximum temperature as answered: the widened value rounded to 2 decimals, in ℉ when r2
/// is "2" (rounded again after the conversion).
float ConvertMaxTemp(float celsius, std::string_view r2);

/// The conversions of a merged record for one user: t1 to t4 longer than 18 characters in the
/// user's date form, Max_temp as ConvertMaxTemp gives it.
void ConvertCmr(const shared::LookupTables& tables, const model::page_setting_req& ps, model::Cmr& cmr);

/// get_cmr_data: the converted construction record of a well for the acting user. Never
/// fails: a failed query gives the empty record with null lists, a well without rows the empty
/// record with [] lists (neither converted).
model::Cmr GetCmrData(db::Pool& main, base::Log& log, const shared::LookupTables& lookup,
                      const shared::PageSettings& page_settings, std::string_view op_user, std::string_view wellname,
                      std::string_view log_text = "get_cmr_data Query Error");

}  // namespace vesk::construction
