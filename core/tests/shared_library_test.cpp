#include "linking/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "linking/function_table.h"
#include "support/temp_env.h"

// Declared so that a table can name it; no library defines it.
extern "C" int ombrivale_no_such_function();

namespace ombrivale::linking {
namespace {

using ombrivale::testing::TempDir;

// Every way a library can be unusable comes back as our own error, at open: none is left for the
// loader to end the process with at the first call.
TEST(SharedLibrary, AnUnusableLibraryIsRefusedAtOpen) {
    const TempDir folder;
    const std::string not_a_library = (folder.path() / "libnot-a-library.so.1").string();
    std::ofstream(not_a_library) << "text, not a library\n";
    struct Case {
        const char* name;
        std::string file;
        std::string reason;  // a part of the message
    };
    const Case cases[] = {
        {"a function it calls exists nowhere", OMBRIVALE_BROKEN_ICU,
         "undefined symbol: ombrivale_function_no_library_defines"},
        {"no such file", "libombrivale-nowhere.so.1", "não foi possível carregar libombrivale-nowhere.so.1: "},
        {"not a library", not_a_library, "não foi possível carregar " + not_a_library + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opened = SharedLibrary::open(c.file.c_str());
        ASSERT_FALSE(opened);
        EXPECT_TRUE(opened.error().is<LibraryUnavailable>());
        EXPECT_NE(opened.error().what().find(c.reason), std::string::npos) << opened.error().what();
    }
}

TEST(SharedLibrary, AFunctionTheLibraryLacksIsRefusedByName) {
    const auto libc = SharedLibrary::open("libc.so.6");
    ASSERT_TRUE(libc) << libc.error().what();
    int (*found)() = nullptr;
    const auto missing = libc->find("ombrivale_no_such_function", found);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is<LibraryUnavailable>());
    EXPECT_TRUE(missing.error().what().starts_with("função ombrivale_no_such_function não encontrada: "))
        << missing.error().what();
    EXPECT_EQ(found, nullptr);
}

// clang-format off
#define LIBC_FUNCTIONS(function) \
    function(length, strlen)     \
    function(compare, strcmp)
#define LIBC_AND_A_MISSING_FUNCTION(function) \
    function(length, strlen)                  \
    function(missing, ombrivale_no_such_function)
// clang-format on

struct Libc {
    static constexpr const char* file_name = "libc.so.6";
    OMBRIVALE_LINKING_TABLE(LIBC_FUNCTIONS)
};

struct LibcWithAMissingFunction {
    static constexpr const char* file_name = "libc.so.6";
    OMBRIVALE_LINKING_TABLE(LIBC_AND_A_MISSING_FUNCTION)
};

// A list makes a table of the library's own functions, opened once; a list with one function too
// many is refused whole, by that function's name, and stays refused.
TEST(SharedLibrary, AListMakesATableOpenedOnceOrRefusedWhole) {
    const auto libc = opened<Libc>();
    ASSERT_TRUE(libc) << libc.error().what();
    EXPECT_EQ((*libc)->length("four"), 4U);
    EXPECT_LT((*libc)->compare("a", "b"), 0);
    EXPECT_EQ(*opened<Libc>(), *libc);

    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto refused = opened<LibcWithAMissingFunction>();
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().is<LibraryUnavailable>());
        EXPECT_TRUE(refused.error().what().starts_with("função ombrivale_no_such_function não encontrada: "))
            << refused.error().what();
    }
}

}  // namespace
}  // namespace ombrivale::linking
