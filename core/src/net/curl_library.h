#pragma once

#include "error/error.h"
#include "linking/curl.h"

// libcurl as every request of the system reaches it: opened, and set up once for the process.
namespace ombrivale::net {

// Opens libcurl and runs its global set-up, once, on whatever thread asks first: curl_global_init
// is not safe while another thread uses libcurl, and the language's lock around the first call
// keeps it alone. Later calls give the same table, or the same error.
Result<const linking::Curl*> ready_curl();

// The table of a libcurl that `ready_curl` opened: for code that runs only after it succeeded.
const linking::Curl& curl();

}  // namespace ombrivale::net
