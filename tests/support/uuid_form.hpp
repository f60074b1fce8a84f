#pragma once
#include <string_view>

namespace vesk::test {

/// True for the 36-character text of a version-4 UUID: lowercase hex in groups 8-4-4-4-12, the
/// version digit 4 and a variant digit of 8, 9, a or b.
inline bool IsUuidV4(std::string_view id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return id[14] == '4' && (id[19] == '8' || id[19] == '9' || id[19] == 'a' || id[19] == 'b');
}

}  // namespace vesk::test
