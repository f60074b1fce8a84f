#pragma once
// Reading battery runs (analysis_battery_well): the condition that leaves removal marks out, the
// scope of a user's run lists, the typed read of one run and the column reads that give nothing
// for NULL. Shared by the run lists, the replacement advice, the battery usage reports, the run
// collector and the roll-up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.hpp"
#include "shared/accounts.hpp"

namespace vesk::batteries {

/// Runs that users removed stay as marks (op_flag 2); every reader of the runs leaves them out.
inline constexpr const char* kLiveRun = "COALESCE([op_flag],0)<>2";

/// The columns that RunFromRow reads, in its order.
inline constexpr const char* kRunColumns = "[ID],[wellname],[sid],[iid],[b_code],[bt],[et],[use_t],[op_flag]";

/// One run as stored.
struct StoredRun {
    std::int64_t id = 0;
    std::string wellname;
    std::string sid;
    std::string iid;
    std::string b_code;
    std::string bt;  ///< as stored
    std::string et;  ///< as stored; empty while the run is open
    float use_t = 0;
    std::int32_t op_flag = 0;
};

/// Reads a row of kRunColumns. Throws db::Error when a column is NULL or unreadable.
inline StoredRun RunFromRow(const db::Rows& rows) {
    StoredRun run;
    run.id = rows.Int(0);
    run.wellname = rows.Text(1);
    run.sid = rows.Text(2);
    run.iid = rows.Text(3);
    run.b_code = rows.Text(4);
    run.bt = rows.Text(5);
    run.et = rows.Text(6);
    run.use_t = rows.Real32(7);
    run.op_flag = static_cast<std::int32_t>(rows.Int(8));
    return run;
}

/// A text column of the current row, or nothing when it cannot be read (NULL).
inline std::optional<std::string> TextOf(const db::Rows& rows, int col) {
    try {
        return rows.Text(col);
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

/// A 32-bit float column of the current row, or nothing when it is NULL or cannot be read.
inline std::optional<float> Real32Of(const db::Rows& rows, int col) {
    try {
        if (!rows.IsNull(col)) return rows.Real32(col);
    } catch (const db::Error&) {
    }
    return std::nullopt;
}

/// One condition of a run filter with its bound values.
using Condition = std::pair<std::string, db::Params>;

/// The runs a user's list covers, all conditions joined by AND: never a removal mark; for a
/// restricted account only runs whose own cloud account is its account; only runs of `wellname`
/// when it is not empty; only runs of service type 1 when `checked`.
inline std::vector<Condition> RunScope(const shared::SpeUsers& spe_user, std::string_view opuser,
                                       const std::string& wellname, bool checked) {
    std::vector<Condition> conditions;
    conditions.emplace_back(kLiveRun, db::Params{});
    if (const auto account = spe_user.CloudAccount(opuser)) {
        conditions.emplace_back("[ClOUDACCOUNT]=?", db::Params{*account});
    }
    if (!wellname.empty()) conditions.emplace_back("[wellname]=?", db::Params{wellname});
    if (checked) conditions.emplace_back("[service_type]=1", db::Params{});
    return conditions;
}

/// The conditions as a WHERE clause (" where a and b"), their values appended to `params`.
inline std::string WhereClause(const std::vector<Condition>& conditions, db::Params& params) {
    std::string where;
    for (const auto& [condition, values] : conditions) {
        where += where.empty() ? " where " : " and ";
        where += condition;
        params.insert(params.end(), values.begin(), values.end());
    }
    return where;
}

}  // namespace vesk::batteries
