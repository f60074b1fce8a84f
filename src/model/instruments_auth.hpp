#pragma once
// Records of the instrument authorization register and of its position history.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "model/json.hpp"

namespace vesk::model {

/// PostAuthReq: one add (1), change (2) or delete (3) of an authorization record.
struct PostAuthReq {
    std::string opuser;
    std::string opuser_uuid;
    std::int32_t oper_type = 0;
    std::string id;  ///< the record's ID in decimal digits (change, delete)
    std::string series;
    std::string instrument_id;
    std::string auth_date;  ///< replaced by the server time
    std::string expire_date;
    std::string area_code;
    std::string country;
    std::string longitude;
    std::string latitude;
    std::string auth_count;  ///< the record's current count in decimal digits
    std::string auth_mark;
    std::string authorizer;
    std::string applicanter;
    std::string note;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &PostAuthReq::opuser), json::F("opuser_uuid", &PostAuthReq::opuser_uuid),
        json::F("oper_type", &PostAuthReq::oper_type), json::F("id", &PostAuthReq::id),
        json::F("series", &PostAuthReq::series), json::F("instrument_id", &PostAuthReq::instrument_id),
        json::F("auth_date", &PostAuthReq::auth_date), json::F("expire_date", &PostAuthReq::expire_date),
        json::F("area_code", &PostAuthReq::area_code), json::F("country", &PostAuthReq::country),
        json::F("longitude", &PostAuthReq::longitude), json::F("latitude", &PostAuthReq::latitude),
        json::F("auth_count", &PostAuthReq::auth_count), json::F("auth_mark", &PostAuthReq::auth_mark),
        json::F("authorizer", &PostAuthReq::authorizer), json::F("applicanter", &PostAuthReq::applicanter),
        json::F("note", &PostAuthReq::note));
};

/// batchAuthReqData: one instrument of a renewal.
struct batchAuthReqData {
    std::string series;
    std::string instrument_id;
    std::string auth_count;
    std::string auth_mark;  ///< accepted, not used
    static constexpr auto kJson = std::make_tuple(
        json::F("series", &batchAuthReqData::series), json::F("instrument_id", &batchAuthReqData::instrument_id),
        json::F("auth_count", &batchAuthReqData::auth_count), json::F("auth_mark", &batchAuthReqData::auth_mark));
};

/// batchAuthReq: the renewal of many records with one expiry.
struct batchAuthReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string authorizer;
    std::string Auth_date;  ///< never read from the request; the mirror's copy holds the renewal time
    std::string expire_date;
    std::vector<batchAuthReqData> auth_data;
    std::string applicanter;
    std::string note;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &batchAuthReq::opuser), json::F("opuser_uuid", &batchAuthReq::opuser_uuid),
        json::F("authorizer", &batchAuthReq::authorizer), json::F("Auth_date", &batchAuthReq::Auth_date),
        json::F("expire_date", &batchAuthReq::expire_date), json::F("auth_data", &batchAuthReq::auth_data),
        json::F("applicanter", &batchAuthReq::applicanter), json::F("note", &batchAuthReq::note));
};

/// getAuthReq: a page of the register, filtered by parts of the series number and instrument id.
struct getAuthReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string id;   ///< part of the series number
    std::string iid;  ///< part of the instrument id
    std::int32_t index = 0;
    std::int32_t count = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &getAuthReq::opuser), json::F("opuser_uuid", &getAuthReq::opuser_uuid),
                        json::F("id", &getAuthReq::id), json::F("iid", &getAuthReq::iid),
                        json::F("index", &getAuthReq::index), json::F("count", &getAuthReq::count));
};

