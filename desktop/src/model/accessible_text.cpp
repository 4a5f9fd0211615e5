/*
 * Turns each change of a field's shown text into accessibility events. text_change finds the one
 * span that differs, and set_shown sends a removal and then an insertion at its position. Events
 * go out only once a field is set and accessibility is active.
 */
#include "model/accessible_text.h"

#include <QAccessible>

#include <algorithm>

namespace ombrivale::desktop {

TextChange text_change(const QString& before, const QString& after) {
    const qsizetype shortest = std::min(before.size(), after.size());
    qsizetype front = 0;
    while (front < shortest && before[front] == after[front]) ++front;
    // Steps back so that a shared high surrogate stays in the change with its low half.
    if (front > 0 && before[front - 1].isHighSurrogate()) --front;
    qsizetype back = 0;
    while (back < shortest - front && before[before.size() - 1 - back] == after[after.size() - 1 - back]) ++back;
    if (back > 0 && before[before.size() - back].isLowSurrogate()) --back;
    return {.position = front,
            .removed = before.mid(front, before.size() - front - back),
            .inserted = after.mid(front, after.size() - front - back)};
}

void AccessibleText::set_field(QQuickItem* field) {
    if (field == field_) return;
    field_ = field;
    emit fieldChanged();
}

void AccessibleText::set_shown(const QString& shown) {
    if (shown == shown_) return;
    const TextChange change = text_change(shown_, shown);
    shown_ = shown;
    emit shownChanged();
    // The stored text is updated even when nothing is sent, so the next diff starts from what is
    // shown now.
    if (!field_ || !QAccessible::isActive()) return;
    // Both events use the same position, and the removal goes first, so a replacement reads as the
    // old span leaving and then the new one arriving.
    if (!change.removed.isEmpty()) {
        QAccessibleTextRemoveEvent removal(field_, int(change.position), change.removed);
        QAccessible::updateAccessibility(&removal);
    }
    if (!change.inserted.isEmpty()) {
        QAccessibleTextInsertEvent insertion(field_, int(change.position), change.inserted);
        QAccessible::updateAccessibility(&insertion);
    }
}

}  // namespace ombrivale::desktop
