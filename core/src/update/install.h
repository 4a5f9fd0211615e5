#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/error.h"
#include "platform/disk_image.h"
#include "platform/relaunch.h"
#include "update/pending.h"
#include "update/release_key.h"
#include "version.h"

// Installing a staged build at the next start or at quit: the image is copied into a private folder,
// verified again, opened, and the bundle inside is swapped into the place of the running one; then
// the new application is started. Everything blocks on the caller's thread.
namespace ombrivale::update {

// The private folders of installs in progress are named with this prefix followed by a random part,
// in TMPDIR (else /tmp): a program found there runs from a tree about to be removed.
inline constexpr std::string_view extraction_folder_prefix = "ombrivale-update-";

// What an install needs from its surroundings; the program's `main` chooses them.
struct Installer {
    platform::DiskImage& disk_image;
    platform::Relauncher& relauncher;
    // The running program; none asks the system.
    std::optional<std::filesystem::path> executable = std::nullopt;
    std::string public_key = std::string(built_in_public_key);
    std::string running_version = std::string(program_version);
};

// Installs the staged build when it is newer than the running version and was staged for this
// platform, and starts it. True means a new application is running and the caller must end. A
// record that is missing or unreadable gives false; one that is not newer, or for another platform,
// is removed and gives false. A record that is not valid, or whose install fails, stays, so the next
// start tries again. Two processes never install at once. First, whether or not anything is staged,
// the private folders that killed installs left behind are removed.
Result<bool> apply_pending(const Installer& installer);

namespace bundle {

// Installs the image that `pending` records, which must be the staged image (a regular file of at
// most `max_image_bytes`), over the bundle three folders above the running program
// (`X.app/Contents/MacOS/program`), then starts the new bundle's `Contents/MacOS/ombrivale-app`. The
// bundle in the image must be a folder of the image itself, not a link to one elsewhere.
Result<void> apply(const Pending& pending, const Installer& installer);

// Copies a bundle: folders are recreated (default permissions), every other entry is copied as the
// regular file it leads to, with its permission bits but never the set-user-id or set-group-id bit,
// so a symbolic link becomes a regular file and one that leads to a folder, or to anything but a
// regular file, fails the copy. The first failure ends the copy; what was copied stays.
Result<void> copy_dir(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts `X.app.new` in the place of `X.app` in one step, where the file system can exchange two names,
// and removes the previous bundle; elsewhere through `swap_by_renames`.
Result<void> swap(const std::filesystem::path& app);

// The swap in two renames (`X.app` to `X.app.old`, `X.app.new` to `X.app`), putting the old bundle
// back when the second fails.
Result<void> swap_by_renames(const std::filesystem::path& app);

}  // namespace bundle

}  // namespace ombrivale::update
