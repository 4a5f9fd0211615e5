#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_env.h"

namespace ombrivale::platform {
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

}  // namespace
}  // namespace ombrivale::platform
