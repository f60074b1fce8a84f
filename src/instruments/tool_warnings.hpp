#pragma once
// A well's instrument warnings and the repair records of its instruments, as the warning routes
// and the instrument status report read them.
#include <string>
#include <vector>

#include "instruments/deps.hpp"
#include "model/instruments_assets.hpp"
#include "model/instruments_lcm.hpp"

namespace vesk::instruments {

/// get_tool_warning_info (Chinese texts) and get_tool_warning_info_en (English texts): the well's
/// warnings newest first, times in the user's date form, values in the user's units. Unreadable
/// rows are logged and left out; a failed query gives an empty list.
std::vector<model::Tool_warning> GetToolWarningInfo(const Deps& d, const std::string& user,
                                                    const std::string& wellname);
std::vector<model::Tool_warning> GetToolWarningInfoEn(const Deps& d, const std::string& user,
                                                      const std::string& wellname);

/// get_tool_lcm_from_well: the repair records of every instrument that the well's maintenance
/// results name (each instrument once), instrument after instrument, newest first; only the
/// repair count and level, note, time, applicant and edit flag are filled.
std::vector<model::GetLcmRespData> GetToolLcmFromWell(const Deps& d, const std::string& opuser,
                                                      const std::string& wellname);

}  // namespace vesk::instruments
