/*
 * Turns URL text into a normalized record and its serialized form, filling a `Url`. `Url::parse`
 * decodes the input lossily as UTF-8, trims C0 controls and spaces at both ends, drops every tab
 * and newline, and hands the rest to `Parser`. The parser reads one byte per step and dispatches
 * on `state_`. A state hands over by setting `state_` and, where the byte must be read again,
 * moving `pointer_` back one. Hosts gathered in `buffer_` go through `parse_host`, which yields an
 * IPv6, opaque, IPv4 or domain host, sending domains through UTS 46 via ICU only when they need
 * it. `serialize_path` and `serialize` then build the href from the finished record.
 */
#include "net/url.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "encoding/percent.h"
// Only ICU's C API, through the table: this file is also built into the fuzz target against another
// C++ library, and the C entry points are the ones that work across both.
#include "linking/icu.h"
#include "text/ascii.h"
#include "text/utf8.h"

// The parser follows the WHATWG URL Standard's state machine for absolute URLs (no base URL, no
// state override), so its states and their order are the Standard's. It works on UTF-8 bytes: the
// code points that steer the machine are all ASCII, and percent-encoding a code point is
// percent-encoding each byte of its UTF-8 form.
namespace ombrivale::net {
namespace {

constexpr std::string_view kRelativeWithoutBase = "relative URL without a base";
constexpr std::string_view kEmptyHost = "empty host";
constexpr std::string_view kInvalidPort = "invalid port number";
constexpr std::string_view kInvalidIpv4 = "invalid IPv4 address";
constexpr std::string_view kInvalidIpv6 = "invalid IPv6 address";
constexpr std::string_view kInvalidDomainCharacter = "invalid domain character";
constexpr std::string_view kInvalidIdn = "invalid international domain name";

// What `at` returns past either end of the input; no byte can equal it because bytes are read as
// unsigned char, 0 to 255.
constexpr int kEof = -1;

// Builds the owned message each failure carries from these constant views, so every failure path
// is one call.
std::unexpected<Error> fail_with(std::string_view message) { return fail(std::string(message)); }

// ---- Code points -------------------------------------------------------------------------------

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex_digit(int c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
// Any of these makes an opaque host fail, and they are also the base of the stricter domain check
// below.
bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00:
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|': return true;
        default: return false;
    }
}

// Applied after percent-decoding and IDNA, so a '%' that survives decoding ("%2541" decodes to
// "%41") still rejects the domain.
bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1f || c == '%' || c == 0x7f;
}

