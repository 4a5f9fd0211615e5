/*
 * Looks for the "~." escape in key bytes, remembering across calls whether the last key ended a
 * line and whether a line-start "~" is pending.
 */
#include "remote_shell/escape_filter.h"

namespace ombrivale::cli::remote_shell {
namespace {

constexpr unsigned char tilde = '~';

bool ends_line(unsigned char key) { return key == '\r' || key == '\n'; }

}  // namespace

EscapeResult EscapeFilter::feed(std::span<const unsigned char> keys) {
    std::vector<unsigned char> to_send;
    for (const unsigned char key : keys) {
        if (tilde_held_) {
            tilde_held_ = false;
            // Keys already collected in this call, and any after the dot, are dropped.
            if (key == '.') return {EscapeResult::Disconnect{}};
            to_send.push_back(tilde);
            to_send.push_back(key);
            // Any other key sends the held "~" along with it, so "~~" goes out as two tildes.
            at_line_start_ = ends_line(key);
        } else if (at_line_start_ && key == tilde) {
            tilde_held_ = true;
            at_line_start_ = false;
        } else {
            to_send.push_back(key);
            at_line_start_ = ends_line(key);
        }
    }
    if (to_send.empty()) return {EscapeResult::Nothing{}};
    return {EscapeResult::Send{std::move(to_send)}};
}

}  // namespace ombrivale::cli::remote_shell
