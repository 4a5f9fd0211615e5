/*
 * Stages an update while the program runs. `stage_update` fetches the version document, picks this
 * platform's entry and takes the staging lock beside the image. It then calls
 * `download_and_verify`, which streams the body through `ImageReceiver` into a replacement file
 * while hashing it. The file is checked and committed, and only then is the pending record
 * written. The image and the record are both created with mode 0600.
 */
#include "update/staging.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "config/data_dir.h"
#include "error/os_error.h"
#include "fs/atomic_file.h"
#include "fs/file_lock.h"
#include "log/log.h"
#include "net/http.h"
#include "update/check.h"
#include "update/image_check.h"
#include "update/pending.h"

namespace ombrivale::update {

namespace {

constexpr std::string_view log_target = "ombrivale_core::update";
// The image and the record say what the next start will run: nobody else may read or change them.
constexpr mode_t private_file_mode = 0600;

std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Writes the body to the temporary file and hashes it on the way, so the image is read once and
// never held whole in memory.
class ImageReceiver final : public net::BodySink {
public:
    ImageReceiver(fs::ReplacementFile& file, Sha256Hasher& hasher) : file_(file), hasher_(hasher) {}

    // Each chunk is hashed before it is written, so the digest covers everything received. A
    // failed write is kept in `error_`, so `download_and_verify` can report it with the
    // destination as context.
    bool write(std::span<const char> bytes) override {
        const std::span data(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        hasher_.update(data);
        if (auto written = file_.write(data); !written) {
            error_ = std::move(written).error();
            return false;
        }
        return true;
    }

    const std::optional<Error>& error() const { return error_; }

private:
    fs::ReplacementFile& file_;
    Sha256Hasher& hasher_;
    std::optional<Error> error_;
};

// The record is replaced as a whole at mode 0600. A path that is not UTF-8 fails before anything
// is written.
Result<void> write_pending(const Pending& pending) {
    const auto path = OMB_TRY(data_dir()) / "update-pending.json";
    const std::string text = OMB_TRY(pending_json(pending));
    return fs::replace_file(path, bytes_of(text), private_file_mode);
}

}  // namespace

Result<std::filesystem::path> updates_dir() {
    auto dir = OMB_TRY(data_dir()) / "updates";
    // An existing `updates` keeps its mode. `mkdir` creates no parents, so a missing data
    // directory fails here with ENOENT.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return os_error(errno);
    return dir;
}

Result<std::filesystem::path> staged_image_path() {
    // On x86_64 this is `updates/ombrivale-linux-x86_64.squashfs`. Each staging overwrites the
    // same file.
    return OMB_TRY(updates_dir()) / ("ombrivale-" + std::string(platform_key) + ".squashfs");
}

Result<void> stage_update(const Config& config, std::string_view public_key, std::chrono::milliseconds fetch_time_limit,
                          const net::AgentLimits& download_limits) {
    const VersionInfo info = OMB_TRY(fetch_version(config, fetch_time_limit));
    const auto entry = info.platforms.find(std::string(platform_key));
    if (entry == info.platforms.end()) return fail("a api não anunciou a plataforma " + std::string(platform_key));
    const auto destination = OMB_TRY(staged_image_path());

    // Held until the record is written, so the image and the record always name the same build.
    const auto lock = OMB_TRY(fs::FileLock::acquire(destination.parent_path() / "staging.lock"));
    OMB_TRY(download_and_verify(entry->second, destination, public_key, download_limits));
    const PlatformInfo& build = entry->second;
    // The announced digest and signature are stored with the image's path, so the install can
    // verify its own copy again.
    return write_pending(
        {std::string(platform_key), destination.string(), build.version, build.sha256, build.signature});
}

Result<void> download_and_verify(const PlatformInfo& entry, const std::filesystem::path& destination,
                                 std::string_view public_key, const net::AgentLimits& limits) {
    std::error_code error;
    // `staged_image_path` has already created `updates`. This covers a `destination` passed to
    // `download_and_verify` directly.
    std::filesystem::create_directories(destination.parent_path(), error);
    if (error) return fail(error.message());
    auto file = OMB_TRY_CTX(fs::ReplacementFile::create(destination, private_file_mode), fs::unwritable(destination));
    auto hasher = OMB_TRY(Sha256Hasher::create());
    ImageReceiver receiver(file, hasher);

    const net::Request request{.method = "GET", .url = entry.download_url, .headers = {}, .body = std::nullopt};
    // The body is capped at `max_image_bytes`. Failures of the body itself come back in
    // `response.body`, which is checked below.
    const net::Response response = OMB_TRY(net::Agent(limits).send(request, max_image_bytes, receiver));
    if (!net::is_success(response.status))
        return fail("download da atualização respondeu " + net::status_text(response.status));
    // The sink's write error is checked before `response.body`, so a disk failure is reported as
    // the destination being unwritable rather than as a body failure.
    if (receiver.error()) return fail(receiver.error()->context(fs::unwritable(destination)));
    if (!response.body) return fail(response.body.error());

    // Only a digest that matches the announced sha256, with a signature valid under `public_key`,
    // reaches the commit. Otherwise the replacement file is never committed.
    if (auto checked = check_image(hasher.finish(), {entry.sha256, entry.signature}, public_key); !checked) {
        log::warn(log_target, "atualização recusada: " + checked.error().what());
        return fail(std::move(checked).error().context("atualização recusada"));
    }
    OMB_TRY_CTX(std::move(file).commit(), fs::unwritable(destination));
    return {};
}

}  // namespace ombrivale::update
