#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Keeps each benchmark's time per iteration, so that our implementation and a reference, run over
// the same arguments, can be compared after the runs.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    struct Side {
        std::string function;  // the benchmark's function name
        std::string shown;     // how the comparison line names it
    };

    ComparingReporter(Side ours, Side theirs) : ours_(std::move(ours)), theirs_(std::move(theirs)) {}

    // With repetitions the median counts (it comes after the runs it sums up): on a busy machine
    // a single run can take several times as long as its neighbours.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const bool counts = run.run_type == Run::RT_Iteration ||
                                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median");
            if (counts && !run.error_occurred)
                times_[run.run_name.args][run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // One line for each argument both sides ran with, `describe` naming the argument.
    template <class Describe>
    void print_ratios(Describe describe) const {
        for (const auto& [args, by_function] : times_) {
            const auto ours = by_function.find(ours_.function);
            const auto theirs = by_function.find(theirs_.function);
            if (ours == by_function.end() || theirs == by_function.end()) continue;
            std::printf("%s: %s %.3f ms, %s %.3f ms, ratio %.2f\n", describe(args).c_str(), ours_.shown.c_str(),
                        ours->second, theirs_.shown.c_str(), theirs->second, ours->second / theirs->second);
        }
    }

private:
    Side ours_;
    Side theirs_;
    std::map<std::string, std::map<std::string, double>> times_;
};
