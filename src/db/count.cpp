#include "db/count.hpp"

#include "base/log.hpp"

namespace vesk::core::db {

RecordCount GetRecordCount(Pool& pool, std::string_view sql, const Params& params, Log& log) {
    RecordCount result;
    std::optional<Rows> rows;
    try {
        rows.emplace(pool.Query(sql, params));
    } catch (const Error& e) {
        log.Info("getRecordCount Query Error", e.what());
        result.error = e.what();
        return result;
    }
    try {
        while (rows->Next()) {
            try {
                result.count = rows->Int(0);
                result.error.reset();
            } catch (const Error& e) {
                log.Info("Query Error", e.what());
                result.error = e.what();
            }
        }
    } catch (const Error& e) {
        log.Info("Query Error", e.what());
        result.error = e.what();
    }
    return result;
}

}  // namespace vesk::core::db
