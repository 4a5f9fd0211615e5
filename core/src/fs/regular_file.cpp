#include "fs/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace ombrivale::fs {
namespace {

class FileErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "ombrivale.fs"; }
    std::string message(int code) const override {
        switch (static_cast<FileError>(code)) {
            case FileError::NotRegular: return "não é um arquivo comum";
            case FileError::TooLarge: return "arquivo grande demais";
        }
        return "erro de arquivo " + std::to_string(code);
    }
};

}  // namespace

const std::error_category& file_error_category() {
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError error) { return {static_cast<int>(error), file_error_category()}; }

std::expected<int, std::error_code> open_regular_file(const std::filesystem::path& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    struct stat st {};
    std::error_code refused;
    if (::fstat(fd, &st) != 0)
        refused = std::error_code(errno, std::generic_category());
    else if (S_ISDIR(st.st_mode))
        refused = std::make_error_code(std::errc::is_a_directory);
    else if (!S_ISREG(st.st_mode))
        refused = FileError::NotRegular;
    if (!refused) return fd;
    ::close(fd);
    return std::unexpected(refused);
}

}  // namespace ombrivale::fs
