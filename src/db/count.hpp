#pragma once
#include <cstdint>
#include <string_view>

#include "db/db.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::db {

/// getRecordCount: runs a query whose first column is an integer and gives the value of its last
/// row (0 without rows). A failed query logs "getRecordCount Query Error" and throws Error; a row
/// that cannot be read (NULL, text) logs "Query Error", and when it was the last row the count
/// throws Error with that reason once every row is read.
std::int64_t GetRecordCount(Pool& pool, std::string_view sql, const Params& params, base::Log& log);

}  // namespace vesk::db
