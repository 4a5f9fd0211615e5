#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace ombrivale::fs {

// The whole content of the file at `path`, read through a descriptor that a process started
// meanwhile does not inherit. The error is the operating system's, so a caller can tell a missing
// file (`std::errc::no_such_file_or_directory`) from one it cannot read.
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path);

}  // namespace ombrivale::fs
