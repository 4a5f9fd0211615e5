/*
 * Two SessionProgram implementations that differ only in how the executable path is obtained:
 * fixed at construction, or resolved beside the running executable on each start. Both go through
 * `start_at`. It puts the path in front of the arguments as argv[0], spawns the child with piped
 * standard streams, and returns only the pipes.
 */
#include "platform/session_program.h"

#include <utility>

#include "platform/sibling_exe.h"

namespace ombrivale::platform {

namespace {

Result<ChildPipes> start_at(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    std::vector<std::string> argv{exe.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // A spawn failure gets context that names the executable path.
    PipedChild child = OMB_TRY_CTX(spawn_piped(argv), "não foi possível abrir " + exe.string());
    // Only the pipes leave this function; the rest of PipedChild is dropped here.
    return std::move(child.pipes);
}

class ProgramAt final : public SessionProgram {
public:
    explicit ProgramAt(std::filesystem::path exe) : exe_(std::move(exe)) {}
    Result<ChildPipes> start(const std::vector<std::string>& args) override { return start_at(exe_, args); }

private:
    std::filesystem::path exe_;
};

// Looked up at each start: the program may be moved while a long-running application holds this.
class InstalledProgram final : public SessionProgram {
public:
    Result<ChildPipes> start(const std::vector<std::string>& args) override {
        // A failure from `sibling_exe` is returned as it is, without the spawn context.
        const std::filesystem::path exe = OMB_TRY(sibling_exe("ombrivale-session"));
        return start_at(exe, args);
    }
};

}  // namespace

std::unique_ptr<SessionProgram> installed_session_program() { return std::make_unique<InstalledProgram>(); }

std::unique_ptr<SessionProgram> session_program_at(std::filesystem::path exe) {
    return std::make_unique<ProgramAt>(std::move(exe));
}

}  // namespace ombrivale::platform
