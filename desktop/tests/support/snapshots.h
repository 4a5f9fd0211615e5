#pragma once

#include <optional>
#include <string>
#include <vector>

#include "interface/snapshot.h"
#include "state/item.h"
#include "state/shared.h"

// Snapshots for the desktop tests, built field by field as the engine would deliver them.
namespace ombrivale::desktop::testing {

using SharedItem = state::Shared<state::Item>;

// What sets a test's access apart from an online desktop that is no favourite and has no icon.
struct ItemTraits {
    api::ConnectionKind kind = api::ConnectionKind::Desktop;
    bool online = true;
    bool favorite = false;
    std::optional<std::string> icon;
};

// An access as the catalog holds it; kept and reused, it keeps its identity across snapshots.
SharedItem item(std::string id, ItemTraits traits = {});
// The same access with a change of the favourite flag: a new item, as the engine makes one.
SharedItem favorited(const SharedItem& item, bool favorite);

interface::SectionSnapshot section(std::string key, std::optional<std::string> title, std::vector<SharedItem> items,
                                   bool collapsed = false);

// Ready, showing these sections (not empty unless they hold no access).
interface::Snapshot ready(std::vector<interface::SectionSnapshot> sections);
interface::Snapshot with_status(interface::Status status);

interface::WorkspaceItem workspace(std::string alias, std::string label = {});

}  // namespace ombrivale::desktop::testing
