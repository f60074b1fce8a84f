#pragma once

namespace vesk::base {

/// The face a route answers in: Chinese routes, or their `_en` twins.
enum class Lang { kZh, kEn };

}  // namespace vesk::base
