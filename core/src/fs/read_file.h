#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace ombrivale::fs {

// The whole content of the data file at `path`, opened as `open_regular_file` does, so a FIFO or a
// device in its place is refused at once. A file longer than `max_bytes` is `FileError::TooLarge`
// and is not read further. The error is the operating system's otherwise, so a caller can tell a
// missing file (`std::errc::no_such_file_or_directory`) from one it cannot read.
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace ombrivale::fs
