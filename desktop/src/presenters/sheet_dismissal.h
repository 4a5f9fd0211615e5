#pragma once

#include <optional>

#include "interface/action.h"
#include "interface/snapshot.h"

namespace ombrivale::desktop {

// The sheets and alerts that the user can dismiss (Escape, or their cancel button).
enum class Sheet {
    CredentialPrompt,
    CredentialsManager,
    ChangePassword,
    NewKey,
    RemoveConfirm,
};

// What the user's dismissal of a sheet sends: its closing action, only while the latest snapshot
// still shows that sheet. A dismissal that lands after the engine closed the sheet sends nothing,
// so it cannot close one the engine has opened again since.
std::optional<interface::Action> dismissal(Sheet sheet, const interface::Snapshot* snapshot);

}  // namespace ombrivale::desktop
