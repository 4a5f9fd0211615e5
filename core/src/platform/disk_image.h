#pragma once

#include <filesystem>
#include <memory>

#include "error/error.h"

namespace ombrivale::platform {

// An update image opened as a folder tree.
class DiskImage {
public:
    virtual ~DiskImage() = default;
    // Makes the content of `image` readable at `root`, a folder that does not exist yet inside a
    // folder private to the user. On failure `root` may hold part of the content; `detach` removes it.
    virtual Result<void> attach(const std::filesystem::path& image, const std::filesystem::path& root) = 0;
    // Undoes `attach`, ignoring failures.
    virtual void detach(const std::filesystem::path& root) = 0;
};

// A SquashFS image extracted with `unsquashfs` (found through PATH), which creates `root` itself:
// into a folder that exists already it would give that folder the mode of the image's root.
// Detaching removes the extracted tree.
std::unique_ptr<DiskImage> unsquashfs_disk_image();

}  // namespace ombrivale::platform
