#include "model/mailbox.h"

#include <utility>

#include <QMetaObject>
#include <QObject>

namespace ombrivale::desktop {

Mailbox::Mailbox(QObject* receiver, std::function<void()> collect)
    : receiver_(receiver), collect_(std::move(collect)) {}

void Mailbox::post(Letter letter) {
    std::lock_guard lock(mutex_);
    if (!receiver_) return;
    const bool was_empty = letters_.empty();
    letters_.push_back(std::move(letter));
    // One wake-up per batch: the receiver takes everything that piled up meanwhile. A wake-up still
    // queued when the receiver goes is discarded with it.
    if (was_empty) QMetaObject::invokeMethod(receiver_, collect_, Qt::QueuedConnection);
}

std::vector<Mailbox::Letter> Mailbox::take() {
    std::lock_guard lock(mutex_);
    std::vector<Letter> taken(std::make_move_iterator(letters_.begin()), std::make_move_iterator(letters_.end()));
    letters_.clear();
    return taken;
}

void Mailbox::close() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
    letters_.clear();
}

}  // namespace ombrivale::desktop
