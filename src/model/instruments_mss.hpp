#pragma once
// Records of the maintenance state of the instruments: the per-well advisories answer with them,
// and so do the maintenance-state views of the fleet analytics.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// GetMssReq: the instruments of one well (or of all wells), filtered by parts of their names.
struct GetMssReq {
    std::string opuser;  ///< the restricted account scope
    std::string opuser_uuid;
    std::string series;         ///< part of the series number
    std::string instrument_id;  ///< part of the instrument id
    std::string wellname;       ///< the well, exactly
    std::int32_t index = 0;
    std::int32_t count = 0;
    bool checked = false;  ///< only wells of service type 1
    bool if_en = false;    ///< English texts
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &GetMssReq::opuser), json::F("opuser_uuid", &GetMssReq::opuser_uuid),
                        json::F("series", &GetMssReq::series), json::F("instrument_id", &GetMssReq::instrument_id),
                        json::F("wellname", &GetMssReq::wellname), json::F("index", &GetMssReq::index),
                        json::F("count", &GetMssReq::count), json::F("checked", &GetMssReq::checked),
                        json::F("if_en", &GetMssReq::if_en));
};

/// GetMssRespData: one maintenance-state row; every member a text.
struct GetMssRespData {
    std::string wellname;
    std::string series;
    std::string instrument_id;
    std::string saveTime;
    std::string ver;
    std::string lastVer;
    std::string workTime;
    std::string totalWorkTime;
    std::string state;
    std::string useTime;        ///< never filled
    std::string wellEntryTime;  ///< never filled
    std::string repairCnt;
    std::string warn_type;  ///< the advice or warning, or empty
    static constexpr auto kJson = std::make_tuple(
        json::F("wellname", &GetMssRespData::wellname), json::F("series", &GetMssRespData::series),
        json::F("instrument_id", &GetMssRespData::instrument_id), json::F("saveTime", &GetMssRespData::saveTime),
        json::F("ver", &GetMssRespData::ver), json::F("lastVer", &GetMssRespData::lastVer),
        json::F("workTime", &GetMssRespData::workTime), json::F("totalWorkTime", &GetMssRespData::totalWorkTime),
        json::F("state", &GetMssRespData::state), json::F("useTime", &GetMssRespData::useTime),
        json::F("wellEntryTime", &GetMssRespData::wellEntryTime), json::F("repairCnt", &GetMssRespData::repairCnt),
        json::F("warn_type", &GetMssRespData::warn_type));
};

struct GetMssResp {
    List<GetMssRespData> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetMssResp::data), json::F("total", &GetMssResp::total));
};

}  // namespace vesk::model
