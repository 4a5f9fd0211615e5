// The effects that are neither API calls nor launches: the browser login, the logout, the resume
// of the stored login, the update check and staging, and the Terminal opener.
#include <utility>

#include "error/login_required.h"
#include "i18n/i18n.h"
#include "linking/shared_library.h"
#include "runtime/runtime.h"
#include "version.h"

namespace ombrivale::runtime {

namespace {

// Whether the failure is a library that could not be opened, and its text: then the whole chain,
// which names the library, else the outermost message.
std::pair<std::string, bool> failure_text(const Error& error) {
    if (error.is<linking::LibraryUnavailable>()) return {error.what(), true};
    return {error.outermost(), false};
}

}  // namespace

ResumeOutcome classify_resume(const Result<std::string>& resumed) {
    if (resumed) return ResumeOutcome::Resumed{*resumed};
    if (resumed.error().is<LoginRequired>()) return ResumeOutcome::NeedsLogin{};
    auto [message, library_missing] = failure_text(resumed.error());
    return ResumeOutcome::Failed{.message = std::move(message), .library_missing = library_missing};
}

// A newer login ends the one still waiting, whose listener would otherwise stay open for good.
void Runtime::carry_out(const state::Effect::StartLogin& effect) {
    cancel_login();
    auto started = services_->start_login(config_);
    if (!started) {
        follow_ups_.push_back(
            Msg::LoginResult{.result = std::unexpected(started.error().outermost()), .session = effect.session});
        return;
    }
    login_ = std::move(*started);
    follow_ups_.push_back(Msg::Action{.action = state::Action::LoginStarted{.url = login_->auth_url()}});
    background(
        [login = login_, config = config_, sender = sender_, session = effect.session] {
            auto finished = login->finish(config);
            if (finished) {
                sender.send(Msg::LoginResult{.result = std::move(*finished), .session = session});
                return;
            }
            auto [message, library_missing] = failure_text(finished.error());
            sender.send(Msg::LoginResult{.result = std::unexpected(std::move(message)),
                                         .session = session,
                                         .library_missing = library_missing});
        },
        [this, session = effect.session](std::string why) {
            cancel_login();
            sender_.send(Msg::LoginResult{.result = std::unexpected(std::move(why)), .session = session});
        });
}

void Runtime::carry_out(const state::Effect::CancelLogin&) { cancel_login(); }

void Runtime::cancel_login() {
    if (login_) login_->cancel();
    login_.reset();
}

void Runtime::carry_out(const state::Effect::Logout&) {
    auto report = [sender = sender_](std::optional<std::string> error) {
        sender.send(Msg::LogoutFinished{.error = std::move(error)});
    };
    background(
        [services = services_, report] {
            auto ended = services->logout();
            report(ended ? std::nullopt : std::optional(ended.error().outermost()));
        },
        report);
}

void Runtime::carry_out(const state::Effect::ResumeSession& effect) {
    auto report = [sender = sender_, session = effect.session](const Result<std::string>& resumed) {
        sender.send(Msg::ResumeResult{.outcome = classify_resume(resumed), .session = session});
    };
    background([resumes = resumes_, config = config_, report] { report(resumes->resume(config)); },
               [report](std::string why) { report(fail(std::move(why))); });
}

void Runtime::carry_out(const state::Effect::StageUpdate& effect) {
    auto report = [sender = sender_, version = effect.version](std::optional<std::string> error) {
        sender.send(Msg::Action{.action = state::Action::UpdateStaged{.version = version, .error = std::move(error)}});
    };
    background(
        [services = services_, config = config_, report] {
            auto staged = services->stage_update(config);
            report(staged ? std::nullopt : std::optional(staged.error().outermost()));
        },
        report);
}

// The one failure shown by its innermost cause: what the system said about the terminal.
void Runtime::carry_out(const state::Effect::OpenTerminal& effect) {
    auto report = [sender = sender_, language = state_.lang](std::optional<std::string> cause) {
        std::optional<std::string> error;
        if (cause) error = i18n::t_with(language, "warnings.terminalFailed", {{"message", *cause}});
        sender.send(Msg::Action{.action = state::Action::TerminalOpened{.error = std::move(error)}});
    };
    background(
        [services = services_, effect, report] {
            auto opened = services->open_terminal(effect.access_id, effect.workspace);
            report(opened ? std::nullopt : std::optional(opened.error().innermost()));
        },
        report);
}

// Never fails: without a version document there is simply no notice. Checks are not merged.
void Runtime::check_update() {
    background(
        [services = services_, config = config_, sender = sender_] {
            std::optional<state::UpdateNotice> notice;
            if (auto minimum = services->min_version_block(config, program_version)) {
                notice = state::UpdateNotice{.version = std::move(*minimum),
                                             .mandatory = true,
                                             .downloading = false,
                                             .downloaded = false};
            } else if (auto newer = services->newer_version_available(config, program_version)) {
                notice = state::UpdateNotice{.version = std::move(*newer),
                                             .mandatory = false,
                                             .downloading = false,
                                             .downloaded = false};
            }
            sender.send(Msg::Action{.action = state::Action::UpdateChecked{.notice = std::move(notice)}});
        },
        // Nothing waits for a check; the next tick tries again.
        [](std::string) {});
}

}  // namespace ombrivale::runtime
