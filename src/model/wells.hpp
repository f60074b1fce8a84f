#pragma once
// Records of a well's decoded measurements: the history page, the newest values and the
// history export.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// Request of the history page and of the history export.
struct GetHisWellReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string id;  ///< the well's name as users know it
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string beginTime;  ///< exclusive lower bound of the measurement time; empty: none
    std::string endTime;    ///< exclusive upper bound; empty: none
    bool if_asc = false;    ///< true: oldest first
    std::string r1;
    std::string r2;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &GetHisWellReq::opuser), json::F("opuser_uuid", &GetHisWellReq::opuser_uuid),
                        json::F("id", &GetHisWellReq::id), json::F("index", &GetHisWellReq::index),
                        json::F("count", &GetHisWellReq::count), json::F("beginTime", &GetHisWellReq::beginTime),
                        json::F("endTime", &GetHisWellReq::endTime), json::F("if_asc", &GetHisWellReq::if_asc),
                        json::F("r1", &GetHisWellReq::r1), json::F("r2", &GetHisWellReq::r2));
};

/// One decoded measurement as the history, the newest values and the live push answer it.
struct GetHisWellRespdata {
    std::string time;         ///< normalised, in the acting user's date form
    float welldepth = 0;      ///< not rounded
    std::string paraname;     ///< the parameter's name, or its code in decimal
    std::string decodevalue;  ///< rounded, fixed decimals
    float precision = 0;      ///< not rounded
    std::string wellname;     ///< the name the request gave
    std::string wellnum;
    std::int32_t ifWarning = 0;  ///< 1: received with a bit error
    std::string unit;
    static constexpr auto kJson = std::make_tuple(
        json::F("time", &GetHisWellRespdata::time), json::F("welldepth", &GetHisWellRespdata::welldepth),
        json::F("paraname", &GetHisWellRespdata::paraname), json::F("decodevalue", &GetHisWellRespdata::decodevalue),
        json::F("precision", &GetHisWellRespdata::precision), json::F("wellname", &GetHisWellRespdata::wellname),
        json::F("wellnum", &GetHisWellRespdata::wellnum), json::F("ifWarning", &GetHisWellRespdata::ifWarning),
        json::F("unit", &GetHisWellRespdata::unit));
};

/// One page of the history. The defaults are the unknown-well answer.
struct GetHisWellResp {
    List<GetHisWellRespdata> data;  ///< null when the page holds no row
    std::int32_t total = 0;         ///< distinct rows in the window
    std::int32_t time_warn = 0;     ///< 1: the first row lies more than an hour ahead of the clock
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetHisWellResp::data), json::F("total", &GetHisWellResp::total),
                        json::F("time_warn", &GetHisWellResp::time_warn));
};

/// Answer of the history export: the file's name in the download folder, empty when no file was made.
struct exportWellHisResp {
    std::string fileId;
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &exportWellHisResp::fileId));
};

/// Request of the newest values.
struct getWellRealTimeData_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string id;
    std::int32_t index = 0;
    std::int32_t count = 0;  ///< how many rows to return
    std::string r1;
    std::string r2;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &getWellRealTimeData_req::opuser),
        json::F("opuser_uuid", &getWellRealTimeData_req::opuser_uuid), json::F("id", &getWellRealTimeData_req::id),
        json::F("index", &getWellRealTimeData_req::index), json::F("count", &getWellRealTimeData_req::count),
        json::F("r1", &getWellRealTimeData_req::r1), json::F("r2", &getWellRealTimeData_req::r2));
};

/// The newest inclination or azimuth reading: value with two decimals, time of day hh:mm:ss.
struct jx {
    std::string value = "0";
    std::string time = "00:00:00";
    static constexpr auto kJson = std::make_tuple(json::F("value", &jx::value), json::F("time", &jx::time));
};

/// Answer of the newest values. The defaults are the error answer.
struct getWellRealTimeDataResp {
    List<GetHisWellRespdata> data;
    std::int32_t total = 0;  ///< rows in `data`
    model::jx fw;            ///< newest azimuth
    model::jx jx;            ///< newest inclination
    std::int32_t time_warn = 0;
    static constexpr auto kJson = std::make_tuple(
        json::F("data", &getWellRealTimeDataResp::data), json::F("total", &getWellRealTimeDataResp::total),
        json::F("fw", &getWellRealTimeDataResp::fw), json::F("jx", &getWellRealTimeDataResp::jx),
        json::F("time_warn", &getWellRealTimeDataResp::time_warn));
};

}  // namespace vesk::model
