/*
 * Holds the settings window's helpers: the install-to-PATH button state, the agents page address
 * accepted only as http or https, and the update notes derived from the snapshot.
 */
#include "presenters/preferences.h"

#include "net/url.h"

namespace ombrivale::desktop {

bool InstallPath::begin() {
    // A click while an install runs is refused, so installs never overlap.
    if (installing_) return false;
    installing_ = true;
    return true;
}

void InstallPath::finish(bool succeeded) {
    installing_ = false;
    last_succeeded_ = succeeded;
}

TextRef InstallPath::label() const {
    // During an install and before any has ended, the label is the plain install text.
    if (installing_ || !last_succeeded_) return {"preferences.cli.install", {}};
    return {*last_succeeded_ ? "preferences.cli.installed" : "preferences.cli.installFailed", {}};
}

std::optional<std::string> agents_page(const interface::Snapshot* snapshot, const AgentsPageUrl& url_of) {
    if (!snapshot || !snapshot->currentWorkspace) return std::nullopt;
    const auto address = url_of(snapshot->currentWorkspace->alias, snapshot->language);
    if (!address) return std::nullopt;
    const auto url = net::Url::parse(*address);
    // A relative or unparsable address, or another scheme, gives none; the result is the parsed
    // URL's href, not the raw text.
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
    return url->href();
}

std::optional<TextRef> update_caption(const interface::Snapshot* snapshot) {
    if (!snapshot || !snapshot->updateNotice) return std::nullopt;
    const auto& notice = *snapshot->updateNotice;
    return TextRef{notice.downloading ? "account.update.downloading" : "account.update.action",
                   {{"version", notice.version}}};
}

std::optional<TextRef> update_check_outcome(bool was_checking, const interface::Snapshot& now) {
    if (!was_checking || now.updateChecking) return std::nullopt;
    return update_caption(&now).value_or(TextRef{"preferences.updates.none", {}});
}

}  // namespace ombrivale::desktop
