#pragma once

namespace vesk::core {

/// The face a route answers in: Chinese routes, or their `_en` twins.
enum class Lang { kZh, kEn };

}  // namespace vesk::core
