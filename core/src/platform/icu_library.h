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

// The table, opened once on whatever thread asks first. ICU belongs to the installation as much as
// the C library: when it cannot be opened the process ends with the reason and the status the
// dynamic loader gives for a missing library (127), as it did when ICU was loaded at start-up.
const IcuLibrary& icu();

}  // namespace ombrivale::platform
