/*
 * Decides the self-test's outcome from the snapshot's status, through overloads that std::visit
 * picks. Loading and an ongoing login keep waiting, a logged-out or failed engine exits with
 * status 1, and a ready catalog exits with status 0, deferred. Warnings from the views then
 * override the outcome.
 */
#include "presenters/smoke.h"

#include <variant>

#include "rules/qml_warning.h"

namespace ombrivale::desktop {

namespace {

using Status = interface::Status;

std::optional<SmokeExit> exit_for(const interface::Snapshot&, const Status::loggingIn&) { return std::nullopt; }
std::optional<SmokeExit> exit_for(const interface::Snapshot&, const Status::loading&) { return std::nullopt; }
std::optional<SmokeExit> exit_for(const interface::Snapshot&, const Status::loggedOut&) {
    return SmokeExit{"smoke: sem login", 1, false};
}
std::optional<SmokeExit> exit_for(const interface::Snapshot&, const Status::error& error) {
    return SmokeExit{"smoke: erro: " + error.message, 1, false};
}
// Counted as delivered: the sections are already filtered by the search, which stays empty unless
// someone types.
std::optional<SmokeExit> exit_for(const interface::Snapshot& snapshot, const Status::ready&) {
    std::size_t count = 0;
    for (const auto& section : snapshot.sections) count += section.items.size();
    // Sections of 2, 0 and 5 rows print "ready 7".
    return SmokeExit{"ready " + std::to_string(count), 0, true};
}

}  // namespace

std::optional<SmokeExit> smoke_exit(const interface::Snapshot& snapshot) {
    return std::visit([&](const auto& status) { return exit_for(snapshot, status); }, snapshot.status.value);
}

SmokeExit with_qml_warnings(SmokeExit outcome, const std::vector<std::string>& warnings) {
    if (warnings.empty()) return outcome;
    std::string lines;
    for (const auto& warning : warnings) lines += "smoke: " + std::string(qml_warning_mark) + warning + "\n";
    // With two warnings, the line holds both warning lines, each ending in a line feed, then the
    // outcome's own text, and the exit is never deferred.
    return SmokeExit{.line = lines + outcome.line, .status = 1, .deferred = false};
}

}  // namespace ombrivale::desktop
