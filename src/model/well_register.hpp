#pragma once
// Records of the well register lists: the paged views, the online wells page, the well-name
// picker and the fleet summary.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// Request of the paged register views that apply a time window only when both bounds are given.
struct GetWellExReq {
    std::string opuser;       ///< acting user: display settings and restricted account scope
    std::string opuser_uuid;  ///< not read
    std::string Wellname;     ///< part of the well's name, when not empty
    std::int32_t index = 0;   ///< page number from 1
    std::int32_t count = 0;   ///< page size
    std::string BeginTime;    ///< lower bound of the creation time (exclusive)
    std::string EndTime;      ///< upper bound of the creation time (exclusive)
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &GetWellExReq::opuser), json::F("opuser_uuid", &GetWellExReq::opuser_uuid),
                        json::F("Wellname", &GetWellExReq::Wellname), json::F("index", &GetWellExReq::index),
                        json::F("count", &GetWellExReq::count), json::F("BeginTime", &GetWellExReq::BeginTime),
                        json::F("EndTime", &GetWellExReq::EndTime));
};

/// Request of the paged register views whose time bounds apply each by itself, with the
/// service-type and instrument-warning filters.
struct get_well_ex1_req {
    std::string opuser;
    std::string opuser_uuid;
    std::string Wellname;
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string BeginTime;
    std::string EndTime;
    bool checked = false;  ///< keep the wells whose service_type is 1
    bool if_warn = false;  ///< keep the wells whose tool_status_warning is 1 (Chinese views only)
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &get_well_ex1_req::opuser), json::F("opuser_uuid", &get_well_ex1_req::opuser_uuid),
        json::F("Wellname", &get_well_ex1_req::Wellname), json::F("index", &get_well_ex1_req::index),
        json::F("count", &get_well_ex1_req::count), json::F("BeginTime", &get_well_ex1_req::BeginTime),
        json::F("EndTime", &get_well_ex1_req::EndTime), json::F("checked", &get_well_ex1_req::checked),
        json::F("if_warn", &get_well_ex1_req::if_warn));
};

/// One row of the paged register views (also built by the field-service well filter).
struct wellExData {
    std::string wellNameSource;
    std::string wellstate;  ///< "在线"/"离线" or "online"/"offline"
    std::string welltime;   ///< creation time in the acting user's date form
    std::string welloperator;
    bool rt_flag = false;
    bool es_flag = false;
    std::string upload_user;  ///< the uploading cloud account (Chinese views with the warning filter)
    bool tsw = false;         ///< instrument-warning flag
    static constexpr auto kJson = std::make_tuple(
        json::F("wellNameSource", &wellExData::wellNameSource), json::F("wellstate", &wellExData::wellstate),
        json::F("welltime", &wellExData::welltime), json::F("welloperator", &wellExData::welloperator),
        json::F("rt_flag", &wellExData::rt_flag), json::F("es_flag", &wellExData::es_flag),
        json::F("upload_user", &wellExData::upload_user), json::F("tsw", &wellExData::tsw));
};

/// Answer of the paged register views.
struct GetWellExResp {
    List<wellExData> data;   ///< null when the page has no row
    std::int64_t total = 0;  ///< every matching well
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetWellExResp::data), json::F("total", &GetWellExResp::total));
};

/// One well of the register: the row of the online wells page and of the register reader.
struct wellData {
    std::int64_t wellID = 0;
    std::string wellNameSource;  ///< the name users know the well by
    std::string wellName;        ///< the name of the well's own database
    std::string wellstate;
    std::string welltime;
    std::string wellip;
    std::string welloperator;
    bool rt_flag = false;  ///< the well's database holds decoded measurements
    bool es_flag = false;  ///< an engineering-service record names its personnel
    std::string Cloud_account;
    std::int64_t service_type = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("wellID", &wellData::wellID), json::F("wellNameSource", &wellData::wellNameSource),
                        json::F("wellName", &wellData::wellName), json::F("wellstate", &wellData::wellstate),
                        json::F("welltime", &wellData::welltime), json::F("wellip", &wellData::wellip),
                        json::F("welloperator", &wellData::welloperator), json::F("rt_flag", &wellData::rt_flag),
                        json::F("es_flag", &wellData::es_flag), json::F("Cloud_account", &wellData::Cloud_account),
                        json::F("service_type", &wellData::service_type));
};

/// Request of the online wells page.
struct GetWellData {
    std::string opuser;
    std::string opuser_uuid;
    std::string id;  ///< part of the well's name, when not empty
    std::int32_t index = 0;
    std::int32_t count = 0;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &GetWellData::opuser), json::F("opuser_uuid", &GetWellData::opuser_uuid),
        json::F("id", &GetWellData::id), json::F("index", &GetWellData::index), json::F("count", &GetWellData::count));
};

/// Answer of the online wells page.
struct GetWellDataResp {
    List<wellData> data;
    std::int64_t total = 0;  ///< online wells that were read
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetWellDataResp::data), json::F("total", &GetWellDataResp::total));
};

/// Request of the series-warning exports; the well-name picker reads its `opuser`.
struct getSeriesWarningCsv_req {
    std::string opuser;
    std::string opuser_uuid;
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &getSeriesWarningCsv_req::opuser),
                                                  json::F("opuser_uuid", &getSeriesWarningCsv_req::opuser_uuid));
};

/// One entry of the well-name picker: a selection list's value and label, both the well's name.
struct GetWellNamesResp {
    std::string value;
    std::string label;
    static constexpr auto kJson =
        std::make_tuple(json::F("value", &GetWellNamesResp::value), json::F("label", &GetWellNamesResp::label));
};

/// Answer of the fleet summary.
struct getWellAnalysisResultResp {
    std::int64_t well_online = 0;
    std::int64_t well_offline = 0;
    std::int64_t mwd = 0;  ///< test-type records counted as inclination
    std::int64_t near_bit = 0;
    std::int64_t resistivity = 0;
    std::int64_t gamma1 = 0;  ///< probe-based azimuth gamma
    std::int64_t gamma2 = 0;  ///< collar-based azimuth gamma
    std::string context;      ///< batteries of each online well with their hours of use
    static constexpr auto kJson = std::make_tuple(
        json::F("well_online", &getWellAnalysisResultResp::well_online),
        json::F("well_offline", &getWellAnalysisResultResp::well_offline),
        json::F("mwd", &getWellAnalysisResultResp::mwd), json::F("near_bit", &getWellAnalysisResultResp::near_bit),
        json::F("resistivity", &getWellAnalysisResultResp::resistivity),
        json::F("gamma1", &getWellAnalysisResultResp::gamma1), json::F("gamma2", &getWellAnalysisResultResp::gamma2),
        json::F("context", &getWellAnalysisResultResp::context));
};

}  // namespace vesk::model
