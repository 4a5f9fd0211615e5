/*
 * Gives the libsecret table, opened and bound the first time it is asked for.
 */
#include "linking/libsecret.h"

namespace ombrivale::linking {

Result<const Libsecret*> libsecret() { return opened<Libsecret>(); }

}  // namespace ombrivale::linking
