#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <system_error>

#include "fs/descriptor.h"

namespace ombrivale::fs {

// Why a data file was refused when the operating system itself had nothing against it.
enum class FileError {
    // A FIFO, a device or a socket where a data file belongs.
    NotRegular = 1,
    // More bytes than the file's format can hold.
    TooLarge,
};

const std::error_category& file_error_category();
std::error_code make_error_code(FileError error);

// Opens a data file of ours with `flags` (O_CLOEXEC, O_NONBLOCK and O_NOCTTY added) and `mode` for
// a file it creates. Anything but a regular file is refused once open: a folder as
// `std::errc::is_a_directory`, anything else as `FileError::NotRegular`. The non-blocking open is
// what keeps a FIFO put in the file's place from hanging the program, whether or not a writer or
// reader is at its other end.
std::expected<UniqueFd, std::error_code> open_regular_file(const std::filesystem::path& path, int flags,
                                                           mode_t mode = 0);

}  // namespace ombrivale::fs

template <>
struct std::is_error_code_enum<ombrivale::fs::FileError> : std::true_type {};
