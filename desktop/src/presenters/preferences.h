#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/i18n.h"
#include "interface/snapshot.h"
#include "presenters/text_ref.h"

// The settings window: what it shows beside the preferences the snapshot carries.
namespace ombrivale::desktop {

// Linking the command-line program into the PATH, one install at a time: the button rests while
// one runs and then tells how the last one ended. The failure's own text is never shown.
class InstallPath {
public:
    // A click: true when an install is to start now (none is running).
    bool begin();
    // The install ended; from the main thread.
    void finish(bool succeeded);

    bool installing() const { return installing_; }
    TextRef label() const;

private:
    bool installing_ = false;
    std::optional<bool> last_succeeded_;
};

// The address the agents page would open for a workspace in a language, or none.
using AgentsPageUrl = std::function<std::optional<std::string>(std::string_view workspace, i18n::Language language)>;

// The agents page of the current workspace in the snapshot's language: none without a snapshot, a
// current workspace or an address, and none for an address that is not an absolute http or https
// URL, so the button never hands the desktop anything else to open.
std::optional<std::string> agents_page(const interface::Snapshot* snapshot, const AgentsPageUrl& url_of);

// The note under the updates row while a newer version is on offer or downloading.
std::optional<TextRef> update_caption(const interface::Snapshot* snapshot);

// What a screen reader is told as the check for an update that the user asked for is answered
// (it was under way, and `now` no longer is): the note the window now shows of a version on offer,
// else that there is none, which shows nothing.
std::optional<TextRef> update_check_outcome(bool was_checking, const interface::Snapshot& now);

}  // namespace ombrivale::desktop
