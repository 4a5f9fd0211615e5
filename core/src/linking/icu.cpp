/*
 * Gives the ICU table, opened and bound the first time it is asked for.
 */
#include "linking/icu.h"

namespace ombrivale::linking {

Result<const Icu*> icu() { return opened<Icu>(); }

}  // namespace ombrivale::linking
