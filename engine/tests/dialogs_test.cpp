/*
 * Tests the plain helpers behind the credential prompt by calling them directly, with no reducer
 * or effects. They cover when the dialog may be submitted, the defaults of an empty prompt, how a
 * logon choice names its identity, which stored credential starts selected, and how SecretText
 * copies and compares.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/dialogs.h"

namespace ombrivale::state {
namespace {

// Credential with only an id set, enough for tests that choose by id.
StoredCredential stored(std::string id) {
    StoredCredential credential;
    credential.id = std::move(id);
    return credential;
}

TEST(CredentialDialog, CanSubmitWithAChoiceOrATypedUserAndPassword) {
    struct Case {
        const char* name;
        std::optional<std::string> selected;
        std::string username;
        std::string password;
        bool expected;
    };
    // A selected stored credential is enough on its own. Otherwise the username needs something
    // besides white space (Unicode spaces count as white space), while the password only needs to
    // be non-empty, so one space passes.
    const Case cases[] = {
        {"typed user and password", std::nullopt, "ana", "pw", true},
        {"user of only spaces", std::nullopt, "  ", "pw", false},
        {"user of other white space (NBSP, ideographic space)", std::nullopt, "\u00A0\u3000", "pw", false},
        {"user with surrounding spaces", std::nullopt, " ana ", "pw", true},
        {"password of one space is a password", std::nullopt, "ana", " ", true},
        {"no password", std::nullopt, "ana", "", false},
        {"a chosen credential, fields empty", "c1", "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = CredentialDialog::empty_for("a1");
        dialog.selected_id = c.selected;
        dialog.username = c.username;
        dialog.password = SecretText(c.password);
        EXPECT_EQ(dialog.can_submit(), c.expected);
    }
}

TEST(CredentialDialog, EmptyPromptOffersStoringAndHasNoList) {
    const auto dialog = CredentialDialog::empty_for("a1");
    EXPECT_EQ(dialog.access_id, "a1");
    EXPECT_FALSE(dialog.stored.has_value());
    EXPECT_TRUE(dialog.store_available);
    EXPECT_TRUE(dialog.store);
    EXPECT_FALSE(dialog.update_stored);
    EXPECT_FALSE(dialog.error.has_value());
}

using Identity = std::pair<std::string, std::string>;

TEST(LogonChoice, IdentityIsUserAndDomainOfEitherChoice) {
    // identity_of puts the domain before the user with a backslash, and drops the separator when
    // the domain is empty.
    EXPECT_EQ(identity_of("CORP", "ana"), "CORP\\ana");
    EXPECT_EQ(identity_of("", "ana"), "ana");
    const LogonChoice typed = LogonChoice::Typed{.username = "ana", .domain = "CORP", .store = true};
    // identity() gives (user, domain), in the opposite order to identity_of's arguments.
    EXPECT_EQ(typed.identity(), Identity("ana", "CORP"));
    const LogonChoice chosen = LogonChoice::Stored{.credential = {"c1", "bob", "LAB"}};
    EXPECT_EQ(chosen.identity(), Identity("bob", "LAB"));
}

TEST(InitialCredentialId, PrefersTheBoundCredentialWhenListed) {
    const std::vector<StoredCredential> list{stored("c1"), stored("c2")};
    EXPECT_EQ(initial_credential_id(list, "c2"), "c2");
    // A bound id missing from the list falls back to the first entry. An empty list gives nullopt
    // whatever is bound.
    EXPECT_EQ(initial_credential_id(list, "gone"), "c1");
    EXPECT_EQ(initial_credential_id(list, std::nullopt), "c1");
    EXPECT_EQ(initial_credential_id({}, "c2"), std::nullopt);
    EXPECT_EQ(initial_credential_id({}, std::nullopt), std::nullopt);
}

TEST(SecretText, CopiesShareOneBufferAndCompareByContent) {
    const SecretText typed("s3cret");
    const SecretText copy = typed;
    // Same data pointer: a copy shares the buffer instead of duplicating the secret, while == and
    // != compare the text.
    EXPECT_EQ(copy.view().data(), typed.view().data());
    EXPECT_EQ(SecretText("s3cret"), typed);
    EXPECT_NE(SecretText("other"), typed);
    EXPECT_TRUE(SecretText("").empty());
    EXPECT_EQ(SecretText(), SecretText(""));
}

}  // namespace
}  // namespace ombrivale::state
