/*
 * Resolves /proc/self/exe to its canonical path and swaps in `name`; for example, /opt/a/bin/x
 * with "y" gives /opt/a/bin/y.
 */
#include "platform/sibling_exe.h"

#include <system_error>

namespace ombrivale::platform {

Result<std::filesystem::path> sibling_exe(std::string_view name) {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return fail(error.message());
    return exe.replace_filename(name);
}

}  // namespace ombrivale::platform