/// GetAuthRespData: one record, every column as text.
struct GetAuthRespData {
    std::string id;
    std::string series;
    std::string instrument_id;
    std::string auth_date;
    std::string expire_date;
    std::string area_code;
    std::string country;
    std::string longitude;
    std::string latitude;
    std::string auth_count;
    std::string auth_mark;
    std::string authorizer;
    std::string applicanter;
    std::string note;
    static constexpr auto kJson = std::make_tuple(
        json::F("id", &GetAuthRespData::id), json::F("series", &GetAuthRespData::series),
        json::F("instrument_id", &GetAuthRespData::instrument_id), json::F("auth_date", &GetAuthRespData::auth_date),
        json::F("expire_date", &GetAuthRespData::expire_date), json::F("area_code", &GetAuthRespData::area_code),
        json::F("country", &GetAuthRespData::country), json::F("longitude", &GetAuthRespData::longitude),
        json::F("latitude", &GetAuthRespData::latitude), json::F("auth_count", &GetAuthRespData::auth_count),
        json::F("auth_mark", &GetAuthRespData::auth_mark), json::F("authorizer", &GetAuthRespData::authorizer),
        json::F("applicanter", &GetAuthRespData::applicanter), json::F("note", &GetAuthRespData::note));
};

struct GetAuthResp {
    List<GetAuthRespData> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &GetAuthResp::data), json::F("total", &GetAuthResp::total));
};

/// getAuthHisPosReq: a page of the position history.
struct getAuthHisPosReq {
    std::string opuser;
    std::string opuser_uuid;
    std::string sid;  ///< part of the series number
    std::string iid;  ///< part of the instrument id
    std::int32_t index = 0;
    std::int32_t count = 0;
    static constexpr auto kJson = std::make_tuple(
        json::F("opuser", &getAuthHisPosReq::opuser), json::F("opuser_uuid", &getAuthHisPosReq::opuser_uuid),
        json::F("sid", &getAuthHisPosReq::sid), json::F("iid", &getAuthHisPosReq::iid),
        json::F("index", &getAuthHisPosReq::index), json::F("count", &getAuthHisPosReq::count));
};

/// getAuthHisPosRespD: one authorization with its place of use; the four place-of-use numbers
/// with two decimals.
struct getAuthHisPosRespD {
    std::string series;
    std::string instrument_id;
    std::string auth_date;
    std::string expire_date;
    std::string longitude;
    std::string latitude;
    std::string auth_mark;
    std::string authorizer;
    std::string report_longitude;
    std::string report_latitude;
    std::string ReportLongitudeX;
    std::string ReportLatitudeY;
    std::string wellname;
    static constexpr auto kJson = std::make_tuple(
        json::F("series", &getAuthHisPosRespD::series), json::F("instrument_id", &getAuthHisPosRespD::instrument_id),
        json::F("auth_date", &getAuthHisPosRespD::auth_date), json::F("expire_date", &getAuthHisPosRespD::expire_date),
        json::F("longitude", &getAuthHisPosRespD::longitude), json::F("latitude", &getAuthHisPosRespD::latitude),
        json::F("auth_mark", &getAuthHisPosRespD::auth_mark), json::F("authorizer", &getAuthHisPosRespD::authorizer),
        json::F("report_longitude", &getAuthHisPosRespD::report_longitude),
        json::F("report_latitude", &getAuthHisPosRespD::report_latitude),
        json::F("x", &getAuthHisPosRespD::ReportLongitudeX), json::F("y", &getAuthHisPosRespD::ReportLatitudeY),
        json::F("wellname", &getAuthHisPosRespD::wellname));
};

struct getAuthHisPosResp {
    List<getAuthHisPosRespD> data;
    std::int64_t total = 0;
    static constexpr auto kJson =
        std::make_tuple(json::F("data", &getAuthHisPosResp::data), json::F("total", &getAuthHisPosResp::total));
};

/// getAuthorizePosCsvReq: the position export's filter; it names no user.
struct getAuthorizePosCsvReq {
    std::string sid;
    std::string iid;
    static constexpr auto kJson =
        std::make_tuple(json::F("sid", &getAuthorizePosCsvReq::sid), json::F("iid", &getAuthorizePosCsvReq::iid));
};

/// GetAuthPosCsvResp: the workbook's name in the download folder.
struct GetAuthPosCsvResp {
    std::string fileId;
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &GetAuthPosCsvResp::fileId));
};

}  // namespace vesk::model
