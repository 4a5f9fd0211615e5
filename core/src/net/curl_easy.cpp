#include "net/curl_easy.h"

#include <cstdlib>

namespace ombrivale::net {

Result<void> ensure_curl_ready() {
    OMB_TRY(ready_curl());
    return {};
}

Result<EasyHandle> new_easy_handle() {
    OMB_TRY(ensure_curl_ready());
    EasyHandle easy(curl().easy_init());
    if (!easy) return fail("libcurl não pôde criar a requisição");
    return easy;
}

void set_tls(CURL* easy) {
    curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl reads no environment for its roots; honouring SSL_CERT_FILE lets a test trust its own CA.
    if (const char* roots = std::getenv("SSL_CERT_FILE"); roots && *roots)
        curl().easy_setopt(easy, CURLOPT_CAINFO, roots);
}

std::string curl_failure(CURLcode code, const char* error_text) {
    return *error_text ? std::string(error_text) : std::string(curl().easy_strerror(code));
}

}  // namespace ombrivale::net
