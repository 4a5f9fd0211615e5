#pragma once

#include <CLI/CLI.hpp>

// The parser's own texts in the program's language. CLI11 writes its help and its usage errors in
// English: the words of its help are labels and names we set, and its errors are read back from the
// fixed English sentences it builds them from.
namespace ombrivale::cli {

// On the whole tree once it is built: CLI11 gives each command its help flag and groups in English
// as it makes it. Sets the words the help is laid out with too ("Uso", "OPÇÕES", "OBRIGATÓRIO"...)
// and what a usage error prints.
void use_portuguese(CLI::App& tree);

}  // namespace ombrivale::cli
