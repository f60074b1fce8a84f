#pragma once
// Statements of the shared readers.
namespace vesk::shared::sql {

/// getWellData, newest registration first (of equal time the last registered first).
inline constexpr const char* kWellDataDesc =
    "select [WELLNameSource],[WELLName],[stats],[CreateTableTime],COALESCE([IPADDR],''),"
    "COALESCE([Operator],''),COALESCE([ClOUDACCOUNT],''),[service_type] from [WellInformation] "
    "order by [CreateTableTime] desc,[ID] desc";
/// getWellData, oldest registration first (of equal time the first registered first).
inline constexpr const char* kWellDataAsc =
    "select [WELLNameSource],[WELLName],[stats],[CreateTableTime],COALESCE([IPADDR],''),"
    "COALESCE([Operator],''),COALESCE([ClOUDACCOUNT],''),[service_type] from [WellInformation] "
    "order by [CreateTableTime] asc,[ID] asc";

}  // namespace vesk::shared::sql
