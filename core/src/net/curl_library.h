#pragma once

#include <curl/curl.h>

#include "error/error.h"

// libcurl's functions as this program calls them, found when the first request is made.
namespace ombrivale::net {

struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_recv) easy_recv;
    decltype(&::curl_easy_send) easy_send;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_strerror) multi_strerror;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_share_init) share_init;
    decltype(&::curl_share_setopt) share_setopt;
    decltype(&::curl_share_cleanup) share_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
};

// Opens libcurl and runs its global set-up, once, on whatever thread asks first: curl_global_init
// is not safe while another thread uses libcurl, and the language's lock around the first call
// keeps it alone. Later calls give the same table, or the same error.
Result<const CurlLibrary*> ready_curl();

// The table of a libcurl that `ready_curl` opened: for code that runs only after it succeeded.
const CurlLibrary& curl();

}  // namespace ombrivale::net
