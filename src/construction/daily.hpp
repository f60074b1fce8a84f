#pragma once
// The daily measurement rows of a well, read from its own database: depth and temperature,
// drilling parameters (ENGINEERSERVICES) and mud (EQUIPMENTRECORDS), each filtered to the rows
// whose values changed.
#include <string>
#include <string_view>
#include <vector>

#include "construction/daily_row.hpp"
#include "construction/deps.hpp"
#include "model/cmr.hpp"
#include "shared/lookup_tables.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::db {
class Pool;
class WellOpener;
}  // namespace vesk::db

namespace vesk::construction {

/// The three daily lists: data1 depth and temperature, data2 drilling, data3 mud.
struct DailyLists {
    std::vector<model::Cmr_input_record_ex> data1;
    std::vector<model::Cmr_input_record_ex> data2;
    std::vector<model::Cmr_input_record_ex> data3;
};

/// The log texts of one caller of the daily read (each is followed by the error message).
struct DailyLogTexts {
    std::string_view lookup_row;      ///< a register row whose database name cannot be read (error level)
    std::string_view depth_query;     ///< the data1 statement fails
    std::string_view drilling_query;  ///< the data2 statement fails
    std::string_view mud_query;       ///< the data3 statement fails
    std::string_view text_row;        ///< a data1 or data2 row cannot be read
    std::string_view mud_row;         ///< a data3 row cannot be read
};

/// What one daily read gives: the lists in the order read (time ascending), and whether a
/// statement failed, which ends the read with the lists read before it.
struct DailyRead {
    DailyLists lists;
    bool failed = false;
};

/// Reads the three lists of a well named as users name it. An unknown well, a failed lookup
/// or a well pool that cannot be made gives empty lists and opens nothing.
DailyRead ReadDailyLists(db::Pool& main, const db::WellOpener& wells, base::Log& log, std::string_view wellname,
                         const DailyLogTexts& texts);

/// get_cmr_record_data_ex: the three lists for the construction management report, each
/// sorted newest first.
DailyLists GetCmrRecordDataEx(db::Pool& main, const db::WellOpener& wells, base::Log& log, std::string_view wellname);

/// get_cmr_record_data / get_cmr_record_data_en: every kept reading as one line in the user's
/// date form and temperature unit, newest first (in the order read when a statement failed).
std::vector<model::Cmr_input_record> GetCmrRecordData(const Deps& d, std::string_view user, std::string_view wellname,
                                                      base::Lang lang);

}  // namespace vesk::construction
