#include "support/fake_session_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "error/os_error.h"
#include "fs/descriptor.h"

namespace ombrivale::testing {

namespace {

std::string read_to_end(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return text;
}

Result<std::pair<fs::UniqueFd, fs::UniqueFd>> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return os_error(errno);
    return std::pair{fs::UniqueFd(fds[0]), fs::UniqueFd(fds[1])};
}

}  // namespace

FakeSessionProgram::~FakeSessionProgram() { join_all(); }

void FakeSessionProgram::script(std::vector<std::vector<std::string>> replies) {
    std::lock_guard lock(mutex_);
    replies_ = std::move(replies);
}

Result<platform::ChildPipes> FakeSessionProgram::start(const std::vector<std::string>& args) {
    auto [input_read, input_write] = OMB_TRY(make_pipe());
    auto [output_read, output_write] = OMB_TRY(make_pipe());
    std::lock_guard lock(mutex_);
    const std::size_t index = starts_.size();
    starts_.push_back({args, ""});
    std::vector<std::string> reply;
    if (index < replies_.size()) reply = replies_[index];
    programs_.emplace_back(
        [this, index, reply = std::move(reply), in = std::move(input_read), out = std::move(output_write)] {
            std::string request = read_to_end(in.get());
            {
                std::lock_guard lock(mutex_);
                starts_[index].request = std::move(request);
            }
            std::string lines;
            for (const std::string& line : reply) lines += line + "\n";
            // A launch that stopped reading is no failure of the stand-in's.
            (void)fs::write_all(out.get(), {reinterpret_cast<const unsigned char*>(lines.data()), lines.size()});
        });
    return platform::ChildPipes{std::move(input_write), std::move(output_read)};
}

std::vector<FakeSessionProgram::Start> FakeSessionProgram::starts() {
    join_all();
    std::lock_guard lock(mutex_);
    return starts_;
}

void FakeSessionProgram::join_all() {
    std::vector<std::thread> programs;
    {
        std::lock_guard lock(mutex_);
        programs.swap(programs_);
    }
    for (std::thread& program : programs) program.join();
}

}  // namespace ombrivale::testing
