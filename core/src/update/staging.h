#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "config/config.h"
#include "error/error.h"
#include "net/http.h"
#include "update/check.h"
#include "update/release_key.h"
#include "update/version_info.h"

// Staging a newer build while the application runs: the build this platform is offered is
// downloaded, checked against its announced digest and the maker's signature, and only then stored
// in `updates` of the data directory and recorded in `update-pending.json` for the next install.
// Everything blocks on the caller's thread.
namespace ombrivale::update {

// No image is larger: the ceiling of a download, and of the staged file that an install copies.
inline constexpr std::size_t max_image_bytes = 512 * 1024 * 1024;

// `updates` in the data directory, created (private to the user) when missing.
Result<std::filesystem::path> updates_dir();
// The one place a staged image lives: `updates/ombrivale-<platform key>.squashfs`.
Result<std::filesystem::path> staged_image_path();

// Asks the service afresh for the version document (no cache), stages the build offered for this
// platform and records it. One staging runs at a time among all processes of the user; a second
// one waits for the first. The running version is not compared here: the install does that.
// `fetch_time_limit` bounds the request for the document, `download_limits` the download.
Result<void> stage_update(const Config& config, std::string_view public_key = built_in_public_key,
                          std::chrono::milliseconds fetch_time_limit = default_fetch_time_limit,
                          const net::AgentLimits& download_limits = net::default_download_limits);

// Downloads `entry`'s image into a temporary file beside `destination`, hashing it as it arrives,
// and puts it in the place of `destination` only when its digest and signature were verified. A
// refused image is logged as a warning and reported under "atualização recusada"; whatever fails,
// an earlier file at `destination` stays as it was.
Result<void> download_and_verify(const PlatformInfo& entry, const std::filesystem::path& destination,
                                 std::string_view public_key,
                                 const net::AgentLimits& limits = net::default_download_limits);

}  // namespace ombrivale::update
