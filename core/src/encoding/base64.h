#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Strict base64 codecs. Decoding accepts exactly one text per byte string: any character outside
// the alphabet (whitespace included), misplaced or missing padding, or unused trailing bits that
// are not zero make it refuse, so a stored value cannot be altered without the change showing.
// Results are allocated once at their final size, so a caller holding a secret can wipe the one
// buffer. Depends on no compiled C++ library: the fuzz build links it alone.
namespace ombrivale::encoding {

// Standard alphabet, padded with "=" to a multiple of four characters.
std::string encode_base64(std::span<const unsigned char> bytes);
std::optional<std::vector<unsigned char>> decode_base64(std::string_view text);

// URL-safe alphabet ("-" and "_"), without padding.
std::string encode_base64url(std::span<const unsigned char> bytes);
std::optional<std::vector<unsigned char>> decode_base64url(std::string_view text);

}  // namespace ombrivale::encoding
