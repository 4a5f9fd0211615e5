// Loading a large catalog through the engine: a Catalog over the stand-in service on loopback, a
// workspace of N accesses (5,000 by default) each with a 4 KiB SVG icon of its own, drawn by the icon
// worker program as the application has them drawn, timed from the Catalog's creation to the
// snapshot that shows every icon. Beside it: the peak number of threads and open
// descriptors of the process, the runtime thread's CPU time per snapshot, and `curl --parallel
// --parallel-max 8` fetching the same catalog and icons in the same run. The goals: threads and
// descriptors bounded by the icon pool plus a constant, and the whole load within 2.5x of curl.
//
//   build/bench/runtime_load_bench [accesses]
#include <dirent.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "boundary/catalog.h"
#include "runtime/runtime.h"
#include "support/peer_process.h"
#include "support/program_run.h"
#include "support/temp_env.h"

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using namespace ombrivale;

// Entries of a /proc folder, "." and ".." left out.
int entries_of(const char* folder) {
    int count = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
    }
    return count;
}

double thread_cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A 4 KiB drawing, different for every access so that nothing can be shared between them.
std::string icon_svg(int seed) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)";
    for (int i = 0; svg.size() < 4000; ++i) {
        const int x = (seed * 7 + i * 13) % 56;
        const int y = (seed * 3 + i * 29) % 56;
        svg += "<path d=\"M" + std::to_string(x) + " " + std::to_string(y) + " l8 0 l-4 8 z\" fill=\"#" +
               std::to_string(100000 + (seed + i) % 900000) + "\" stroke=\"#333\" stroke-width=\"0.5\"/>";
    }
    return svg + "</svg>";
}

// Counts snapshots and notices the one that shows every icon, cheaply: only once enough messages
// have passed since the catalog for every icon to have arrived is the whole catalog looked at.
class LoadObserver final : public runtime::CatalogObserver {
public:
    explicit LoadObserver(std::size_t icons) : icons_(icons) {}

    void on_snapshot(interface::Snapshot snapshot) override {
        const double before = thread_cpu_seconds();
        ++snapshots_;
        if (catalog_at_ == 0 && !snapshot.sections.empty()) catalog_at_ = snapshots_;
        if (catalog_at_ != 0 && first_icon_at_ == Clock::time_point() && icons_in(snapshot) > 0)
            first_icon_at_ = Clock::now();
        if (catalog_at_ != 0 && snapshots_ - catalog_at_ >= icons_ && !done_ && icons_in(snapshot) == icons_) {
            std::lock_guard lock(mutex_);
            done_ = true;
            loaded_at_ = Clock::now();
            runtime_cpu_ = before - observer_cpu_;
            snapshots_at_done_ = snapshots_;
            finished_.notify_all();
            return;
        }
        observer_cpu_ += thread_cpu_seconds() - before;
    }
    void on_event(interface::ShellEvent) override {}

    void wait() {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return done_; });
    }

    Clock::time_point loaded_at_;
    // When the first card had its icon: how long the first icon waits for its decoder.
    Clock::time_point first_icon_at_;
    double runtime_cpu_ = 0;
    std::size_t snapshots_at_done_ = 0;

private:
    static std::size_t icons_in(const interface::Snapshot& snapshot) {
        std::size_t count = 0;
        for (const auto& section : snapshot.sections)
            for (const auto& item : section.items) count += item.icon.has_value();
        return count;
    }

    std::size_t icons_;
    std::size_t snapshots_ = 0;
    std::size_t catalog_at_ = 0;
    double observer_cpu_ = 0;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
};

