/*
 * Checks the verdicts EndingSignals gives for termination signals against the work in progress.
 * work_begins and work_ends count overlapping pieces of work, arrived decides what becomes of each
 * signal, and work_ends reports a held signal once the last piece ends. A helper replays a list of
 * steps and writes one word per step, so each case is a single string comparison.
 */
#include "platform/ending_signals.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

namespace ombrivale::platform {
namespace {

// Steps are "begin", "end" or a signal's name; each gives one word of the transcript: what became
// of the signal ("end", "hold", "tell" for a hold its sender is told of), or for the end of the
// work, the signal the program ends by ("-" for none).
std::string transcript(const std::vector<std::string>& steps) {
    // Any name other than INT, TERM or HUP stands for SIGQUIT.
    const auto number = [](const std::string& name) {
        if (name == "INT") return SIGINT;
        if (name == "TERM") return SIGTERM;
        if (name == "HUP") return SIGHUP;
        return SIGQUIT;
    };
    EndingSignals ending;
    std::string words;
    for (const std::string& step : steps) {
        if (!words.empty()) words += ' ';
        if (step == "begin") {
            ending.work_begins();
            words += "+";
        } else if (step == "end") {
            const auto by = ending.work_ends();
            // Ending work gives "end-by-" and the signal number when a held signal now ends the
            // program. Otherwise it gives "-", as when other work is still under way.
            words += by ? "end-by-" + std::to_string(*by) : "-";
        } else {
            switch (ending.arrived(number(step))) {
                case EndingSignals::Verdict::end_now: words += "end"; break;
                // cut_short, a signal that ends the program although work is still under way,
                // appears as "cut".
                case EndingSignals::Verdict::cut_short: words += "cut"; break;
                case EndingSignals::Verdict::hold: words += "hold"; break;
                case EndingSignals::Verdict::hold_and_tell: words += "tell"; break;
            }
        }
    }
    return words;
}

TEST(EndingSignals, HeldWhileWorkIsUnderWayAndEndingTheProgramAfterItOrAtASecondOne) {
    const std::string by_int = "end-by-" + std::to_string(SIGINT);
    const std::string by_hup = "end-by-" + std::to_string(SIGHUP);
    const std::string by_quit = "end-by-" + std::to_string(SIGQUIT);
    // A hang-up is held silently and never replaces an interrupt already held, so the end still
    // reports the interrupt. Any other signal arriving while a signal is held, even a held
    // hang-up, cuts the work short.
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::string transcript;
    } cases[] = {
        {"nothing under way: every signal ends the program at once", {"INT", "HUP"}, "end end"},
        {"work over before the signal", {"begin", "end", "QUIT"}, "+ - end"},
        {"under way: the signal waits, its sender is told, the end of the work brings it",
         {"begin", "QUIT", "end"},
         "+ tell " + by_quit},
        {"overlapping work: it waits for the last to end",
         {"begin", "begin", "INT", "end", "end"},
         "+ + tell - " + by_int},
        {"a second signal ends the program at once", {"begin", "INT", "TERM"}, "+ tell cut"},
        {"a hang-up waits untold, again and again", {"begin", "HUP", "HUP", "end"}, "+ hold hold " + by_hup},
        {"after a hang-up, an interrupt still ends at once", {"begin", "HUP", "INT"}, "+ hold cut"},
        {"a hang-up after an interrupt changes nothing", {"begin", "INT", "HUP", "end"}, "+ tell hold " + by_int},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transcript(c.steps), c.transcript);
    }
}

}  // namespace
}  // namespace ombrivale::platform
