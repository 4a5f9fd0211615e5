// Reading a large catalog answer with the record reader against parsing the same bytes into
// nlohmann's DOM. The record reader must not be the slower of the two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/access_json.h"
#include "comparing_reporter.h"

namespace {

// A catalog answer as the service writes it, with the variety a real one has: accented names,
// categories, absent and null fields, escapes, and every seventh access in the array form.
std::string catalog_body(std::int64_t accesses) {
    // Kinds cycle with i % 3: access 0 is rdp, 1 app, 2 terminal, 3 rdp again.
    static const char* const kinds[] = {"rdp", "app", "terminal"};
    // Chosen with the same i % 3 as the kind, so every access of one kind that has a category gets
    // the same one; the escaped quotes and the negative position give the reader more than plain
    // text and positive numbers.
    static const char* const categories[] = {
        R"({"id":"fin","name":"Finanças","position":1})",
        R"({"id":"ops","name":"Operações e Manutenção","position":-2})",
        R"({"id":"dev","name":"Desenvolvimento \"núcleo\"","position":30})",
    };
    // The total written first equals the number of items the loop appends.
    std::string body = R"({"total":)" + std::to_string(accesses) + R"(,"items":[)";
    for (std::int64_t i = 0; i < accesses; ++i) {
        const std::string id = "\"c0a8" + std::to_string(100000 + i) + "-4f1e-9b7a-5d3c2e1f0a9b\"";
        const std::string name = "\"Estação de trabalho nº " + std::to_string(i) + " — São José\"";
        const char* kind = kinds[i % 3];
        // One access in four (i = 0, 4, 8, …) has no category: the array form then writes null in
        // its place, and the object form leaves the key out.
        const bool has_category = i % 4 != 0;
        const std::string category = has_category ? categories[i % 3] : "null";
        const std::string credential =
            i % 5 == 0 ? R"({"id":"cred-)" + std::to_string(i) + R"(","username":"administração","domain":"CORP"})"
                       : "null";
        if (i > 0) body += ',';
        // Indexes that divide by 7 are written by position, with fixed online, favourite and
        // platform values and a null in between; i = 0 lands here with a credential and a null
        // category, since 0 also divides by 4 and 5.
        if (i % 7 == 0) {
            body += "[" + id + "," + name + ",\"" + kind + "\",true,false,null,\"windows\"," + credential + "," +
                    category + "]";
            continue;
        }
        // Object form: online follows parity, favourite is set every ninth access, and platform is
        // null when i divides by 3, so i = 3 gives online true, favourite false, platform null.
        body += "{\"id\":" + id + ",\"name\":" + name + ",\"type\":\"" + kind +
                "\",\"online\":" + (i % 2 ? "true" : "false") + ",\"favorite\":" + (i % 9 == 0 ? "true" : "false") +
                ",\"iconUrl\":\"/api/v1/icons/" + std::to_string(i) +
                ".png\",\"platform\":" + (i % 3 ? "\"linux\"" : "null") + ",\"credential\":" + credential;
        if (has_category) body += ",\"category\":" + category;
        body += ",\"lastSeen\":{\"at\":\"2024-05-01T10:00:00Z\",\"agent\":[1,2,3]}}";
    }
    body += "]}";
    return body;
}

// Builds each size's body once, on first use, and hands both benchmarks the same bytes, which
// keeps generation out of the timed loops; the returned reference stays valid because map nodes do
// not move when later sizes are inserted.
const std::string& body_of(std::int64_t accesses) {
    static std::map<std::int64_t, std::string> bodies;
    auto [at, inserted] = bodies.try_emplace(accesses);
    if (inserted) at->second = catalog_body(accesses);
    return at->second;
}

void record_reader(benchmark::State& state) {
    const std::string& body = body_of(state.range(0));
    for (auto _ : state) {
        auto items = ombrivale::api::read_catalog_body(body);
        if (!items) state.SkipWithError(items.error().what().c_str());
        benchmark::DoNotOptimize(items);
    }
    // Iterations times the body's length gives throughput, so both sides report bytes per second
    // over identical input.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}

void nlohmann_dom(benchmark::State& state) {
    const std::string& body = body_of(state.range(0));
    for (auto _ : state) {
        auto document = nlohmann::json::parse(body);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}

BENCHMARK(record_reader)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_dom)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The function names must match the registered benchmark names, because the reporter pairs the
    // two sides by argument under those names.
    ComparingReporter reporter({"record_reader", "record reader"}, {"nlohmann_dom", "nlohmann DOM"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios([](const std::string& accesses) { return "catalog of " + accesses + " accesses"; });
    benchmark::Shutdown();
    return 0;
}
