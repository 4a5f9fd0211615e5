#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Bitmaps that cost little to send and much to decode, whole and valid so that a decoder reads
// them to the end: the runtime's tests and the desktop's both take them through an icon's path.
// Header-only, as `gzip.h`.
namespace ombrivale::testing::hostile_icons {

inline std::string big_endian(std::uint32_t value, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; ++at, value >>= 8) bytes[size - 1 - at] = static_cast<char>(value & 0xFF);
    return bytes;
}

// `bytes` as one zlib stream, at zlib's best compression.
inline std::string zlib_stream(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// A PNG chunk with its CRC, which libpng checks before it acts on a chunk.
inline std::string png_chunk(std::string_view type, std::string_view data) {
    std::string chunk = big_endian(static_cast<std::uint32_t>(data.size()), 4) + std::string(type) + std::string(data);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
    return chunk + big_endian(static_cast<std::uint32_t>(crc), 4);
}

// An opaque red PNG of 16 x 16 pixels, 8-bit RGBA, with `chunks` placed before its pixels.
inline std::string red_png_with(std::string_view chunks) {
    constexpr int side = 16;
    std::string rows;
    for (int y = 0; y < side; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < side; ++x) rows += std::string("\xFF\0\0\xFF", 4);
    }
    const std::string header = big_endian(side, 4) + big_endian(side, 4) + std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + std::string(chunks) +
           png_chunk("IDAT", zlib_stream(rows)) + png_chunk("IEND", "");
}

// `count` compressed text chunks (zTXt), each under a keyword of its own and inflating to
// `inflated` bytes.
inline std::string compressed_text_chunks(std::size_t count, std::size_t inflated) {
    const std::string text = zlib_stream(std::string(inflated, 'a'));
    std::string chunks;
    for (std::size_t at = 0; at < count; ++at)
        chunks += png_chunk("zTXt", "note" + std::to_string(at) + std::string(1, '\0') + '\0' + text);
    return chunks;
}

// Packs bits most significant first into entropy-coded JPEG data: a 0xFF byte is followed by a
// stuffed zero, and the last byte is padded with ones.
class JpegBits {
public:
    void put(std::uint32_t value, int count) {
        for (int bit = count - 1; bit >= 0; --bit) {
            current_ = static_cast<unsigned char>(current_ << 1 | ((value >> bit) & 1));
            if (++filled_ == 8) flush();
        }
    }
    std::string finish() && {
        while (filled_ != 0) put(1, 1);
        return std::move(bytes_);
    }

private:
    void flush() {
        bytes_ += static_cast<char>(current_);
        if (current_ == 0xFF) bytes_ += '\0';
        current_ = 0;
        filled_ = 0;
    }
    std::string bytes_;
    unsigned char current_ = 0;
    int filled_ = 0;
};

inline std::string jpeg_segment(unsigned char marker, std::string_view data) {
    return std::string{'\xFF', static_cast<char>(marker)} + big_endian(static_cast<std::uint32_t>(data.size() + 2), 2) +
           std::string(data);
}

// A progressive grey JPEG of `side` x `side` pixels: its DC scan, then `ac_scans` times the same
// scan of every AC coefficient of every block, a few bytes that say "all zero" in runs of
// end-of-band, which the decoder still walks block by block.
inline std::string progressive_jpeg(std::uint32_t side, std::size_t ac_scans) {
    const std::uint32_t blocks = ((side + 7) / 8) * ((side + 7) / 8);
    // Huffman tables: DC class 0 has the one code "0", a difference of zero; AC class 0 has a code
    // of four bits for each end-of-band run EOBr (r from 0 to 14: 2^r blocks, plus r bits).
    std::string tables = std::string("\x00\x01", 2) + std::string(15, '\0') + std::string(1, '\0');
    tables += std::string("\x10\0\0\0\x0F", 5) + std::string(12, '\0');
    for (int r = 0; r <= 14; ++r) tables += static_cast<char>(r << 4);
    JpegBits dc;
    for (std::uint32_t block = 0; block < blocks; ++block) dc.put(0, 1);
    JpegBits ac;
    for (std::uint32_t left = blocks; left > 0;) {
        int r = 0;
        while (r < 14 && (std::uint32_t{2} << r) <= left) ++r;
        const std::uint32_t run = std::min(left, (std::uint32_t{2} << r) - 1);
        ac.put(static_cast<std::uint32_t>(r), 4);
        ac.put(run - (std::uint32_t{1} << r), r);
        left -= run;
    }
    const std::string ac_data = std::move(ac).finish();
    std::string jpeg = std::string("\xFF\xD8", 2) + jpeg_segment(0xDB, std::string(1, '\0') + std::string(64, '\x01')) +
                       jpeg_segment(0xC2, std::string("\x08", 1) + big_endian(side, 2) + big_endian(side, 2) +
                                              std::string("\x01\x01\x11\x00", 4)) +
                       jpeg_segment(0xC4, tables) + jpeg_segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6)) +
                       std::move(dc).finish();
    const std::string ac_scan = jpeg_segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6)) + ac_data;
    jpeg.reserve(jpeg.size() + ac_scans * ac_scan.size() + 2);
    for (std::size_t scan = 0; scan < ac_scans; ++scan) jpeg += ac_scan;
    return jpeg + "\xFF\xD9";
}

}  // namespace ombrivale::testing::hostile_icons
