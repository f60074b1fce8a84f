#pragma once
// Records of the temperature-interval views, the working hours of all wells and the construction
// log of one well.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "model/json.hpp"

namespace vesk::model {

// ---- Temperature intervals ----

/// getts, getts_details, getts_details_en.
struct GetTsReq {
    std::string opuser;         ///< display settings and the restricted account scope
    std::string opuser_uuid;    ///< not used
    std::string series;         ///< part of the series number; empty for all
    std::string instrument_id;  ///< part of the instrument id; empty for all
    std::string wellname;       ///< the whole well name; empty for all
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string t_type;  ///< not used
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &GetTsReq::opuser), json::F("opuser_uuid", &GetTsReq::opuser_uuid),
                        json::F("series", &GetTsReq::series), json::F("instrument_id", &GetTsReq::instrument_id),
                        json::F("wellname", &GetTsReq::wellname), json::F("index", &GetTsReq::index),
                        json::F("count", &GetTsReq::count), json::F("t_type", &GetTsReq::t_type));
};

/// exportts, exportts_en: the filter of GetTsReq without paging.
struct TsExportReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;
    std::string series;
    std::string instrument_id;
    std::string t_type;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &TsExportReq::opuser), json::F("opuser_uuid", &TsExportReq::opuser_uuid),
                        json::F("wellname", &TsExportReq::wellname), json::F("series", &TsExportReq::series),
                        json::F("instrument_id", &TsExportReq::instrument_id), json::F("t_type", &TsExportReq::t_type));
};

/// One interval record, or one (well, series, instrument) combination with the rest empty.
struct tsData {
    std::string wellname;
    std::string series;
    std::string instrument_id;
    std::string temp_section;  ///< "lower~upper" in the user's unit
    std::string work_time;
    std::string bt;       ///< begin time in the user's date form
    std::int64_t wt = 0;  ///< seconds worked in the interval; exports only, never answered
    static constexpr auto kJson = std::make_tuple(
        json::F("wellname", &tsData::wellname), json::F("series", &tsData::series),
        json::F("instrument_id", &tsData::instrument_id), json::F("temp_section", &tsData::temp_section),
        json::F("work_time", &tsData::work_time), json::F("bt", &tsData::bt));
};

struct GetTsResp {
    List<tsData> data;       ///< null when the page holds no record or its query failed
    std::int64_t total = 0;  ///< all matching records (combinations for getts)
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetTsResp::data), json::F("total", &GetTsResp::total));
};

// ---- Working hours of all wells ----

/// getMh, getMh_en.
struct GetMhReq {
    std::string opuser;       ///< display settings and the restricted account scope
    std::string opuser_uuid;  ///< not used
    std::string id;           ///< part of a well name; empty for all
    std::string beginTime;    ///< "YYYY-MM-DD hh:mm:ss", compared as given
    std::string endTime;
    std::int32_t index = 0;
    std::int32_t count = 0;
    bool if_all = false;   ///< false: only wells with a begin time and an operator
    bool checked = false;  ///< true: only wells with engineering service
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &GetMhReq::opuser), json::F("opuser_uuid", &GetMhReq::opuser_uuid),
        json::F("id", &GetMhReq::id), json::F("beginTime", &GetMhReq::beginTime),
        json::F("endTime", &GetMhReq::endTime), json::F("index", &GetMhReq::index), json::F("count", &GetMhReq::count),
        json::F("if_all", &GetMhReq::if_all), json::F("checked", &GetMhReq::checked));
};

/// One evaluated well.
struct GetMhRespData {
    std::string wellname;
    std::string welloper;
    std::string wellCreateTime;  ///< the three times in the user's date form
    std::string wellBeginTime;
    std::string wellEndTime;
    std::string wellWorkTime;
    std::string state;
    static constexpr auto kJson = std::make_tuple(
        json::F("wellname", &GetMhRespData::wellname), json::F("welloper", &GetMhRespData::welloper),
        json::F("wellCreateTime", &GetMhRespData::wellCreateTime),
        json::F("wellBeginTime", &GetMhRespData::wellBeginTime), json::F("wellEndTime", &GetMhRespData::wellEndTime),
        json::F("wellWorkTime", &GetMhRespData::wellWorkTime), json::F("state", &GetMhRespData::state));
};

struct GetMhResp {
    std::vector<GetMhRespData> data;  ///< [] when the page holds none
    std::int32_t total = 0;           ///< the wells read
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetMhResp::data), json::F("total", &GetMhResp::total));
};

/// getMhCsv(_en) and the construction-log exports (which read only opuser and wellname).
struct MhExportReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string wellname;  ///< part of a well name (working hours); the well's name (construction log)
    std::string beginTime;
    std::string endTime;
    bool if_all = false;
    bool checked = false;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &MhExportReq::opuser), json::F("opuser_uuid", &MhExportReq::opuser_uuid),
                        json::F("wellname", &MhExportReq::wellname), json::F("beginTime", &MhExportReq::beginTime),
                        json::F("endTime", &MhExportReq::endTime), json::F("if_all", &MhExportReq::if_all),
                        json::F("checked", &MhExportReq::checked));
};

// ---- Construction log of one well ----

/// getMhS: one page of a well's construction log.
struct CommonReq {
    std::string opuser;       ///< display settings
    std::string opuser_uuid;  ///< not used
    std::string id;           ///< the well's name as users know it
    std::int32_t index = 0;
    std::int32_t count = 0;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &CommonReq::opuser), json::F("opuser_uuid", &CommonReq::opuser_uuid),
        json::F("id", &CommonReq::id), json::F("index", &CommonReq::index), json::F("count", &CommonReq::count));
};

/// One line of the construction log.
struct GetMhSRespData {
    std::string wellname;
    std::string welloper;
    std::string workState;
    std::string saveTime;  ///< in the user's date form; empty when missing
    std::string note;
    static constexpr auto kJson =
        std::make_tuple(json::F("wellname", &GetMhSRespData::wellname), json::F("welloper", &GetMhSRespData::welloper),
                        json::F("workState", &GetMhSRespData::workState),
                        json::F("saveTime", &GetMhSRespData::saveTime), json::F("note", &GetMhSRespData::note));
};

struct GetMhSResp {
    std::vector<GetMhSRespData> data;  ///< [] when the page holds none
    std::int32_t total = 0;            ///< the log lines of the well
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetMhSResp::data), json::F("total", &GetMhSResp::total));
};

}  // namespace vesk::model
