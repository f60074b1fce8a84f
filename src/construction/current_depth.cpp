/*
 * Works out a well's position and current depth by walking its run list, where each qualifying run
 * overwrites the fields of the one before. The walk runs again from ReadCmr's callback on one
 * shared answer, so values from an earlier pass remain when a later pass finds no qualifying run.
 */
#include "construction/current_depth.hpp"

#include "base/decimal.hpp"
#include "construction/cmr.hpp"
#include "construction/cmr_number.hpp"

namespace vesk::construction {

bool QualifyingRun(const model::Drilling& run) {
    std::string_view num = run.Drilling_num;
    bool negative = false;
    if (!num.empty() && (num.front() == '+' || num.front() == '-')) {
        negative = num.front() == '-';
        num.remove_prefix(1);
    }
    // A lone sign stops here. "+12" and "007" pass the whole check; "0", "-3" and "1.5" fail it.
    if (num.empty()) return false;
    bool nonzero = false;
    for (const char c : num) {
        if (c < '0' || c > '9') return false;
        nonzero = nonzero || c != '0';
    }
    if (negative || !nonzero) return false;
    return !run.Servicer.empty() && !run.Wait_time.empty() && !run.Work_time.empty();
}

std::string RunDepth(const model::Drilling& run) {
    // For example, In_depth "1200.5" and Footage "abc" give "1200.50".
    return base::FixedNearestEven(ParseNumberOrZero(run.In_depth) + ParseNumberOrZero(run.Footage), 2);
}

void UpdateCurrentDepth(const model::Cmr& cmr, model::get_cur_well_dep_resp& resp) {
    resp.wellname = cmr.wellname;
    resp.x = cmr.x;
    resp.y = cmr.y;
    if (!cmr.Drilling_data) return;
    for (const auto& run : *cmr.Drilling_data) {
        if (!QualifyingRun(run)) continue;
        resp.Drilling_num = run.Drilling_num;
        resp.Servicer = run.Servicer;
        resp.Wait_time = run.Wait_time;
        resp.Work_time = run.Work_time;
        resp.cur_well_dep = RunDepth(run);
    }
}

model::get_cur_well_dep_resp GetWellCurData(db::Pool& main, base::Log& log, std::string_view wellname) {
    model::get_cur_well_dep_resp resp;
    ReadCmr(main, log, wellname, "get_well_cur_data Query Error",
            [&resp](const model::Cmr& cmr) { UpdateCurrentDepth(cmr, resp); });
    return resp;
}

}  // namespace vesk::construction
