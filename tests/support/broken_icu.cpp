// A stand-in of ICU's common library that a program can find but not use: each function it
// exports calls one that no library defines, as a copy built against another version of a
// dependency would. Whether that fails when the library is opened or only at the first call
// depends on how the loader is asked to bind it.
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>

extern "C" void ombrivale_function_no_library_defines();

U_CAPI UBool U_EXPORT2 u_isUWhiteSpace(UChar32) {
    ombrivale_function_no_library_defines();
    return 0;
}

U_CAPI UCaseMap* U_EXPORT2 ucasemap_open(const char*, uint32_t, UErrorCode*) {
    ombrivale_function_no_library_defines();
    return nullptr;
}

U_CAPI int32_t U_EXPORT2 ucasemap_utf8ToLower(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*) {
    ombrivale_function_no_library_defines();
    return 0;
}

U_CAPI int32_t U_EXPORT2 ucasemap_utf8ToUpper(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*) {
    ombrivale_function_no_library_defines();
    return 0;
}

U_CAPI UIDNA* U_EXPORT2 uidna_openUTS46(uint32_t, UErrorCode*) {
    ombrivale_function_no_library_defines();
    return nullptr;
}

U_CAPI int32_t U_EXPORT2 uidna_nameToASCII_UTF8(const UIDNA*, const char*, int32_t, char*, int32_t, UIDNAInfo*,
                                                UErrorCode*) {
    ombrivale_function_no_library_defines();
    return 0;
}
