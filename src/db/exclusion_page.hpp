#pragma once
// ID-exclusion paging: the page is the first `count` rows in the list's order whose ID is not
// among the first (index - 1) * count IDs in that order, cut inside the database.
#include <cstdint>
#include <string>
#include <vector>

#include "db/count.hpp"
#include "db/db.hpp"
#include "db/dialect.hpp"

namespace vesk::base {
class Log;
}  // namespace vesk::base

namespace vesk::db {

/// One paged list: its table, filter and order. Build it once per request, then run the count
/// and the page on the same pool.
class ExclusionPage {
  public:
    /// `from`: a table or a FROM expression; `columns`: the select list of the page rows.
    ExclusionPage(const Dialect& dialect, std::string from, std::string columns);

    /// Adds a filter condition (ASCII statement text with "?" for each bound value); all conditions must hold.
    ExclusionPage& Where(std::string condition, Params values = {});
    /// The order of the list (default: ID ascending); rows of equal value follow their ID.
    ExclusionPage& OrderBy(std::string column, bool descending);
    /// The ID column (default "ID"; a qualified name when `from` joins tables).
    ExclusionPage& IdColumn(std::string column);

    /// "SELECT COUNT(ID) FROM t [WHERE F]" and its bound values.
    std::string CountSql() const;
    /// The page statement. The limits are computed in 64 bits; a negative limit (index below 1
    /// with a positive count, or a negative count) throws Error before any statement runs.
    std::string PageSql(std::int32_t index, std::int32_t count) const;
    /// The filter's values, once for the count.
    const Params& CountParams() const { return values_; }
    /// The filter's values twice: for the page and for its exclusion list.
    Params PageParams() const;

    /// The number of rows under the filter, read with GetRecordCount (which throws Error when it
    /// cannot be read).
    std::int64_t Count(Pool& pool, base::Log& log) const;
    /// The rows of one page, read into memory (the connection is free again). Throws Error when
    /// the page statement fails or is refused.
    Rows Page(Pool& pool, std::int32_t index, std::int32_t count) const;

  private:
    std::string Filter() const;

    Dialect dialect_;
    std::string from_;
    std::string columns_;
    std::vector<std::string> conditions_;
    Params values_;
    std::string order_ = "ID";
    bool descending_ = false;
    std::string id_ = "ID";
};

}  // namespace vesk::db
