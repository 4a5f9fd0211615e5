/*
 * Keeps a field's local text in step with the engine: an edit stores the text, tells the edit rule
 * and returns the action to send. On each snapshot, either no engine value clears the field and
 * rule, or the rule decides whether the engine's value replaces the shown text.
 */
#include "model/synced_text.h"

#include <string.h>

#include <QByteArray>

#include "model/records.h"

namespace ombrivale::desktop {

namespace {

// The pointer argument only picks the overload by Text type; both callers pass a null one.
std::string text_of(const QString& text, std::string*) { return text.toStdString(); }

// Straight into the wiping buffer; the UTF-8 copy on the way is wiped before it is freed.
state::SecretText text_of(const QString& text, state::SecretText*) {
    QByteArray utf8 = text.toUtf8();
    state::SecretText secret(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    explicit_bzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return secret;
}

std::string_view view_of(const std::string& text) { return text; }
std::string_view view_of(const state::SecretText& text) { return text.view(); }

}  // namespace

template <class Text>
interface::Action SyncedField<Text>::edited(const QString& text) {
    shown_ = text_of(text, static_cast<Text*>(nullptr));
    rule_.edited(shown_);
    return send_(shown_);
}

template <class Text>
bool SyncedField<Text>::follow(const interface::Snapshot* snapshot) {
    const std::optional<Text> engine = snapshot ? engine_value_(*snapshot) : std::nullopt;
    if (!engine) {
        // Closed: the next opening starts afresh.
        rule_ = {};
        // A change is reported only when text was shown, so an already empty field is not told
        // again.
        const bool had_text = !view_of(shown_).empty();
        shown_ = Text();
        return had_text;
    }
    auto adopted = rule_.on_snapshot(*engine, view_of(shown_));
    if (!adopted) return false;
    shown_ = std::move(*adopted);
    return true;
}

template <class Text>
QString SyncedField<Text>::shown() const {
    return qt_text(view_of(shown_));
}

template class SyncedField<std::string>;
template class SyncedField<state::SecretText>;

}  // namespace ombrivale::desktop
