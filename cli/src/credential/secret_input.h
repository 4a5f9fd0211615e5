#pragma once

#include <string_view>

#include "error/error.h"
#include "secret/secret.h"

// Secrets that arrive as text on standard input or in a file. Every buffer they pass through is
// wiped, including those of a read that fails half-way.
namespace ombrivale::cli::credential {

// All of standard input as UTF-8, without the one line end a shell or `echo` adds ("\n" or "\r\n");
// nothing else is trimmed, so a secret may itself end in blanks or a second line feed.
Result<SecretString> read_stdin_secret();

// The private key text: all of standard input for "-", otherwise the whole file at `key_file`.
Result<SecretString> read_key(std::string_view key_file);

// The text without one final "\n" or "\r\n".
SecretString without_final_line_end(SecretString text);

}  // namespace ombrivale::cli::credential
