#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "error/error.h"

namespace ombrivale::platform {

// Running a command as the administrator, once the system has had the user authenticate.
class Elevation {
public:
    virtual ~Elevation() = default;
    // Runs `argv` (argv[0] an absolute path) with administrator rights and our standard streams,
    // and waits for it for as long as the prompt and the command take. An error, as a text for the
    // user, when the prompt could not be started or waited for, or when it did not end with
    // status 0 (refused, dismissed, or the command failed).
    virtual Result<void> run(const std::vector<std::string>& argv) = 0;
};

// polkit's `pkexec argv...`: every argument travels as one argument, never through a shell's
// parsing. A status other than 0 reads "pkexec saiu com exit status: 126" (the program's file
// name, then how it ended). Tests pass a stand-in program; they never run the real one, which as
// root with a polkit daemon would really write.
std::unique_ptr<Elevation> pkexec_elevation(std::filesystem::path program = "/usr/bin/pkexec");

}  // namespace ombrivale::platform
