#pragma once

#include <string>
#include <string_view>

namespace ombrivale::text {

// Text from outside, made safe to show on a terminal: every control character (C0, DEL and the C1
// range) becomes a visible escape ("\n", "\r", "\t", "\x1b", "\u009b"), so a name can neither move
// the cursor, clear the screen or retitle the window, nor start a line of its own. Everything
// else, backslashes included, stays as it is; the result holds no control character, so escaping
// it again changes nothing.
std::string visible(std::string_view text);

// The same for a message of several lines written by us around outside text (an error line, say):
// its line breaks stay, every other control character becomes its escape.
std::string visible_lines(std::string_view text);

}  // namespace ombrivale::text
