#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "interface/action.h"
#include "interface/snapshot.h"
#include "rules/edited_field.h"

namespace ombrivale::desktop {

// One text field of a sheet, as its view model sees it: what the field shows, the action an edit
// sends, and the engine's value in each snapshot (none while the sheet is closed, which forgets
// everything the field held).
class SyncedText {
public:
    virtual ~SyncedText() = default;

    // The user edited the field, which now holds `text`: the action that carries it.
    virtual interface::Action edited(const QString& text) = 0;
    // A snapshot arrived: true when the field must now show `shown()`.
    virtual bool follow(const interface::Snapshot* snapshot) = 0;
    virtual QString shown() const = 0;
};

// A plain text (Text = std::string) or a typed secret (Text = state::SecretText). A secret is held
// only in wiping buffers shared with the actions and snapshots; `shown()` makes the one QString the
// field needs, when it needs it.
template <class Text>
class SyncedField final : public SyncedText {
public:
    using EngineValue = std::function<std::optional<Text>(const interface::Snapshot&)>;
    using Send = std::function<interface::Action(Text)>;

    SyncedField(EngineValue engine_value, Send send) : engine_value_(std::move(engine_value)), send_(std::move(send)) {}

    interface::Action edited(const QString& text) override;
    bool follow(const interface::Snapshot* snapshot) override;
    QString shown() const override;

private:
    EngineValue engine_value_;
    Send send_;
    BasicEditedField<Text> rule_;
    // What the field holds, as far as this side knows.
    Text shown_;
};

// The field `member` of a dialog the snapshot carries in `dialog`, closed while that is absent.
template <class Dialog, class Text>
std::unique_ptr<SyncedText> dialog_field(std::optional<Dialog> interface::Snapshot::*dialog, Text Dialog::*member,
                                         typename SyncedField<Text>::Send send) {
    return std::make_unique<SyncedField<Text>>(
        [dialog, member](const interface::Snapshot& snapshot) -> std::optional<Text> {
            const auto& open = snapshot.*dialog;
            if (!open) return std::nullopt;
            return (*open).*member;
        },
        std::move(send));
}

}  // namespace ombrivale::desktop
