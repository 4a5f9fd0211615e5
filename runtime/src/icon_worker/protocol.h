#pragma once

#include <cstddef>
#include <cstdint>

// What the application and an icon worker say to each other over the worker's standard input and
// output, the only descriptors it has:
// - once, when the worker has loaded its decoders and is confined: `ready`;
// - a request: the icon's length (4 bytes, in the machine's order), then its bytes;
// - an answer: the picture's width and height (4 bytes each), then width x height x 4 bytes of
//   straight RGBA; 0 x 0 and nothing more when the icon cannot be drawn.
namespace ombrivale::icon_worker {

// The most bytes of one icon, as much as the service's answer may hold.
inline constexpr std::uint32_t max_icon_bytes = 10 * 1024 * 1024;

inline constexpr char ready = 'R';

struct AnswerHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads exactly `size` bytes; false at the end of the stream or on an error.
bool read_exactly(int fd, void* data, std::size_t size);

// Writes all `size` bytes; false on an error.
bool write_all(int fd, const void* data, std::size_t size);

}  // namespace ombrivale::icon_worker
