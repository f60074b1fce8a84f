/*
 * Runs a query and overwrites one count with each row's first column, so the last row decides the
 * result or the error.
 */
#include "db/count.hpp"

#include <optional>

#include "base/log.hpp"

namespace vesk::db {

std::int64_t GetRecordCount(Pool& pool, std::string_view sql, const Params& params, base::Log& log) {
    std::optional<Rows> rows;
    try {
        rows.emplace(pool.Query(sql, params));
    } catch (const Error& e) {
        log.Info("getRecordCount Query Error", e.what());
        throw;
    }
    std::int64_t count = 0;
    std::optional<Error> failure;  // the reason the last row could not be read
    try {
        while (rows->Next()) {
            try {
                count = rows->Int(0);
                // A readable row clears an earlier failure: NULL then 5 gives 5, while 5 then NULL
                // throws after the loop.
                failure.reset();
            } catch (const Error& e) {
                log.Info("Query Error", e.what());
                failure = e;
            }
        }
    } catch (const Error& e) {
        log.Info("Query Error", e.what());
        throw;
    }
    if (failure) throw *failure;
    return count;
}

}  // namespace vesk::db
