#pragma once
// Records of the instrument life-cycle registers: repair and note records, firmware-version
// records and the wells an instrument served.
#include <cstdint>
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// postLcmReq: one add (1), update (2) or delete (3) of a repair record.
struct postLcmReq {
    std::string opuser;
    std::string opuser_uuid;
    std::int32_t oper_type = 0;
    std::string id;  ///< the record's ID in decimal digits (update, delete); a JSON number is not taken
    std::string series;
    std::string instrument_id;
    std::string repair_cnt;    ///< decimal integer
    std::string repair_level;  ///< decimal integer
    std::string applicanter;
    std::string note;
    std::string time;  ///< ignored: the server's time is stored
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &postLcmReq::opuser), json::F("opuser_uuid", &postLcmReq::opuser_uuid),
        json::F("oper_type", &postLcmReq::oper_type), json::F("id", &postLcmReq::id),
        json::F("series", &postLcmReq::series), json::F("instrument_id", &postLcmReq::instrument_id),
        json::F("repair_cnt", &postLcmReq::repair_cnt), json::F("repair_level", &postLcmReq::repair_level),
        json::F("applicanter", &postLcmReq::applicanter), json::F("note", &postLcmReq::note),
        json::F("time", &postLcmReq::time));
};

/// postLcmReq_ex: one add, update or delete of a note record.
struct postLcmReq_ex {
    std::string opuser;
    std::string opuser_uuid;
    std::int32_t oper_type = 0;
    std::string id;
    std::string series;
    std::string instrument_id;
    std::string op_user;  ///< the note's writer, stored as given
    std::string note;
    std::string time;  ///< ignored
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &postLcmReq_ex::opuser), json::F("opuser_uuid", &postLcmReq_ex::opuser_uuid),
        json::F("oper_type", &postLcmReq_ex::oper_type), json::F("id", &postLcmReq_ex::id),
        json::F("series", &postLcmReq_ex::series), json::F("instrument_id", &postLcmReq_ex::instrument_id),
        json::F("op_user", &postLcmReq_ex::op_user), json::F("note", &postLcmReq_ex::note),
        json::F("time", &postLcmReq_ex::time));
};

/// getLcmReq: a page of the repair or note records; empty fields filter nothing.
struct getLcmReq {
    std::string opuser;  ///< selects the display settings
    std::string opuser_uuid;
    std::string sid;  ///< part of the series number
    std::string iid;  ///< part of the instrument id
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string beginTime;  ///< exclusive lower bound of the record time
    std::string endTime;    ///< exclusive upper bound of the record time
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &getLcmReq::opuser), json::F("opuser_uuid", &getLcmReq::opuser_uuid),
                        json::F("sid", &getLcmReq::sid), json::F("iid", &getLcmReq::iid),
                        json::F("index", &getLcmReq::index), json::F("count", &getLcmReq::count),
                        json::F("beginTime", &getLcmReq::beginTime), json::F("endTime", &getLcmReq::endTime));
};

/// GetLcmRespData: one repair record (also gathered for a well's instrument warnings).
struct GetLcmRespData {
    std::string id;
    std::string series;
    std::string instrument_id;
    std::string repair_cnt;
    std::string repair_level;
    std::string applicanter;
    std::string note;
    std::string time;         ///< in the acting user's date form
    bool if_show_op = false;  ///< the last add or update is less than 12 hours old
    static constexpr auto kJson = std::make_tuple(
        json::F("id", &GetLcmRespData::id), json::F("series", &GetLcmRespData::series),
        json::F("instrument_id", &GetLcmRespData::instrument_id), json::F("repair_cnt", &GetLcmRespData::repair_cnt),
        json::F("repair_level", &GetLcmRespData::repair_level), json::F("applicanter", &GetLcmRespData::applicanter),
        json::F("note", &GetLcmRespData::note), json::F("time", &GetLcmRespData::time),
        json::F("if_show_op", &GetLcmRespData::if_show_op));
};

/// GetLcmRespData_ex: one note record.
struct GetLcmRespData_ex {
    std::string id;
    std::string series;
    std::string instrument_id;
    std::string op_user;
    std::string note;
    std::string time;
    bool if_show_op = false;
    static constexpr auto kJson = std::make_tuple(
        json::F("id", &GetLcmRespData_ex::id), json::F("series", &GetLcmRespData_ex::series),
        json::F("instrument_id", &GetLcmRespData_ex::instrument_id), json::F("op_user", &GetLcmRespData_ex::op_user),
        json::F("note", &GetLcmRespData_ex::note), json::F("time", &GetLcmRespData_ex::time),
        json::F("if_show_op", &GetLcmRespData_ex::if_show_op));
};

