#pragma once

#include <string_view>

#include "error/error.h"
#include "net/url.h"

namespace ombrivale::net {

// The one policy for the service's addresses: trailing "/" removed, then an absolute URL that is
// https, or http on this machine only, without user information, query or fragment. A refusal
// repeats the text as given, any password in it hidden, and says what is wrong with it.
Result<Url> base_url(std::string_view text);

// Whether the URL's host is this machine: "localhost", any 127.x.x.x address, or [::1].
bool is_loopback(const Url& url);

}  // namespace ombrivale::net