// Takes a plain function pointer; the non-capturing lambda in `needs_uts46` converts to one.
bool contains_any(std::string_view text, bool (*predicate)(unsigned char)) {
    for (char c : text) {
        if (predicate(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

// ---- Percent-encoding --------------------------------------------------------------------------

// The Standard's encode sets; each one contains the one before it, special-query aside.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// Also holds every byte above 0x7e, so DEL and each byte of a multi-byte UTF-8 sequence is escaped
// whatever the set.
bool in_c0_control_set(unsigned char c) { return c < 0x20 || c > 0x7e; }

bool in_query_set(unsigned char c) {
    return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}

bool in_path_set(unsigned char c) {
    return in_query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}

bool in_encode_set(unsigned char c, EncodeSet set) {
    switch (set) {
        case EncodeSet::c0_control: return in_c0_control_set(c);
        case EncodeSet::fragment:
            return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        case EncodeSet::query: return in_query_set(c);
        case EncodeSet::special_query: return in_query_set(c) || c == '\'';
        case EncodeSet::path: return in_path_set(c);
        case EncodeSet::userinfo:
            return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                   (c >= '[' && c <= '^') || c == '|';
    }
    // Reached only for a value outside the enum; such a set escapes every byte.
    return true;
}

// A space is escaped in the query set but kept as is in the C0-control set.
void append_percent_encoded(unsigned char c, EncodeSet set, std::string& out) {
    if (!in_encode_set(c, set)) {
        out += static_cast<char>(c);
        return;
    }
    encoding::append_percent_escape(c, out);
}

// Encodes a whole string at once; the opaque host uses it.
std::string percent_encode(std::string_view text, EncodeSet set) {
    std::string out;
    for (char c : text) append_percent_encoded(static_cast<unsigned char>(c), set, out);
    return out;
}

// ---- Input clean-up ----------------------------------------------------------------------------

std::string_view trim_c0_control_or_space(std::string_view text) {
    auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && is_trimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_trimmed(text.back())) text.remove_suffix(1);
    return text;
}

std::string remove_tab_and_newline(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

// ---- IPv4 --------------------------------------------------------------------------------------

// Numbers beyond 32 bits all fail the same way, so parsing saturates instead of overflowing.
constexpr std::uint64_t kIpv4NumberCeiling = std::uint64_t{1} << 40;

// "0x"/"0X" selects hex, a leading '0' with more digits selects octal, anything else is decimal.
// So "010" is 8, "09" fails because 9 is no octal digit, and a bare "0x" is 0 since no digits
// remain. Empty text is no number.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int radix = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    } else if (text.size() >= 2 && text[0] == '0') {
        text.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        const bool valid = radix == 16 ? is_ascii_hex_digit(c) : (c >= '0' && c < '0' + radix);
        if (!valid) return std::nullopt;
        // The value never exceeds 2^40 before a multiply, so value * 16 stays under 2^45 and
        // cannot overflow 64 bits.
        value = std::min(value * radix + encoding::hex_digit_value(c), kIpv4NumberCeiling);
    }
    return value;
}

// Always yields at least one part: "" gives one empty part, "a..b." gives "a", "", "b", "".
std::vector<std::string_view> split_on_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t dot; (dot = text.find('.')) != std::string_view::npos;) {
        parts.push_back(text.substr(0, dot));
        text.remove_prefix(dot + 1);
    }
    parts.push_back(text);
    return parts;
}

// Whether a domain has to be read as an IPv4 address: its last label (a trailing dot aside) is a
// number in any of the forms the IPv4 parser takes.
bool ends_in_a_number(std::string_view domain) {
    // One trailing dot is dropped before the last label is taken; a lone "." is no number.
    if (domain.ends_with('.')) {
        if (domain.size() == 1) return false;
        domain.remove_suffix(1);
    }
    // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole domain is the last
    // label.
    const std::string_view last = domain.substr(domain.rfind('.') + 1);
    // An all-decimal label counts even when it is not valid octal ("09"), so such a host then
    // fails in `parse_ipv4` instead of passing as a domain.
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
    return parse_ipv4_number(last).has_value();
}

Result<std::uint32_t> parse_ipv4(std::string_view text) {
    std::vector<std::string_view> parts = split_on_dots(text);
    // One trailing empty part is dropped, so "1.2.3.4." is four parts; an empty part elsewhere
    // fails as no number.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return fail_with(kInvalidIpv4);
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        const auto number = parse_ipv4_number(part);
        if (!number) return fail_with(kInvalidIpv4);
        numbers.push_back(*number);
    }
    const std::uint64_t last = numbers.back();
    numbers.pop_back();
    if (std::any_of(numbers.begin(), numbers.end(), [](std::uint64_t n) { return n > 255; }))
        return fail_with(kInvalidIpv4);
    if (last >= (std::uint64_t{1} << (8 * (4 - numbers.size())))) return fail_with(kInvalidIpv4);
    std::uint64_t address = last;
    for (std::size_t i = 0; i < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

// Writes the four bytes high first, as decimal joined by dots.
std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) out += '.';
        out += std::to_string((address >> shift) & 0xff);
    }
    return out;
}

// ---- IPv6 --------------------------------------------------------------------------------------

using Ipv6Address = std::array<std::uint16_t, 8>;

// Fills the eight 16-bit pieces left to right; `compress_` records the piece index where "::"
// stood, and `place_compressed_zeros` shifts the pieces written after it to the end. Its state is
// members, so `run` is meant for one call per parser.
class Ipv6Parser {
public:
    explicit Ipv6Parser(std::string_view text) : text_(text) {}

