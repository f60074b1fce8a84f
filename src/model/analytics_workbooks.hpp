#pragma once
// Records of the well test-type list and its workbook (the working-times workbook takes
// get_page_setting_req and answers MhExportResp).
#include <cstdint>
#include <string>
#include <tuple>

#include "model/analytics.hpp"
#include "model/json.hpp"

namespace vesk::model {

struct getWellTestTypeReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;   ///< part of a well name; empty for all
    std::int32_t type = 0;  ///< test-type mask: a well with any of its bits matches; 0 for all
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string beginTime;  ///< exclusive bounds, applied only when both are given
    std::string endTime;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &getWellTestTypeReq::opuser), json::F("opuser_uuid", &getWellTestTypeReq::opuser_uuid),
        json::F("wellname", &getWellTestTypeReq::wellname), json::F("type", &getWellTestTypeReq::type),
        json::F("index", &getWellTestTypeReq::index), json::F("count", &getWellTestTypeReq::count),
        json::F("beginTime", &getWellTestTypeReq::beginTime), json::F("endTime", &getWellTestTypeReq::endTime));
};

struct exportWellTestTypeReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;
    std::int32_t type = 0;
    std::string beginTime;
    std::string endTime;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &exportWellTestTypeReq::opuser), json::F("opuser_uuid", &exportWellTestTypeReq::opuser_uuid),
        json::F("wellname", &exportWellTestTypeReq::wellname), json::F("type", &exportWellTestTypeReq::type),
        json::F("beginTime", &exportWellTestTypeReq::beginTime), json::F("endTime", &exportWellTestTypeReq::endTime));
};

/// One well with the labels of its test types and its creation time in the user's date form.
struct wellTestType {
    std::string wellname;
    std::string type;
    std::string well_create_time;
    static constexpr auto kJson =
        std::make_tuple(json::F("wellname", &wellTestType::wellname), json::F("type", &wellTestType::type),
                        json::F("well_create_time", &wellTestType::well_create_time));
};

struct getWellTestTypeResp {
    List<wellTestType> data;  ///< one page; null when the page is empty
    std::int64_t total = 0;   ///< every well that matched and could be read
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &getWellTestTypeResp::data), json::F("total", &getWellTestTypeResp::total));
};

}  // namespace vesk::model
