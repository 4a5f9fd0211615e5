#include "net/curl_library.h"

#include <string>

#include "platform/shared_library.h"

namespace ombrivale::net {
namespace {

Result<CurlLibrary> open_curl() {
    const auto library = OMB_TRY(platform::SharedLibrary::open("libcurl.so.4"));
    CurlLibrary curl{};
    OMB_TRY(library.find("curl_global_init", curl.global_init));
    OMB_TRY(library.find("curl_easy_init", curl.easy_init));
    OMB_TRY(library.find("curl_easy_setopt", curl.easy_setopt));
    OMB_TRY(library.find("curl_easy_cleanup", curl.easy_cleanup));
    OMB_TRY(library.find("curl_easy_perform", curl.easy_perform));
    OMB_TRY(library.find("curl_easy_getinfo", curl.easy_getinfo));
    OMB_TRY(library.find("curl_easy_recv", curl.easy_recv));
    OMB_TRY(library.find("curl_easy_send", curl.easy_send));
    OMB_TRY(library.find("curl_easy_strerror", curl.easy_strerror));
    OMB_TRY(library.find("curl_multi_init", curl.multi_init));
    OMB_TRY(library.find("curl_multi_add_handle", curl.multi_add_handle));
    OMB_TRY(library.find("curl_multi_remove_handle", curl.multi_remove_handle));
    OMB_TRY(library.find("curl_multi_perform", curl.multi_perform));
    OMB_TRY(library.find("curl_multi_poll", curl.multi_poll));
    OMB_TRY(library.find("curl_multi_wakeup", curl.multi_wakeup));
    OMB_TRY(library.find("curl_multi_info_read", curl.multi_info_read));
    OMB_TRY(library.find("curl_multi_strerror", curl.multi_strerror));
    OMB_TRY(library.find("curl_multi_cleanup", curl.multi_cleanup));
    OMB_TRY(library.find("curl_share_init", curl.share_init));
    OMB_TRY(library.find("curl_share_setopt", curl.share_setopt));
    OMB_TRY(library.find("curl_share_cleanup", curl.share_cleanup));
    OMB_TRY(library.find("curl_slist_append", curl.slist_append));
    OMB_TRY(library.find("curl_slist_free_all", curl.slist_free_all));
    return curl;
}

// It is never undone: detached workers may still be using libcurl while the process exits.
Result<CurlLibrary> open_and_set_up() {
    const CurlLibrary curl = OMB_TRY(open_curl());
    if (const CURLcode init = curl.global_init(CURL_GLOBAL_DEFAULT); init != CURLE_OK)
        return fail(std::string("libcurl não pôde ser iniciada: ") + curl.easy_strerror(init));
    return curl;
}

const Result<CurlLibrary>& loaded() {
    static const Result<CurlLibrary> library = open_and_set_up();
    return library;
}

}  // namespace

Result<const CurlLibrary*> ready_curl() {
    const Result<CurlLibrary>& library = loaded();
    if (!library) return fail(library.error());
    return &*library;
}

const CurlLibrary& curl() { return *loaded(); }

}  // namespace ombrivale::net
