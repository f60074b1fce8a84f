/*
 * Builds the count and page statements of one filtered list and runs them on a pool. Where,
 * OrderBy and IdColumn collect the parts; CountSql and PageSql then assemble the text, both with
 * the same Filter. The page statement holds the filter twice, so it must run with PageParams,
 * while the count takes the values once.
 */
#include "db/exclusion_page.hpp"

#include <utility>

namespace vesk::db {

ExclusionPage::ExclusionPage(const Dialect& dialect, std::string from, std::string columns)
    : dialect_(dialect), from_(std::move(from)), columns_(std::move(columns)) {}

ExclusionPage& ExclusionPage::Where(std::string condition, Params values) {
    conditions_.push_back(std::move(condition));
    // Values bind by position, so they are kept in the order of their conditions, which Filter
    // joins in that same order.
    for (auto& v : values) values_.push_back(std::move(v));
    return *this;
}

ExclusionPage& ExclusionPage::OrderBy(std::string column, bool descending) {
    order_ = std::move(column);
    descending_ = descending;
    return *this;
}

ExclusionPage& ExclusionPage::IdColumn(std::string column) {
    id_ = std::move(column);
    return *this;
}

std::string ExclusionPage::Filter() const {
    std::string out;
    for (const auto& c : conditions_) {
        if (!out.empty()) out += " AND ";
        // The parentheses keep an OR inside one condition from mixing with the AND between
        // conditions.
        out += "(" + c + ")";
    }
    return out;
}

std::string ExclusionPage::CountSql() const {
    const std::string filter = Filter();
    return "SELECT COUNT(" + id_ + ") FROM " + from_ + (filter.empty() ? "" : " WHERE " + filter);
}

std::string ExclusionPage::PageSql(std::int32_t index, std::int32_t count) const {
    // Page 3 of 20 rows excludes 2 * 20 = 40 IDs. Page 1 excludes 0, so the sub-select is empty
    // and NOT IN holds for each row.
    const std::int64_t excluded = (static_cast<std::int64_t>(index) - 1) * static_cast<std::int64_t>(count);
    const std::int64_t size = count;
    const std::string filter = Filter();
    // Rows of equal order value (a time) are ordered by their ID, so that the excluded rows and the
    // page follow one total order and no row is on two pages or on none.
    const std::string dir = descending_ ? " DESC" : " ASC";
    // An ID order needs no tie-break, and SQL Server refuses a column named twice in ORDER BY.
    const std::string order = " ORDER BY " + order_ + dir + (order_ == id_ ? "" : ", " + id_ + dir);
    const std::string where = filter.empty() ? "" : " WHERE " + filter;
    const std::string exclusion = dialect_.Select(excluded, id_, "FROM " + from_ + where + order);
    return dialect_.Select(
        size, columns_,
        "FROM " + from_ + (filter.empty() ? " WHERE " : where + " AND ") + id_ + " NOT IN (" + exclusion + ")" + order);
}

Params ExclusionPage::PageParams() const {
    Params out = values_;
    out.insert(out.end(), values_.begin(), values_.end());
    return out;
}

std::int64_t ExclusionPage::Count(Pool& pool, base::Log& log) const {
    return GetRecordCount(pool, CountSql(), values_, log);
}

Rows ExclusionPage::Page(Pool& pool, std::int32_t index, std::int32_t count) const {
    return pool.QueryAll(PageSql(index, count), PageParams());
}

}  // namespace vesk::db
