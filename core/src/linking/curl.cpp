/*
 * Gives the libcurl table, opened and bound the first time it is asked for.
 */
#include "linking/curl.h"

namespace ombrivale::linking {

Result<const Curl*> curl() { return opened<Curl>(); }

}  // namespace ombrivale::linking
