#include "icons/svg_text.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

#include "text/utf8.h"

namespace ombrivale::runtime::icons {

namespace {

// zlib counts in 32-bit units; inflating in pieces keeps every count in range.
constexpr std::size_t piece = 64 * 1024;

class Inflater {
public:
    Inflater() { ready_ = ::inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK; }  // 16: gzip only
    ~Inflater() {
        if (ready_) ::inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    std::optional<std::string> run(std::string_view input, std::size_t limit) {
        if (!ready_) return std::nullopt;
        std::string out;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        for (;;) {
            if (stream_.avail_in == 0) {
                const std::size_t take = std::min(input.size(), piece);
                stream_.avail_in = static_cast<uInt>(take);
                input.remove_prefix(take);
            }
            // One byte of room beyond the limit tells a document at the limit from one above it.
            const std::size_t room = std::min(piece, limit + 1 - out.size());
            const std::size_t before = out.size();
            out.resize(before + room);
            stream_.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            stream_.avail_out = static_cast<uInt>(room);
            const int status = ::inflate(&stream_, Z_NO_FLUSH);
            out.resize(before + room - stream_.avail_out);
            if (out.size() > limit) return std::nullopt;
            if (status == Z_STREAM_END) return out;
            if (status == Z_BUF_ERROR && stream_.avail_in == 0 && input.empty()) return std::nullopt;  // cut short
            if (status != Z_OK && status != Z_BUF_ERROR) return std::nullopt;
        }
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

bool is_gzip(std::string_view bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }

}  // namespace

std::optional<std::string> inflate_gzip(std::string_view compressed, std::size_t limit) {
    return Inflater().run(compressed, limit);
}

std::optional<std::string> svg_text(std::string bytes) {
    if (is_gzip(bytes)) {
        std::optional<std::string> inflated = inflate_gzip(bytes, max_document_bytes);
        if (!inflated) return std::nullopt;
        bytes = std::move(*inflated);
    }
    if (bytes.size() > max_document_bytes) return std::nullopt;
    // Not UTF-8 also covers an inflated text that is gzip again: 0x8B cannot follow 0x1F in UTF-8.
    if (!text::is_utf8(bytes)) return std::nullopt;
    return bytes;
}

}  // namespace ombrivale::runtime::icons