// The highest thread and descriptor counts of this process while it runs.
class Peaks {
public:
    Peaks()
        : sampler_([this] {
              while (!stop_) {
                  threads_ = std::max(threads_.load(), entries_of("/proc/self/task") - 1);
                  descriptors_ = std::max(descriptors_.load(), entries_of("/proc/self/fd") - 1);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~Peaks() {
        stop_ = true;
        sampler_.join();
    }
    int threads() const { return threads_; }
    int descriptors() const { return descriptors_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> threads_{0};
    std::atomic<int> descriptors_{0};
    std::thread sampler_;
};

}  // namespace

int main(int argc, char** argv) {
    // A load that never shows an icon would wait for ever: the count is a whole number above zero.
    const int accesses = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (argc > 2 || accesses <= 0) {
        std::fprintf(stderr, "usage: %s [accesses, above zero; 5000 when not given]\n", argv[0]);
        return 2;
    }
    testing::TempDir home;
    testing::ScopedEnv config_home("XDG_CONFIG_HOME", (home.path() / "config").string());
    testing::StandInService service;

    Json items = Json::array();
    Json icons = Json::array();
    Json svgs = Json::object();
    for (int i = 0; i < accesses; ++i) {
        const std::string id = "a" + std::to_string(i);
        items.push_back({{"id", id},
                         {"name", "Acesso " + std::to_string(i)},
                         {"type", "rdp"},
                         {"online", true},
                         {"favorite", false},
                         {"iconUrl", "/api/v1/workspaces/bench/connections/" + id + "/icon"}});
        icons.push_back("bench/" + id);
        svgs["bench/" + id] = icon_svg(i);
    }
    service.set_fixture({{"context",
                          {{"user", {{"name", "Ana"}, {"email", "ana@example.com"}}},
                           {"organizations", {{{"alias", "bench"}, {"workspaceProvisioned", true}}}}}},
                         {"catalogs", {{"bench", {{"items", items}}}}},
                         {"icons", icons},
                         {"iconSvgs", svgs}});
    testing::ScopedEnv api("OMBRIVALE_API_URL", service.base_url());
    testing::ScopedEnv issuer("OMBRIVALE_ISSUER", "http://127.0.0.1:9/realms/bench");

    // The engine as the desktop application runs it; only the stored login is the stand-in's token.
    runtime::Services services = runtime::system_services(platform::system_services(), OMBRIVALE_ICON_WORKER);
    services.resume = [](const Config&) -> Result<std::string> { return std::string("test-token"); };
    auto observer = std::make_shared<LoadObserver>(static_cast<std::size_t>(accesses));

    const int threads_before = entries_of("/proc/self/task");
    const int descriptors_before = entries_of("/proc/self/fd");
    double engine_seconds = 0;
    double first_icon_seconds = 0;
    int peak_threads = 0;
    int peak_descriptors = 0;
    {
        Peaks peaks;
        const auto started = Clock::now();
        auto catalog = runtime::Catalog::create(observer, std::nullopt, std::move(services));
        if (!catalog) {
            std::fprintf(stderr, "the Catalog did not start: %s\n", catalog.error().what().c_str());
            return 1;
        }
        observer->wait();
        engine_seconds = std::chrono::duration<double>(observer->loaded_at_ - started).count();
        first_icon_seconds = std::chrono::duration<double>(observer->first_icon_at_ - started).count();
        peak_threads = peaks.threads();
        peak_descriptors = peaks.descriptors();
    }

    // The same requests through curl, eight at a time.
    const auto list = home.path() / "curl.config";
    {
        std::ofstream config(list);
        config << "header = \"Authorization: Bearer test-token\"\n";
        config << "url = \"" << service.base_url() << "/api/v1/workspaces/bench/catalog\"\noutput = \"/dev/null\"\n";
        for (int i = 0; i < accesses; ++i)
            config << "url = \"" << service.base_url() << "/api/v1/workspaces/bench/connections/a" << i
                   << "/icon\"\noutput = \"/dev/null\"\n";
    }
    const auto curl_started = Clock::now();
    const auto curl = testing::run_program("/usr/bin/curl",
                                           {"--silent", "--show-error", "--fail", "--parallel", "--parallel-max", "8",
                                            "--config", list.string()},
                                           home.path());
    const double curl_seconds = std::chrono::duration<double>(Clock::now() - curl_started).count();
    if (curl.status != 0) std::fprintf(stderr, "curl failed: %s\n", testing::describe(curl).c_str());

    std::printf(
        "catalog of %d accesses, each with a distinct SVG icon of about %zu bytes, from the stand-in service "
        "on loopback\n",
        accesses, icon_svg(0).size());
    std::printf("engine: Catalog created to the first icon shown %6.3f s\n", first_icon_seconds);
    std::printf("engine: Catalog created to every icon shown   %8.3f s\n", engine_seconds);
    std::printf("curl --parallel --parallel-max 8, same URLs    %8.3f s   (engine / curl = %.2f, goal <= 2.5)\n",
                curl_seconds, engine_seconds / curl_seconds);
    std::printf("peak threads      %4d   (before %d; icon pool %zu)\n", peak_threads, threads_before,
                runtime::icon_threads);
    std::printf("peak descriptors  %4d   (before %d)\n", peak_descriptors, descriptors_before - 1);
    std::printf("runtime thread CPU %.3f s over %zu snapshots: %.1f us per snapshot\n", observer->runtime_cpu_,
                observer->snapshots_at_done_,
                observer->runtime_cpu_ / static_cast<double>(observer->snapshots_at_done_) * 1e6);
    return 0;
}
