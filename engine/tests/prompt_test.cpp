#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;
using session_launch::SessionOutcome;

State prompting(std::function<void(CredentialDialog&)> change = [](CredentialDialog&) {}) {
    return with(signed_in(), [&](State& s) {
        s.credential_dialog = CredentialDialog::empty_for("d2");
        change(*s.credential_dialog);
    });
}

std::function<void(State&)> prompt_becomes(std::function<void(CredentialDialog&)> change) {
    return [=](State& s) { change(*s.credential_dialog); };
}

std::function<void(State&)> opens_prompt(CredentialDialog prompt) {
    return [=](State& s) {
        s.connecting_as.reset();
        s.credential_dialog = prompt;
    };
}

CredentialDialog prompt_with(std::string access_id, std::string username, std::string domain, std::string error) {
    auto prompt = CredentialDialog::empty_for(std::move(access_id));
    prompt.username = std::move(username);
    prompt.domain = std::move(domain);
    prompt.error = std::move(error);
    return prompt;
}

std::function<void(State&)> item_credential(std::string id, std::optional<api::CredentialRef> credential) {
    return [=](State& s) {
        std::vector<Shared<Item>> items;
        for (const auto& item : *s.items) {
            Item copy = *item;
            if (copy.access.id == id) copy.access.credential = credential;
            items.emplace_back(std::move(copy));
        }
        s.items = Items(std::move(items));
    };
}

template <class... Changes>
std::function<void(State&)> all(Changes... changes) {
    return [=](State& s) { (changes(s), ...); };
}

const std::vector<StoredCredential> listed{stored("k1", "ana", "", api::credential::CredentialKind::Key),
                                           stored("p1", "ana"), stored("c1", "ana", "CORP")};
const std::vector<StoredCredential> passwords{stored("p1", "ana"), stored("c1", "ana", "CORP")};