    Result<Ipv6Address> run() {
        // A leading colon must be part of "::"; piece 0 is skipped as zero and the compression
        // starts at piece 1.
        if (at(0) == ':') {
            if (at(1) != ':') return fail_with(kInvalidIpv6);
            pointer_ += 2;
            compress_ = ++piece_index_;
        }
        while (at(0) != kEof) {
            // Eight pieces are already stored but input remains.
            if (piece_index_ == 8) return fail_with(kInvalidIpv6);
            if (at(0) == ':') {
                // A second "::" is refused. The first ':' of each "::" was taken by the piece
                // before, so this ':' is the second one.
                if (compress_) return fail_with(kInvalidIpv6);
                ++pointer_;
                compress_ = ++piece_index_;
                continue;
            }
            int value = 0, length = 0;
            // At most four hex digits; a fifth leaves a hex digit at the pointer, which is neither
            // '.', ':' nor the end, and fails below.
            while (length < 4 && is_ascii_hex_digit(at(0))) {
                value = value * 16 + encoding::hex_digit_value(at(0));
                ++pointer_;
                ++length;
            }
            if (at(0) == '.') {
                if (length == 0) return fail_with(kInvalidIpv6);
                // The digits just read begin a dotted IPv4 tail, so the pointer goes back to read
                // them again as decimal; that tail runs to the end of the input, hence the break.
                pointer_ -= length;
                OMB_TRY(embedded_ipv4());
                break;
            }
            if (at(0) == ':') {
                ++pointer_;
                // A single trailing ':' as in "1:" fails.
                if (at(0) == kEof) return fail_with(kInvalidIpv6);
            } else if (at(0) != kEof) {
                return fail_with(kInvalidIpv6);
            }
            address_[piece_index_++] = static_cast<std::uint16_t>(value);
        }
        return place_compressed_zeros();
    }

private:
    int at(std::size_t offset) const {
        const std::size_t i = pointer_ + offset;
        return i < text_.size() ? static_cast<unsigned char>(text_[i]) : kEof;
    }

    // The last 32 bits written as dotted decimal ("::ffff:127.0.0.1"), strictly four decimal parts.
    Result<void> embedded_ipv4() {
        // The IPv4 tail fills two pieces, so it must begin by piece index 6.
        if (piece_index_ > 6) return fail_with(kInvalidIpv6);
        int numbers_seen = 0;
        while (at(0) != kEof) {
            if (numbers_seen > 0) {
                // Numbers after the first need a dot before them, and a fifth number fails.
                if (at(0) != '.' || numbers_seen >= 4) return fail_with(kInvalidIpv6);
                ++pointer_;
            }
            if (!is_ascii_digit(at(0))) return fail_with(kInvalidIpv6);
            int piece = -1;
            while (is_ascii_digit(at(0))) {
                // A number that began with 0 takes no more digits, so "01" fails while "0" passes.
                if (piece == 0) return fail_with(kInvalidIpv6);
                piece = (piece < 0 ? 0 : piece * 10) + (at(0) - '0');
                if (piece > 255) return fail_with(kInvalidIpv6);
                ++pointer_;
            }
            address_[piece_index_] = static_cast<std::uint16_t>(address_[piece_index_] * 0x100 + piece);
            ++numbers_seen;
            if (numbers_seen == 2 || numbers_seen == 4) ++piece_index_;
        }
        if (numbers_seen != 4) return fail_with(kInvalidIpv6);
        return {};
    }

    Result<Ipv6Address> place_compressed_zeros() {
        if (!compress_) {
            if (piece_index_ != 8) return fail_with(kInvalidIpv6);
            return address_;
        }
        // Moves the pieces written after the "::" to the end, last first. For "1::2": pieces are
        // [1,0,2,...], compress is 2, piece index 3, so one swap puts 2 in piece 7, giving
        // [1,0,0,0,0,0,0,2].
        std::size_t swaps = piece_index_ - *compress_;
        for (std::size_t i = 7; i != 0 && swaps > 0; --i, --swaps) {
            std::swap(address_[i], address_[*compress_ + swaps - 1]);
        }
        return address_;
    }

    std::string_view text_;
    std::size_t pointer_ = 0;
    std::size_t piece_index_ = 0;
    // The piece index where the run of zeros goes; none when the text had no "::".
    std::optional<std::size_t> compress_;
    Ipv6Address address_{};
};

