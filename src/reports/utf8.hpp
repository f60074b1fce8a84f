#pragma once
// The reports measure, split and draw text by code points with the model's UTF-8 rules.
#include "model/utf8.hpp"

namespace vesk::reports {

using model::DecodeUtf8;
using model::EncodeUtf8;

}  // namespace vesk::reports
