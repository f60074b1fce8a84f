#pragma once
// The well test-type list with its workbook, and the workbook of instrument working times.
#include <string>
#include <string_view>

#include "core/lookup_tables.hpp"

namespace vesk::core {
struct Services;
namespace http {
class Router;
}
}  // namespace vesk::core

namespace vesk::analytics {

/// The labels of a well's test types: the stored mask text read as a whole decimal number
/// (anything else is 0), the labels of bits 1, 2, 4, ... 64 that are set, joined by ",".
std::string TestTypeLabels(std::string_view mask_text, core::Lang lang);

/// getwtt, getwtt_en, getWellTypeCsv, getWellTypeCsv_en.
void RegisterTestTypeRoutes(core::http::Router& router, core::Services& s);
/// get_mt_analysis, get_mt_analysis_en.
void RegisterWorkingTimeRoutes(core::http::Router& router, core::Services& s);

}  // namespace vesk::analytics
