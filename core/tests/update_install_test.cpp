/*
 * Exercises the install step of the update. A record written by staging names a signed squashfs
 * image. apply_pending checks that image again, extracts it into a folder under TMPDIR, requires
 * the bundle inside to be newer than the running one, swaps it into the running bundle's place and
 * asks the relauncher to start its program. The UpdateInstall fixture gives each test a private
 * home, reached through environment variables, plus a signing key, the unsquashfs-backed disk
 * image and a relauncher that only records. Failures are checked to leave the old bundle, its
 * folder and tmp as they were. The UpdateBundle tests cover the copy and swap pieces on their own.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "fs/claim.h"
#include "fs/descriptor.h"
#include "platform/disk_image.h"
#include "platform/relaunch.h"
#include "support/hostile_file.h"
#include "support/peer_process.h"
#include "support/temp_env.h"
#include "update/bundle_version.h"
#include "update/install.h"
#include "update/pending.h"
#include "update/staging.h"
#include "update/version_info.h"
#include "update_support.h"
#include "version.h"

namespace ombrivale::update {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using test::bytes_of;
using test::SigningKey;
using testing::read_file;
using testing::ScopedEnv;
using testing::StandInService;
using testing::TempDir;

// Records what it was asked to start instead of starting it.
class RecordingRelauncher final : public platform::Relauncher {
public:
    // Records the path before looking at a configured failure, so a failed start still shows in
    // started(). The mutex matters because two installs call this from different threads in the
    // concurrent test.
    Result<void> start(const stdfs::path& executable) override {
        const std::lock_guard lock(mutex_);
        started_.push_back(executable);
        if (failure_) return fail(*failure_);
        return {};
    }
    // Returns a copy taken under the lock, so callers compare a snapshot that other threads cannot
    // change under them.
    std::vector<stdfs::path> started() const {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    // From then on every start returns an error carrying this text, while still recording the
    // path.
    void fail_with(std::string text) { failure_ = std::move(text); }

private:
    mutable std::mutex mutex_;
    std::vector<stdfs::path> started_;
    std::optional<std::string> failure_;
};

// Each test gets a fresh home. The environment members are declared after home_, so they are set
// once the folder exists and restored before it is removed, because members are destroyed in
// reverse order.
class UpdateInstall : public ::testing::Test {
protected:
    // Creates tmp and the release folder, then writes a bundle announcing the running
    // program_version whose program holds 'old'. expect_untouched looks for that 'old' afterwards.
    UpdateInstall() {
        stdfs::create_directories(tmp());
        stdfs::create_directories(released_image().parent_path());
        test::write_bundle(app(), program_version, "old");
    }

    stdfs::path data() const { return home_.path() / "config" / "ombrivale"; }
    stdfs::path tmp() const { return home_.path() / "tmp"; }
    stdfs::path apps() const { return home_.path() / "apps"; }
    stdfs::path app() const { return apps() / "Ombrivale.app"; }
    // The program sits three folders below the bundle (Contents/MacOS); InstallsOnlyIntoABundle
    // relies on that depth.
    stdfs::path program() const { return app() / "Contents" / "MacOS" / "ombrivale-app"; }
    stdfs::path record() const { return data() / "update-pending.json"; }
    // Taken from staged_image_path, so the tests put the image exactly where the installer looks
    // for it.
    stdfs::path staged() const { return staged_image_path().value(); }
    stdfs::path marker() const { return home_.path() / "marker"; }
    stdfs::path build() const { return home_.path() / "build"; }
    stdfs::path released_image() const { return home_.path() / "release" / "image.squashfs"; }

    // Builds and signs the image of a bundle announcing `version` with the release script.
    PlatformInfo release(std::string_view version) const {
        // Starts from an emptied build folder each time, so files from an earlier case never end
        // up inside the new image. The key is written out again for the release script.
        const stdfs::path bundle = build() / "Ombrivale.app";
        stdfs::remove_all(build());
        test::write_bundle(bundle, version, "new");
        const stdfs::path key = home_.path() / "release.pem";
        maker_.write_pem(key);
        return test::release_image(bundle, key, "https://downloads.example.com/image.squashfs", released_image());
    }

    // What a successful staging leaves: the released image in its place and the record naming it.
    void stage(std::string_view announced = "0.8.0") const {
        // Copies the released image over the staged path and writes a record with its sha256 and a
        // signature by maker_. The install's checks then pass unless a case tampers with one of
        // them. `announced` only sets the record's version, which can differ from the bundle
        // inside, as the not-newer test uses.
        const std::string image = read_file(released_image());
        stdfs::copy_file(released_image(), staged(), stdfs::copy_options::overwrite_existing);
        write_record({std::string(platform_key), staged().string(), std::string(announced), test::sha256_hex(image),
                      maker_.sign(bytes_of(image))});
    }
    // Goes through pending_json, so tampered records still have the real layout and fail on their
    // content alone.
    void write_record(const Pending& pending) const { test::write_text(record(), pending_json(pending).value()); }
    Pending staged_record() const { return read_pending(read_file(record())).value(); }

    // Built fresh on each call from the fixture's disk image, the recording relauncher, the
    // program path and maker_'s public key.
    Installer installer() { return {*disk_image_, relauncher_, program(), maker_.public_key()}; }

    // The running bundle as it was before any install, nothing beside it, no extraction left over.
    void expect_untouched() const {
        EXPECT_NE(read_file(program()).find("'old'"), std::string::npos);
        EXPECT_EQ(test::names_in(apps()), std::vector<std::string>{"Ombrivale.app"});
        EXPECT_EQ(test::names_in(tmp()), std::vector<std::string>{});
    }
    // Checks that the new bundle is in place through its Info.plist version and its program
    // content. The owner execute bit (0100) must survive the copy, and no sibling of the bundle
    // nor any extraction folder may remain.
    void expect_installed() const {
        EXPECT_EQ(bundle_version(app() / "Contents" / "Info.plist"), "0.8.0");
        EXPECT_NE(read_file(program()).find("'new'"), std::string::npos);
        EXPECT_EQ(test::mode_of(program()) & 0100, 0100u);
        EXPECT_EQ(test::names_in(apps()), std::vector<std::string>{"Ombrivale.app"});
        EXPECT_EQ(test::names_in(tmp()), std::vector<std::string>{});
    }

    TempDir home_;
    ScopedEnv config_env_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    ScopedEnv tmpdir_env_{"TMPDIR", (home_.path() / "tmp").string()};
    ScopedEnv marker_env_{"OMBRIVALE_TEST_MARKER", (home_.path() / "marker").string()};
    SigningKey maker_;
    // Extracts images by running unsquashfs. This is why emptying PATH makes the attach fail in
    // ReportsImagesThatHoldNoUsableBundle.
    std::unique_ptr<platform::DiskImage> disk_image_ = platform::unsquashfs_disk_image();
    RecordingRelauncher relauncher_;
};

// Runs the whole path, staging then install, against StandInService. The version document
// announces 0.8.0 with the signed entry from release, and the image is served from the released
// file.
TEST_F(UpdateInstall, StagesFromTheServiceAndInstallsAtTheNextStart) {
    StandInService service;
    PlatformInfo entry = release("0.8.0");
    // Points the download at the service, so stage_update fetches the image over HTTP rather than
    // from the release folder.
    entry.download_url = service.base_url() + "/downloads/ombrivale-0.8.0.squashfs";
    const json document = {{"minVersion", "0.7.0"},
                           {"platforms",
                            {{std::string(platform_key),
                              {{"version", entry.version},
                               {"sha256", entry.sha256},
                               {"signature", entry.signature},
                               {"downloadUrl", entry.download_url}}}}}};
    service.set_fixture({{"version", document},
                         {"images", {{"/downloads/ombrivale-0.8.0.squashfs", {{"file", released_image().string()}}}}}});
    const auto config = Config::make(service.base_url(), "https://idp.example.com/realms/r").value();
    const auto staged_update = stage_update(config, maker_.public_key());
    ASSERT_TRUE(staged_update) << staged_update.error().what();

    // Uses the session relauncher instead of the recording one, so the new bundle's program really
    // runs and leaves its tag in the file named by OMBRIVALE_TEST_MARKER.
    const auto relauncher = platform::session_relauncher();
    const Installer real{*disk_image_, *relauncher, program(), maker_.public_key()};
    const auto installed = apply_pending(real);
    ASSERT_TRUE(installed) << installed.error().what();
    EXPECT_TRUE(*installed);

    // What runs now is the new bundle's program, started by the install.
    ASSERT_TRUE(test::eventually([&] { return stdfs::exists(marker()); }));
    EXPECT_EQ(read_file(marker()), "new");
    expect_installed();
    EXPECT_FALSE(stdfs::exists(record()));
    // The install drops the record but leaves the staged image where it was.
    EXPECT_TRUE(stdfs::exists(staged()));

    // Once installed, the next start finds nothing to do.
    EXPECT_EQ(apply_pending(real), false);
}

// The record announces 0.8.0, but the image holds a bundle of program_version. The refusal
// therefore rests on the version read from the extracted bundle, not on the record, and the record
// is kept.
TEST_F(UpdateInstall, RefusesABundleThatIsNotNewerThanTheRunningOne) {
    release(program_version);
    stage("0.8.0");
    const auto installed = apply_pending(installer());
    ASSERT_FALSE(installed);
    const std::string running(program_version);
    EXPECT_EQ(installed.error().what(),
              "o bundle baixado (" + running + ") não é mais novo que a versão atual (" + running + ") — recusado");
    expect_untouched();
    EXPECT_TRUE(stdfs::exists(record()));
    EXPECT_EQ(relauncher_.started(), std::vector<stdfs::path>{});
}

// An unreadable record is an error and stays on disk. A record for the running version, for a
// version that does not parse or for another platform means there is nothing to install, and it is
// removed so it is not tried again at every start.
TEST_F(UpdateInstall, DecidesFromTheRecordWhetherThereIsAnythingToInstall) {
    release("0.8.0");
    stage();
    const json valid = json::parse(read_file(record()));
    // Copies the valid record and overrides one field, so each case differs from a good record in
    // one way only.
    const auto with = [&](const char* key, std::string_view value) {
        json changed = valid;
        changed[key] = std::string(value);
        return changed.dump();
    };
    struct Case {
        const char* name;
        std::optional<std::string> record;  // none: no record at all
        std::string error;                  // empty: answers false
        bool kept;
    };
    const Case cases[] = {
        {"no record", std::nullopt, "", false},
        {"not JSON", "{\"platform\":", "update-pending.json inválido: EOF while parsing a value at line 1 column 12",
         true},
        {"a field missing", R"({"platform":"linux-x86_64"})",
         "update-pending.json inválido: missing field `path` at line 1 column 27", true},
        {"the running version", with("version", program_version), "", false},
        {"a version that does not parse", with("version", "0.8"), "", false},
        {"another platform", with("platform", "macos-universal"), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no record, so one case's record cannot carry into the next.
        stdfs::remove(record());
        if (c.record) test::write_text(record(), *c.record);
        const auto installed = apply_pending(installer());
        if (c.error.empty()) {
            ASSERT_TRUE(installed) << installed.error().what();
            EXPECT_FALSE(*installed);
        } else {
            ASSERT_FALSE(installed);
            EXPECT_EQ(installed.error().what(), c.error);
        }
        EXPECT_EQ(stdfs::exists(record()), c.kept);
        expect_untouched();
    }
    // No case, failing or not, reached the point of starting a program.
    EXPECT_EQ(relauncher_.started(), std::vector<stdfs::path>{});
}

// Staging already checked the image. Here the install checks digest, signature and path against
// the record again, so a change made on disk after staging is refused.
TEST_F(UpdateInstall, ChecksTheStagedImageAgainBeforeOpeningIt) {
    release("0.8.0");
    stage();
    const Pending as_staged = staged_record();
    // An exact copy of the image outside the staging folder. The path case is then refused for its
    // path alone, since its content would pass.
    const stdfs::path elsewhere = home_.path() / "elsewhere.squashfs";
    stdfs::copy_file(released_image(), elsewhere);

    struct Case {
        const char* name;
        std::function<void(Pending&)> tamper;
        std::string error;
    };
    const Case cases[] = {
        {"an image changed since it was staged", [&](Pending&) { test::write_text(staged(), "something else"); },
         "atualização recusada: sha256 não corresponde ao anunciado"},
        {"a record whose signature is someone else's",
         [&](Pending& record) { record.signature = SigningKey().sign(bytes_of(read_file(staged()))); },
         "atualização recusada: assinatura inválida"},
        {"a record naming another file", [&](Pending& record) { record.path = elsewhere.string(); },
         "caminho de imagem inesperado em update-pending.json: " + elsewhere.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the released image before each case, because the first case overwrites it.
        stdfs::copy_file(released_image(), staged(), stdfs::copy_options::overwrite_existing);
        // Each case starts from the record as staged and changes one thing.
        Pending record = as_staged;
        c.tamper(record);
        write_record(record);
        const auto installed = apply_pending(installer());
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error().what(), c.error);
        EXPECT_TRUE(stdfs::exists(this->record()));
        expect_untouched();
    }
}

TEST_F(UpdateInstall, ReportsImagesThatHoldNoUsableBundle) {
    // Messages that name the extraction folder are matched by prefix and suffix. The folder's name
    // goes on past extraction_folder_prefix, so it cannot be written out in full.
    const std::string extraction = tmp().string() + "/" + std::string(extraction_folder_prefix);
    const stdfs::path bundle = build() / "Ombrivale.app";
    struct Case {
        const char* name;
        std::function<void()> make_image;
        std::string error_start;
        std::string error_end;
    };
    const Case cases[] = {
        {"not an image", [&] { test::write_text(released_image(), "not squashfs"); },
         "unsquashfs saiu com código exit status: 1", ""},
        {"no bundle inside",
         [&] {
             test::write_text(build() / "Ombrivale" / "readme", "x");
             test::squash(build() / "Ombrivale", released_image());
         },
         "dmg sem .app", ""},
        {"a bundle without Info.plist",
         [&] {
             test::write_text(bundle / "Contents" / "MacOS" / "ombrivale-app", "x");
             test::squash(bundle, released_image());
         },
         "falha ao ler a versão de " + extraction,
         "/root/Ombrivale.app/Contents/Info.plist: No such file or directory"},
        {"a link to a bundle outside the image",
         [&] {
             test::write_bundle(home_.path() / "outside" / "Ombrivale.app", "0.8.0", "outside");
             stdfs::create_directories(build());
             // The bundle path in build is a link to a real bundle elsewhere, so the image holds
             // only the link, and the install must refuse to treat it as the bundle.
             stdfs::create_directory_symlink(home_.path() / "outside" / "Ombrivale.app", bundle);
             test::squash(bundle, released_image());
         },
         "o .app do dmg não é uma pasta do próprio dmg: Ombrivale.app", ""},
        {"an Info.plist without the version",
         [&] {
             test::write_text(bundle / "Contents" / "Info.plist",
                              "<plist><dict><key>A</key><string>B</string></dict></plist>");
             test::squash(bundle, released_image());
         },
         "não foi possível ler CFBundleShortVersionString de " + extraction, "/root/Ombrivale.app/Contents/Info.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears build, so each image holds only that case's files.
        stdfs::remove_all(build());
        c.make_image();
        // Signs whatever released_image now holds, so the image passes the record checks and fails
        // only once it is opened.
        stage();
        const auto installed = apply_pending(installer());
        ASSERT_FALSE(installed);
        EXPECT_TRUE(installed.error().what().starts_with(c.error_start)) << installed.error().what();
        EXPECT_TRUE(installed.error().what().ends_with(c.error_end)) << installed.error().what();
        expect_untouched();
    }
    EXPECT_EQ(relauncher_.started(), std::vector<stdfs::path>{});

    release("0.8.0");
    stage();
    stdfs::create_directories(home_.path() / "empty");
    // With PATH holding only an empty folder, unsquashfs cannot be found, so attaching fails
    // before anything is extracted.
    const ScopedEnv no_unsquashfs("PATH", (home_.path() / "empty").string());
    const auto installed = apply_pending(installer());
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().what(), "falha ao montar o dmg: No such file or directory");
    expect_untouched();
}

// Each case must fail at once: a FIFO without a writer blocked the start for ever, and a huge file
// was copied whole at every start and quit.
TEST_F(UpdateInstall, RefusesAStagedFileThatIsNoImage) {
    release("0.8.0");
    stage();
    struct Case {
        const char* name;
        std::function<void()> put;
        std::string error;
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(staged().c_str(), 0600), 0); }, "não é um arquivo comum"},
        {"larger than any image",
         [&] {
             test::write_text(staged(), "");
             // Grows the file one byte past max_image_bytes without writing data, so the size
             // check must reject it before any copy starts.
             stdfs::resize_file(staged(), max_image_bytes + 1);
         },
         "arquivo grande demais"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove(staged());
        c.put();
        const std::string expected = "não foi possível copiar " + staged().string() + ": " + c.error;
        // The install runs in a death-test child that must exit with code 0 and write nothing to
        // stderr. When the result differs, the lambda prints what it got, which breaks the "^$"
        // match and shows the cause.
        EXPECT_EXIT(testing::exit_within_bounds([&] {
                        const auto installed = apply_pending(installer());
                        if (!installed && installed.error().what() == expected) return true;
                        std::fprintf(stderr, "%s\n", installed ? "installed" : installed.error().what().c_str());
                        return false;
                    }),
                    ::testing::ExitedWithCode(0), "^$");
        // The record survives, so a later start can try again.
        EXPECT_TRUE(stdfs::exists(record()));
        expect_untouched();
    }
}

// Extracts the image, then dies as a killed process would, before it removes anything.
class KilledWhileExtracting final : public platform::DiskImage {
public:
    explicit KilledWhileExtracting(platform::DiskImage& real) : real_(real) {}
    Result<void> attach(const stdfs::path& image, const stdfs::path& root) override {
        // The real attach extracts into root. The process then dies at once, so neither detach nor
        // any cleanup by the install runs.
        std::ignore = real_.attach(image, root);
        ::raise(SIGKILL);
        return {};
    }
    void detach(const stdfs::path&) override {}

private:
    platform::DiskImage& real_;
};

TEST_F(UpdateInstall, TheNextStartRemovesWhatAKilledInstallLeft) {
    release("0.8.0");
    stage();
    KilledWhileExtracting killed(*disk_image_);
    // EXPECT_EXIT runs the install in a child, so only the child is killed, and the folder it
    // extracted into stays in tmp.
    EXPECT_EXIT(std::ignore = apply_pending({killed, relauncher_, program(), maker_.public_key()}),
                ::testing::KilledBySignal(SIGKILL), "");
    // Exactly one leftover confirms the killed run got as far as extracting.
    ASSERT_EQ(test::names_in(tmp()).size(), 1u) << "the killed install left its extraction";

    // A normal start then clears the leftover and installs; expect_installed checks that tmp ends
    // up empty.
    const auto installed = apply_pending(installer());
    ASSERT_TRUE(installed) << installed.error().what();
    EXPECT_TRUE(*installed);
    expect_installed();
}

// The temporary folder is shared: a start removes only real folders of the user's own that no
// running install holds.
TEST_F(UpdateInstall, LeavesAloneWhatIsNoKilledInstallsLeftover) {
    // Gives every entry the extraction prefix, so each looks like a leftover by the start of its
    // name.
    const auto at = [&](const std::string& name) { return tmp() / (std::string(extraction_folder_prefix) + name); };
    test::write_text(home_.path() / "elsewhere" / "kept", "x");
    // A link to a folder that holds a file. The file must still exist afterwards, so the sweep
    // must not follow the link.
    stdfs::create_directory_symlink(home_.path() / "elsewhere", at("Link01"));
    test::write_text(at("File01"), "not a folder");
    stdfs::create_directory(at("x"));
    stdfs::create_directory(at("Busy01"));
    // The folder is opened and claimed as a running install claims its own. The descriptor stays
    // open for the whole test, so the sweep must pass this folder by.
    const fs::UniqueFd running(::open(at("Busy01").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(fs::claim_created(running.get(), at("Busy01"))) << "held as a running install holds its folder";
    std::vector<std::string> kept = {"Busy01", "File01", "Link01", "x"};
    // Only root can hand a folder to another owner, so the foreign-owner case runs only then.
    if (::geteuid() == 0) {
        stdfs::create_directory(at("Other1"));
        ASSERT_EQ(::chown(at("Other1").c_str(), 65534, 65534), 0);
        kept.push_back("Other1");
    }

    // With no record there is nothing to install, but the start still sweeps tmp. Every entry made
    // here is expected to survive, including x, a plain unheld folder named with just the prefix
    // and x.
    EXPECT_EQ(apply_pending(installer()), false);
    std::vector<std::string> names;
    for (const auto& name : kept) names.push_back(at(name).filename().string());
    // Sorted, to match the order in which names_in lists the folder.
    std::ranges::sort(names);
    EXPECT_EQ(test::names_in(tmp()), names);
    EXPECT_TRUE(stdfs::exists(home_.path() / "elsewhere" / "kept"));
}

// The bundle is taken as the executable's third ancestor. For /a/b/ombrivale-app that is the root,
// and for build-dir/MacOS/bin/ombrivale-app it is build-dir, neither of them a .app. Each case is
// refused before anything changes.
TEST_F(UpdateInstall, InstallsOnlyIntoABundle) {
    release("0.8.0");
    stage();
    struct Case {
        const char* name;
        stdfs::path executable;
        const char* error;
    };
    const Case cases[] = {
        {"fewer than three folders above", "/ombrivale-app", "executável fora de um bundle"},
        {"the root as the bundle", "/a/b/ombrivale-app",
         "executável fora de um bundle .app (build de desenvolvimento?)"},
        {"a development build", home_.path() / "build-dir" / "MacOS" / "bin" / "ombrivale-app",
         "executável fora de um bundle .app (build de desenvolvimento?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installer elsewhere = installer();
        // Installer's fields are public, so a case changes only the executable and keeps the rest
        // of the fixture's installer.
        elsewhere.executable = c.executable;
        const auto installed = apply_pending(elsewhere);
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error().what(), c.error);
        expect_untouched();
    }
}

TEST_F(UpdateInstall, ReportsAnApplicationThatDidNotStart) {
    release("0.8.0");
    stage();
    // start still records the program before failing, so the swap has already happened when the
    // error comes back.
    relauncher_.fail_with("Permission denied");
    const auto installed = apply_pending(installer());
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().what(), "falha ao relançar " + program().string() + ": Permission denied");
    // The new bundle is in place all the same; the next start runs it and drops the record.
    expect_installed();
    EXPECT_TRUE(stdfs::exists(record()));
}

// Two installs on the same home run at once. Both succeed, one answers true and the other false,
// and a single start is recorded, so the bundle is swapped only once.
TEST_F(UpdateInstall, TwoInstancesStartedAtOnceInstallOnce) {
    release("0.8.0");
    stage();
    // Starts as a value, so both results are valid even before the threads assign them.
    Result<bool> first = false;
    Result<bool> second = false;
    std::thread other([&] { first = apply_pending(installer()); });
    second = apply_pending(installer());
    other.join();
    ASSERT_TRUE(first) << first.error().what();
    ASSERT_TRUE(second) << second.error().what();
    EXPECT_NE(*first, *second);
    EXPECT_EQ(relauncher_.started(), std::vector<stdfs::path>{program()});
    expect_installed();
}

// ---- The pieces of the swap ------------------------------------------------------------------------

class UpdateBundle : public ::testing::Test {
protected:
    // Paths under a fresh temporary folder per test.
    stdfs::path at(const char* name) const { return dir_.path() / name; }
    TempDir dir_;
};

// Regular files keep their permission bits but lose set-uid and set-gid. A link to a file is
// copied as the file it leads to. A link to a folder makes the whole copy fail.
TEST_F(UpdateBundle, CopiesFilesWithTheirModesAndLinksAsTheFilesTheyLeadTo) {
    const stdfs::path from = at("from");
    test::write_text(from / "MacOS" / "ombrivale-app", "#!/bin/sh\n", stdfs::perms::owner_all);
    test::write_text(from / "Info.plist", "plist");
    test::write_text(from / "MacOS" / "helper", "#!/bin/sh\n",
                     stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec |
                         stdfs::perms::set_uid | stdfs::perms::set_gid);
    stdfs::create_symlink("Info.plist", from / "link");
    ASSERT_TRUE(bundle::copy_dir(from, at("to")));
    EXPECT_EQ(test::mode_of(at("to") / "MacOS" / "ombrivale-app"), 0700u);
    // Checked on the source to show the set-id bits really were set there before the copy dropped
    // them.
    EXPECT_EQ(test::mode_of(from / "MacOS" / "helper"), 06750u);
    EXPECT_EQ(test::mode_of(at("to") / "MacOS" / "helper"), 0750u) << "set-id bits are not copied";
    EXPECT_EQ(test::mode_of(at("to") / "Info.plist"), 0600u);
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(at("to") / "link")));
    EXPECT_EQ(read_file(at("to") / "link"), "plist");

    // Added after the first copy, so only the second copy meets a folder link and fails.
    stdfs::create_directory_symlink("MacOS", from / "folder-link");
    const auto copied = bundle::copy_dir(from, at("again"));
    EXPECT_FALSE(copied);
}

// Each case starts with a stale .old left by an install that stopped halfway, and every case
// expects it gone afterwards, whether the swap worked or not.
TEST_F(UpdateBundle, SwapsTheBundlesOrPutsTheOldOneBack) {
    const stdfs::path app = at("Ombrivale.app");
    const stdfs::path fresh = at("Ombrivale.app.new");
    const stdfs::path old = at("Ombrivale.app.old");
    struct Case {
        const char* name;
        Result<void> (*swap)(const stdfs::path&);
        bool with_app;
        bool with_fresh;
        std::string error;
        const char* content;  // of X.app afterwards
    };
    const Case cases[] = {
        {"exchanged in one step", bundle::swap, true, true, "", "new"},
        {"in two renames", bundle::swap_by_renames, true, true, "", "new"},
        {"no new bundle: the old one goes back", bundle::swap_by_renames, true, false,
         "falha ao instalar o bundle novo: No such file or directory", "old"},
        {"no running bundle to move aside", bundle::swap_by_renames, false, true,
         "falha ao afastar o bundle atual: No such file or directory", nullptr},
        {"no running bundle to exchange with", bundle::swap, false, true,
         "falha ao instalar o bundle novo: No such file or directory", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears all three paths, so each case builds only the state it names.
        for (const auto& path : {app, fresh, old}) stdfs::remove_all(path);
        if (c.with_app) test::write_text(app / "version", "old");
        if (c.with_fresh) test::write_text(fresh / "version", "new");
        test::write_text(old / "version", "left by an install that stopped halfway");

        const auto swapped = c.swap(app);
        // An empty expected error stands for success.
        EXPECT_EQ(swapped ? "" : swapped.error().what(), c.error);
        if (c.content) {
            EXPECT_EQ(read_file(app / "version"), c.content);
        } else {
            // With no running bundle, a failed swap leaves nothing at the bundle's path.
            EXPECT_FALSE(stdfs::exists(app));
        }
        EXPECT_FALSE(stdfs::exists(old));
        // After a successful swap, the fresh bundle has been moved into place, so nothing remains
        // at its own name.
        if (swapped) {
            EXPECT_FALSE(stdfs::exists(fresh));
        }
    }
}

}  // namespace
}  // namespace ombrivale::update
