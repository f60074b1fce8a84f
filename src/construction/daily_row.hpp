#pragma once
// The row record of the daily measurement lists.
#include <string>

namespace vesk::model {

/// One row of a daily table: the reading's normalised time and its four values as text.
struct Cmr_input_record_ex {
    std::string time;
    std::string v1;
    std::string v2;
    std::string v3;
    std::string v4;
};

}  // namespace vesk::model
