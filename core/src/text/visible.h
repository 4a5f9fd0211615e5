#pragma once

#include <string>
#include <string_view>

namespace ombrivale::text {

// Text from outside, made safe to show on a terminal: every control character (C0, DEL and the C1
// range) becomes a visible escape ("\n", "\r", "\t", "\x1b", "\u009b"), so a name can neither move
// the cursor, clear the screen or retitle the window, nor start a line of its own; so do the
// direction controls and marks and the zero-width characters ("\u202e", "\u200f", "\u200b"), so a
// name can neither reorder what is printed after it on a terminal that lays out both directions,
// nor pass for another name, nor put a column out of line. Everything else, backslashes and bytes
// that are not UTF-8 included, stays as it is; the result holds none of these characters, so
// escaping it again changes nothing.
std::string visible(std::string_view text);

// The same for a message of several lines written by us around outside text (an error line, say):
// its line breaks stay, everything else `visible` escapes becomes its escape.
std::string visible_lines(std::string_view text);

}  // namespace ombrivale::text
