#include "presenters/account_panel.h"

#include <variant>

#include "text/shown.h"
#include "text/unicode.h"
#include "variant/overloads.h"

namespace ombrivale::desktop {

AvatarLook avatar_look(const interface::Snapshot* snapshot) {
    const bool update = snapshot && snapshot->updateNotice;
    return {snapshot ? snapshot->initials : std::string(),
            update,
            {update ? "catalog.toolbar.accountUpdateAvailable" : "catalog.toolbar.account", {}}};
}

std::string chip_letter(std::string_view text) { return text::uppercase(text::first_character(text)); }

PanelPage panel_page(const interface::Snapshot* snapshot) {
    if (!snapshot) return PanelPage::None;
    return snapshot->workspaceQuery ? PanelPage::Switcher : PanelPage::Account;
}

bool signed_in(const interface::Snapshot* snapshot) {
    if (!snapshot) return false;
    using Status = interface::Status;
    return std::visit(Overloads{
                          [](const Status::loggedOut&) { return false; },
                          [](const Status::loggingIn&) { return false; },
                          [](const Status::loading&) { return true; },
                          [](const Status::ready&) { return true; },
                          [](const Status::error&) { return true; },
                      },
                      snapshot->status.value);
}

bool panel_change_sends_toggle(bool presented, const interface::Snapshot* snapshot) {
    return presented != (snapshot && snapshot->panelOpen);
}

UpdateRow update_row(const interface::UpdateNotice& notice) {
    return {{notice.downloading ? "account.update.downloading" : "account.update.action",
             {{"version", notice.version}}},
            !notice.downloading,
            !notice.downloading};
}

std::string signed_in_as(const api::User& user) {
    std::string name = text::one_line(user.name);
    const std::string email = text::one_line(user.email);
    if (name.empty() || email.empty()) return name + email;
    return name + ", " + email;
}

}  // namespace ombrivale::desktop
