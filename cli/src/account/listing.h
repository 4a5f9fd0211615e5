#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "api/access.h"
#include "api/records.h"

// The two outputs of the listings: aligned tables for people, one compact JSON line for scripts
// and AI agents. Key names and order are an interface: scripts read them. The JSON is written
// straight into text rather than through a document tree: for a catalog of thousands of accesses
// building and freeing the tree took several times longer than writing the text. Service texts
// arrive as well-formed UTF-8 (the reader checks); both outputs write them with their control
// characters escaped (`append_json_string`, `put_cell`).
namespace ombrivale::cli {

// The table of `ls`: a header, then one line per access in the given order. Columns are as wide
// as their longest text in characters, not bytes, so accented names line up.
void print_accesses(const std::vector<api::Access>& accesses, std::ostream& out);

// One access of `ls --json` as a compact JSON object onto the end of `out`, its `link` naming it
// within `workspace`.
void accesses_json(std::string& out, const api::Access& access, std::string_view workspace);

// The whole `ls --json` line and its newline. Each access goes out as soon as it is written, so a
// large catalog never stands whole in memory a second time.
void print_accesses_json(const std::vector<api::Access>& accesses, std::string_view workspace, std::ostream& out);

// `workspace ls`: one line per workspace, "*" before the marked one.
void print_workspaces(const std::vector<api::Workspace>& workspaces, const std::optional<std::string>& marked,
                      std::ostream& out);

// The whole `workspace ls --json` line, without the final newline.
std::string workspaces_json_line(const std::vector<api::Workspace>& workspaces,
                                 const std::optional<std::string>& marked);

}  // namespace ombrivale::cli
