#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where CSS can name a URL: a style sheet, a style attribute or a presentation attribute can load
// something only through a url() token or a string, so these are all that needs reading.
namespace ombrivale::runtime::icons {

// The value of every string token and url() token in `css`, in order, escapes resolved, as a CSS
// tokenizer reads them: not inside comments, "url(" only as a name of its own (escapes allowed) and
// not quoted (url("...") is a function with a string in it). A string that a line break cuts off,
// or a url() that a quote, a bracket, a space or a control character spoils, counts as far as it
// got: a reader of another version might take it whole.
std::vector<std::string> css_references(std::string_view css);

// The text with every CSS escape resolved wherever it is, comments and all, and every tab, line
// feed and carriage return removed: whatever a string or url() token of `css` holds, and whatever a
// URL parser reads from one, is a run of this text.
std::string css_unescaped(std::string_view css);

}  // namespace ombrivale::runtime::icons
