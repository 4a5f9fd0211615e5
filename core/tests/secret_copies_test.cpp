// Whether a secret on its way to the wire leaves unwiped copies in the heap: every block this test
// program frees through operator delete is searched for a marker while a watch is on.
#include <malloc.h>
#include <string.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/client.h"
#include "api/connection.h"
#include "identity/dpop.h"
#include "identity/form.h"
#include "identity/token.h"
#include "secret/secret.h"
#include "support/stand_in_suite.h"
#include "terminal/token.h"

namespace {

// Set while a `FreedMemoryWatch` lives; read by the replaced operator delete on any thread.
std::atomic<bool> watching{false};
std::atomic<std::size_t> freed_with_marker{0};
std::string_view watched_marker;

void search_freed(const void* block) {
    if (!watching.load(std::memory_order_acquire)) return;
    if (::memmem(block, ::malloc_usable_size(const_cast<void*>(block)), watched_marker.data(), watched_marker.size()))
        freed_with_marker.fetch_add(1);
}

}  // namespace

// Every block starts zeroed, slack included, so a marker found in a freed block was written there by
// its owner and left behind, never stale bytes of an earlier owner.
[[gnu::noinline]] void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    std::memset(block, 0, ::malloc_usable_size(block));
    return block;
}

[[gnu::noinline]] void operator delete(void* block) noexcept {
    if (!block) return;
    search_freed(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace ombrivale {
namespace {

using nlohmann::json;
using testing::StandInSuite;

// Counts the freed blocks that held `marker` while it lives; one watch at a time.
class FreedMemoryWatch {
public:
    explicit FreedMemoryWatch(std::string_view marker) {
        watched_marker = marker;
        freed_with_marker = 0;
        watching.store(true, std::memory_order_release);
    }
    ~FreedMemoryWatch() { watching.store(false, std::memory_order_release); }
    FreedMemoryWatch(const FreedMemoryWatch&) = delete;
    FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

    std::size_t blocks_with_marker() const { return freed_with_marker.load(); }
};

// Secrets long enough to need several reallocations of a growing buffer; the marker is their unit.
constexpr std::string_view marker = "Zx9-secret-Qw7";

SecretString long_secret(std::size_t repeats) {
    SecretWriter text;
    for (std::size_t i = 0; i < repeats; ++i) text.append(marker);
    return std::move(text).finish();
}

TEST(SecretCopies, AppendingWipingLeavesNoPartialCopyBehind) {
    std::string text;
    {
        const FreedMemoryWatch watch(marker);
        for (int i = 0; i < 100; ++i) append_wiping(text, marker);
        wipe_storage(text);
        EXPECT_EQ(watch.blocks_with_marker(), 0u);
    }
}

// Each request is made against the stand-in service; what it answers does not matter here, only
// that the secret went out and no copy of it stayed behind.
class SecretRequests : public StandInSuite {
protected:
    api::Client client() const { return api::Client{config_, "test-token"}; }

    Config config_ = Config::make(service().base_url(), service().base_url() + "/realms/t").value();
    SecretBytes key_ = identity::generate_dpop_key().value();
};

TEST_F(SecretRequests, NoCopyOfASecretIsLeftInTheHeapOnItsWayToTheWire) {
    const std::string token_path = "/realms/t/protocol/openid-connect/token";
    struct Case {
        const char* name;
        std::function<void(const api::Client&, const SecretString&)> send;
    };
    const Case cases[] = {
        {"a stored credential's password",
         [](const api::Client& client, const SecretString& secret) {
             (void)client.change_credential_password("acme", "ana", "", secret);
         }},
        {"a private key and its passphrase",
         [](const api::Client& client, const SecretString& secret) {
             (void)client.import_credential_key("acme", "ana", secret, secret);
         }},
        {"a password typed for a terminal",
         [](const api::Client& client, const SecretString& secret) {
             const api::connection::Logon logon{
                 api::connection::Logon::Typed{"ana", "", SecretString(secret.view()), false}};
             (void)terminal::issue_terminal_token(client, "acme", "srv-1", "PK", logon, std::nullopt);
         }},
        // The answer repeats the refresh token and is long enough to arrive in several pieces.
        {"a refresh token and the token answer",
         [&](const api::Client& client, const SecretString& secret) {
             const identity::FormPair form[] = {{"grant_type", "refresh_token"}, {"refresh_token", secret.view()}};
             (void)identity::token_request(client.config().issuer.href(), key_.span(), form);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_service_and_log();
        const SecretString secret = long_secret(200);
        std::string answer = R"({"access_token":"at","refresh_token":")" + std::string(secret.view()) + "\"}";
        answer.append(200 * 1024, ' ');
        answer_once("POST", token_path, 200, answer);
        wipe_storage(answer);
        {
            const FreedMemoryWatch watch(marker);
            c.send(client(), secret);
            EXPECT_EQ(watch.blocks_with_marker(), 0u);
        }
        EXPECT_EQ(recorded().size(), 1u);
    }
}

}  // namespace
}  // namespace ombrivale
