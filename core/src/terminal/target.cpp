/*
 * Builds the OPEN frame's JSON after refusing any text that is not UTF-8. `ordered_json` keeps
 * insertion order: cols, rows, term, sealedCredential, then command and tty.
 */
#include "terminal/target.h"

#include <nlohmann/json.hpp>

#include "text/utf8.h"

namespace ombrivale::terminal {

Result<Bytes> TerminalTarget::open_payload() const {
    if (!text::is_utf8(term) || !text::is_utf8(sealed_credential) || (command && !text::is_utf8(*command)))
        return fail("terminal: OPEN com texto que não é UTF-8");

    nlohmann::ordered_json open = nlohmann::ordered_json::object();
    open["cols"] = cols;
    open["rows"] = rows;
    open["term"] = term;
    open["sealedCredential"] = sealed_credential;
    if (command) {
        open["command"] = *command;
        // "tty" is written only together with a command, and only when true.
        if (tty) open["tty"] = true;
    }
    const std::string text = open.dump();
    return Bytes(text.begin(), text.end());
}

}  // namespace ombrivale::terminal
