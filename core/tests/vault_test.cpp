#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/data_dir.h"
#include "encoding/base64.h"
#include "support/fake_keychain.h"
#include "support/hostile_file.h"
#include "support/log_capture.h"
#include "support/temp_env.h"
#include "vault/vault.h"

namespace ombrivale::vault {
namespace {

using testing::exit_within_bounds;
using testing::FakeKeychain;
using testing::LogCapture;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;

constexpr const char* unusable_warning =
    "WARN ombrivale_core::vault: o conteúdo do cofre não se lê; tratado como sem login";

// A UTF-8 text of exactly `size` bytes (at least 2) that is not all ASCII.
std::string secret_of_size(std::size_t size, char fill = 'a') { return "ç" + std::string(size - 2, fill); }

void write_file(const std::filesystem::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

enum class Store { Fake, SecretService };

// Every vault test runs against the in-memory keychain and against the real Secret Service of the
// session that scripts/with-keyring starts.
class VaultStore : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        if (GetParam() == Store::SecretService) {
            // Failing, not skipping: CI must not pass while the real keychain goes untested.
            ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
                << "no D-Bus session: run the tests inside scripts/with-keyring";
            keychain_ = platform::secret_service_keychain();
        } else {
            keychain_ = std::make_unique<FakeKeychain>();
        }
        auto removed = keychain_->remove(native_entry());
        ASSERT_TRUE(removed) << removed.error().what();
        LogCapture::instance().clear();
    }
    void TearDown() override {
        if (keychain_) (void)keychain_->remove(native_entry());
    }

    std::string item_value() {
        auto value = keychain_->get(native_entry());
        EXPECT_TRUE(value) << value.error().what();
        if (!value || !*value) return "<none>";
        return std::string(reinterpret_cast<const char*>((*value)->data()), (*value)->size());
    }
    std::optional<std::string> loaded() {
        auto secret = load(*keychain_);
        EXPECT_TRUE(secret) << secret.error().what();
        if (!secret || !*secret) return std::nullopt;
        return std::string((*secret)->view());
    }
    void save_ok(const std::string& secret) {
        auto saved = save(*keychain_, secret);
        ASSERT_TRUE(saved) << saved.error().what();
    }

    TempDir config_;
    ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path().string()};
    std::filesystem::path overflow_ = config_.path() / "ombrivale" / "offline-token.enc";
    std::unique_ptr<platform::Keychain> keychain_;
};

