// Downloading and verifying an update image from a loopback server, against what checking the same
// file with the standard tools costs: `sha256sum` plus `openssl dgst -sha256 -verify`. The download
// hashes the image while it arrives into a temporary file beside the destination, so its CPU time
// should stay within 1.3x of the tools' and its memory far below the image's size (under 64 MiB).
//
//   build/bench/update_download_bench [MiB]      (default 200)
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/peer_process.h"
#include "support/temp_env.h"
#include "update/staging.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Cost {
    double cpu_seconds = 0;  // user and system time of the processes that did the work
    double wall_seconds = 0;
    long peak_kib = 0;  // the largest resident size among them
};

double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// Waits for a child and adds what it cost; false when it failed.
bool collect(pid_t pid, Cost& cost) {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error("wait4 failed");
    }
    cost.cpu_seconds += seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    cost.peak_kib = std::max(cost.peak_kib, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a tool with its output on the null device.
bool run_tool(std::vector<std::string> words, Cost& cost) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int code = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (code != 0) throw std::runtime_error("cannot start " + words[0]);
    return collect(pid, cost);
}

Cost tools(const stdfs::path& image, const stdfs::path& public_pem, const stdfs::path& signature) {
    Cost cost;
    const auto start = Clock::now();
    const bool ok = run_tool({"sha256sum", image.string()}, cost) &&
                    run_tool({"openssl", "dgst", "-sha256", "-verify", public_pem.string(), "-signature",
                              signature.string(), image.string()},
                             cost);
    cost.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) throw std::runtime_error("the tools refused the image");
    return cost;
}

// In a child of its own, so its CPU time and peak memory are the download's alone.
Cost download(const ombrivale::update::PlatformInfo& entry, const stdfs::path& destination, const std::string& key) {
    Cost cost;
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto done = ombrivale::update::download_and_verify(entry, destination, key);
        if (!done) std::fprintf(stderr, "download failed: %s\n", done.error().what().c_str());
        std::_Exit(done ? 0 : 1);
    }
    const bool ok = collect(pid, cost);
    cost.wall_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) throw std::runtime_error("the download failed");
    return cost;
}

void write_random_file(const stdfs::path& path, std::size_t mib) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1024 * 1024);
    for (std::size_t i = 0; i < mib; ++i) {
        for (std::size_t at = 0; at < block.size();) {
            const ssize_t n = ::getrandom(block.data() + at, block.size() - at, 0);
            if (n > 0) at += static_cast<std::size_t>(n);
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

std::string run_capture(const std::string& command) {
    std::unique_ptr<FILE, decltype(&::pclose)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    return out;
}

template <class Measure>
Cost median_of(int runs, Measure measure) {
    std::vector<Cost> costs;
    for (int i = 0; i < runs; ++i) costs.push_back(measure());
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.cpu_seconds < b.cpu_seconds; });
    return costs[costs.size() / 2];
}

void print(const char* what, const Cost& cost) {
    std::printf("%-44s cpu %6.3f s   wall %6.3f s   peak %7.1f MiB\n", what, cost.cpu_seconds, cost.wall_seconds,
                static_cast<double>(cost.peak_kib) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const ombrivale::testing::TempDir work;
    const stdfs::path image = work.path() / "image.squashfs";
    const stdfs::path key = work.path() / "release.pem";
    const stdfs::path public_pem = work.path() / "release.pub.pem";
    const stdfs::path signature = work.path() / "image.sig";
    write_random_file(image, mib);

    // The image is signed as the release script signs it.
    const auto quoted = [](const stdfs::path& path) { return "'" + path.string() + "'"; };
    run_capture("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + quoted(key));
    run_capture("openssl pkey -in " + quoted(key) + " -pubout -out " + quoted(public_pem));
    run_capture("openssl dgst -sha256 -sign " + quoted(key) + " -out " + quoted(signature) + " " + quoted(image));
    const std::string public_key =
        run_capture("openssl pkey -pubin -in " + quoted(public_pem) + " -outform DER | base64 -w0");
    const std::string signature_text = run_capture("base64 -w0 " + quoted(signature));
    const std::string sha256 = run_capture("sha256sum " + quoted(image)).substr(0, 64);

    ombrivale::testing::StandInService service;
    service.set_fixture({{"images", {{"/downloads/image.squashfs", {{"file", image.string()}}}}}});
    const ombrivale::update::PlatformInfo entry{"9.9.9", sha256, signature_text,
                                                service.base_url() + "/downloads/image.squashfs"};
    const stdfs::path destination = work.path() / "updates" / "ombrivale.squashfs";

    constexpr int runs = 5;
    const Cost ours = median_of(runs, [&] { return download(entry, destination, public_key); });
    const Cost baseline = median_of(runs, [&] { return tools(image, public_pem, signature); });

    std::printf("image of %zu MiB from the loopback stand-in, median of %d runs\n", mib, runs);
    print("download, hash, verify, store", ours);
    print("sha256sum + openssl dgst -verify (same file)", baseline);
    std::printf("cpu ratio %.2f (limit 1.30); peak memory %.1f MiB (limit 64)\n",
                ours.cpu_seconds / baseline.cpu_seconds, static_cast<double>(ours.peak_kib) / 1024.0);
    return 0;
}
