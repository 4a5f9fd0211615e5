#pragma once

#include <string>
#include <string_view>

// Text from the service shown inside the application's own: a name on a card, or a name or message
// inside one of our sentences.
namespace ombrivale::text {

// The text on one line, with no say over the direction of anything: each line break or tab
// becomes a space, and every other character of the unseen list (unseen.h) is dropped: controls,
// the explicit direction controls and marks, so that "invoice\u202Eexe.pdf" reads as it is stored
// rather than as "invoicefdp.exe", and characters drawn as nothing, so that two names that look
// the same are the same. The joiners that spell a word or an emoji stay. Letters of right-to-left
// scripts keep their own order. Bytes that are not UTF-8 pass through.
std::string one_line(std::string_view text);

// `one_line`, then isolated from the sentence around it (between U+2068 and U+2069): a name
// written in a right-to-left script reorders neither the words before it nor those after.
std::string isolated(std::string_view text);

}  // namespace ombrivale::text
