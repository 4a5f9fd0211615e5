#include "icons/inflate.h"

#include <zlib.h>

#include <algorithm>

namespace ombrivale::runtime::icons {

namespace {

// zlib counts in 32-bit units; inflating in pieces keeps every count in range.
constexpr std::size_t piece = 64 * 1024;

class Inflater {
public:
    explicit Inflater(Wrapper wrapper) {
        const int window_bits = wrapper == Wrapper::gzip ? 16 + MAX_WBITS : MAX_WBITS;  // 16: gzip only
        ready_ = ::inflateInit2(&stream_, window_bits) == Z_OK;
    }
    ~Inflater() {
        if (ready_) ::inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The size inflated, each piece written where `room(inflated so far, piece size)` says.
    template <class Room>
    std::optional<std::size_t> run(std::string_view input, std::size_t limit, Room room) {
        if (!ready_) return std::nullopt;
        std::size_t total = 0;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        for (;;) {
            if (stream_.avail_in == 0) {
                const std::size_t take = std::min(input.size(), piece);
                stream_.avail_in = static_cast<uInt>(take);
                input.remove_prefix(take);
            }
            // One byte of room beyond the limit tells a stream at the limit from one above it.
            const std::size_t size = std::min(piece, limit + 1 - total);
            stream_.next_out = reinterpret_cast<Bytef*>(room(total, size));
            stream_.avail_out = static_cast<uInt>(size);
            const int status = ::inflate(&stream_, Z_NO_FLUSH);
            total += size - stream_.avail_out;
            if (total > limit) return std::nullopt;
            if (status == Z_STREAM_END) return total;
            if (status == Z_BUF_ERROR && stream_.avail_in == 0 && input.empty()) return std::nullopt;  // cut short
            if (status != Z_OK && status != Z_BUF_ERROR) return std::nullopt;
        }
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace

std::optional<std::string> inflate(std::string_view compressed, Wrapper wrapper, std::size_t limit) {
    std::string out;
    const std::optional<std::size_t> size =
        Inflater(wrapper).run(compressed, limit, [&out](std::size_t at, std::size_t room) {
            out.resize(at + room);
            return out.data() + at;
        });
    if (!size) return std::nullopt;
    out.resize(*size);
    return out;
}

std::optional<std::size_t> inflated_size(std::string_view compressed, Wrapper wrapper, std::size_t limit) {
    std::string scratch(piece, '\0');
    return Inflater(wrapper).run(compressed, limit, [&scratch](std::size_t, std::size_t) { return scratch.data(); });
}

}  // namespace ombrivale::runtime::icons
