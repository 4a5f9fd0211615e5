#include "update/install.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "config/data_dir.h"
#include "error/os_error.h"
#include "fs/atomic_file.h"
#include "fs/file_lock.h"
#include "fs/read_file.h"
#include "fs/remove_tree.h"
#include "session_launch/unique_fd.h"
#include "text/utf8.h"
#include "update/bundle_version.h"
#include "update/image_check.h"
#include "update/semver.h"
#include "update/staging.h"
#include "update/version_info.h"

namespace ombrivale::update {

namespace {

using session_launch::UniqueFd;
namespace stdfs = std::filesystem;

constexpr std::string_view app_program = "ombrivale-app";
constexpr std::size_t copy_buffer_bytes = 1024 * 1024;
// A path, a version, a digest and a signature: far below this, whatever the paths.
constexpr std::size_t max_pending_bytes = 1024 * 1024;

std::string shown(const stdfs::path& path) { return text::lossy_utf8(path.string()); }

std::unexpected<Error> os_failure(int code, std::string context) {
    return fail(os_error(code).error().context(std::move(context)));
}

std::unexpected<Error> error_code_failure(const std::error_code& error) { return fail(error.message()); }

// `X.app` followed by `suffix`: the bundle's neighbours during a swap.
stdfs::path beside(const stdfs::path& app, std::string_view suffix) {
    stdfs::path path = app;
    path += suffix;
    return path;
}

// None above the root, as for an empty path.
std::optional<stdfs::path> parent_of(const stdfs::path& path) {
    if (!path.has_relative_path()) return std::nullopt;
    return path.parent_path();
}

Result<stdfs::path> running_executable() {
    std::error_code error;
    auto path = stdfs::canonical("/proc/self/exe", error);
    if (error) return error_code_failure(error);
    return path;
}

// The bundle is the folder three levels above the program: `X.app/Contents/MacOS/program`.
Result<stdfs::path> bundle_of(const stdfs::path& executable) {
    std::optional<stdfs::path> bundle = executable;
    for (int level = 0; level < 3 && bundle; ++level) bundle = parent_of(*bundle);
    if (!bundle) return fail("executável fora de um bundle");
    if (bundle->extension() != ".app") return fail("executável fora de um bundle .app (build de desenvolvimento?)");
    return std::move(*bundle);
}

// A fresh folder only the user can enter, removed with everything in it when dropped.
class PrivateFolder {
public:
    static Result<PrivateFolder> create() {
        const char* tmpdir = std::getenv("TMPDIR");
        const stdfs::path base = tmpdir && *tmpdir ? tmpdir : "/tmp";
        std::string name = (base / (std::string(extraction_folder_prefix) + "XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr) return os_error(errno);
        return PrivateFolder(std::move(name));
    }
    PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    ~PrivateFolder() {
        if (!path_.empty()) fs::remove_tree(path_);
    }
    const stdfs::path& path() const { return path_; }

private:
    explicit PrivateFolder(stdfs::path path) : path_(std::move(path)) {}
    stdfs::path path_;
};

// Detaches an attached image when dropped.
class Attached {
public:
    Attached(platform::DiskImage& image, stdfs::path root) : image_(image), root_(std::move(root)) {}
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    ~Attached() { image_.detach(root_); }

private:
    platform::DiskImage& image_;
    stdfs::path root_;
};

// Copies the staged image into a new private file, hashing it on the way: what is verified is the
// very copy that is then opened, whatever happens to the staged file meanwhile.
Result<Sha256> copy_and_hash(const stdfs::path& from, const stdfs::path& to) {
    const UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.get() < 0) return os_error(errno);
    const UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.get() < 0) return os_error(errno);
    auto hasher = OMB_TRY(Sha256Hasher::create());
    std::vector<unsigned char> buffer(copy_buffer_bytes);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_error(errno);
        if (n == 0) break;
        const std::span chunk(buffer.data(), static_cast<std::size_t>(n));
        hasher.update(chunk);
        OMB_TRY(fs::write_all(out.get(), chunk));
    }
    return hasher.finish();
}

// The first entry of the image's root, in listing order, that is named like a bundle.
Result<stdfs::path> bundle_in(const stdfs::path& root) {
    std::error_code error;
    for (stdfs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".app") return it->path();
    }
    if (error) return error_code_failure(error);
    return fail("dmg sem .app");
}