TEST_P(VaultStore, KeepsUpTo2560BytesInTheItemAndLongerSecretsInTheFile) {
    struct Case {
        const char* name;
        std::string secret;
        bool direct;
    };
    const Case cases[] = {
        {"short", "{\"refresh_token\":\"r\"}", true},
        {"at the limit", secret_of_size(2560), true},
        {"one byte over", secret_of_size(2561), false},
        {"long", secret_of_size(20000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save_ok(c.secret);
        if (c.direct) {
            EXPECT_EQ(item_value(), c.secret);
            EXPECT_FALSE(std::filesystem::exists(overflow_));
        } else {
            std::string reference = item_value();
            ASSERT_EQ(reference.size(), 10u + 44u);
            EXPECT_TRUE(reference.starts_with("aes256gcm:"));
            auto key = encoding::decode_base64(reference.substr(10));
            ASSERT_TRUE(key);
            EXPECT_EQ(key->size(), 32u);
            EXPECT_EQ(std::filesystem::file_size(overflow_), c.secret.size() + 28);
            struct stat st {};
            ASSERT_EQ(::stat(overflow_.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_EQ(read_file(overflow_).find(c.secret.substr(2, 64)), std::string::npos) << "plaintext on disk";
        }
        EXPECT_EQ(loaded(), c.secret);
    }
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_P(VaultStore, DirectSaveRemovesTheOverflowFile) {
    save_ok(secret_of_size(5000));
    ASSERT_TRUE(std::filesystem::exists(overflow_));
    save_ok(secret_of_size(2560, 'b'));
    EXPECT_FALSE(std::filesystem::exists(overflow_));
    EXPECT_EQ(loaded(), secret_of_size(2560, 'b'));
}

TEST_P(VaultStore, EachLongSaveDrawsANewKeyAndNonce) {
    const std::string secret = secret_of_size(3000);
    save_ok(secret);
    const std::string first_item = item_value(), first_file = read_file(overflow_);
    save_ok(secret);
    EXPECT_NE(item_value(), first_item);
    EXPECT_NE(read_file(overflow_).substr(0, 12), first_file.substr(0, 12));
    EXPECT_NE(read_file(overflow_), first_file);
    EXPECT_EQ(loaded(), secret);
}

TEST_P(VaultStore, UnreadableContentIsNoLoginWithAWarning) {
    struct Case {
        const char* name;
        void (*spoil)(platform::Keychain&, const std::filesystem::path& file);
    };
    const Case cases[] = {
        {"nonce byte changed",
         [](auto&, const auto& file) {
             auto data = read_file(file);
             data[0] ^= 1;
             write_file(file, data);
         }},
        {"ciphertext byte changed",
         [](auto&, const auto& file) {
             auto data = read_file(file);
             data[data.size() / 2] ^= 0x80;
             write_file(file, data);
         }},
        {"tag byte changed",
         [](auto&, const auto& file) {
             auto data = read_file(file);
             data.back() ^= 1;
             write_file(file, data);
         }},
        {"file cut to 27 bytes", [](auto&, const auto& file) { std::filesystem::resize_file(file, 27); }},
        {"file cut to nonce and tag",
         [](auto&, const auto& file) {
             auto data = read_file(file);
             write_file(file, data.substr(0, 12) + data.substr(data.size() - 16));
         }},
        {"file deleted", [](auto&, const auto& file) { std::filesystem::remove(file); }},
        {"key of 31 bytes",
         [](auto& keychain, const auto&) {
             std::vector<unsigned char> key(31, 7);
             ASSERT_TRUE(set(keychain, "aes256gcm:" + encoding::encode_base64(key)));
         }},
        {"key in non-canonical base64",
         [](auto& keychain, const auto&) {
             std::vector<unsigned char> key(32, 7);
             auto text = encoding::encode_base64(key);
             text[text.size() - 2] = 'D';  // sets unused bits before the padding
             ASSERT_TRUE(set(keychain, "aes256gcm:" + text));
         }},
        {"another key",
         [](auto& keychain, const auto&) {
             std::vector<unsigned char> key(32, 7);
             ASSERT_TRUE(set(keychain, "aes256gcm:" + encoding::encode_base64(key)));
         }},
        {"item not UTF-8", [](auto& keychain, const auto&) { ASSERT_TRUE(set(keychain, "token \xff\xfe")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save_ok(secret_of_size(2561));
        c.spoil(*keychain_, overflow_);
        LogCapture::instance().clear();
        EXPECT_EQ(loaded(), std::nullopt);
        EXPECT_EQ(LogCapture::instance().lines(), std::vector<std::string>{unusable_warning});
    }
}

TEST_P(VaultStore, ItemWithoutTheExactPrefixIsTheSecretItself) {
    for (const char* value : {"token aes256gcm:AAAA", "aes256gcmAAAA", "AES256GCM:AAAA", ""}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(set(*keychain_, value));
        EXPECT_EQ(loaded(), value);
    }
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_P(VaultStore, NoItemIsNoLoginWithoutAWarning) {
    write_file(overflow_, std::string(100, 'x'));
    EXPECT_EQ(loaded(), std::nullopt);
    EXPECT_TRUE(LogCapture::instance().lines().empty());
}

TEST_P(VaultStore, ClearRemovesItemAndFileAndSucceedsWhenNothingIsThere) {
    EXPECT_TRUE(clear(*keychain_));
    save_ok(secret_of_size(4000));
    ASSERT_TRUE(clear(*keychain_));
    EXPECT_EQ(item_value(), "<none>");
    EXPECT_FALSE(std::filesystem::exists(overflow_));
    EXPECT_EQ(loaded(), std::nullopt);
    EXPECT_TRUE(clear(*keychain_));
}

INSTANTIATE_TEST_SUITE_P(Vault, VaultStore, ::testing::Values(Store::Fake, Store::SecretService),
                         [](const auto& info) { return info.param == Store::Fake ? "Fake" : "RealKeyring"; });

// Failures of the store and of the data directory, which only the in-memory keychain can stage.
class VaultFailures : public ::testing::Test {
protected:
    TempDir config_;
    ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path().string()};
    std::filesystem::path overflow_ = config_.path() / "ombrivale" / "offline-token.enc";
    FakeKeychain keychain_;
};

TEST_F(VaultFailures, RefusedDirectSaveKeepsTheOldSecretAndFile) {
    const std::string long_secret = secret_of_size(3000);
    ASSERT_TRUE(save(keychain_, long_secret));
    keychain_.refuse_with("locked");
    auto saved = save(keychain_, "short");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().what(), "locked");
    keychain_.refuse_with(std::nullopt);
    EXPECT_EQ(std::string(load(keychain_).value()->view()), long_secret);
}

TEST_F(VaultFailures, RefusedOverflowSaveLeavesTheNewFileBesideThePreviousItem) {
    ASSERT_TRUE(save(keychain_, "previous"));
    keychain_.refuse_with("locked");
    auto saved = save(keychain_, secret_of_size(3000));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().what(), "locked");
    EXPECT_EQ(std::filesystem::file_size(overflow_), 3000u + 28);
    keychain_.refuse_with(std::nullopt);
    EXPECT_EQ(std::string(load(keychain_).value()->view()), "previous");
}

TEST_F(VaultFailures, StoreErrorsOfLoadAndClearPassUnchanged) {
    ASSERT_TRUE(save(keychain_, secret_of_size(3000)));
    keychain_.refuse_with("no secret service");
    auto loaded = load(keychain_);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().what(), "no secret service");
    auto cleared = clear(keychain_);
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error().what(), "no secret service");
    EXPECT_TRUE(std::filesystem::exists(overflow_)) << "the file must stay while the item could not be removed";
}

TEST_F(VaultFailures, SaveWithoutADataDirectoryStoresNothing) {
    write_file(config_.path() / "ombrivale", "a file where the folder belongs");
    for (const auto& secret : {std::string("short"), secret_of_size(3000)}) {
        auto saved = save(keychain_, secret);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().what(), data_dir().error().what());
        EXPECT_FALSE(keychain_.get(native_entry()).value());
    }
}

TEST_F(VaultFailures, UnremovableOldFileIsReportedAfterTheDirectSave) {
    ASSERT_TRUE(save(keychain_, secret_of_size(3000)));
    std::filesystem::remove(overflow_);
    std::filesystem::create_directory(overflow_);
    write_file(overflow_ / "inside", "x");
    auto saved = save(keychain_, "short");
    ASSERT_FALSE(saved);
    EXPECT_EQ(std::string(load(keychain_).value()->view()), "short");
}

// A folder where the overflow file belongs: every failure says which file is in the way.
TEST_F(VaultFailures, FailuresOfTheOverflowFileNameIt) {
    std::filesystem::create_directories(overflow_ / "inside");
    const std::string removing = "não foi possível apagar " + overflow_.string() + ": Is a directory";
    const std::string writing = "não foi possível gravar " + overflow_.string() + ": Is a directory";
    struct Case {
        const char* name;
        Result<void> (*run)(platform::Keychain&);
        const std::string& error;
    };
    const Case cases[] = {
        {"a direct save", [](platform::Keychain& k) { return save(k, "short"); }, removing},
        {"a long save", [](platform::Keychain& k) { return save(k, secret_of_size(3000)); }, writing},
        {"clearing", [](platform::Keychain& k) { return clear(k); }, removing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto done = c.run(keychain_);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().what(), c.error);
    }
}

// A FIFO or a device in the file's place is an unusable vault: no login, at once.
TEST_F(VaultFailures, AnOverflowFileThatIsNoRegularFileIsUnusable) {
    for (const auto& c : testing::non_regular_files) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(save(keychain_, secret_of_size(3000)));
        std::filesystem::remove(overflow_);
        ASSERT_TRUE(c.put(overflow_));
        LogCapture::instance().clear();
        EXPECT_EXIT(exit_within_bounds([&] {
                        const auto loaded = load(keychain_);
                        return loaded && !*loaded &&
                               LogCapture::instance().lines() == std::vector<std::string>{unusable_warning};
                    }),
                    ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace ombrivale::vault
