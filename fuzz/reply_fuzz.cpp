// The reader of the session program's reply lines: any bytes, never a crash, and white space
// around a line never changes what it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "session_launch/reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const ombrivale::session_launch::Reply reply = ombrivale::session_launch::read_reply(line);
    const std::string padded = " " + std::string(line) + "\r\n";
    if (!(ombrivale::session_launch::read_reply(padded) == reply)) std::abort();
    return 0;
}
