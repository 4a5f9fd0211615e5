#include "net/curl_library.h"

#include <string>

namespace ombrivale::net {
namespace {

// It is never undone: detached workers may still be using libcurl while the process exits.
Result<const linking::Curl*> open_and_set_up() {
    const linking::Curl* curl = OMB_TRY(linking::curl());
    if (const CURLcode init = curl->global_init(CURL_GLOBAL_DEFAULT); init != CURLE_OK)
        return fail(std::string("libcurl não pôde ser iniciada: ") + curl->easy_strerror(init));
    return curl;
}

const Result<const linking::Curl*>& set_up() {
    static const Result<const linking::Curl*> library = open_and_set_up();
    return library;
}

}  // namespace

Result<const linking::Curl*> ready_curl() { return set_up(); }

const linking::Curl& curl() { return **set_up(); }

}  // namespace ombrivale::net
