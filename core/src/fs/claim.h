#pragma once

#include <filesystem>

// Working files and folders that a process can die holding: a file written under a temporary name
// before it takes its final one, a folder an install extracts into. Their creator holds an
// exclusive lock on each for as long as it uses it, so another process can tell a leftover, which
// nobody holds, from work in progress, and remove only the leftover.
namespace ombrivale::fs {

// Locks `fd`, just created at `path`, as its creator's, waiting while another process holds it.
// False when that process took the new entry for a leftover in the instant before and removed it:
// the caller creates another. True as well where the file system cannot lock: nobody can then take
// the entry for a leftover either.
bool claim_created(int fd, const std::filesystem::path& path);

// Locks `fd`, opened at `path`, when nobody holds it and `path` still names it: the entry is then
// a leftover, and the caller removes it before letting the lock go, so no creator can take it back
// meanwhile. False for work in progress, and for an entry renamed or removed since it was opened.
bool claim_abandoned(int fd, const std::filesystem::path& path);

}  // namespace ombrivale::fs
