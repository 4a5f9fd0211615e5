#include "platform/icu_library.h"

#include <unicode/uvernum.h>

#include "platform/shared_library.h"

// ICU's headers rename every function after the library's version (u_isUWhiteSpace is
// u_isUWhiteSpace_72): the macro expands a name to the symbol the library really exports.
#define OMBRIVALE_QUOTED(name) #name
#define OMBRIVALE_ICU_SYMBOL(name) OMBRIVALE_QUOTED(name)

namespace ombrivale::platform {
namespace {

Result<IcuLibrary> open_icu() {
    const auto library = OMB_TRY(SharedLibrary::open("libicuuc.so." U_ICU_VERSION_SHORT));
    IcuLibrary icu{};
    OMB_TRY(library.find(OMBRIVALE_ICU_SYMBOL(u_isUWhiteSpace), icu.is_white_space));
    OMB_TRY(library.find(OMBRIVALE_ICU_SYMBOL(ucasemap_open), icu.case_map_open));
    OMB_TRY(library.find(OMBRIVALE_ICU_SYMBOL(ucasemap_utf8ToLower), icu.utf8_to_lower));
    OMB_TRY(library.find(OMBRIVALE_ICU_SYMBOL(ucasemap_utf8ToUpper), icu.utf8_to_upper));
    OMB_TRY(library.find(OMBRIVALE_ICU_SYMBOL(uidna_openUTS46), icu.idna_open_uts46));
    OMB_TRY(library.find(OMBRIVALE_ICU_SYMBOL(uidna_nameToASCII_UTF8), icu.idna_name_to_ascii_utf8));
    return icu;
}

IcuLibrary opened_or_thrown() {
    Result<IcuLibrary> icu = open_icu();
    if (!icu) throw LibraryUnavailableFault(std::move(icu).error());
    return *icu;
}

}  // namespace

const IcuLibrary& icu() {
    static const IcuLibrary library = opened_or_thrown();
    return library;
}

}  // namespace ombrivale::platform
