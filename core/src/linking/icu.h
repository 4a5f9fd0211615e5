#pragma once

// Only ICU's C functions are reached, through the table below.
#ifndef U_SHOW_CPLUSPLUS_API
#define U_SHOW_CPLUSPLUS_API 0
#endif
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/uvernum.h>

#include "linking/function_table.h"

// ICU's functions as this program calls them. ICU is opened the first time a text needs the Unicode
// rules (case, white space, which characters are unseen) or a domain needs IDNA, not by the loader
// at start-up: most commands never need it.
// clang-format off
#define OMBRIVALE_ICU_FUNCTIONS(function)                      \
    function(is_white_space, u_isUWhiteSpace)                  \
    function(char_type, u_charType)                            \
    function(has_binary_property, u_hasBinaryProperty)         \
    function(int_property_value, u_getIntPropertyValue)        \
    function(combining_class, u_getCombiningClass)             \
    function(to_lower, u_tolower)                              \
    function(case_map_open, ucasemap_open)                     \
    function(utf8_to_lower, ucasemap_utf8ToLower)              \
    function(utf8_to_upper, ucasemap_utf8ToUpper)              \
    function(idna_open_uts46, uidna_openUTS46)                 \
    function(idna_name_to_ascii_utf8, uidna_nameToASCII_UTF8)
// clang-format on

namespace ombrivale::linking {

struct Icu {
    static constexpr const char* file_name = "libicuuc.so." U_ICU_VERSION_SHORT;
    OMBRIVALE_LINKING_TABLE(OMBRIVALE_ICU_FUNCTIONS)
};

Result<const Icu*> icu();

}  // namespace ombrivale::linking