// Everything between the staged image and the new bundle in place; the image is detached and the
// private folder removed before this returns, whatever happened.
Result<void> install_image(const stdfs::path& staged, const Pending& pending, const stdfs::path& app,
                           const Installer& installer) {
    const auto folder = OMB_TRY(PrivateFolder::create());
    const auto image = folder.path() / "image.squashfs";
    const Sha256 digest = OMB_TRY_CTX(copy_and_hash(staged, image), "não foi possível copiar " + shown(staged));
    OMB_TRY_CTX(check_image(digest, {pending.sha256, pending.signature}, installer.public_key), "atualização recusada");

    const auto root = folder.path() / "root";
    OMB_TRY(installer.disk_image.attach(image, root));
    const Attached attached(installer.disk_image, root);
    const auto fresh = OMB_TRY(bundle_in(root));
    const auto version = OMB_TRY(bundle_version(fresh / "Contents" / "Info.plist"));
    if (!is_older(installer.running_version, version))
        return fail("o bundle baixado (" + version + ") não é mais novo que a versão atual (" +
                    installer.running_version + ") — recusado");

    const auto copy = beside(app, ".new");
    fs::remove_tree(copy);
    OMB_TRY(bundle::copy_dir(fresh, copy));
    return bundle::swap(app);
}

}  // namespace

Result<bool> apply_pending(const Installer& installer) {
    const auto record = OMB_TRY(data_dir()) / "update-pending.json";
    // Nothing staged, the usual case at every start: no lock taken, no folder made.
    std::error_code absent;
    if (!stdfs::exists(record, absent)) return false;

    // Another instance started at the same moment installs first; this one then finds no record.
    const auto lock = OMB_TRY(fs::FileLock::acquire(OMB_TRY(updates_dir()) / "install.lock"));
    const auto text = fs::read_file(record, max_pending_bytes);
    if (!text) return false;
    const Pending pending = OMB_TRY_CTX(read_pending(*text), "update-pending.json inválido");

    bool installed = false;
    if (is_older(installer.running_version, pending.version) && pending.platform == platform_key) {
        OMB_TRY(bundle::apply(pending, installer));
        installed = true;
    }
    std::error_code ignored;
    stdfs::remove(record, ignored);
    return installed;
}

namespace bundle {

Result<void> apply(const Pending& pending, const Installer& installer) {
    // The record is only a file in the data directory: the image it names is always the staged one.
    const auto staged = OMB_TRY(staged_image_path());
    if (pending.path != staged.string())
        return fail("caminho de imagem inesperado em update-pending.json: " + text::lossy_utf8(pending.path));
    const auto executable = installer.executable ? *installer.executable : OMB_TRY(running_executable());
    const auto app = OMB_TRY(bundle_of(executable));

    OMB_TRY(install_image(staged, pending, app, installer));

    const auto program = app / "Contents" / "MacOS" / app_program;
    OMB_TRY_CTX(installer.relauncher.start(program), "falha ao relançar " + shown(program));
    return {};
}

Result<void> copy_dir(const stdfs::path& from, const stdfs::path& to) {
    std::error_code error;
    stdfs::create_directories(to, error);
    if (error) return error_code_failure(error);
    for (stdfs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const auto target = to / it->path().filename();
        const auto type = it->symlink_status(error).type();
        if (error) break;
        if (type == stdfs::file_type::directory) {
            OMB_TRY(copy_dir(it->path(), target));
            continue;
        }
        stdfs::copy_file(it->path(), target, stdfs::copy_options::overwrite_existing, error);
        if (error) break;
    }
    if (error) return error_code_failure(error);
    return {};
}

Result<void> swap(const stdfs::path& app) {
    const auto fresh = beside(app, ".new");
    // Left by an install that stopped halfway through the renames.
    fs::remove_tree(beside(app, ".old"));
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, app.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == EINVAL || errno == ENOSYS) return swap_by_renames(app);
        return os_failure(errno, "falha ao instalar o bundle novo");
    }
    // `X.app.new` now holds the previous bundle.
    fs::remove_tree(fresh);
    return {};
}

Result<void> swap_by_renames(const stdfs::path& app) {
    const auto fresh = beside(app, ".new");
    const auto old = beside(app, ".old");
    fs::remove_tree(old);
    if (::rename(app.c_str(), old.c_str()) != 0) return os_failure(errno, "falha ao afastar o bundle atual");
    if (::rename(fresh.c_str(), app.c_str()) != 0) {
        const int code = errno;
        ::rename(old.c_str(), app.c_str());
        return os_failure(code, "falha ao instalar o bundle novo");
    }
    fs::remove_tree(old);
    fs::remove_tree(fresh);
    return {};
}

}  // namespace bundle

}  // namespace ombrivale::update
