#pragma once
// The engineering-service record of a well, stored by another program as JSON documents, with the
// requests and answers of the routes that show it and export it.
#include <string>
#include <tuple>

#include "model/json.hpp"

namespace vesk::model {

/// One engineering-service record: the members of a stored document, in answer order. The seven
/// two-decimal members (DesignDepth, WellDeviation, DesignOrientation,
/// Length_of_horizontal_section, Rate, Instrument_angle_difference,
/// Angle_difference_of_drilling_tool) are numbers held as text.
struct EngineeringServices {
    std::string wellCreateTime;  ///< creation time of the stored row (workbook only; never in JSON)
    std::string Wellname;
    std::string Locale;
    std::string ServiceType;
    std::string ClientName;
    std::string DrillingCrewName;
    std::string DrillingCrewCompany;
    std::string Welltype;
    std::string OpUser;
    std::string WorkState;
    std::string SpecialNote;
    std::string DesignDepth;        ///< m
    std::string WellDeviation;      ///< °
    std::string DesignOrientation;  ///< °
    std::string LongitudeLatitude;
    std::string GTBTDIP;
    std::string Length_of_horizontal_section;  ///< m
    std::string Rate;                          ///< %
    std::string DrillingTimes;
    std::string Instrument_angle_difference;        ///< °
    std::string Angle_difference_of_drilling_tool;  ///< °
    std::string MudType;
    float MudDensity = 0;              ///< g/cm^3
    float MudViscosity = 0;            ///< s
    float OutputVolume = 0;            ///< L/s
    float Sediment_concentration = 0;  ///< %
    float Screw_curvature = 0;         ///< °
    float LoopTime = 0;                ///< h
    float EntryWellDepth = 0;          ///< m
    float TotalFootage = 0;            ///< m
    std::string BHA;
    std::string InstrumentCombination;
    float MaxPressure = 0;  ///< stored in MPa
    float MaxTemp = 0;      ///< stored in ℃
    using E = EngineeringServices;
    static constexpr auto kJson = std::make_tuple(
        json::F("Wellname", &E::Wellname), json::F("Locale", &E::Locale), json::F("ServiceType", &E::ServiceType),
        json::F("ClientName", &E::ClientName), json::F("DrillingCrewName", &E::DrillingCrewName),
        json::F("DrillingCrewCompany", &E::DrillingCrewCompany), json::F("Welltype", &E::Welltype),
        json::F("OpUser", &E::OpUser), json::F("WorkState", &E::WorkState), json::F("SpecialNote", &E::SpecialNote),
        json::F("DesignDepth", &E::DesignDepth), json::F("WellDeviation", &E::WellDeviation),
        json::F("DesignOrientation", &E::DesignOrientation), json::F("LongitudeLatitude", &E::LongitudeLatitude),
        json::F("GTBTDIP", &E::GTBTDIP), json::F("Length_of_horizontal_section", &E::Length_of_horizontal_section),
        json::F("Rate", &E::Rate), json::F("DrillingTimes", &E::DrillingTimes),
        json::F("Instrument_angle_difference", &E::Instrument_angle_difference),
        json::F("Angle_difference_of_drilling_tool", &E::Angle_difference_of_drilling_tool),
        json::F("MudType", &E::MudType), json::F("MudDensity", &E::MudDensity),
        json::F("MudViscosity", &E::MudViscosity), json::F("OutputVolume", &E::OutputVolume),
        json::F("Sediment_concentration", &E::Sediment_concentration), json::F("Screw_curvature", &E::Screw_curvature),
        json::F("LoopTime", &E::LoopTime), json::F("EntryWellDepth", &E::EntryWellDepth),
        json::F("TotalFootage", &E::TotalFootage), json::F("BHA", &E::BHA),
        json::F("InstrumentCombination", &E::InstrumentCombination), json::F("MaxPressure", &E::MaxPressure),
        json::F("MaxTemp", &E::MaxTemp));
};

/// Request of getEs.
struct getEsReq {
    std::string opuser;       ///< the acting user: display settings
    std::string opuser_uuid;  ///< not read
    std::string Wellname;     ///< the well as users name it
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &getEsReq::opuser), json::F("opuser_uuid", &getEsReq::opuser_uuid),
                        json::F("Wellname", &getEsReq::Wellname));
};

/// Request of getWellWorkingCondition.
struct getWellWorkingConditionReq {
    std::string opuser;       ///< the acting user: display settings
    std::string opuser_uuid;  ///< not read
    std::string wellname;     ///< the well as users name it
    static constexpr auto kJson = std::make_tuple(json::F("opuser", &getWellWorkingConditionReq::opuser),
                                                  json::F("opuser_uuid", &getWellWorkingConditionReq::opuser_uuid),
                                                  json::F("wellname", &getWellWorkingConditionReq::wellname));
};

/// Answer of getWellWorkingCondition: the record with the coordinates last reported in the
/// well's own database (empty when not found).
struct wellWorkingCondition {
    EngineeringServices es;
    std::string report_longitude;    ///< [1008] of WELLBASETABLE
    std::string report_latitude;     ///< [1009] of WELLBASETABLE
    std::string report_longitude_x;  ///< [6756] of ENGINEERSERVICES
    std::string report_latitude_y;   ///< [6757] of ENGINEERSERVICES
    static constexpr auto kJson = std::make_tuple(
        json::F("es", &wellWorkingCondition::es), json::F("report_longitude", &wellWorkingCondition::report_longitude),
        json::F("report_latitude", &wellWorkingCondition::report_latitude),
        json::F("report_longitude_x", &wellWorkingCondition::report_longitude_x),
        json::F("report_latitude_y", &wellWorkingCondition::report_latitude_y));
};

/// Request of getEsCsv and getEsCsv_en.
struct getEsCsvReq {
    std::string opuser;       ///< the acting user: display settings and restricted-account scope
    std::string opuser_uuid;  ///< not read
    std::string Wellname;     ///< part of a well name; empty for all
    std::string BeginTime;    ///< time bounds (both strict), used only when both are given
    std::string EndTime;
    static constexpr auto kJson =
        std::make_tuple(json::F("opuser", &getEsCsvReq::opuser), json::F("opuser_uuid", &getEsCsvReq::opuser_uuid),
                        json::F("Wellname", &getEsCsvReq::Wellname), json::F("BeginTime", &getEsCsvReq::BeginTime),
                        json::F("EndTime", &getEsCsvReq::EndTime));
};

/// Answer of getEsCsv and getEsCsv_en: the workbook's name in the download folder.
struct getExCsvResp {
    std::string fileId;
    static constexpr auto kJson = std::make_tuple(json::F("fileId", &getExCsvResp::fileId));
};

}  // namespace vesk::model
