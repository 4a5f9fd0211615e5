/*
 * Orders version texts as semantic versions. `parse` first cuts off build metadata after the first
 * "+", then the pre-release after the first "-" in what is left, and then demands exactly three
 * numeric core parts. `compare` orders the core numerically, then the pre-release (a release comes
 * after its pre-releases), then the build lists. A text that fails to parse makes `is_older` false
 * either way.
 */
#include "update/semver.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/unicode.h"

namespace ombrivale::update {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_digits(std::string_view text) { return std::ranges::all_of(text, is_digit); }
bool has_leading_zero(std::string_view digits) { return digits.size() > 1 && digits.front() == '0'; }

// Every part, empty ones included: "1..2" has three parts and "" has one.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// For example, "0" gives 0 and "01" is refused for its leading zero. A number past the uint64
// range, such as "18446744073709551616", makes `from_chars` report out of range, so it is refused
// too.
std::optional<std::uint64_t> number(std::string_view text) {
    if (text.empty() || !all_digits(text) || has_leading_zero(text)) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool is_identifier(std::string_view text) {
    const auto allowed = [](char c) {
        return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    };
    // An empty identifier is refused. This is how "1.0.0-" and "1.0.0-a..b" fail: `split` yields
    // empty parts for them.
    return !text.empty() && std::ranges::all_of(text, allowed);
}

// Dot-separated identifiers after "-" or "+"; a numeric pre-release identifier may not have a
// leading zero, while build metadata may.
std::optional<std::vector<std::string_view>> identifiers(std::string_view text, bool numbers_without_leading_zero) {
    auto parts = split(text, '.');
    const auto valid = [&](std::string_view part) {
        return is_identifier(part) && !(numbers_without_leading_zero && all_digits(part) && has_leading_zero(part));
    };
    if (!std::ranges::all_of(parts, valid)) return std::nullopt;
    return parts;
}

struct Version {
    std::array<std::uint64_t, 3> core{};
    std::vector<std::string_view> pre_release;
    std::vector<std::string_view> build;
};

// "1.2.3-rc.1+build-7" is split at "+" first, so a "-" inside build metadata never starts a
// pre-release. Its pre-release is "rc.1" and its build is "build-7".
std::optional<Version> parse(std::string_view text) {
    Version version;
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        auto build = identifiers(text.substr(plus + 1), false);
        if (!build) return std::nullopt;
        version.build = std::move(*build);
        text = text.substr(0, plus);
    }
    // Only the first "-" counts, so in "1.0.0-alpha-1" the pre-release is the single identifier
    // "alpha-1"; "-" is an allowed identifier character.
    if (const auto minus = text.find('-'); minus != std::string_view::npos) {
        auto pre_release = identifiers(text.substr(minus + 1), true);
        if (!pre_release) return std::nullopt;
        version.pre_release = std::move(*pre_release);
        text = text.substr(0, minus);
    }
    const auto core = split(text, '.');
    if (core.size() != version.core.size()) return std::nullopt;
    for (std::size_t i = 0; i < core.size(); ++i) {
        const auto value = number(core[i]);
        if (!value) return std::nullopt;
        version.core[i] = *value;
    }
    return version;
}

// All-digit identifiers by value (of any length), before any other; others byte by byte.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
    const bool a_numeric = all_digits(a);
    const bool b_numeric = all_digits(b);
    // A numeric identifier orders before an alphanumeric one, so "1.0.0-1" is older than
    // "1.0.0-alpha".
    if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    if (a_numeric) {
        // Leading zeros are stripped before comparing lengths, because build metadata may carry
        // them: "007" equals "7", and "9" is less than "10" because it is shorter. An all-zero
        // identifier becomes empty; `min` keeps `npos` from overrunning the view.
        a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
        b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
        if (const auto by_length = a.size() <=> b.size(); by_length != 0) return by_length;
    }
    // Non-numeric identifiers compare byte by byte, so upper-case letters order before lower-case
    // ones: "Beta" is less than "alpha".
    return a <=> b;
}

// Identifier by identifier; a list that is a prefix of the other orders first.
std::strong_ordering compare_identifiers(const std::vector<std::string_view>& a,
                                         const std::vector<std::string_view>& b) {
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(), compare_identifier);
}

// A release orders after its own pre-releases.
std::strong_ordering compare_pre_release(const std::vector<std::string_view>& a,
                                         const std::vector<std::string_view>& b) {
    // An empty list means a release, so "1.0.0-rc.1" is older than "1.0.0". When both lists are
    // empty, they compare equal below.
    if (a.empty() != b.empty()) return a.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    return compare_identifiers(a, b);
}

std::strong_ordering compare(const Version& a, const Version& b) {
    // `std::array`'s `<=>` compares major, then minor, then patch, so "1.10.0" is newer than
    // "1.9.9".
    if (const auto by_core = a.core <=> b.core; by_core != 0) return by_core;
    if (const auto by_pre_release = compare_pre_release(a.pre_release, b.pre_release); by_pre_release != 0)
        return by_pre_release;
    // Build lists are compared last. An empty one is a prefix of any other, so "1.0.0" is older
    // than "1.0.0+a". Identical texts compare equal, so neither is older.
    return compare_identifiers(a.build, b.build);
}

std::optional<Version> parse_loose(std::string_view written) {
    std::string_view version = text::trim_white_space(written);
    // Only one lower-case "v" is removed: "v1.0.0" parses, but "V1.0.0" and "vv1.0.0" do not.
    if (version.starts_with('v')) version.remove_prefix(1);
    return parse(version);
}

}  // namespace

bool is_older(std::string_view a, std::string_view b) {
    const auto older = parse_loose(a);
    const auto newer = parse_loose(b);
    return older && newer && compare(*older, *newer) < 0;
}

}  // namespace ombrivale::update
