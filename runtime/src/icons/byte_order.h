#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Numbers as the bitmap formats store them.
namespace ombrivale::runtime::icons {

// The unsigned number in the first `size` bytes (at most four, all present), most significant byte
// first or last.
inline std::uint32_t read_number(std::string_view bytes, std::size_t size, bool big_endian) {
    std::uint32_t value = 0;
    for (std::size_t at = 0; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[big_endian ? at : size - 1 - at]);
        value = value << 8 | byte;
    }
    return value;
}

}  // namespace ombrivale::runtime::icons
