#pragma once

#include <string>
#include <string_view>

namespace ombrivale::text {

// Text from outside, made safe to show on a terminal: every character of the unseen list
// (unseen.h) becomes a visible escape. Controls cannot move the cursor, clear the screen, retitle
// the window or start a line of their own ("\n", "\r", "\t", "\x1b", "\u009b"); direction controls
// cannot reorder what is printed after them on a terminal that lays out both directions
// ("\u202e"); characters drawn as nothing cannot make a name pass for another or put a column out
// of line ("\u200b", "\u00ad", "\U000e0041"). Everything else, backslashes and bytes that are not
// UTF-8 included, stays as it is; the result holds none of these characters, so escaping it again
// changes nothing.
std::string visible(std::string_view text);

// The same for a message of several lines written by us around outside text (an error line, say):
// its line breaks stay, everything else `visible` escapes becomes its escape. Outside text inside
// such a message is escaped with `visible` where it is put in, so that its own line breaks cannot
// pass for ours.
std::string visible_lines(std::string_view text);

}  // namespace ombrivale::text
