#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "support/temp_env.h"
#include "support/wait.h"

extern char** environ;

namespace ombrivale::testing {
namespace {

std::vector<std::string> command_line(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> words{exe};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// A running program whose standard output is a pipe and whose standard input and error are either
// pipes or, given a width, a fresh pseudo-terminal.
class Piped {
public:
    Piped(const std::string& exe, const std::vector<std::string>& args, std::optional<std::uint16_t> terminal_cols) {
        int out[2] = {-1, -1}, err[2] = {-1, -1}, in[2] = {-1, -1}, slave = -1;
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        if (terminal_cols) {
            winsize size{};
            size.ws_row = 24;
            size.ws_col = *terminal_cols;
            if (::openpty(&terminal_, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
            ::fcntl(terminal_, F_SETFD, FD_CLOEXEC);
            ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        } else if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        std::vector<std::string> words = command_line(exe, args);
        std::vector<char*> argv = argv_of(words);

        pid_ = ::fork();
        if (pid_ == 0) {
            if (terminal_cols) {
                ::setsid();
                ::ioctl(slave, TIOCSCTTY, 0);
                ::dup2(slave, STDIN_FILENO);
                ::dup2(slave, STDERR_FILENO);
            } else {
                ::dup2(in[0], STDIN_FILENO);
                ::dup2(err[1], STDERR_FILENO);
            }
            ::dup2(out[1], STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        stdout_ = out[0];
        if (terminal_cols) {
            ::close(slave);
        } else {
            ::close(in[0]);
            ::close(err[1]);
            stdin_ = in[1];
            stderr_ = err[0];
        }
    }
    ~Piped() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {stdin_, stdout_, stderr_, terminal_})
            if (fd >= 0) ::close(fd);
    }
    Piped(const Piped&) = delete;
    Piped& operator=(const Piped&) = delete;

    void feed(std::string_view input) {
        // Far below a pipe's capacity, so this never waits for the program to read.
        const ssize_t written = ::write(stdin_, input.data(), input.size());
        EXPECT_EQ(written, static_cast<ssize_t>(input.size()));
        ::close(stdin_);
        stdin_ = -1;
    }

    void play(const std::vector<Keys>& keys) {
        for (const Keys& step : keys) {
            if (!shows(step.wait_for)) {
                ran_.all_shown = false;
                return;
            }
            EXPECT_EQ(::write(terminal_, step.type.data(), step.type.size()), static_cast<ssize_t>(step.type.size()));
        }
    }

    ProgramRun finish() {
        const auto deadline = std::chrono::steady_clock::now() + give_up_after;
        while (drain(100) && std::chrono::steady_clock::now() < deadline) {
        }
        int wait_status = 0;
        ::kill(pid_, SIGKILL);  // a no-op for a program that ended; stops one that hangs
        ::waitpid(pid_, &wait_status, 0);
        pid_ = -1;
        ran_.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        ran_.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
        return std::move(ran_);
    }

private:
    // Waits for `text` after what earlier steps waited for, so a prompt shown twice is told apart.
    bool shows(std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + give_up_after;
        std::size_t found;
        while ((found = ran_.err.find(text, seen_)) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            drain(100);
        }
        seen_ = found + text.size();
        return true;
    }

    int& screen() { return terminal_ >= 0 ? terminal_ : stderr_; }

    // Reads whatever is ready on the output descriptors; false once nothing is left open.
    bool drain(int timeout_ms) {
        if (stdout_ < 0 && screen() < 0) return false;
        pollfd watched[2] = {{stdout_, POLLIN, 0}, {screen(), POLLIN, 0}};
        if (::poll(watched, 2, timeout_ms) <= 0) return true;
        take(watched[0], stdout_, ran_.out);
        take(watched[1], screen(), ran_.err);
        return true;
    }

    static void take(const pollfd& watched, int& fd, std::string& into) {
        if (fd < 0 || watched.revents == 0) return;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            return;
        }
        ::close(fd);  // end of output, or EIO once the terminal's last user is gone
        fd = -1;
    }

    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1, terminal_ = -1;
    std::size_t seen_ = 0;
    ProgramRun ran_;
};

// Starts `exe args...` with standard input from `input` and the output streams redirected as asked;
// -1 (after a test failure) when it cannot start.
pid_t start_redirected(const std::string& exe, const std::vector<std::string>& args,
                       const std::filesystem::path& folder, const std::filesystem::path& input, Redirect out,
                       Redirect err) {
    std::vector<std::string> words = command_line(exe, args);
    std::vector<char*> argv = argv_of(words);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
    const auto redirect = [&files](int fd, const Redirect& to, const std::filesystem::path& file) {
        if (to.to == Redirect::To::File)
            posix_spawn_file_actions_addopen(&files, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else if (to.to == Redirect::To::Descriptor)
            posix_spawn_file_actions_adddup2(&files, to.fd, fd);
        else
            posix_spawn_file_actions_addclose(&files, fd);
    };
    redirect(1, out, folder / "stdout");
    redirect(2, err, folder / "stderr");
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned == 0) return pid;
    ADD_FAILURE() << "cannot start " << exe;
    return -1;
}

// How a run that wrote into the files of `folder` ended.
ProgramRun ended_run(int wait_status, const std::filesystem::path& folder, Redirect out, Redirect err) {
    ProgramRun run;
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    if (out.to == Redirect::To::File) run.out = read_file(folder / "stdout");
    if (err.to == Redirect::To::File) run.err = read_file(folder / "stderr");
    return run;
}

}  // namespace

std::string describe(const ProgramRun& run) {
    const std::string signal = run.signal ? " (signal " + std::to_string(run.signal) + ")" : "";
    return "status " + std::to_string(run.status) + signal + "\nstdout: " + run.out + "\nstderr: " + run.err;
}

ProgramRun run_program(const std::string& exe, const std::vector<std::string>& args,
                       const std::filesystem::path& folder, Redirect out, Redirect err) {
    const pid_t pid = start_redirected(exe, args, folder, "/dev/null", out, err);
    if (pid < 0) return {};
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);
    return ended_run(wait_status, folder, out, err);
}

StartedProgram::StartedProgram(const std::string& exe, const std::vector<std::string>& args,
                               const std::filesystem::path& folder, const std::filesystem::path& input)
    : pid_(start_redirected(exe, args, folder, input, Redirect::file(), Redirect::file())), folder_(folder) {}

StartedProgram::~StartedProgram() {
    if (pid_ < 0 || wait_status_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void StartedProgram::send(int signal) const {
    if (pid_ > 0 && !wait_status_) ::kill(pid_, signal);
}

bool StartedProgram::ended() {
    int wait_status = 0;
    if (!wait_status_ && pid_ > 0 && ::waitpid(pid_, &wait_status, WNOHANG) == pid_) wait_status_ = wait_status;
    return wait_status_.has_value();
}

ProgramRun StartedProgram::finish() {
    if (pid_ < 0) return {};
    if (!wait_until([&] { return ended(); })) {
        ADD_FAILURE() << "the program did not end";
        ::kill(pid_, SIGKILL);
        int wait_status = 0;
        ::waitpid(pid_, &wait_status, 0);
        wait_status_ = wait_status;
    }
    return ended_run(*wait_status_, folder_, Redirect::file(), Redirect::file());
}

ProgramRun run_with_input(const std::string& exe, const std::vector<std::string>& args, std::string_view input) {
    Piped program(exe, args, std::nullopt);
    program.feed(input);
    return program.finish();
}

ProgramRun run_on_terminal(const std::string& exe, const std::vector<std::string>& args, const std::vector<Keys>& keys,
                           std::uint16_t cols) {
    Piped program(exe, args, cols);
    program.play(keys);
    return program.finish();
}

}  // namespace ombrivale::testing
