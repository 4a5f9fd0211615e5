/*
 * Lists the libcurl functions this program calls, one `function(field, name)` line each.
 * OMBRIVALE_LINKING_TABLE expands that list inside Curl into pointer fields, typed by curl.h's own
 * declarations, and a bind that looks each one up. The library is only opened through
 * opened<Curl>, so curl.h supplies types but the loader never links libcurl at start-up.
 */
#pragma once

#include <curl/curl.h>

#include "linking/function_table.h"

// libcurl's functions as this program calls them, found when the first request is made.
// clang-format off
#define OMBRIVALE_CURL_FUNCTIONS(function)                   \
    function(global_init, curl_global_init)                  \
    function(easy_init, curl_easy_init)                      \
    function(easy_setopt, curl_easy_setopt)                  \
    function(easy_cleanup, curl_easy_cleanup)                \
    function(easy_perform, curl_easy_perform)                \
    function(easy_getinfo, curl_easy_getinfo)                \
    function(easy_recv, curl_easy_recv)                      \
    function(easy_send, curl_easy_send)                      \
    function(easy_strerror, curl_easy_strerror)              \
    function(multi_init, curl_multi_init)                    \
    function(multi_add_handle, curl_multi_add_handle)        \
    function(multi_remove_handle, curl_multi_remove_handle)  \
    function(multi_perform, curl_multi_perform)              \
    function(multi_poll, curl_multi_poll)                    \
    function(multi_wakeup, curl_multi_wakeup)                \
    function(multi_info_read, curl_multi_info_read)          \
    function(multi_strerror, curl_multi_strerror)            \
    function(multi_cleanup, curl_multi_cleanup)              \
    function(share_init, curl_share_init)                    \
    function(share_setopt, curl_share_setopt)                \
    function(share_cleanup, curl_share_cleanup)              \
    function(slist_append, curl_slist_append)                \
    function(slist_free_all, curl_slist_free_all)
// clang-format on

namespace ombrivale::linking {

struct Curl {
    // The versioned file name, so only a library with this major version is loaded.
    static constexpr const char* file_name = "libcurl.so.4";
    // bind stops at the first function the library lacks, and that failure becomes the cached
    // error of opened<Curl>.
    OMBRIVALE_LINKING_TABLE(OMBRIVALE_CURL_FUNCTIONS)
};

// libcurl opened, before its global set-up (net's `ready_curl` runs that once).
Result<const Curl*> curl();

}  // namespace ombrivale::linking
