#pragma once

#include <libsecret/secret.h>

#include "linking/function_table.h"

// libsecret's functions as this program calls them (GLib's come through it), found the first time
// a keychain item is used.
// clang-format off
#define OMBRIVALE_LIBSECRET_FUNCTIONS(function)                       \
    function(lookup_binary_sync, secret_password_lookup_binary_sync)  \
    function(store_binary_sync, secret_password_store_binary_sync)    \
    function(clear_sync, secret_password_clear_sync)                  \
    function(value_new, secret_value_new)                             \
    function(value_get, secret_value_get)                             \
    function(value_unref, secret_value_unref)                         \
    function(error_free, g_error_free)
// clang-format on

namespace ombrivale::linking {

struct Libsecret {
    static constexpr const char* file_name = "libsecret-1.so.0";
    OMBRIVALE_LINKING_TABLE(OMBRIVALE_LIBSECRET_FUNCTIONS)
};

Result<const Libsecret*> libsecret();

}  // namespace ombrivale::linking
