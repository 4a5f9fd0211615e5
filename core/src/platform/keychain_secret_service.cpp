/*
 * Reads, writes and deletes secrets in the Secret Service through a libsecret binding that is
 * loaded on first use rather than linked. Every item is addressed only by its service and account
 * attributes under one schema. Each method first loads the binding, which can fail on its own. It
 * then copies both attributes into strings so they reach the C calls NUL-terminated. A GError from
 * the call becomes an Error carrying the keychain-failure context, and a GErrorOwner frees it on
 * every return path.
 */
#include "platform/keychain.h"

#include <string>

#include "linking/libsecret.h"

namespace ombrivale::platform {
namespace {

// Items are found by these two attributes alone; the schema name keeps them apart from other
// programs' items that happen to use the same attribute names.
const SecretSchema* item_schema() {
    // Built once and static, so the returned pointer stays valid for the whole process. The entry
    // with a null name ends the attribute list, and the trailing fields stay zero.
    static const SecretSchema schema = {
        "org.ombrivale.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

const char* const store_failure = "falha no chaveiro do sistema";

Result<const linking::Libsecret*> libsecret() { return OMB_TRY_CTX(linking::libsecret(), store_failure); }

// Keeps the binding by reference so the destructor frees the error through the same loaded
// library. `error` stays null unless a call fills it through its out-parameter.
struct GErrorOwner {
    const linking::Libsecret& secret;
    GError* error = nullptr;
    ~GErrorOwner() {
        if (error) secret.error_free(error);
    }
};

// The caller must pass a non-null error, since its message is read directly.
std::unexpected<Error> store_error(const GError* error) {
    return fail(Error::msg(error->message).context(store_failure));
}

class SecretServiceKeychain final : public Keychain {
public:
    Result<std::optional<SecretBytes>> get(const KeychainItem& item) override {
        const linking::Libsecret& secret = *OMB_TRY(libsecret());
        const std::string service(item.service), account(item.account);
        GErrorOwner owner{.secret = secret};
        SecretValue* value = secret.lookup_binary_sync(item_schema(), nullptr, &owner.error, "service", service.c_str(),
                                                       "account", account.c_str(), nullptr);
        // The error is checked before the value: a null value without an error only means no item
        // matched, so the result is an empty optional rather than a failure.
        if (owner.error) return store_error(owner.error);
        if (!value) return std::nullopt;
        gsize length = 0;
        const gchar* bytes = secret.value_get(value, &length);
        // The bytes point into `value`, so they must be copied before `value_unref` releases it.
        SecretBytes copy(std::span(reinterpret_cast<const unsigned char*>(bytes), length));
        // libsecret keeps the value in its own non-pageable memory and wipes it when released.
        secret.value_unref(value);
        return copy;
    }

    Result<void> set(const KeychainItem& item, std::span<const unsigned char> value) override {
        const linking::Libsecret& secret = *OMB_TRY(libsecret());
        const std::string service(item.service), account(item.account);
        // For example, service "api" and account "bob" give the label "api (bob)".
        const std::string label = service + " (" + account + ")";
        SecretValue* stored = secret.value_new(reinterpret_cast<const gchar*>(value.data()),
                                               static_cast<gssize>(value.size()), "text/plain");
        GErrorOwner owner{.secret = secret};
        secret.store_binary_sync(item_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), stored, nullptr, &owner.error,
                                 "service", service.c_str(), "account", account.c_str(), nullptr);
        // The value is released before the error check, so it is freed whether the store succeeded
        // or not.
        secret.value_unref(stored);
        if (owner.error) return store_error(owner.error);
        return {};
    }

    Result<void> remove(const KeychainItem& item) override {
        const linking::Libsecret& secret = *OMB_TRY(libsecret());
        const std::string service(item.service), account(item.account);
        GErrorOwner owner{.secret = secret};
        // FALSE without an error means nothing matched, which is what the caller wanted.
        secret.clear_sync(item_schema(), nullptr, &owner.error, "service", service.c_str(), "account", account.c_str(),
                          nullptr);
        if (owner.error) return store_error(owner.error);
        return {};
    }
};

}  // namespace

std::unique_ptr<Keychain> secret_service_keychain() { return std::make_unique<SecretServiceKeychain>(); }

}  // namespace ombrivale::platform
