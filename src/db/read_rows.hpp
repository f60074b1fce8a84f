#pragma once
// Reading a statement's rows as records: each record type has one reader beside its column list,
// and ReadRows walks the rows through it, row by row, as they are fetched.
#include <concepts>
#include <cstdint>
#include <iterator>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/log.hpp"
#include "db/db.hpp"

namespace vesk::db {

/// What to do with a row the reader cannot read, called with the reader's error: LogAndSkip(...)
/// or kSkipQuietly below.
template <class Rule>
concept RowErrorRule = std::invocable<Rule&, const Error&>;

/// The rows of `rows` as records made by `from_row(Rows&)`, read lazily: each step fetches one
/// row. A row the reader cannot read (it throws Error) is passed to `on_row_error(const Error&)`
/// and skipped; a failed fetch throws Error to the caller, as Rows::Next does.
template <class FromRow, class OnRowError>
class RowRange {
  public:
    using Record = std::remove_cvref_t<std::invoke_result_t<FromRow&, Rows&>>;

    RowRange(Rows& rows, FromRow from_row, OnRowError on_row_error)
        : rows_(rows), from_row_(std::move(from_row)), on_row_error_(std::move(on_row_error)) {}

    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        explicit iterator(RowRange* range) : range_(range) { Advance(); }
        Record& operator*() const { return *range_->current_; }
        Record* operator->() const { return &*range_->current_; }
        iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        friend bool operator==(const iterator& it, std::default_sentinel_t) { return it.range_ == nullptr; }

      private:
        void Advance() {
            range_->current_.reset();
            while (range_->rows_.Next()) {
                try {
                    range_->current_.emplace(range_->from_row_(range_->rows_));
                    return;
                } catch (const Error& e) {
                    range_->on_row_error_(e);
                }
            }
            range_ = nullptr;
        }
        RowRange* range_ = nullptr;
    };

    iterator begin() { return iterator(this); }
    std::default_sentinel_t end() const { return {}; }

  private:
    Rows& rows_;
    FromRow from_row_;
    OnRowError on_row_error_;
    std::optional<Record> current_;
};

/// Walks `rows` as records: `for (auto& r : ReadRows(rows, FromRow, on_row_error))`.
template <class FromRow, RowErrorRule OnRowError>
RowRange<FromRow, OnRowError> ReadRows(Rows& rows, FromRow from_row, OnRowError on_row_error) {
    return {rows, std::move(from_row), std::move(on_row_error)};
}

/// Readers of one-column statements: the column as text, or as an integer.
inline std::string FirstText(const Rows& rows) { return rows.Text(0); }
inline std::int64_t FirstInt(const Rows& rows) { return rows.Int(0); }

/// For rules that skip an unreadable row without a word.
inline constexpr auto kSkipQuietly = [](const Error&) {};

/// For rules that log an unreadable row and skip it: `text` with the row's error at `level`, the
/// line marked with the place that asked for the rule.
inline auto LogAndSkip(base::Log& log, base::Log::Level level, std::string_view text,
                       std::source_location where = std::source_location::current()) {
    return
        [&log, level, text = std::string(text), where](const Error& e) { log.Write(level, text, {e.what()}, where); };
}

}  // namespace vesk::db
