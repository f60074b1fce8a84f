#pragma once
// Records of the fleet analytics: series-merge settings, mean time between failures, fault rate,
// and the answer shared by the analytics exports.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// The answer of the analytics exports: the export file's name in the download folder, or "".
struct MhExportResp {
    std::string fileId;
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &MhExportResp::fileId));
};

// ---- Series-merge settings ----

/// One series-merge setting: the old series numbers joined by "," and the number they show under.
struct msSetting {
    std::int32_t id = 0;         ///< the row's ID
    std::string series_num;      ///< old series numbers, as stored
    std::string series_num_new;  ///< the new series number
    static constexpr auto kJson =
        std::make_tuple(json::F("id", &msSetting::id), json::F("series_num", &msSetting::series_num),
                        json::F("series_num_new", &msSetting::series_num_new));
};

/// getMsSetting: whose MTBF merge settings to read.
struct getMsSettingReq {
    std::string op_user;
    static constexpr auto kJson = std::make_tuple(json::F("op_user", &getMsSettingReq::op_user));
};

/// getFrSetting: whose fault-rate merge settings to read.
struct getMhSettingReq {
    std::string op_user;
    static constexpr auto kJson = std::make_tuple(json::F("op_user", &getMhSettingReq::op_user));
};

/// The settings of one user in reading order; null when there are none or they cannot be read.
struct getMsSettingResp {
    List<msSetting> data;
    static constexpr auto kJson = std::make_tuple(json::F("data", &getMsSettingResp::data));
};

/// postMsSetting and postFrSetting: `oper_type` 1 adds, 2 changes, 3 deletes (by `id` and `op_user`).
struct postMsSettingReq {
    std::string op_user;
    std::int32_t id = 0;
    std::string series_num;
    std::string series_num_new;
    std::int32_t oper_type = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("op_user", &postMsSettingReq::op_user), json::F("id", &postMsSettingReq::id),
                        json::F("series_num", &postMsSettingReq::series_num),
                        json::F("series_num_new", &postMsSettingReq::series_num_new),
                        json::F("oper_type", &postMsSettingReq::oper_type));
};

/// 0 done or nothing to do, -1 the statement failed.
struct postMsSettingResp {
    std::int32_t r = -1;
    static constexpr auto kJson = std::make_tuple(json::F("r", &postMsSettingResp::r));
};

// ---- Mean time between failures ----

struct GetMsReq {
    std::string type;   ///< decoded and not used
    std::string value;  ///< part of the (merged) series number; empty for all
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string op_user;  ///< whose MTBF merge settings apply
    static constexpr auto kJson = std::make_tuple(
        json::F("type", &GetMsReq::type), json::F("value", &GetMsReq::value), json::F("index", &GetMsReq::index),
        json::F("count", &GetMsReq::count), json::F("op_user", &GetMsReq::op_user));
};

/// One series, or one merged group under its new series number.
struct GetMsRespData {
    std::string series;
    std::int32_t repairCnt = 0;  ///< faults
    std::int32_t totalTime = 0;  ///< working hours
    std::int32_t mtbfTime = 0;   ///< hours between failures
    static constexpr auto kJson =
        std::make_tuple(json::F("series", &GetMsRespData::series), json::F("repairCnt", &GetMsRespData::repairCnt),
                        json::F("totalTime", &GetMsRespData::totalTime), json::F("mtbfTime", &GetMsRespData::mtbfTime));
};

struct GetMsResp {
    List<GetMsRespData> data;  ///< null when the page holds no row
    std::int32_t total = 0;    ///< rows after merging and filtering
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetMsResp::data), json::F("total", &GetMsResp::total));
};

struct MsExportReq {
    std::string seriesNum;
    std::string op_user;
    static constexpr auto kJson =
        std::make_tuple(json::F("seriesNum", &MsExportReq::seriesNum), json::F("op_user", &MsExportReq::op_user));
};

// ---- Fault rate ----

struct getFaultRateReq {
    std::string series;  ///< part of the stored series number; empty for all
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string op_user;  ///< whose fault-rate merge settings apply
    static constexpr auto kJson =
        std::make_tuple(json::F("series", &getFaultRateReq::series), json::F("index", &getFaultRateReq::index),
                        json::F("count", &getFaultRateReq::count), json::F("op_user", &getFaultRateReq::op_user));
};

struct faultRateExportReq {
    std::string series;
    std::string op_user;
    static constexpr auto kJson = std::make_tuple(json::F("series", &faultRateExportReq::series),
                                                  json::F("op_user", &faultRateExportReq::op_user));
};

/// One series, or one merged group under its new series number.
struct faultRate {
    std::string series;
    std::int32_t repairCnt = 0;  ///< faults
    std::string total_footage;   ///< footage in units of 10,000 m
    std::string rate;            ///< faults per 10,000 m
    double tfootage = 0;         ///< footage in metres; not answered
    static constexpr auto kJson =
        std::make_tuple(json::F("series", &faultRate::series), json::F("repairCnt", &faultRate::repairCnt),
                        json::F("total_footage", &faultRate::total_footage), json::F("rate", &faultRate::rate));
};

struct getFaultRateResp {
    List<faultRate> data;    ///< null when the page holds no entry
    std::int32_t total = 0;  ///< entries after filtering and merging
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &getFaultRateResp::data), json::F("total", &getFaultRateResp::total));
};

}  // namespace vesk::model
