#include "net/curl_easy.h"

#include <cstdlib>

namespace ombrivale::net {

// curl_global_init is not safe to run while another thread uses libcurl, and a handle created
// before it runs would do it implicitly and unguarded. Every handle of the system is made here, so
// a function-local static (initialised once, under the language's own lock) runs it before the
// first handle on whatever thread asks first. It is never undone: detached workers may still be
// using libcurl while the process exits.
Result<void> ensure_curl_ready() {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) return fail(std::string("libcurl não pôde ser iniciada: ") + curl_easy_strerror(init));
    return {};
}

Result<EasyHandle> new_easy_handle() {
    OMB_TRY(ensure_curl_ready());
    EasyHandle easy(curl_easy_init());
    if (!easy) return fail("libcurl não pôde criar a requisição");
    return easy;
}

void set_tls(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl reads no environment for its roots; honouring SSL_CERT_FILE lets a test trust its own CA.
    if (const char* roots = std::getenv("SSL_CERT_FILE"); roots && *roots)
        curl_easy_setopt(easy, CURLOPT_CAINFO, roots);
}

std::string curl_failure(CURLcode code, const char* error_text) {
    return *error_text ? std::string(error_text) : std::string(curl_easy_strerror(code));
}

}  // namespace ombrivale::net
