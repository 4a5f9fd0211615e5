#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "interface/snapshot.h"
#include "presenters/text_ref.h"

// The account button of the toolbar and the panel it opens.
namespace ombrivale::desktop {

struct AvatarLook {
    std::string initials;
    // A pending update puts a dot on the avatar.
    bool update_dot = false;
    // Its accessible name and tooltip.
    TextRef label;

    bool operator==(const AvatarLook&) const = default;
};

AvatarLook avatar_look(const interface::Snapshot* snapshot);

// The first character of the text, upper-cased; the badge of the user and of a workspace.
std::string chip_letter(std::string_view text);

enum class PanelPage {
    // No snapshot yet: the panel is empty.
    None,
    Account,
    // The workspace switcher, while the switcher's query is present (also when empty).
    Switcher,
};

PanelPage panel_page(const interface::Snapshot* snapshot);

// A login is held: the catalog loads, is ready, or failed to load. Only then does the account page
// offer the user, the workspace, the credentials and signing out; signed out or while a browser
// login is under way, it keeps the brand, the version, a pending update and the preferences. The
// status decides, not who the service said the user is: a failed call leaves the user unknown, and
// signing out is then the one way out that does not depend on the service.
bool signed_in(const interface::Snapshot* snapshot);

// Who is signed in, as a screen reader is told when the panel opens and names the user's block:
// the name, when the service gave one, and the e-mail address, each on one line.
std::string signed_in_as(const api::User& user);

// Whether the panel closing (or opening) by the user's hand asks the engine to toggle it: only when
// that differs from what the snapshot says, so a close the snapshot itself caused sends nothing.
bool panel_change_sends_toggle(bool presented, const interface::Snapshot* snapshot);

// The update row of the account page: downloading disables the button and hides the hint.
struct UpdateRow {
    TextRef button;
    bool enabled = true;
    bool hint = true;

    bool operator==(const UpdateRow&) const = default;
};

UpdateRow update_row(const interface::UpdateNotice& notice);

}  // namespace ombrivale::desktop