struct GetLcmResp {
    List<GetLcmRespData> data;  ///< null when the page holds no record
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetLcmResp::data), json::F("total", &GetLcmResp::total));
};

struct GetLcmResp_ex {
    List<GetLcmRespData_ex> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetLcmResp_ex::data), json::F("total", &GetLcmResp_ex::total));
};

/// postLcmDeviceReq: one add, update or delete of a firmware-version record.
struct postLcmDeviceReq {
    std::string opuser;
    std::string opuser_uuid;
    std::int32_t oper_type = 0;
    std::string id;
    std::string series;
    std::string instrument_id;
    std::string ver;
    std::string op_user;  ///< stored; independent of opuser
    std::string op_time;  ///< ignored: the server's time is stored
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &postLcmDeviceReq::opuser), json::F("opuser_uuid", &postLcmDeviceReq::opuser_uuid),
        json::F("oper_type", &postLcmDeviceReq::oper_type), json::F("id", &postLcmDeviceReq::id),
        json::F("series", &postLcmDeviceReq::series), json::F("instrument_id", &postLcmDeviceReq::instrument_id),
        json::F("ver", &postLcmDeviceReq::ver), json::F("op_user", &postLcmDeviceReq::op_user),
        json::F("op_time", &postLcmDeviceReq::op_time));
};

/// getLcmDeviceReq: a page of the firmware-version records.
struct getLcmDeviceReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string sid;
    std::string iid;
    std::int32_t index = 0;
    std::int32_t count = 0;
    std::string beginTime;
    std::string endTime;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &getLcmDeviceReq::opuser), json::F("opuser_uuid", &getLcmDeviceReq::opuser_uuid),
        json::F("sid", &getLcmDeviceReq::sid), json::F("iid", &getLcmDeviceReq::iid),
        json::F("index", &getLcmDeviceReq::index), json::F("count", &getLcmDeviceReq::count),
        json::F("beginTime", &getLcmDeviceReq::beginTime), json::F("endTime", &getLcmDeviceReq::endTime));
};

struct GetLcmDeviceRespData {
    std::string id;
    std::string series;
    std::string instrument_id;
    std::string ver;
    std::string op_user;
    std::string op_time;      ///< in the acting user's date form
    bool if_warning = false;  ///< the column holds 1
    static constexpr auto kJson = std::make_tuple(
        json::F("id", &GetLcmDeviceRespData::id), json::F("series", &GetLcmDeviceRespData::series),
        json::F("instrument_id", &GetLcmDeviceRespData::instrument_id), json::F("ver", &GetLcmDeviceRespData::ver),
        json::F("op_user", &GetLcmDeviceRespData::op_user), json::F("op_time", &GetLcmDeviceRespData::op_time),
        json::F("if_warning", &GetLcmDeviceRespData::if_warning));
};

struct GetLcmDeviceResp {
    List<GetLcmDeviceRespData> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetLcmDeviceResp::data), json::F("total", &GetLcmDeviceResp::total));
};

/// GetLcmMssReq: a page of the maintenance results of one instrument; empty fields filter nothing.
struct GetLcmMssReq {
    std::string opuser;  ///< handed to the construction record reader
    std::string opuser_uuid;
    std::string sid;  ///< the series number, exactly
    std::string iid;  ///< the instrument id, exactly
    std::int32_t index = 0;
    std::int32_t count = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &GetLcmMssReq::opuser), json::F("opuser_uuid", &GetLcmMssReq::opuser_uuid),
                        json::F("sid", &GetLcmMssReq::sid), json::F("iid", &GetLcmMssReq::iid),
                        json::F("index", &GetLcmMssReq::index), json::F("count", &GetLcmMssReq::count));
};

/// GetLcmMssRespData: one run of the instrument in a well.
struct GetLcmMssRespData {
    std::string wellname;
    std::string workTime;       ///< as stored
    std::string totalWorkTime;  ///< as stored
    float totalFootage = 0;     ///< rounded to 2 decimals
    std::string sp;             ///< the well's service personnel
    static constexpr auto kJson = std::make_tuple(
        json::F("wellname", &GetLcmMssRespData::wellname), json::F("workTime", &GetLcmMssRespData::workTime),
        json::F("totalWorkTime", &GetLcmMssRespData::totalWorkTime),
        json::F("totalFootage", &GetLcmMssRespData::totalFootage), json::F("sp", &GetLcmMssRespData::sp));
};

struct GetLcmMssResp {
    List<GetLcmMssRespData> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetLcmMssResp::data), json::F("total", &GetLcmMssResp::total));
};

}  // namespace vesk::model
