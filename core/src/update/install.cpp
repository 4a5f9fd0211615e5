#include "update/install.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "config/data_dir.h"
#include "error/os_error.h"
#include "fs/claim.h"
#include "fs/copy_contents.h"
#include "fs/descriptor.h"
#include "fs/file_lock.h"
#include "fs/private_folder.h"
#include "fs/read_file.h"
#include "fs/regular_file.h"
#include "fs/remove_tree.h"
#include "text/utf8.h"
#include "update/bundle_version.h"
#include "update/image_check.h"
#include "update/semver.h"
#include "update/staging.h"
#include "update/version_info.h"

namespace ombrivale::update {

namespace {

using fs::UniqueFd;
namespace stdfs = std::filesystem;

constexpr std::string_view app_program = "ombrivale-app";
// A path, a version, a digest and a signature: far below this, whatever the paths.
constexpr std::size_t max_pending_bytes = 1024 * 1024;

std::string shown(const stdfs::path& path) { return text::lossy_utf8(path.string()); }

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

// Where installs extract their images: the process's temporary folder.
stdfs::path extraction_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

// A fresh folder only the user can enter, held as this install's while it exists (so a start that
// sweeps up the folders of killed installs leaves it alone) and removed with everything in it when
// dropped.
class PrivateFolder {
public:
    static Result<PrivateFolder> create() {
        for (;;) {
            auto path = OMB_TRY(fs::make_private_folder(extraction_root(), extraction_folder_prefix));
            UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.get() < 0) return os_error(errno);
            if (fs::claim_created(fd.get(), path)) return PrivateFolder(std::move(path), std::move(fd));
        }
    }
    PrivateFolder(PrivateFolder&& other) noexcept
        : path_(std::exchange(other.path_, {})), held_(std::move(other.held_)) {}
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    ~PrivateFolder() {
        if (!path_.empty()) fs::remove_tree(path_);
    }
    const stdfs::path& path() const { return path_; }

private:
    PrivateFolder(stdfs::path path, UniqueFd held) : path_(std::move(path)), held_(std::move(held)) {}
    stdfs::path path_;
    UniqueFd held_;
};

bool is_ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The names `make_private_folder` gives: the prefix and six ASCII letters or digits.
bool is_extraction_name(std::string_view name) {
    if (name.size() != extraction_folder_prefix.size() + 6 || !name.starts_with(extraction_folder_prefix)) return false;
    return std::ranges::all_of(name.substr(extraction_folder_prefix.size()), is_ascii_letter_or_digit);
}

// An install killed midway leaves its extraction, as large as the image's content, where nothing
// else ever removes it. Only the user's own real folders are taken, never one that a running
// install holds: the temporary folder is shared with other users and may hold anyone's links.
void remove_abandoned_extractions() {
    std::error_code error;
    for (stdfs::directory_iterator it(extraction_root(), error), end; !error && it != end; it.increment(error)) {
        const stdfs::path& folder = it->path();
        if (!is_extraction_name(folder.filename().string())) continue;
        const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) continue;
        if (fs::claim_abandoned(fd.get(), folder)) fs::remove_tree(folder);
    }
}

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
// very copy that is then opened, whatever happens to the staged file meanwhile. The staged file is
// opened as the record is, so a FIFO in its place cannot hang the start, and held to the ceiling of
// a download, so a huge file is not copied whole at every start and quit.
Result<Sha256> copy_and_hash(const stdfs::path& from, const stdfs::path& to) {
    const auto in = fs::open_regular_file(from, O_RDONLY | O_NOFOLLOW);
    if (!in) return error_code_failure(in.error());
    const UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.get() < 0) return os_error(errno);
    auto hasher = OMB_TRY(Sha256Hasher::create());
    OMB_TRY(fs::copy_contents(in->get(), out.get(), max_image_bytes, [&](auto piece) { hasher.update(piece); }));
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

bool is_real_folder(const stdfs::path& path) {
    std::error_code error;
    return stdfs::symlink_status(path, error).type() == stdfs::file_type::directory;
}

// A link named like a bundle would install, and start, whatever folder it leads to, anywhere on the
// machine: the bundle and the folders on the way to it must be the image's own.
Result<void> require_folders_of_image(const stdfs::path& root, const stdfs::path& bundle) {
    if (is_real_folder(root) && is_real_folder(bundle)) return {};
    return fail("o .app do dmg não é uma pasta do próprio dmg: " + shown(bundle.filename()));
}

// Copies one file of a bundle as the file the entry leads to. Only the permission bits are carried
// over: an install run as root would otherwise put set-user-id and set-group-id programs of root's
// in place.
Result<void> copy_bundle_file(const stdfs::path& from, const stdfs::path& to) {
    const auto in = fs::open_regular_file(from, O_RDONLY);
    if (!in) return error_code_failure(in.error());
    struct stat st {};
    if (::fstat(in->get(), &st) != 0) return os_error(errno);
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.get() < 0) return os_error(errno);
    OMB_TRY(fs::copy_contents(in->get(), out.get()));
    if (::fchmod(out.get(), st.st_mode & 0777) != 0) return os_error(errno);
    return out.close();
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
    OMB_TRY(require_folders_of_image(root, fresh));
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
    remove_abandoned_extractions();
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
        OMB_TRY(copy_bundle_file(it->path(), target));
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
        return os_error(errno, "falha ao instalar o bundle novo");
    }
    // `X.app.new` now holds the previous bundle.
    fs::remove_tree(fresh);
    return {};
}

Result<void> swap_by_renames(const stdfs::path& app) {
    const auto fresh = beside(app, ".new");
    const auto old = beside(app, ".old");
    fs::remove_tree(old);
    if (::rename(app.c_str(), old.c_str()) != 0) return os_error(errno, "falha ao afastar o bundle atual");
    if (::rename(fresh.c_str(), app.c_str()) != 0) {
        const int code = errno;
        ::rename(old.c_str(), app.c_str());
        return os_error(code, "falha ao instalar o bundle novo");
    }
    fs::remove_tree(old);
    fs::remove_tree(fresh);
    return {};
}

}  // namespace bundle

}  // namespace ombrivale::update
