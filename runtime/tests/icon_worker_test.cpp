// Icons through the real worker program, as the application draws them: what crashes a decoder or
// passes a limit is no icon and the next icon draws; a worker killed in the middle of an icon; a
// worker program that cannot start; what a confined worker may not do. No test waits for a clock:
// a limit is passed by a shape that spins or allocates, and the test waits for the answer.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/icon_workers.h"
#include "runtime/services.h"
#include "support/log_capture.h"
#include "support/program_run.h"
#include "support/temp_env.h"
#include "support/wait.h"

namespace ombrivale::runtime {
namespace {

namespace fs = std::filesystem;

const fs::path worker_program = OMBRIVALE_ICON_WORKER;

std::string document(std::string_view inside) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)" + std::string(inside) + "</svg>";
}

const std::string red_square = document(R"(<rect width="64" height="64" fill="#f00"/>)");

bool red(const std::optional<icons::Picture>& picture) {
    return picture && picture->width == 128 && picture->height == 128 &&
           picture->rgba.substr(0, 4) == std::string("\xFF\0\0\xFF", 4);
}

// Four seconds of CPU time and more, and then a picture.
const std::string slow_noise =
    document(R"svg(<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves="4000"/></filter>)svg"
             R"svg(<rect width="64" height="64" filter="url(#f)"/>)svg");

// The ids of the processes whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        std::istringstream after_name(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t ppid = 0;
        if (after_name >> state >> ppid && ppid == parent) children.push_back(std::stoi(entry.path().filename()));
    }
    return children;
}

// The CPU time a process has spent, in clock ticks.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int at = 3; at <= 15 && fields >> field; ++at)
        if (at >= 14) ticks += std::stol(field);
    return ticks;
}

// The one worker process of this test; none unless there is exactly one.
std::optional<pid_t> worker_process() {
    const std::vector<pid_t> workers = children_of(::getpid());
    if (workers.size() != 1) return std::nullopt;
    return workers[0];
}

// The crashes are the renderer's own (an abort in a filter, a stack overflow); the memory is a
// pattern tile of 12,000 x 12,000 pixels that is never painted, which without the limit draws at
// once; the time, turbulence of thousands of octaves, which without the limit draws after seconds.
TEST(IconWorker, WhatCrashesOrPassesALimitIsNoneAndTheNextIconDraws) {
    struct Case {
        const char* name;
        std::string icon;
    };
    std::string masks;
    for (int at = 0; at < 1000; ++at)
        masks += "<mask id=\"m" + std::to_string(at) + "\"><rect width=\"64\" height=\"64\" fill=\"#fff\"" +
                 (at == 0 ? std::string() : " mask=\"url(#m" + std::to_string(at - 1) + ")\"") + "/></mask>";
    std::string kernel;
    for (int at = 0; at < 21 * 21; ++at) kernel += "1 ";
    const Case cases[] = {
        {"a convolution of order 21",
         document(R"svg(<filter id="f"><feConvolveMatrix order="21" kernelMatrix=")svg" + kernel +
                  R"svg("/></filter><rect width="64" height="64" fill="#f00" filter="url(#f)"/>)svg")},
        {"a chain of 1,000 masks",
         document("<defs>" + masks + R"svg(</defs><rect width="64" height="64" mask="url(#m999)"/>)svg")},
        {"a second of CPU time", slow_noise},
        {"256 MiB of memory",
         document(R"svg(<pattern id="p" width="1" height="1" patternUnits="userSpaceOnUse")svg"
                  R"svg( patternTransform="scale(6000)"><rect width="0.01" height="0.01" fill="#f00"/></pattern>)svg"
                  R"svg(<rect width="64" height="64" fill="url(#p)"/>)svg")},
    };
    IconWorkers workers(worker_program, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workers.draw(c.icon), std::nullopt);
        EXPECT_TRUE(red(workers.draw(red_square)));
    }
}

// The worker is ended from outside while it spins on an icon.
TEST(IconWorker, AWorkerKilledInTheMiddleOfAnIconGivesNoneAndAnotherDrawsTheNext) {
    IconWorkers workers(worker_program, 1);
    ASSERT_TRUE(red(workers.draw(red_square)));
    const std::optional<pid_t> worker = worker_process();
    ASSERT_TRUE(worker);
    const long before = cpu_ticks(*worker);
    auto spinning = std::async(std::launch::async, [&] { return workers.draw(slow_noise); });
    ASSERT_TRUE(testing::wait_until([&] { return cpu_ticks(*worker) > before; }));
    ::kill(*worker, SIGKILL);
    EXPECT_EQ(spinning.get(), std::nullopt);
    EXPECT_TRUE(red(workers.draw(red_square)));
}

TEST(IconWorker, AProgramThatCannotStartMakesEveryIconNoneAndSaysWhyOnce) {
    testing::TempDir folder;
    struct Case {
        const char* name;
        fs::path program;
        std::string why;
    };
    const Case cases[] = {
        {"missing", folder.path() / "ombrivale-icon-worker", "No such file or directory"},
        {"ending at once", "/bin/true", "terminou ao começar (exit status: 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture::instance().clear();
        IconWorkers workers(c.program, 2);
        EXPECT_EQ(workers.draw(red_square), std::nullopt);
        EXPECT_EQ(workers.draw(red_square), std::nullopt);
        const std::vector<std::string> lines = testing::LogCapture::instance().lines();
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_NE(lines[0].find(c.program.string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    }
}

// The probe confines itself with the worker's own filter and tries; the worker is confined by it,
// with nothing of our environment and no descriptor of ours.
TEST(IconWorker, AConfinedWorkerCannotOpenAFileASocketOrStartAProgram) {
    testing::TempDir folder;
    const testing::ProgramRun probe = testing::run_program(OMBRIVALE_CONFINEMENT_PROBE, {}, folder.path());
    EXPECT_EQ(probe.status, 0) << testing::describe(probe);
    EXPECT_EQ(probe.out, "open refused\nsocket refused\nexec refused\nfork refused\n");

    IconWorkers workers(worker_program, 1);
    ASSERT_TRUE(red(workers.draw(red_square)));
    const std::optional<pid_t> worker = worker_process();
    ASSERT_TRUE(worker);
    const fs::path proc = "/proc/" + std::to_string(*worker);
    EXPECT_NE(testing::read_file(proc / "status").find("Seccomp_filters:\t1\n"), std::string::npos);
    EXPECT_EQ(testing::read_file(proc / "environ"), "");
    std::vector<std::string> descriptors;
    for (const auto& entry : fs::directory_iterator(proc / "fd"))
        descriptors.push_back(fs::read_symlink(entry).string());
    ASSERT_EQ(descriptors.size(), 3U);
    std::sort(descriptors.begin(), descriptors.end());
    EXPECT_EQ(descriptors[0], "/dev/null");
    EXPECT_TRUE(descriptors[1].starts_with("pipe:") && descriptors[2].starts_with("pipe:"));
}

// Thirty accesses sending one icon, and every catalog load sending it again, cost one decode: all
// get the very same picture.
TEST(IconWorker, TheSameIconIsDrawnOnce) {
    const Services services = system_services(platform::Services{}, worker_program);
    const api::Icon icon{.bytes = red_square, .content_type = "image/svg+xml"};
    const std::optional<state::ItemIcon> first = services.normalise_icon(icon);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->content_type, "image/png");
    for (int access = 1; access < 30; ++access) {
        const std::optional<state::ItemIcon> again = services.normalise_icon(icon);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->bytes.address(), first->bytes.address());
    }
}

}  // namespace
}  // namespace ombrivale::runtime