// The first longest run of two or more zero pieces, which serialisation writes as "::".
std::optional<std::size_t> compressed_run_start(const Ipv6Address& address) {
    std::optional<std::size_t> best;
    // Starting at 1 means a single zero piece is never compressed, and the strict comparison keeps
    // the first of equally long runs: [1,0,0,2,0,0,0,3] compresses at 4.
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < address.size();) {
        std::size_t end = i;
        while (end < address.size() && address[end] == 0) ++end;
        if (end - i > best_length) {
            best = i;
            best_length = end - i;
        }
        // Jumps past a run of zeros, or one piece ahead when none started here.
        i = end == i ? i + 1 : end;
    }
    return best;
}

std::string serialize_ipv6(const Ipv6Address& address) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto compress = compressed_run_start(address);
    std::string out = "[";
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (compress && i == *compress) {
            // At piece 0 no colon came before, so both are written; elsewhere the previous piece
            // already wrote one. [0,0,0,0,0,0,0,1] gives "[::1]", [1,0,0,0,0,0,0,0] gives "[1::]".
            out += i == 0 ? "::" : ":";
            while (i + 1 < address.size() && address[i + 1] == 0) ++i;
            continue;
        }
        bool leading = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const int digit = (address[i] >> shift) & 0xf;
            // Leading zero digits are skipped but the last digit is always written, so a zero
            // piece reads "0".
            if (leading && digit == 0 && shift != 0) continue;
            leading = false;
            out += kHex[digit];
        }
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

// ---- Domains -----------------------------------------------------------------------------------

const UIDNA* uts46(const linking::Icu& icu) {
    // Built once and never released: ICU's IDNA objects are immutable and safe to share between
    // threads, and detached workers may parse URLs while the process exits.
    static const UIDNA* const idna = [&] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* made =
            icu.idna_open_uts46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
        // A failed open is cached as null in the static, so later calls do not try again and every
        // domain needing ICU then fails.
        return U_SUCCESS(status) ? made : nullptr;
    }();
    return idna;
}

// The URL Standard asks for UTS 46 without CheckHyphens and without VerifyDnsLength, so these
// findings of ICU do not make a domain invalid.
constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// A domain that needs ICU when ICU cannot be opened fails with the loader's own error.
Result<std::string> uts46_to_ascii(std::string_view domain) {
    const linking::Icu& icu = *OMB_TRY(linking::icu());
    const UIDNA* idna = uts46(icu);
    // Keeps the input length and the buffer size below, about twice it plus 16, within the int32
    // range ICU takes.
    if (idna == nullptr || domain.size() > std::numeric_limits<std::int32_t>::max() / 4) return fail_with(kInvalidIdn);
    std::string out(domain.size() * 2 + 16, '\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const std::int32_t length = icu.idna_name_to_ascii_utf8(idna, domain.data(),
                                                                static_cast<std::int32_t>(domain.size()), out.data(),
                                                                static_cast<std::int32_t>(out.size()), &info, &status);
        // On overflow ICU returns the length it needs; the buffer grows to it and the call is made
        // again.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(length));
            continue;
        }
        // Any finding outside the ignored ones makes the domain invalid.
        if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return fail_with(kInvalidIdn);
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
}

// Non-ASCII bytes, or any label starting "xn--" in any case, which ICU has to validate as
// Punycode.
bool needs_uts46(std::string_view domain) {
    if (contains_any(domain, [](unsigned char c) { return c >= 0x80; })) return true;
    for (std::string_view label : split_on_dots(domain)) {
        if (label.size() >= 4 && text::equal_ignoring_ascii_case(label.substr(0, 4), "xn--")) return true;
    }
    return false;
}

// Plain ASCII names skip ICU: lower-casing is all UTS 46 would do to them.
Result<std::string> domain_to_ascii(std::string_view domain) {
    if (!needs_uts46(domain)) return text::ascii_lowercase(domain);
    std::string ascii = OMB_TRY(uts46_to_ascii(domain));
    // An empty result from ICU is no domain at all.
    if (ascii.empty()) return fail_with(kInvalidIdn);
    return ascii;
}

// ---- Hosts -------------------------------------------------------------------------------------

