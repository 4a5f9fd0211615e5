// The desktop catalog's work per message on a large catalog: 50,000 accesses with accented names in
// 50 categories, 60% of them with a 20 KiB icon. Measures one search keystroke (reduce, sections and
// snapshot), one icon arriving (reduce and snapshot) at three icon sizes, one favourite, one section
// toggle, a catalog arriving, the icons of a whole catalog arriving one message each (30,000 of
// them, a snapshot after each, as the runtime does), and the process's peak memory against the
// catalog's own bytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "interface/snapshot.h"
#include "state/update.h"

namespace {

using namespace ombrivale;

constexpr std::size_t accesses = 50'000;
constexpr std::size_t categories = 50;
constexpr std::size_t icon_bytes = 20 * 1024;
// 60% of the catalog, the same count catalog_state gives an icon, here spread over a fresh
// catalog.
constexpr std::size_t icons_of_a_catalog = 30'000;
// Matches the session_seq that every state here starts with, and every CatalogLoaded and
// IconLoaded action carries it.
constexpr std::uint64_t session = 1;

// The accesses' texts and icon images: what the catalog itself weighs.
std::size_t catalog_bytes = 0;

// The two words come from i % 12 and (i / 12) % 12, so word pairs repeat every 144 accesses while
// the number keeps each name distinct; i = 13 takes words[1] twice.
std::string name_of(std::size_t i) {
    static const std::array<const char*, 12> words{"Estação",    "Produção", "Área",      "São José",
                                                   "Contábil",   "Finanças", "Operações", "Análise",
                                                   "Relatórios", "Gestão",   "Logística", "Técnico"};
    return std::string(words[i % words.size()]) + " " + words[(i / words.size()) % words.size()] + " nº " +
           std::to_string(i) + " — Ubuntu";
}

// Access i is online unless i divides by 4, a favourite every 50th (1,000 in all), and has a
// category on nine in ten, with c = i % 50 and position 50 − c, so cat-0 gets 50 and cat-49 gets
// 1.
api::Access access_of(std::size_t i) {
    api::Access access;
    access.id = "c0a8" + std::to_string(100000 + i) + "-4f1e-9b7a-5d3c2e1f0a9b";
    access.name = name_of(i);
    access.type = static_cast<api::ConnectionKind>(i % 3);
    access.online = i % 4 != 0;
    access.favorite = i % 50 == 0;
    access.icon_url = "/api/v1/icons/" + std::to_string(i) + ".png";
    if (i % 10 != 0) {
        const std::size_t c = i % categories;
        access.category = api::CategoryRef{"cat-" + std::to_string(c), "Categoria " + std::to_string(c) + " — Seção",
                                           static_cast<std::int64_t>(categories - c)};
    }
    return access;
}

// icon_url is dereferenced without a check because access_of always sets it.
std::size_t text_bytes(const api::Access& access) {
    return access.id.size() + access.name.size() + access.icon_url->size() +
           (access.category ? access.category->id.size() + access.category->name.size() : 0);
}

state::ItemIcon icon_of(std::size_t size, char fill) {
    return {.bytes = state::Shared<std::string>(std::string(size, fill)), .content_type = "image/png"};
}

// Signed in, the catalog loaded through the reducer, and 60% of the accesses with an icon of their
// own (three in five).
state::State& catalog_state() {
    // Built once, on the first call, which main makes before any run, so construction stays
    // untimed and catalog_bytes is complete for the summary; every benchmark below shares and
    // changes this one state.
    static state::State state = [] {
        state::State s;
        s.session_seq = session;
        s.status = state::Status::Ready{};
        s.workspaces = {{"acme", "Acme", true}};
        s.current_workspace = "acme";
        std::vector<api::Access> catalog;
        catalog.reserve(accesses);
        for (std::size_t i = 0; i < accesses; ++i) {
            catalog.push_back(access_of(i));
            catalog_bytes += text_bytes(catalog.back());
        }
        // The catalog goes through the reducer so s.items holds what a load produces; icons are
        // then added to copies of those items.
        state::update(s, state::Action::CatalogLoaded{.workspace = "acme",
                                                      .session = session,
                                                      .result = std::move(catalog)});
        std::vector<state::Shared<state::Item>> items;
        items.reserve(accesses);
        for (std::size_t i = 0; i < accesses; ++i) {
            state::Item item = *(*s.items)[i];
            // A remainder of 0, 1 or 2 modulo 5 gives three accesses in five an icon, 30,000 of
            // 50,000.
            if (i % 5 < 3) {
                // Casting i to char varies the fill, so neighbouring icons differ in content.
                item.icon = icon_of(icon_bytes, static_cast<char>(i));
                catalog_bytes += icon_bytes + item.icon->content_type.size();
            }
            items.emplace_back(std::move(item));
        }
        s.items = state::Items(std::move(items));
        return s;
    }();
    return state;
}

// Each iteration first makes an untimed search for query + "#" and its snapshot, so the timed
// search always changes the query instead of repeating the last one.
void keystroke(benchmark::State& run, std::string query) {
    state::State& s = catalog_state();
    std::size_t shown = 0;
    for (auto _ : run) {
        // The sections of the search before: a keystroke always brings another search.
        run.PauseTiming();
        state::update(s, state::Action::SearchChanged{.query = query + "#"});
        benchmark::DoNotOptimize(interface::Snapshot::of(s));
        run.ResumeTiming();
        state::update(s, state::Action::SearchChanged{.query = query});
        const auto snapshot = interface::Snapshot::of(s);
        shown = 0;
        for (const auto& section : snapshot.sections) shown += section.items.size();
        benchmark::DoNotOptimize(snapshot);
    }
    run.counters["shown"] = static_cast<double>(shown);
    // Clears the search so the benchmarks that run afterwards see the whole catalog.
    state::update(s, state::Action::SearchChanged{.query = ""});
}

void icon_loaded(benchmark::State& run, std::size_t size) {
    state::State& s = catalog_state();
    // The icon is built once, outside the loop, so iterations pay only for the reduce and the
    // snapshot.
    const auto icon = icon_of(size, 'x');
    // An access without an icon until now, in the middle of the catalog.
    const std::string id = (*s.items)[accesses / 2 + 3]->access.id;
    for (auto _ : run) {
        state::update(s, state::Action::IconLoaded{.workspace = "acme", .session = session, .id = id, .icon = icon});
        const auto snapshot = interface::Snapshot::of(s);
        benchmark::DoNotOptimize(snapshot);
    }
}

void favorite_toggled(benchmark::State& run) {
    state::State& s = catalog_state();
    // Index 16,667 leaves a remainder of 17 modulo 50, so it starts without a favourite; every
    // iteration flips it, so after an odd number of iterations it stays a favourite for later
    // runs.
    const std::string id = (*s.items)[accesses / 3 + 1]->access.id;
    for (auto _ : run) {
        state::update(s, state::Action::ToggleFavorite{.id = id});
        const auto snapshot = interface::Snapshot::of(s);
        benchmark::DoNotOptimize(snapshot);
    }
}

void section_toggle(benchmark::State& run) {
    state::State& s = catalog_state();
    for (auto _ : run) {
        // The same section is toggled on every iteration, so its state alternates from one
        // snapshot to the next.
        state::update(s, state::Action::SectionToggled{.key = "category:cat-7"});
        const auto snapshot = interface::Snapshot::of(s);
        benchmark::DoNotOptimize(snapshot);
    }
}

std::vector<api::Access> catalog_of_accesses() {
    std::vector<api::Access> catalog;
    catalog.reserve(accesses);
    for (std::size_t i = 0; i < accesses; ++i) catalog.push_back(access_of(i));
    return catalog;
}

// Carries only the session and workspace that the actions name; unlike catalog_state, it sets no
// status and no workspace list.
state::State signed_in() {
    state::State s;
    s.session_seq = session;
    s.current_workspace = "acme";
    return s;
}

// The catalog arrives as the runtime hands it over: moved into the action, which is moved in.
void catalog_loaded(benchmark::State& run) {
    state::State s = signed_in();
    const std::vector<api::Access> catalog = catalog_of_accesses();
    for (auto _ : run) {
        run.PauseTiming();
        // The copy is made untimed, so the timed update receives a full vector to move from.
        auto arrived = catalog;
        run.ResumeTiming();
        state::update(s, state::Action::CatalogLoaded{.workspace = "acme",
                                                      .session = session,
                                                      .result = std::move(arrived)});
        benchmark::DoNotOptimize(s.items);
    }
}

// Every icon of a fresh catalog, one IconLoaded each and a snapshot after each: the runtime thread's
// whole work for a catalog's icons.
void icons_of_a_catalog_applied(benchmark::State& run) {
    const std::vector<api::Access> catalog = catalog_of_accesses();
    const auto icon = icon_of(icon_bytes, 'i');
    for (auto _ : run) {
        run.PauseTiming();
        // A fresh state and catalog each iteration, untimed, so no access starts with an icon; the
        // catalog is copied into the action because the loop reuses it.
        state::State s = signed_in();
        state::update(s, state::Action::CatalogLoaded{.workspace = "acme", .session = session, .result = catalog});
        run.ResumeTiming();
        for (std::size_t i = 0; i < icons_of_a_catalog; ++i) {
            // i * 50,000 / 30,000 spreads the icons over the catalog with distinct ids: i = 1
            // gives 1, 2 gives 3, 3 gives 5, 29,999 gives 49,998, and the product stays below 1.5
            // billion.
            state::update(s, state::Action::IconLoaded{.workspace = "acme",
                                                       .session = session,
                                                       .id = catalog[i * accesses / icons_of_a_catalog].id,
                                                       .icon = icon});
            const auto snapshot = interface::Snapshot::of(s);
            benchmark::DoNotOptimize(snapshot);
        }
    }
}

// Keeps each benchmark's time per iteration for the summary after the runs.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Only plain iterations that did not fail are kept, keyed by name; a later run of the same
    // name overwrites the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                ms_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Lines come out in the map's alphabetical order of names, not in registration order.
    void print_summary() const {
        std::printf("\nper operation, %zu accesses, %zu categories, 60%% with a %zu KiB icon:\n", accesses, categories,
                    icon_bytes / 1024);
        for (const auto& [name, ms] : ms_) std::printf("  %-34s %8.3f ms\n", name.c_str(), ms);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // ru_maxrss is in kilobytes on Linux, hence the factor of 1024 to get bytes.
        const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
        // The peak covers the whole process, including the catalog copies the benchmarks make
        // themselves, so the ratio counts those as well.
        std::printf("catalog's own bytes %.1f MiB, peak resident memory %.1f MiB, ratio %.2f (goal: under 2)\n",
                    static_cast<double>(catalog_bytes) / (1 << 20), peak / (1 << 20),
                    peak / static_cast<double>(catalog_bytes));
    }

private:
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the shared state before any run, so no benchmark times it and catalog_bytes is
    // filled.
    catalog_state();
    const std::pair<const char*, const char*> queries[] = {{"keystroke/empty (all shown)", ""},
                                                           {"keystroke/\"e\"", "e"},
                                                           {"keystroke/\"São\"", "São"},
                                                           {"keystroke/\"gestao tec\"", "gestao tec"},
                                                           {"keystroke/\"nº 4999\"", "nº 4999"}};
    for (const auto& [label, query] : queries)
        benchmark::RegisterBenchmark(label, keystroke, std::string(query))->Unit(benchmark::kMillisecond);
    // 1 KiB, the catalog's 20 KiB and 1 MiB; the label divides by 1024, so the last one reads 1024
    // KiB.
    for (const std::size_t size : {std::size_t{1024}, icon_bytes, std::size_t{1024 * 1024}})
        benchmark::RegisterBenchmark(("icon loaded/" + std::to_string(size / 1024) + " KiB").c_str(), icon_loaded, size)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("favorite toggled", favorite_toggled)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("section toggle", section_toggle)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("catalog loaded (reduce, index)", catalog_loaded)->Unit(benchmark::kMillisecond);
    // One iteration applies 30,000 actions and snapshots, so a fixed three iterations keeps the
    // run short.
    benchmark::RegisterBenchmark("30,000 icons applied, a snapshot after each", icons_of_a_catalog_applied)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
