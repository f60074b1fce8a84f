/*
 * Reads the Linux link /proc/self/exe without throwing; a failed read or a path without a folder
 * comes back as error text.
 */
#include "base/module_path.hpp"

#include <system_error>

namespace vesk::base {

ModulePath GetModuleCurrentPath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {{}, ec.message()};
    if (!exe.has_parent_path()) return {{}, "no folder in executable path " + exe.string()};
    return {exe.parent_path(), {}};
}

}  // namespace vesk::base
