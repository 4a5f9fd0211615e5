#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>

#include "error/error.h"

namespace ombrivale::fs {

enum class ModeRule {
    // The mode is narrowed by the process's umask, as for any new file.
    ApplyUmask,
    // The file gets exactly this mode whatever the umask (files holding secrets).
    Exact,
    // A replaced file keeps its own mode, as a rewrite in place would; a new file follows ApplyUmask.
    KeepExisting,
};

// Replaces the file at `path` with `bytes` so that a reader, or a crash at any point, sees either
// the whole old file or the whole new one, never a torn or empty file: the bytes go to a new
// temporary file in the same folder, are flushed to disk and renamed over `path`. The new file gets
// `mode` under `rule`. A symbolic link at `path` is
// replaced, not followed. Errors are the operating system's, without context.
Result<void> replace_file(const std::filesystem::path& path, std::span<const unsigned char> bytes, mode_t mode,
                          ModeRule rule);

// Writes every byte, resuming after short writes and interruptions. The error is the operating
// system's.
Result<void> write_all(int fd, std::span<const unsigned char> bytes);

}  // namespace ombrivale::fs
