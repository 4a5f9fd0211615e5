#pragma once

// What the update tests share: a signing key made at test time, bundles written on the fly, and
// images built and signed by the release script.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "encoding/base64.h"
#include "support/program_run.h"
#include "update/version_info.h"

namespace ombrivale::update::test {

namespace stdfs = std::filesystem;

inline std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// A fresh ECDSA P-256 key, as a maker's release key would be.
class SigningKey {
public:
    SigningKey() : key_(EVP_EC_gen("P-256"), EVP_PKEY_free) {
        if (!key_) throw std::runtime_error("EVP_EC_gen failed");
    }

    // Standard base64 of the DER SubjectPublicKeyInfo: the form the application is built with.
    std::string public_key() const {
        unsigned char* der = nullptr;
        const int size = i2d_PUBKEY(key_.get(), &der);
        std::string text = encoding::encode_base64(std::span(der, static_cast<std::size_t>(size)));
        OPENSSL_free(der);
        return text;
    }

    // The 65-byte uncompressed point alone, in base64.
    std::string bare_point() const {
        std::vector<unsigned char> point(65);
        std::size_t size = 0;
        EVP_PKEY_get_octet_string_param(key_.get(), "encoded-pub-key", point.data(), point.size(), &size);
        point.resize(size);
        return encoding::encode_base64(point);
    }

    // Standard base64 of the DER signature (ECDSA with SHA-256) of `bytes`.
    std::string sign(std::span<const unsigned char> bytes) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        std::size_t size = 0;
        EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get());
        EVP_DigestSign(ctx.get(), nullptr, &size, bytes.data(), bytes.size());
        std::vector<unsigned char> signature(size);
        EVP_DigestSign(ctx.get(), signature.data(), &size, bytes.data(), bytes.size());
        signature.resize(size);
        return encoding::encode_base64(signature);
    }

    void write_pem(const stdfs::path& path) const {
        std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "w"), std::fclose);
        if (!file || PEM_write_PrivateKey(file.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
            throw std::runtime_error("cannot write the key");
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, EVP_PKEY_free};
};

// Lower-case hexadecimal SHA-256, as `sha256sum` prints it.
inline std::string sha256_hex(std::string_view content) {
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(content.data(), content.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) text += {digits[byte >> 4], digits[byte & 0xF]};
    return text;
}

inline void write_text(const stdfs::path& path, std::string_view text,
                       stdfs::perms perms = stdfs::perms::owner_read | stdfs::perms::owner_write) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    stdfs::permissions(path, perms);
}

inline std::string info_plist(std::string_view version) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleExecutable</key>
  <string>ombrivale-app</string>
  <key>CFBundleShortVersionString</key>
  <string>)" +
           std::string(version) + R"(</string>
</dict>
</plist>
)";
}

// A bundle `app` announcing `version`, whose application writes `name` into the file that
// OMBRIVALE_TEST_MARKER names when it starts.
inline void write_bundle(const stdfs::path& app, std::string_view version, std::string_view name) {
    write_text(app / "Contents" / "Info.plist", info_plist(version));
    write_text(app / "Contents" / "MacOS" / "ombrivale-app",
               "#!/bin/sh\nprintf '%s' '" + std::string(name) +
                   "' > \"$OMBRIVALE_TEST_MARKER.tmp\"\n"
                   "mv \"$OMBRIVALE_TEST_MARKER.tmp\" \"$OMBRIVALE_TEST_MARKER\"\n",
               stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec);
    // The release script refuses an application without the worker that draws its icons.
    write_text(app / "Contents" / "MacOS" / "ombrivale-icon-worker", "#!/bin/sh\n",
               stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec);
}

inline stdfs::path source_dir() { return stdfs::path(OMBRIVALE_CORE_SOURCE_DIR).parent_path(); }

// Runs the release script on `app`; the version-document entry it printed.
inline PlatformInfo release_image(const stdfs::path& app, const stdfs::path& key_pem, const std::string& url,
                                  const stdfs::path& image) {
    const auto run =
        testing::run_with_input((source_dir() / "scripts" / "release-image").string(),
                                {"--key", key_pem.string(), "--url", url, "--output", image.string(), app.string()},
                                "");
    if (run.status != 0) throw std::runtime_error("release-image failed: " + run.err);
    const auto entry = nlohmann::json::parse(run.out);
    return {entry.at("version"), entry.at("sha256"), entry.at("signature"), entry.at("downloadUrl")};
}

// A SquashFS image holding `folder` itself at its root, as the release script builds it, without
// the script's insistence on a bundle with a version.
inline void squash(const stdfs::path& folder, const stdfs::path& image) {
    const auto run = testing::run_with_input("/usr/bin/mksquashfs",
                                             {folder.string(), image.string(), "-keep-as-directory", "-noappend",
                                              "-no-xattrs", "-quiet"},
                                             "");
    if (run.status != 0) throw std::runtime_error("mksquashfs failed: " + run.err);
}

// Waits for a condition that another process brings about, failing after `limit`.
template <class Condition>
bool eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline mode_t mode_of(const stdfs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The names in `folder`, sorted.
inline std::vector<std::string> names_in(const stdfs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : stdfs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ombrivale::update::test
