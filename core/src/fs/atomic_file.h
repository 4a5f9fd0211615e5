#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>

#include "error/error.h"
#include "fs/descriptor.h"

namespace ombrivale::fs {

// A file that takes the place of `path` only when committed, so that a reader, or a crash at any
// point, sees either the whole old file or the whole new one, never a torn or empty file: the bytes
// go to a new temporary file in the same folder, and the commit flushes it to disk and renames it
// over `path`. The new file gets exactly `mode`, whatever the umask and whatever mode the file it
// replaces had: the files of the data folder are their owner's alone. A symbolic link at `path` is replaced, not
// followed. Dropped without a commit, the temporary file is removed; the temporary files that
// writers of `path` killed mid-write left behind are removed by the next writer, while those of
// writers still at work are left alone. Errors are the operating system's, without context.
class ReplacementFile {
public:
    static Result<ReplacementFile> create(const std::filesystem::path& path, mode_t mode);

    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    Result<void> write(std::span<const unsigned char> bytes);
    Result<void> commit() &&;

private:
    ReplacementFile(UniqueFd fd, std::filesystem::path temporary, std::filesystem::path path, mode_t mode);

    UniqueFd fd_;
    std::filesystem::path temporary_;
    std::filesystem::path path_;
    mode_t mode_;
    bool committed_ = false;
};

// `ReplacementFile` written whole at once; an error comes under the context of `unwritable`.
Result<void> replace_file(const std::filesystem::path& path, std::span<const unsigned char> bytes, mode_t mode);

// "não foi possível gravar {path}", the context that names a file that could not be replaced.
std::string unwritable(const std::filesystem::path& path);

}  // namespace ombrivale::fs