struct Host {
    // Absent in a record that has no host at all; `file` sets an empty host even when its input
    // names none.
    HostKind kind = HostKind::none;
    std::string text;  // serialized
};

// Used for non-special schemes: nothing is decoded, and only the C0-control set is escaped, so
// "%41" stays and non-ASCII bytes are escaped.
Result<Host> parse_opaque_host(std::string_view input) {
    if (contains_any(input, is_forbidden_host_code_point)) return fail_with(kInvalidDomainCharacter);
    if (input.empty()) return Host{HostKind::empty, ""};
    return Host{HostKind::opaque, percent_encode(input, EncodeSet::c0_control)};
}

Result<Host> parse_host(std::string_view input, bool is_special) {
    if (input.starts_with('[')) {
        // "[" alone, or a bracket never closed, is not an IPv6 address.
        if (input.size() < 2 || !input.ends_with(']')) return fail_with(kInvalidIpv6);
        const Ipv6Address address = OMB_TRY(Ipv6Parser(input.substr(1, input.size() - 2)).run());
        return Host{HostKind::ipv6, serialize_ipv6(address)};
    }
    if (!is_special) return parse_opaque_host(input);
    // Special hosts are percent-decoded first, so "%41.com" is checked and lower-cased as "a.com".
    std::string ascii = OMB_TRY(domain_to_ascii(encoding::percent_decode(input)));
    if (contains_any(ascii, is_forbidden_domain_code_point)) return fail_with(kInvalidDomainCharacter);
    if (ends_in_a_number(ascii)) {
        const std::uint32_t address = OMB_TRY(parse_ipv4(ascii));
        return Host{HostKind::ipv4, serialize_ipv4(address)};
    }
    return Host{HostKind::domain, std::move(ascii)};
}

// ---- The state machine -------------------------------------------------------------------------

bool is_special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

// "file" has no default port; a port equal to the default is dropped from the record.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
    return is_windows_drive_letter(text) && text[1] == ':';
}

// The comparison ignores case, so "%2E" and ".%2E" count as dot segments too.
bool is_single_dot_segment(std::string_view segment) {
    return segment == "." || text::equal_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
    return segment == ".." || text::equal_ignoring_ascii_case(segment, ".%2e") ||
           text::equal_ignoring_ascii_case(segment, "%2e.") || text::equal_ignoring_ascii_case(segment, "%2e%2e");
}

// A URL as the Standard's record, before serialisation.
struct Record {
    std::string scheme;
    std::string username;
    std::string password;
    // Absent means no authority: the serializer writes "//" only when a host exists.
    std::optional<Host> host;
    std::optional<std::uint16_t> port;
    // Chooses which of the two path forms below the serializer writes.
    bool has_opaque_path = false;
    std::string opaque_path;
    std::vector<std::string> path;
    // Absent and present-but-empty differ: "x:?" serializes with its "?".
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// The Standard's states; scheme_start is where every parse begins.
enum class State {
    scheme_start,
    scheme,
    special_authority_slashes,
    special_authority_ignore_slashes,
    path_or_authority,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// One use per parser: `run` moves the record out.
class Parser {
public:
    explicit Parser(std::string input) : input_(std::move(input)) {}

    Result<Record> run() {
        const auto end = static_cast<std::ptrdiff_t>(input_.size());
        // The pointer runs one past the end, so each parse ends on one `kEof` step, or more when a
        // state moves back and another re-reads it. A state that moves the pointer back has the
        // next state re-read that byte; one that moves it forward skips a byte.
        for (pointer_ = 0; pointer_ <= end; ++pointer_) OMB_TRY(step(current()));
        return std::move(record_);
    }

private:
    int current() const { return at(pointer_); }
    int next() const { return at(pointer_ + 1); }
    int at(std::ptrdiff_t i) const {
        return i >= 0 && i < static_cast<std::ptrdiff_t>(input_.size())
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
                   : kEof;
    }

