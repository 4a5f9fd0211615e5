#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Running a program as a script or a person at a terminal would, and collecting what it wrote.
namespace ombrivale::testing {

// How a program run ended and everything it wrote.
struct ProgramRun {
    int status = -1;  // the exit status; -1 when a signal ended it or it could not start
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;        // standard error, or the terminal's screen when it was one
    bool all_shown = true;  // every text a terminal run waited for appeared
};

std::string describe(const ProgramRun& run);

// Where a script's run sends one of its output streams.
struct Redirect {
    enum class To { File, Descriptor, Closed };
    To to = To::File;  // File: "stdout" or "stderr" in the run's folder
    int fd = -1;       // Descriptor: this descriptor of the test's (a pipe, /dev/full)

    static Redirect file() { return {}; }
    static Redirect descriptor(int fd) { return {To::Descriptor, fd}; }
    static Redirect closed() { return {To::Closed, -1}; }
};

// `exe args...` as a script runs it: standard input from /dev/null, standard output and error
// redirected as asked (by default to the files "stdout" and "stderr" in `folder`, whose text the
// result holds). Waits for it to end.
ProgramRun run_program(const std::string& exe, const std::vector<std::string>& args,
                       const std::filesystem::path& folder, Redirect out = Redirect::file(),
                       Redirect err = Redirect::file());

// `exe args...` started as `run_program` starts it, with standard input from `input`, going on in
// the background while the test acts; killed when dropped before `finish`.
class StartedProgram {
public:
    StartedProgram(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& folder,
                   const std::filesystem::path& input = "/dev/null");
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    void send(int signal) const;
    // Whether it has ended yet.
    bool ended();
    // Waits for it to end (killing it once a test would give up) and collects what it wrote.
    ProgramRun finish();

private:
    int pid_ = -1;
    std::filesystem::path folder_;
    std::optional<int> wait_status_;  // once it ended
};

// `exe args...` with standard input fed from `input` and then closed, and its output in pipes.
ProgramRun run_with_input(const std::string& exe, const std::vector<std::string>& args, std::string_view input);

// What the person does at the terminal: wait until `wait_for` is on the screen, then type.
// Each wait looks only past the text the step before waited for.
struct Keys {
    std::string wait_for;
    std::string type;
};

// `exe args...` on a fresh pseudo-terminal `cols` wide that is also its controlling terminal and
// its standard error, typing `keys` step by step. Standard output stays a pipe, as a redirect
// would have it, so a test sees exactly what a redirect would capture.
ProgramRun run_on_terminal(const std::string& exe, const std::vector<std::string>& args, const std::vector<Keys>& keys,
                           std::uint16_t cols);

}  // namespace ombrivale::testing
