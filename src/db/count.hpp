#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.hpp"

namespace vesk::core {
class Log;
}

namespace vesk::core::db {

/// The result of a counting query: the number, and the error when the query failed or its last
/// row could not be read as an integer.
struct RecordCount {
    std::int64_t count = 0;
    std::optional<std::string> error;
};

/// getRecordCount: runs a query whose first column is an integer and gives the value of its last
/// row (0 without rows). A failed query logs "getRecordCount Query Error" and gives 0 with the
/// error; a row that cannot be read (NULL, text) logs "Query Error" and keeps the previous value.
RecordCount GetRecordCount(Pool& pool, std::string_view sql, const Params& params, Log& log);

}  // namespace vesk::core::db