    // Depends on the scheme, which is empty until the scheme state ends, so earlier steps count as
    // non-special.
    bool special() const { return is_special_scheme(record_.scheme); }
    // A backslash counts as a slash only for special schemes.
    bool is_slash(int c) const { return c == '/' || (special() && c == '\\'); }
    // Where an authority, a host or a port ends.
    bool ends_authority(int c) const { return c == kEof || is_slash(c) || c == '?' || c == '#'; }

    Result<void> step(int c) {
        switch (state_) {
            case State::scheme_start: return scheme_start(c);
            case State::scheme: return scheme(c);
            case State::special_authority_slashes: return special_authority_slashes(c);
            case State::special_authority_ignore_slashes: return special_authority_ignore_slashes(c);
            case State::path_or_authority: return path_or_authority(c);
            case State::authority: return authority(c);
            case State::host: return host(c);
            case State::port: return port(c);
            case State::file: return file(c);
            case State::file_slash: return file_slash(c);
            case State::file_host: return file_host(c);
            case State::path_start: return path_start(c);
            case State::path: return path(c);
            case State::opaque_path: return opaque_path(c);
            case State::query: return query(c);
            case State::fragment: return fragment(c);
        }
        // Reached only for a state outside the enum.
        return {};
    }

    Result<void> scheme_start(int c) {
        // The first byte must be a letter; a relative reference like "/x", or empty input, fails
        // because there is no base.
        if (!is_ascii_alpha(c)) return fail_with(kRelativeWithoutBase);
        buffer_ += text::ascii_lower(static_cast<char>(c));
        state_ = State::scheme;
        return {};
    }

    Result<void> scheme(int c) {
        if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
            buffer_ += text::ascii_lower(static_cast<char>(c));
            return {};
        }
        // Input that ends or meets another byte before ':' ("abc", "ab/c") fails.
        if (c != ':') return fail_with(kRelativeWithoutBase);
        record_.scheme = std::move(buffer_);
        buffer_.clear();
        // "file" gets its own states, other special schemes expect "//", a non-special scheme
        // followed by '/' may have an authority (its first '/' is skipped here), and anything
        // else, like "mailto:x", is an opaque path.
        if (record_.scheme == "file") {
            state_ = State::file;
        } else if (special()) {
            state_ = State::special_authority_slashes;
        } else if (next() == '/') {
            state_ = State::path_or_authority;
            ++pointer_;
        } else {
            record_.has_opaque_path = true;
            state_ = State::opaque_path;
        }
        return {};
    }

    Result<void> special_authority_slashes(int c) {
        state_ = State::special_authority_ignore_slashes;
        // When "//" is present both slashes are consumed (this one here, the next by the loop);
        // otherwise the byte is read again, so "http:example.com" still parses.
        if (c == '/' && next() == '/') {
            ++pointer_;
        } else {
            --pointer_;
        }
        return {};
    }

    Result<void> special_authority_ignore_slashes(int c) {
        if (c != '/' && c != '\\') {
            state_ = State::authority;
            --pointer_;
        }
        return {};
    }

    Result<void> path_or_authority(int c) {
        // A second '/' means an authority; otherwise the path state reads this byte again, and the
        // serializer's leading '/' stands for the one skipped.
        if (c == '/') {
            state_ = State::authority;
        } else {
            state_ = State::path;
            --pointer_;
        }
        return {};
    }

    Result<void> authority(int c) {
        if (c == '@') {
            if (at_sign_seen_) buffer_.insert(0, "%40");
            at_sign_seen_ = true;
            take_userinfo();
        } else if (ends_authority(c)) {
            if (at_sign_seen_ && buffer_.empty()) return fail_with(kEmptyHost);
            pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
            buffer_.clear();
            state_ = State::host;
        } else {
            buffer_ += static_cast<char>(c);
        }
        return {};
    }

