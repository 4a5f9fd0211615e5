#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "error/error.h"
#include "platform/child_process.h"

namespace ombrivale::platform {

// The program that shows desktops and applications: one is started per connection, reads its
// request on standard input and answers in lines on standard output.
class SessionProgram {
public:
    virtual ~SessionProgram() = default;
    // Starts the program with `args` after its own name, as `spawn_piped` does, and returns our
    // ends of its pipes without waiting for it; it is reaped when it ends, whoever reads it. An error
    // reads "não foi possível abrir {program}" over the system's text.
    virtual Result<ChildPipes> start(const std::vector<std::string>& args) = 0;
};

// "ombrivale-session" beside the running executable (see `sibling_exe`), so a link to our program
// elsewhere on PATH still finds the one installed with it.
std::unique_ptr<SessionProgram> installed_session_program();

// The program at `exe`; a bare name is looked up through PATH.
std::unique_ptr<SessionProgram> session_program_at(std::filesystem::path exe);

}  // namespace ombrivale::platform
