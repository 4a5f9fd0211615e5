#include "identity/random.h"

#include <openssl/rand.h>

#include <climits>

#include "encoding/base64.h"
#include "secret/secret.h"

namespace ombrivale::identity {

Result<std::string> random_b64(std::size_t count) {
    // Some of these values (the PKCE verifier) are secrets until the login ends.
    SecretBytes bytes(count);
    if (count > INT_MAX || RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) return fail("sem aleatoriedade");
    return encoding::encode_base64url(bytes.span());
}

}  // namespace ombrivale::identity
