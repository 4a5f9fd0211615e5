#pragma once

#include <memory>
#include <string>

#include "error/error.h"
#include "net/curl_library.h"

// What every libcurl handle of the system shares: the library's one global set-up, the handle's
// owner, and how a server's certificate is judged.
namespace ombrivale::net {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl().easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// libcurl opened and set up, once, before the first handle of any kind.
Result<void> ensure_curl_ready();

// A fresh handle, made after libcurl's global set-up.
Result<EasyHandle> new_easy_handle();

// The peer and its host name verified against the system's roots, or the file SSL_CERT_FILE names.
void set_tls(CURL* easy);

// libcurl's own words for a failure: its error buffer's, else the code's.
std::string curl_failure(CURLcode code, const char* error_text);

}  // namespace ombrivale::net
