#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/session_program.h"

namespace ombrivale::testing {

// The session program's stand-in inside the test process. Each start keeps its arguments, reads
// its request to the end of its input and then answers with the next scripted reply lines and
// ends its output; a start beyond the script answers nothing.
class FakeSessionProgram final : public platform::SessionProgram {
public:
    struct Start {
        std::vector<std::string> args;
        std::string request;
    };

    ~FakeSessionProgram() override;

    // The reply lines of the starts to come, one list per start, in order.
    void script(std::vector<std::vector<std::string>> replies);
    Result<platform::ChildPipes> start(const std::vector<std::string>& args) override;
    // Every start so far, each once its request has been read whole.
    std::vector<Start> starts();

private:
    void join_all();

    std::mutex mutex_;
    std::vector<std::vector<std::string>> replies_;
    std::vector<Start> starts_;
    std::vector<std::thread> programs_;
};

}  // namespace ombrivale::testing
