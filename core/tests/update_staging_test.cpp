/*
 * Tests stage_update against StandInService. It fetches the version document, picks the entry for
 * platform_key and downloads the image without an authorization header. It checks the image's
 * sha256 and signature against the built-in key, and only then puts the image and
 * update-pending.json, both mode 0600, in the config folder. Refused or failed stagings keep the
 * earlier image and record, and only refusals log a warning. A lock file makes a second staging
 * wait, and temporary files left by a dead staging are removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "fs/file_lock.h"
#include "support/log_capture.h"
#include "support/stand_in_suite.h"
#include "support/temp_env.h"
#include "update/pending.h"
#include "update/staging.h"
#include "update/version_info.h"
#include "update_support.h"

namespace ombrivale::update {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using test::bytes_of;
using test::sha256_hex;
using test::SigningKey;
using testing::LogCapture;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

// Maps an entry to the keys the version document uses, downloadUrl among them.
json entry_json(const PlatformInfo& entry) {
    return {{"version", entry.version},
            {"sha256", entry.sha256},
            {"signature", entry.signature},
            {"downloadUrl", entry.download_url}};
}

class UpdateStaging : public testing::StandInSuite {
protected:
    static Config config() { return Config::make(service().base_url(), "https://idp.example.com/realms/r").value(); }

    // Serves `content` at /downloads/`name` (from a file, as a release would be) and returns the
    // entry that announces it, signed with `signer`.
    PlatformInfo serve(const std::string& name, const std::string& content, const SigningKey& signer,
                       json image = json::object()) const {
        const stdfs::path file = home_.path() / "served" / name;
        test::write_text(file, content);
        image["file"] = file.string();
        // set_fixture replaces the images the service knows, so each call leaves only this name
        // served. That is why the failure test serves newer.squashfs again last.
        service().set_fixture({{"images", {{"/downloads/" + name, image}}}});
        // The version is always 0.8.0; the digest and signature come from `content`.
        return {"0.8.0", sha256_hex(content), signer.sign(bytes_of(content)),
                service().base_url() + "/downloads/" + name};
    }
    // With no entry the platforms object stays empty, which gives the error for a platform that
    // was not announced.
    static void offer(const std::optional<PlatformInfo>& entry) {
        json platforms = json::object();
        if (entry) platforms[std::string(platform_key)] = entry_json(*entry);
        service().set_fixture({{"version", {{"minVersion", "0.7.0"}, {"platforms", platforms}}}});
    }

    stdfs::path data() const { return home_.path() / "config" / "ombrivale"; }
    stdfs::path updates() const { return data() / "updates"; }
    stdfs::path staged() const { return updates() / ("ombrivale-" + std::string(platform_key) + ".squashfs"); }
    stdfs::path record() const { return data() / "update-pending.json"; }
    // The exact text pending_json makes for the entry, so the record on disk is compared byte for
    // byte.
    std::string expected_record(const PlatformInfo& entry) const {
        return pending_json(
                   {std::string(platform_key), staged().string(), entry.version, entry.sha256, entry.signature})
            .value();
    }
    TempDir home_;
    ScopedEnv config_env_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
    SigningKey maker_;
};

TEST_F(UpdateStaging, StoresAVerifiedImageAndRecordsItPrivately) {
    const std::string image(300 * 1024, 'i');  // several pieces of the transfer
    const PlatformInfo entry = serve("ombrivale-0.8.0.squashfs", image, maker_);
    offer(entry);

    const auto staged_update = stage_update(config(), maker_.public_key());
    ASSERT_TRUE(staged_update) << staged_update.error().what();

    EXPECT_EQ(read_file(staged()), image);
    // Both the image and the record are readable by the owner only.
    EXPECT_EQ(test::mode_of(staged()), 0600u);
    EXPECT_EQ(read_file(record()), expected_record(entry));
    EXPECT_EQ(test::mode_of(record()), 0600u);
    // Nothing half-written stays beside them; the staging asked afresh and left the check's cache alone.
    EXPECT_EQ(test::names_in(updates()), (std::vector<std::string>{staged().filename().string(), "staging.lock"}));
    EXPECT_FALSE(stdfs::exists(data() / "update-check.json"));

    // Exactly two requests, the document first and then the image, so nothing was read from a
    // cached check.
    const auto requests = recorded();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/desktop/version");
    EXPECT_EQ(requests[1].path, "/downloads/ombrivale-0.8.0.squashfs");
    // The download carries no authorization header.
    EXPECT_EQ(requests[1].headers.count("authorization"), 0u);
    // A successful staging logs nothing.
    EXPECT_EQ(log_lines(), std::vector<std::string>{});
}

TEST_F(UpdateStaging, RefusesOrFailsWithoutTouchingTheEarlierStaging) {
    const PlatformInfo earlier = serve("earlier.squashfs", "the earlier image", maker_);
    offer(earlier);
    // This earlier staging is what every later case must leave untouched.
    ASSERT_TRUE(stage_update(config(), maker_.public_key()));

    const SigningKey stranger;
    const std::string image = "a newer image";
    const std::string not_base64 = "base64 inválido: texto fora do base64 padrão com preenchimento";
    struct Case {
        const char* name;
        std::optional<PlatformInfo> entry;  // none: the document offers nothing for this platform
        std::string key;
        std::string error;
        bool refused;  // logged as a refused update
    };
    PlatformInfo good = serve("newer.squashfs", image, maker_);
    PlatformInfo other_digest = good;
    other_digest.sha256 = sha256_hex("another image");
    PlatformInfo stranger_signed = good;
    stranger_signed.signature = stranger.sign(bytes_of(image));
    PlatformInfo missing = good;
    missing.download_url = service().base_url() + "/downloads/missing.squashfs";
    // Served with truncateAfter set, so the body ends before its announced length.
    const PlatformInfo truncated = serve("truncated.squashfs", image, maker_, {{"truncateAfter", 5}});
    PlatformInfo redirected = good;
    redirected.download_url = service().base_url() + "/downloads/moved.squashfs";
    // The service answers the moved path with 302 and a Location pointing at the good image. The
    // error expected below shows the staging does not follow it.
    service().script(
        {{"path", "/downloads/moved.squashfs"}, {"status", 302}, {"headers", {{"Location", good.download_url}}}});
    serve("newer.squashfs", image, maker_);  // the images above replaced the fixture's

    const Case cases[] = {
        {"a digest that differs", other_digest, maker_.public_key(),
         "atualização recusada: sha256 não corresponde ao anunciado", true},
        {"a signature by someone else", stranger_signed, maker_.public_key(),
         "atualização recusada: assinatura inválida", true},
        {"an application built with another key", good, stranger.public_key(),
         "atualização recusada: assinatura inválida", true},
        {"a built-in key that is not base64", good, "not a key",
         "atualização recusada: chave pública em base64 inválida: " + not_base64, true},
        {"an image that is not there", missing, maker_.public_key(), "download da atualização respondeu 404 Not Found",
         false},
        {"a redirect is not followed", redirected, maker_.public_key(), "download da atualização respondeu 302 Found",
         false},
        {"no build for this platform", std::nullopt, maker_.public_key(),
         "a api não anunciou a plataforma " + std::string(platform_key), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each case's log is checked on its own.
        LogCapture::instance().clear();
        offer(c.entry);
        // Passes c.key as the built-in key, which lets the key cases swap it out.
        const auto staged_update = stage_update(config(), c.key);
        ASSERT_FALSE(staged_update);
        EXPECT_EQ(staged_update.error().what(), c.error);
        const std::vector<std::string> logged = {"WARN ombrivale_core::update: " + c.error};
        // Digest, signature and key failures are logged as WARN refusals. A 404, a redirect or a
        // missing platform only returns the error.
        EXPECT_EQ(log_lines(), c.refused ? logged : std::vector<std::string>{});
        EXPECT_EQ(read_file(staged()), "the earlier image");
        EXPECT_EQ(read_file(record()), expected_record(earlier));
        // Only the staged image and the lock remain, with no temporary file from the failed
        // attempt.
        EXPECT_EQ(test::names_in(updates()), (std::vector<std::string>{staged().filename().string(), "staging.lock"}));
    }

    // A body cut short is the transfer's failure, not a refusal; the partial image goes nowhere.
    offer(truncated);
    const auto cut = stage_update(config(), maker_.public_key());
    ASSERT_FALSE(cut);
    // Matched only by the fragment "bytes remaining" from the transfer's error.
    EXPECT_NE(cut.error().what().find("bytes remaining"), std::string::npos) << cut.error().what();
    EXPECT_EQ(log_lines(), std::vector<std::string>{});
    EXPECT_EQ(read_file(staged()), "the earlier image");
    EXPECT_EQ(test::names_in(updates()), (std::vector<std::string>{staged().filename().string(), "staging.lock"}));

    // The version document itself failing.
    service().script({{"path", "/api/desktop/version"}, {"status", 503}});
    const auto unavailable = stage_update(config(), maker_.public_key());
    ASSERT_FALSE(unavailable);
    // Names the status and the path of the document request that failed.
    EXPECT_EQ(unavailable.error().what(), "a api respondeu 503 Service Unavailable em /api/desktop/version");
}

// Only names with the form of the staging's own temporary file are removed: a dot, the staged
// file's name, a 16-character suffix and .tmp. Other .tmp files in the folder stay.
TEST_F(UpdateStaging, RemovesWhatADeadStagingLeftBehind) {
    const PlatformInfo entry = serve("ombrivale.squashfs", "image", maker_);
    offer(entry);
    const stdfs::path leftover = updates() / ("." + staged().filename().string() + ".0123456789abcdef.tmp");
    const stdfs::path unrelated = updates() / "notes.tmp";
    test::write_text(leftover, "half an image");
    test::write_text(unrelated, "not ours to remove");

    ASSERT_TRUE(stage_update(config(), maker_.public_key()));
    EXPECT_FALSE(stdfs::exists(leftover));
    EXPECT_TRUE(stdfs::exists(unrelated));
}

TEST_F(UpdateStaging, WaitsForAStagingInProgress) {
    const std::string image = "the image announced";
    const PlatformInfo entry = serve("ombrivale.squashfs", "not yet the image announced", maker_);
    // The entry announces the digest and signature of `image`, while the service first serves
    // other content, so the staging would be refused if it downloaded before the lock was
    // released.
    offer(PlatformInfo{entry.version, sha256_hex(image), maker_.sign(bytes_of(image)), entry.download_url});

    // Another staging holds the lock; this one fetches the document, then waits for it.
    std::optional<fs::FileLock> held(fs::FileLock::acquire(updates_dir().value() / "staging.lock").value());
    Result<void> result;
    std::thread staging([&] { result = stage_update(config(), maker_.public_key()); });
    // Waits until the document has been requested, so the staging has started before the lock is
    // let go.
    EXPECT_TRUE(test::eventually([] { return !recorded().empty(); }));
    // What the other staging downloads is in place by the time it lets go.
    serve("ombrivale.squashfs", image, maker_);
    // Releasing the lock lets the waiting staging go on to download.
    held.reset();
    staging.join();
    ASSERT_TRUE(result) << result.error().what();
    // It downloaded only after the lock was released, so it got the announced image and stored it.
    EXPECT_EQ(read_file(staged()), image);
}

}  // namespace
}  // namespace ombrivale::update
