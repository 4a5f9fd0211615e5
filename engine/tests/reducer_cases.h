#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "i18n/i18n.h"
#include "state/update.h"

// What the reducer tables share: a signed-in state to start from, record builders, and the check
// of one row: (state before, action) -> (state before with the expected change, effect).
namespace ombrivale::state::testing {

inline constexpr std::uint64_t session = 7;
inline constexpr std::uint64_t launch = 3;
inline constexpr i18n::Language lang = i18n::Language::Pt;

inline std::string pt(std::string_view key) { return i18n::t(lang, key); }

inline api::Workspace workspace(std::string alias) { return api::Workspace{std::move(alias), std::nullopt, true}; }

inline api::Access access(std::string id, api::ConnectionKind type = api::ConnectionKind::Desktop) {
    api::Access access;
    access.id = id;
    access.name = "Acesso " + id;
    access.type = type;
    access.online = true;
    return access;
}

inline const api::CredentialRef bound = {.id = "c1", .username = "ana", .domain = "CORP"};

inline api::Access with_credential(api::Access access, api::CredentialRef credential = bound) {
    access.credential = std::move(credential);
    return access;
}

inline StoredCredential stored(std::string id, std::string username = "ana", std::string domain = "",
                               api::credential::CredentialKind kind = api::credential::CredentialKind::Password) {
    StoredCredential credential;
    credential.id = std::move(id);
    credential.username = std::move(username);
    credential.domain = std::move(domain);
    credential.kind = kind;
    return credential;
}

inline Items items_of(const std::vector<api::Access>& accesses) {
    std::vector<Shared<Item>> items;
    for (const auto& a : accesses) items.emplace_back(Item{.access = a, .icon = std::nullopt});
    return Items(std::move(items));
}

inline api::Access offline(api::Access access) {
    access.online = false;
    return access;
}

// The catalog of workspace "acme": d1 has a bound credential, d2 none, t1 is a terminal and "off"
// is offline.
inline std::vector<api::Access> acme_catalog() {
    return {with_credential(access("d1")), access("d2"), access("t1", api::ConnectionKind::Terminal),
            offline(access("off"))};
}

// Signed in, workspace "acme" of "acme" and "beta" shown and ready.
inline State signed_in() {
    State state;
    state.lang = lang;
    state.session_seq = session;
    state.launch_seq = launch;
    state.status = Status::Ready{};
    state.user = {"Ana Maria", "ana@example.com"};
    state.workspaces = {workspace("acme"), workspace("beta")};
    state.current_workspace = "acme";
    state.recent = {"acme"};
    state.items = items_of(acme_catalog());
    return state;
}

inline State signed_out() {
    State state;
    state.lang = lang;
    state.session_seq = session;
    return state;
}

template <class Base>
State with(Base base, const std::function<void(State&)>& change) {
    State state = std::move(base);
    change(state);
    return state;
}

inline void no_change(State&) {}

// Each field by name, so a failing row says which field differs.
inline void expect_same(const State& want, const State& got) {
#define OMB_EXPECT_FIELD(field) EXPECT_TRUE(want.field == got.field) << "field " #field " differs"
    OMB_EXPECT_FIELD(status);
    OMB_EXPECT_FIELD(workspaces);
    OMB_EXPECT_FIELD(current_workspace);
    OMB_EXPECT_FIELD(search);
    OMB_EXPECT_FIELD(items);
    OMB_EXPECT_FIELD(notice);
    OMB_EXPECT_FIELD(warning);
    OMB_EXPECT_FIELD(credential_dialog);
    OMB_EXPECT_FIELD(connecting_as);
    OMB_EXPECT_FIELD(pending_link);
    OMB_EXPECT_FIELD(update_notice);
    OMB_EXPECT_FIELD(user);
    OMB_EXPECT_FIELD(workspace_query);
    OMB_EXPECT_FIELD(recent);
    OMB_EXPECT_FIELD(preferences);
    OMB_EXPECT_FIELD(credentials_status);
    OMB_EXPECT_FIELD(credentials);
    OMB_EXPECT_FIELD(change_password);
    OMB_EXPECT_FIELD(remove_confirm);
    OMB_EXPECT_FIELD(new_key);
    OMB_EXPECT_FIELD(launch_seq);
    OMB_EXPECT_FIELD(session_seq);
    OMB_EXPECT_FIELD(panel_open);
    OMB_EXPECT_FIELD(dark);
    OMB_EXPECT_FIELD(prefs_open);
    OMB_EXPECT_FIELD(credentials_open);
    OMB_EXPECT_FIELD(lang);
#undef OMB_EXPECT_FIELD
    EXPECT_TRUE(want == got) << "the states differ";
}

// One row of a reducer table: the action applied to `before` changes exactly what `change` does
// and returns `effect`.
struct Case {
    const char* name;
    State before;
    Action action;
    std::function<void(State&)> change;
    Effect effect;
};

inline void expect_cases(std::span<const Case> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " (" << c.action << ")");
        State got = c.before;
        const Effect effect = update(got, c.action);
        State want = c.before;
        c.change(want);
        expect_same(want, got);
        EXPECT_EQ(effect, c.effect);
    }
}

}  // namespace ombrivale::state::testing