    // Moves the buffer into the username, or the password after the first ':'.
    void take_userinfo() {
        for (char c : buffer_) {
            if (c == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            std::string& target = password_token_seen_ ? record_.password : record_.username;
            append_percent_encoded(static_cast<unsigned char>(c), EncodeSet::userinfo, target);
        }
        buffer_.clear();
    }

    Result<void> host(int c) {
        // Colons inside brackets belong to an IPv6 address.
        if (c == ':' && !inside_brackets_) {
            if (buffer_.empty()) return fail_with(kEmptyHost);
            OMB_TRY(take_host());
            state_ = State::port;
        } else if (ends_authority(c)) {
            // Moved back so `path_start` reads the terminator.
            --pointer_;
            // Only special schemes need a host; a non-special empty one parses as an empty host.
            if (special() && buffer_.empty()) return fail_with(kEmptyHost);
            OMB_TRY(take_host());
            state_ = State::path_start;
        } else {
            if (c == '[') inside_brackets_ = true;
            if (c == ']') inside_brackets_ = false;
            buffer_ += static_cast<char>(c);
        }
        return {};
    }

    Result<void> take_host() {
        record_.host = OMB_TRY(parse_host(buffer_, special()));
        buffer_.clear();
        return {};
    }

    Result<void> port(int c) {
        if (is_ascii_digit(c)) {
            buffer_ += static_cast<char>(c);
            return {};
        }
        if (!ends_authority(c)) return fail_with(kInvalidPort);
        if (!buffer_.empty()) {
            std::uint32_t number = 0;
            for (char digit : buffer_) {
                number = number * 10 + static_cast<std::uint32_t>(digit - '0');
                // Checked after each digit, so the number never exceeds 65535 * 10 + 9 and cannot
                // overflow, however many digits come.
                if (number > 65535) return fail_with(kInvalidPort);
            }
            const auto port = static_cast<std::uint16_t>(number);
            if (port != default_port(record_.scheme)) record_.port = port;
            buffer_.clear();
        }
        state_ = State::path_start;
        --pointer_;
        return {};
    }

    // A file URL's slashes may be backslashes; anything else starts the path and is read again there.
    Result<void> slash_or_path(int c, State next) {
        if (c == '/' || c == '\\') {
            state_ = next;
        } else {
            state_ = State::path;
            --pointer_;
        }
        return {};
    }

    Result<void> file(int c) {
        record_.host = Host{HostKind::empty, ""};
        return slash_or_path(c, State::file_slash);
    }

    Result<void> file_slash(int c) { return slash_or_path(c, State::file_host); }

    Result<void> file_host(int c) {
        if (!ends_authority(c)) {
            buffer_ += static_cast<char>(c);
            return {};
        }
        --pointer_;
        // "file://C|/x" names a drive, not a host: the buffer goes on into the path.
        if (is_windows_drive_letter(buffer_)) {
            state_ = State::path;
            return {};
        }
        if (!buffer_.empty()) {
            OMB_TRY(take_host());
            if (record_.host->text == "localhost") record_.host = Host{HostKind::empty, ""};
        }
        state_ = State::path_start;
        return {};
    }

    // The query and the fragment start out present but empty: "x:?" keeps its "?".
    void begin_query() {
        record_.query.emplace();
        state_ = State::query;
    }
    void begin_fragment() {
        record_.fragment.emplace();
        state_ = State::fragment;
    }

    Result<void> path_start(int c) {
        if (special()) {
            state_ = State::path;
            if (!is_slash(c)) --pointer_;
        } else if (c == '?') {
            begin_query();
        } else if (c == '#') {
            begin_fragment();
        } else if (c != kEof) {
            state_ = State::path;
            if (c != '/') --pointer_;
        }
        return {};
    }

    Result<void> path(int c) {
        if (c != kEof && !is_slash(c) && c != '?' && c != '#') {
            append_percent_encoded(static_cast<unsigned char>(c), EncodeSet::path, buffer_);
            return {};
        }
        end_path_segment(is_slash(c));
        if (c == '?') {
            begin_query();
        } else if (c == '#') {
            begin_fragment();
        }
        return {};
    }

    void end_path_segment(bool more_follow) {
        if (is_double_dot_segment(buffer_)) {
            shorten_path();
            if (!more_follow) record_.path.emplace_back();
        } else if (is_single_dot_segment(buffer_)) {
            if (!more_follow) record_.path.emplace_back();
        } else {
            // Only the first segment of a file URL is turned into a drive letter, "C|" becoming
            // "C:".
            if (record_.scheme == "file" && record_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
            record_.path.push_back(std::move(buffer_));
        }
        buffer_.clear();
    }

    void shorten_path() {
        auto& path = record_.path;
        if (path.empty()) return;
        if (record_.scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
        path.pop_back();
    }

    // An opaque path has only C0 controls and bytes above 0x7e escaped.
    Result<void> opaque_path(int c) {
        if (c == '?') {
            begin_query();
        } else if (c == '#') {
            begin_fragment();
        } else if (c == ' ') {
            // A space kept before "?" or "#" would be trimmed away when the text is parsed again.
            record_.opaque_path += next() == '?' || next() == '#' ? "%20" : " ";
        } else if (c != kEof) {
            append_percent_encoded(static_cast<unsigned char>(c), EncodeSet::c0_control, record_.opaque_path);
        }
        return {};
    }

    Result<void> query(int c) {
        if (c == '#') {
            begin_fragment();
        } else if (c != kEof) {
            // Special schemes also escape the apostrophe in the query.
            const auto set = special() ? EncodeSet::special_query : EncodeSet::query;
            append_percent_encoded(static_cast<unsigned char>(c), set, *record_.query);
        }
        return {};
    }

    Result<void> fragment(int c) {
        // The fragment runs to the end of the input; a further '#' is kept since the fragment set
        // does not escape it.
        if (c != kEof) append_percent_encoded(static_cast<unsigned char>(c), EncodeSet::fragment, *record_.fragment);
        return {};
    }

    std::string input_;
    std::ptrdiff_t pointer_ = 0;
    State state_ = State::scheme_start;
    // Shared by the scheme, authority, host, port, file host and path states; each state clears it
    // once it takes the contents.
    std::string buffer_;
    // Set by the first '@', so a later one is known to belong to the userinfo.
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    // Stays set across '@'s, so everything after the first ':' of the whole userinfo goes into the
    // password.
    bool password_token_seen_ = false;
    Record record_;
};

std::string serialize_path(const Record& record) {
    // Each segment is preceded by '/', so ["a",""] gives "/a/" and an empty list gives "".
    if (record.has_opaque_path) return record.opaque_path;
    std::string out;
    for (const std::string& segment : record.path) {
        out += '/';
        out += segment;
    }
    return out;
}

std::string serialize_authority(const Record& record) {
    std::string out = "//";
    if (!record.username.empty() || !record.password.empty()) {
        out += record.username;
        if (!record.password.empty()) out += ':' + record.password;
        out += '@';
    }
    out += record.host->text;
    if (record.port) out += ':' + std::to_string(*record.port);
    return out;
}

std::string serialize(const Record& record, std::string_view path) {
    std::string out = record.scheme + ':';
    if (record.host) out += serialize_authority(record);
    // Without "/." a path starting with an empty segment would read back as an authority.
    if (!record.host && !record.has_opaque_path && record.path.size() > 1 && record.path[0].empty()) out += "/.";
    out += path;
    // A present but empty query or fragment still writes its "?" or "#".
    if (record.query) out += '?' + *record.query;
    if (record.fragment) out += '#' + *record.fragment;
    return out;
}

}  // namespace

Result<Url> Url::parse(std::string_view input) {
    // The Standard parses code points; bytes that are not UTF-8 are decoded as browsers decode them,
    // each maximal ill-formed subpart becoming one U+FFFD.
    const std::string decoded = text::lossy_utf8(input);
    // Ends are trimmed before tabs and newlines are dropped, and only then does the state machine
    // run.
    Record record = OMB_TRY(Parser(remove_tab_and_newline(trim_c0_control_or_space(decoded))).run());
    Url url;
    // The path is serialized once and used both as `path_` and inside the href.
    url.path_ = serialize_path(record);
    url.href_ = serialize(record, url.path_);
    url.scheme_ = std::move(record.scheme);
    url.username_ = std::move(record.username);
    url.password_ = std::move(record.password);
    // Without a host, `host_kind_` and `host_` keep the values a fresh `Url` holds.
    if (record.host) {
        url.host_kind_ = record.host->kind;
        url.host_ = std::move(record.host->text);
    }
    url.port_ = record.port;
    url.query_ = std::move(record.query);
    url.fragment_ = std::move(record.fragment);
    return url;
}

}  // namespace ombrivale::net
