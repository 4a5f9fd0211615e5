#include "json/write_string.h"

namespace ombrivale::json::detail {

Escape escape_of(unsigned char byte) {
    switch (byte) {
        case '"': return {{'\\', '"'}, 2};
        case '\\': return {{'\\', '\\'}, 2};
        case '\b': return {{'\\', 'b'}, 2};
        case '\f': return {{'\\', 'f'}, 2};
        case '\n': return {{'\\', 'n'}, 2};
        case '\r': return {{'\\', 'r'}, 2};
        case '\t': return {{'\\', 't'}, 2};
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            return {{'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]}, 6};
        }
    }
}

}  // namespace ombrivale::json::detail