TEST(PromptReducer, OpeningAnAccess) {
    const Case cases[] = {
        {"a bound credential launches at once", signed_in(), Action::AccessClicked{.id = "d1"},
         [](State& s) {
             s.launch_seq = launch + 1;
             s.connecting_as = ConnectingAs{.access_id = "d1", .identity = "CORP\\ana"};
         },
         Effect::OpenSession{.workspace = "acme",
                             .session = session,
                             .access_id = "d1",
                             .credential = bound,
                             .seq = launch + 1}},
        {"a bound credential without a domain shows the user alone",
         with(signed_in(), item_credential("d1", api::CredentialRef{.id = "c2", .username = "bob"})),
         Action::AccessClicked{.id = "d1"},
         [](State& s) {
             s.launch_seq = launch + 1;
             s.connecting_as = ConnectingAs{.access_id = "d1", .identity = "bob"};
         },
         Effect::OpenSession{.workspace = "acme",
                             .session = session,
                             .access_id = "d1",
                             .credential = {"c2", "bob", ""},
                             .seq = launch + 1}},
        {"no bound credential asks for one",
         with(signed_in(),
              [](State& s) { s.connecting_as = ConnectingAs{.access_id = "d1", .identity = "CORP\\ana"}; }),
         Action::AccessClicked{.id = "d2"}, opens_prompt(CredentialDialog::empty_for("d2")),
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d2"}},
        {"without a workspace the prompt asks with the empty alias",
         with(signed_in(), [](State& s) { s.current_workspace.reset(); }), Action::AccessClicked{.id = "d2"},
         opens_prompt(CredentialDialog::empty_for("d2")),
         Effect::LoadDialogCredentials{.workspace = "", .session = session, .access_id = "d2"}},
        {"a terminal goes to the terminal opener", signed_in(), Action::AccessClicked{.id = "t1"}, no_change,
         Effect::OpenTerminal{.workspace = "acme", .access_id = "t1"}},
        {"an offline access is refused", signed_in(), Action::AccessClicked{.id = "off"},
         [](State& s) {
             s.warning = i18n::t_with(lang, "warnings.accessUnavailable", {{"name", "\u2068Acesso off\u2069"}});
         },
         Effect::None{}},
        {"an unknown access", signed_in(), Action::AccessClicked{.id = "gone"}, no_change, Effect::None{}},
        {"a mandatory update refuses first, even an unknown access",
         with(signed_in(),
              [](State& s) {
                  s.update_notice =
                      UpdateNotice{.version = "0.9.0", .mandatory = true, .downloading = true, .downloaded = false};
              }),
         Action::AccessClicked{.id = "gone"}, [](State& s) { s.warning = pt("warnings.updateRequired"); },
         Effect::None{}},
        {"another access while one is asked for", prompting(), Action::UseOtherCredentialRequested{.id = "d1"},
         all(opens_prompt(CredentialDialog::empty_for("d1")), [](State& s) { s.launch_seq = launch + 1; }),
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d1"}},
        {"terminal failed", signed_in(), Action::TerminalOpened{.error = "Não foi possível abrir o terminal: x"},
         [](State& s) { s.warning = "Não foi possível abrir o terminal: x"; }, Effect::None{}},
        {"terminal opened", signed_in(), Action::TerminalOpened{.error = std::nullopt}, no_change, Effect::None{}},
    };
    expect_cases(cases);
}

TEST(PromptReducer, Fields) {
    const SecretText typed("s3nha");
    const Case cases[] = {
        {"user name", prompting(), Action::CredentialUsernameChanged{.value = " ana "},
         prompt_becomes([](CredentialDialog& p) { p.username = " ana "; }), Effect::None{}},
        {"domain", prompting(), Action::CredentialDomainChanged{.value = "CORP"},
         prompt_becomes([](CredentialDialog& p) { p.domain = "CORP"; }), Effect::None{}},
        {"password", prompting(), Action::CredentialPasswordChanged{.value = typed},
         prompt_becomes([&](CredentialDialog& p) { p.password = typed; }), Effect::None{}},
        {"a stored credential chosen", prompting(), Action::CredentialSelected{.credential_id = "p1"},
         prompt_becomes([](CredentialDialog& p) { p.selected_id = "p1"; }), Effect::None{}},
        {"back to typing", prompting([](CredentialDialog& p) { p.selected_id = "p1"; }),
         Action::CredentialSelected{.credential_id = std::nullopt},
         prompt_becomes([](CredentialDialog& p) { p.selected_id.reset(); }), Effect::None{}},
        {"store", prompting(), Action::CredentialStoreToggled{.store = false},
         prompt_becomes([](CredentialDialog& p) { p.store = false; }), Effect::None{}},
        {"user name while closed", signed_in(), Action::CredentialUsernameChanged{.value = "ana"}, no_change,
         Effect::None{}},
        {"domain while closed", signed_in(), Action::CredentialDomainChanged{.value = "CORP"}, no_change,
         Effect::None{}},
        {"password while closed", signed_in(), Action::CredentialPasswordChanged{.value = typed}, no_change,
         Effect::None{}},
        {"choice while closed", signed_in(), Action::CredentialSelected{.credential_id = "p1"}, no_change,
         Effect::None{}},
        {"store while closed", signed_in(), Action::CredentialStoreToggled{.store = false}, no_change, Effect::None{}},
        {"cancelled", prompting(), Action::CredentialCancelled{}, [](State& s) { s.credential_dialog.reset(); },
         Effect::None{}},
    };
    expect_cases(cases);
}

TEST(PromptReducer, Submitting) {
    const SecretText password("s3nha");
    const auto typed = [&](bool store, bool store_available) {
        return prompting([=](CredentialDialog& p) {
            p.username = "  ana ";
            p.domain = "CORP";
            p.password = password;
            p.store = store;
            p.store_available = store_available;
        });
    };
    const auto closed_and_counted = [](State& s) {
        s.credential_dialog.reset();
        s.launch_seq = launch + 1;
    };
    const Case cases[] = {
        {"typed: the user name goes untrimmed, stored when asked", typed(true, true), Action::CredentialSubmitted{},
         closed_and_counted,
         Effect::OpenSessionWithPassword{.workspace = "acme",
                                         .session = session,
                                         .access_id = "d2",
                                         .username = "  ana ",
                                         .domain = "CORP",
                                         .password = password,
                                         .seq = launch + 1,
                                         .store = true}},
        {"typed: not stored where the workspace cannot store", typed(true, false), Action::CredentialSubmitted{},
         closed_and_counted,
         Effect::OpenSessionWithPassword{.workspace = "acme",
                                         .session = session,
                                         .access_id = "d2",
                                         .username = "  ana ",
                                         .domain = "CORP",
                                         .password = password,
                                         .seq = launch + 1,
                                         .store = false}},
        {"typed: not stored when not asked", typed(false, true), Action::CredentialSubmitted{}, closed_and_counted,
         Effect::OpenSessionWithPassword{.workspace = "acme",
                                         .session = session,
                                         .access_id = "d2",
                                         .username = "  ana ",
                                         .domain = "CORP",
                                         .password = password,
                                         .seq = launch + 1,
                                         .store = false}},
        {"a listed stored credential", prompting([](CredentialDialog& p) {
             p.stored = passwords;
             p.selected_id = "c1";
         }),
         Action::CredentialSubmitted{},
         all(closed_and_counted,
             [](State& s) { s.connecting_as = ConnectingAs{.access_id = "d2", .identity = "CORP\\ana"}; }),
         Effect::OpenSession{.workspace = "acme",
                             .session = session,
                             .access_id = "d2",
                             .credential = {.id = "c1", .username = "ana", .domain = "CORP"},
                             .seq = launch + 1}},
        {"a choice not in the list closes without launching", prompting([](CredentialDialog& p) {
             p.stored = passwords;
             p.selected_id = "gone";
         }),
         Action::CredentialSubmitted{}, closed_and_counted, Effect::None{}},
        {"a choice before the list arrived closes without launching",
         prompting([](CredentialDialog& p) { p.selected_id = "c1"; }), Action::CredentialSubmitted{},
         closed_and_counted, Effect::None{}},
        {"nothing to submit", prompting([](CredentialDialog& p) { p.username = " "; }), Action::CredentialSubmitted{},
         no_change, Effect::None{}},
        {"no prompt", signed_in(), Action::CredentialSubmitted{}, no_change, Effect::None{}},
    };
    expect_cases(cases);
}

TEST(PromptReducer, StoredCredentialsForThePrompt) {
    const auto loaded = [](Answer<std::optional<std::vector<StoredCredential>>> result, std::string access = "d2",
                           std::string workspace = "acme", std::uint64_t of_session = session) {
        return Action::DialogCredentialsLoaded{.workspace = std::move(workspace),
                                               .session = of_session,
                                               .access_id = std::move(access),
                                               .result = std::move(result)};
    };
    const Case cases[] = {
        {"passwords only, the first preselected", prompting(), loaded(listed), prompt_becomes([](CredentialDialog& p) {
             p.stored = passwords;
             p.selected_id = "p1";
         }),
         Effect::None{}},
        {"the access's bound credential preselected when listed",
         with(signed_in(), [](State& s) { s.credential_dialog = CredentialDialog::empty_for("d1"); }),
         loaded(listed, "d1"), prompt_becomes([](CredentialDialog& p) {
             p.stored = passwords;
             p.selected_id = "c1";
         }),
         Effect::None{}},
        {"nothing preselected when the prompt says why it opened",
         prompting([](CredentialDialog& p) { p.error = "recusada"; }), loaded(listed),
         prompt_becomes([](CredentialDialog& p) { p.stored = passwords; }), Effect::None{}},
        {"nothing preselected over what the user began to type",
         prompting([](CredentialDialog& p) { p.domain = "LAB"; }), loaded(listed),
         prompt_becomes([](CredentialDialog& p) {
             p.domain = "LAB";
             p.stored = passwords;
         }),
         Effect::None{}},
        {"an empty list", prompting(), loaded(std::vector<StoredCredential>{}),
         prompt_becomes([](CredentialDialog& p) { p.stored.emplace(); }), Effect::None{}},
        {"no credential store: nothing to choose or store",
         prompting([](CredentialDialog& p) { p.selected_id = "p1"; }), loaded(std::nullopt),
         prompt_becomes([](CredentialDialog& p) {
             p.stored.emplace();
             p.store_available = false;
             p.selected_id.reset();
             p.store = false;
         }),
         Effect::None{}},
        {"a failed list still lets the user type and store", prompting([](CredentialDialog& p) {
             p.store_available = false;
             p.username = "ana";
         }),
         loaded(std::unexpected("500")), prompt_becomes([](CredentialDialog& p) {
             p.stored.emplace();
             p.store_available = true;
         }),
         Effect::None{}},
        {"for another prompt", prompting(), loaded(listed, "d1"), no_change, Effect::None{}},
        {"with no prompt open", signed_in(), loaded(listed), no_change, Effect::None{}},
        {"for the workspace left", prompting(), loaded(listed, "d2", "beta"), no_change, Effect::None{}},
        {"of an earlier session", prompting(), loaded(listed, "d2", "acme", session - 1), no_change, Effect::None{}},
    };
    expect_cases(cases);
}

Action::LaunchFinished finished(std::string access_id, LogonChoice logon, SessionOutcome outcome,
                                std::uint64_t seq = launch, std::uint64_t of_session = session) {
    return {.session = of_session,
            .access_id = std::move(access_id),
            .logon = std::move(logon),
            .outcome = std::move(outcome),
            .seq = seq};
}

State launching() {
    return with(signed_in(),
                [](State& s) { s.connecting_as = ConnectingAs{.access_id = "d1", .identity = "CORP\\ana"}; });
}

const LogonChoice with_bound = LogonChoice::Stored{.credential = bound};
const LogonChoice with_other = LogonChoice::Stored{.credential = {"c9", "bob", ""}};
const LogonChoice typed_by_user = LogonChoice::Typed{.username = "bia", .domain = "LAB", .store = true};

TEST(PromptReducer, LaunchOutcomes) {
    const auto not_connecting = [](State& s) { s.connecting_as.reset(); };
    const Case cases[] = {
        {"an older launch", launching(), finished("d1", with_bound, {SessionOutcome::Failed{"x"}}, launch - 1),
         no_change, Effect::None{}},
        {"a launch of an earlier session", launching(),
         finished("d1", with_bound, {SessionOutcome::Failed{"x"}}, launch, session - 1), no_change, Effect::None{}},
        {"opened with the bound credential", launching(), finished("d1", with_bound, {SessionOutcome::Opened{}}),
         not_connecting, Effect::None{}},
        {"opened with another stored credential binds it", launching(),
         finished("d1", with_other, {SessionOutcome::Opened{bound}}), not_connecting,
         Effect::SetConnectionCredential{.workspace = "acme",
                                         .session = session,
                                         .access_id = "d1",
                                         .credential = {"c9", "bob", ""}}},
        {"opened with a stored credential on an access without one", launching(),
         finished("d2", with_other, {SessionOutcome::Opened{}}), not_connecting,
         Effect::SetConnectionCredential{.workspace = "acme",
                                         .session = session,
                                         .access_id = "d2",
                                         .credential = {"c9", "bob", ""}}},
        {"opened with a stored credential for an access gone", launching(),
         finished("gone", with_other, {SessionOutcome::Opened{}}), not_connecting,
         Effect::SetConnectionCredential{.workspace = "acme",
                                         .session = session,
                                         .access_id = "gone",
                                         .credential = {"c9", "bob", ""}}},
        {"opened with a typed credential the session stored", launching(),
         finished("d2", typed_by_user,
                  {SessionOutcome::Opened{api::CredentialRef{.id = "n1", .username = "bia", .domain = "LAB"}}}),
         all(not_connecting, item_credential("d2", api::CredentialRef{.id = "n1", .username = "bia", .domain = "LAB"})),
         Effect::None{}},
        {"opened with a typed credential, nothing reported", launching(),
         finished("d2", typed_by_user, {SessionOutcome::Opened{}}), not_connecting, Effect::None{}},
        {"rejected: the prompt again, to update the stored one", launching(),
         finished("d1", with_bound, {SessionOutcome::CredentialRejected{}}), opens_prompt([] {
             auto p = prompt_with("d1", "ana", "CORP", pt("warnings.credentialRefused"));
             p.update_stored = true;
             return p;
         }()),
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d1"}},
        {"rejected after typing keeps whom was typed", launching(),
         finished("d2", typed_by_user, {SessionOutcome::CredentialRejected{}}), opens_prompt([] {
             auto p = prompt_with("d2", "bia", "LAB", pt("warnings.credentialRefused"));
             p.update_stored = true;
             return p;
         }()),
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d2"}},
        {"the bound credential is gone: unbound, and asked for", launching(),
         finished("d1", with_bound, {SessionOutcome::CredentialNotFound{}}),
         all(item_credential("d1", std::nullopt), opens_prompt(CredentialDialog::empty_for("d1"))),
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d1"}},
        {"another credential is gone: the binding stays", launching(),
         finished("d1", with_other, {SessionOutcome::CredentialNotFound{}}),
         opens_prompt(CredentialDialog::empty_for("d1")),
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d1"}},
        {"required", launching(), finished("d1", with_bound, {SessionOutcome::CredentialRequired{}}),
         opens_prompt(prompt_with("d1", "ana", "CORP", pt("warnings.credentialRequired"))),
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d1"}},
        {"failed", with(launching(), [](State& s) { s.credential_dialog = CredentialDialog::empty_for("d2"); }),
         finished("d1", with_bound, {SessionOutcome::Failed{"programa de sessão ausente"}}),
         all(not_connecting,
             [](State& s) {
                 s.credential_dialog.reset();
                 s.warning = "programa de sessão ausente";
             }),
         Effect::None{}},
    };
    expect_cases(cases);
}

TEST(PromptReducer, LaterRepliesOfALaunch) {
    const CredentialDialog required = prompt_with("d1", "ana", "CORP", pt("warnings.credentialRequired"));
    const api::CredentialRef linked{.id = "n1", .username = "bia"};
    const Case cases[] = {
        {"a credential requested", launching(),
         Action::CredentialRequested{.workspace = "acme",
                                     .session = session,
                                     .access_id = "d1",
                                     .username = "ana",
                                     .domain = "CORP"},
         opens_prompt(required),
         Effect::LoadDialogCredentials{.workspace = "acme", .session = session, .access_id = "d1"}},
        {"requested while a prompt is open", prompting(),
         Action::CredentialRequested{.workspace = "acme",
                                     .session = session,
                                     .access_id = "d1",
                                     .username = "ana",
                                     .domain = "CORP"},
         no_change, Effect::None{}},
        {"requested for an access gone", signed_in(),
         Action::CredentialRequested{.workspace = "acme",
                                     .session = session,
                                     .access_id = "gone",
                                     .username = "ana",
                                     .domain = "CORP"},
         no_change, Effect::None{}},
        {"requested for the workspace left", signed_in(),
         Action::CredentialRequested{.workspace = "beta",
                                     .session = session,
                                     .access_id = "d1",
                                     .username = "ana",
                                     .domain = "CORP"},
         no_change, Effect::None{}},
        {"requested in an earlier session", signed_in(),
         Action::CredentialRequested{.workspace = "acme",
                                     .session = session - 1,
                                     .access_id = "d1",
                                     .username = "ana",
                                     .domain = "CORP"},
         no_change, Effect::None{}},
        {"a credential linked", signed_in(),
         Action::CredentialLinked{.workspace = "acme", .session = session, .access_id = "d2", .credential = linked},
         item_credential("d2", linked), Effect::None{}},
        {"linked for an access gone", signed_in(),
         Action::CredentialLinked{.workspace = "acme", .session = session, .access_id = "gone", .credential = linked},
         no_change, Effect::None{}},
        {"linked for the workspace left", signed_in(),
         Action::CredentialLinked{.workspace = "beta", .session = session, .access_id = "d2", .credential = linked},
         no_change, Effect::None{}},
        {"linked in an earlier session", signed_in(),
         Action::CredentialLinked{.workspace = "acme", .session = session - 1, .access_id = "d2", .credential = linked},
         no_change, Effect::None{}},
        {"binding saved", signed_in(),
         Action::ConnectionCredentialSaved{.workspace = "acme",
                                           .session = session,
                                           .access_id = "d2",
                                           .result = linked},
         item_credential("d2", linked), Effect::None{}},
        {"binding saved for an access gone", signed_in(),
         Action::ConnectionCredentialSaved{.workspace = "acme",
                                           .session = session,
                                           .access_id = "gone",
                                           .result = linked},
         no_change, Effect::None{}},
        {"binding failed", signed_in(),
         Action::ConnectionCredentialSaved{.workspace = "acme",
                                           .session = session,
                                           .access_id = "d2",
                                           .result = std::unexpected("403")},
         [](State& s) {
             s.warning = i18n::t_with(lang, "warnings.credentialActionFailed", {{"message", "403"}});
         },
         Effect::None{}},
        {"binding for the workspace left", signed_in(),
         Action::ConnectionCredentialSaved{.workspace = "beta",
                                           .session = session,
                                           .access_id = "d2",
                                           .result = std::unexpected("403")},
         no_change, Effect::None{}},
        {"binding in an earlier session", signed_in(),
         Action::ConnectionCredentialSaved{.workspace = "acme",
                                           .session = session - 1,
                                           .access_id = "d2",
                                           .result = linked},
         no_change, Effect::None{}},
    };
    expect_cases(cases);
}

TEST(PromptReducer, OnlyTheLatestOfTwoLaunchesReportsBack) {
    State state = signed_in();
    const auto first = std::get<Effect::OpenSession>(update(state, Action::AccessClicked{.id = "d1"}).value);
    const auto second = std::get<Effect::OpenSession>(update(state, Action::AccessClicked{.id = "d1"}).value);
    const State waiting = state;
    EXPECT_EQ(update(state, finished("d1", with_bound, {SessionOutcome::Failed{"x"}}, first.seq)), Effect{});
    expect_same(waiting, state);
    update(state, finished("d1", with_bound, {SessionOutcome::Failed{"y"}}, second.seq));
    EXPECT_EQ(state.warning, "y");
    EXPECT_EQ(state.connecting_as, std::nullopt);
}

// The typed password goes from the action through the prompt into the launch effect in one wiping
// buffer; copying the prompt (as a snapshot does) shares that buffer instead of copying the text.
TEST(PromptReducer, TypedPasswordIsSharedNeverCopied) {
    State state = prompting([](CredentialDialog& p) { p.username = "ana"; });
    const SecretText typed("s3nha");
    update(state, Action::CredentialPasswordChanged{.value = typed});
    const CredentialDialog snapshot = *state.credential_dialog;
    EXPECT_EQ(snapshot.password.view().data(), typed.view().data());
    const auto launch_effect =
        std::get<Effect::OpenSessionWithPassword>(update(state, Action::CredentialSubmitted{}).value);
    EXPECT_EQ(launch_effect.password.view().data(), typed.view().data());
}

}  // namespace
}  // namespace ombrivale::state
