#pragma once

// Only ICU's C functions are reached, through the table below.
#ifndef U_SHOW_CPLUSPLUS_API
#define U_SHOW_CPLUSPLUS_API 0
#endif
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>

// ICU's functions as this program calls them. ICU is opened the first time a text needs the Unicode
// rules or a domain needs IDNA, not by the loader at start-up: most commands never need it.
namespace ombrivale::platform {

struct IcuLibrary {
    decltype(&::u_isUWhiteSpace) is_white_space;
    decltype(&::ucasemap_open) case_map_open;
    decltype(&::ucasemap_utf8ToLower) utf8_to_lower;
    decltype(&::ucasemap_utf8ToUpper) utf8_to_upper;
    decltype(&::uidna_openUTS46) idna_open_uts46;
    decltype(&::uidna_nameToASCII_UTF8) idna_name_to_ascii_utf8;
};

// The table, opened once on whatever thread asks first. The text functions that need it have no
// way to return an error: when ICU cannot be opened, this throws `LibraryUnavailableFault` (and
// tries again at the next call).
const IcuLibrary& icu();

}  // namespace ombrivale::platform
