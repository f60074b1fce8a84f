#pragma once
// Statements on a well's DECODETABLE. Row limits come from the dialect; request values are bound.
#include <string_view>

namespace vesk::wells::sql {

/// The seven columns of a decoded row: well number, depth, time, code, value, precision, bit error.
inline constexpr std::string_view kDecodeColumns = "[4301],[4303],[4304],[4305],[4306],[4307],[4311]";
/// The first six, without the bit-error flag (the English export).
inline constexpr std::string_view kDecodeColumnsNoFlag = "[4301],[4303],[4304],[4305],[4306],[4307]";
inline constexpr std::string_view kDecodeTable = "DECODETABLE";
inline constexpr std::string_view kTimeColumn = "[4304]";
/// The columns after the time that order rows of equal time, so that pages split one total order.
inline constexpr std::string_view kDecodeTieBreak = "[4301],[4303],[4305],[4306],[4307],[4311]";
/// The same without the bit-error flag (the English export).
inline constexpr std::string_view kDecodeTieBreakNoFlag = "[4301],[4303],[4305],[4306],[4307]";
inline constexpr std::string_view kAfter = "[4304] > ?";
inline constexpr std::string_view kBefore = "[4304] < ?";

/// The newest reading of inclination (codes 1, 68) and of azimuth (codes 2, 69): time and value
/// (of two readings at one time the greater value).
inline constexpr std::string_view kReadingColumns = "[4304],[4306]";
inline constexpr std::string_view kInclinationFrom =
    "DECODETABLE WHERE [4305]=1 OR [4305]=68 ORDER BY [4304] DESC, [4306] DESC";
inline constexpr std::string_view kAzimuthFrom =
    "DECODETABLE WHERE [4305]=2 OR [4305]=69 ORDER BY [4304] DESC, [4306] DESC";

}  // namespace vesk::wells::sql
