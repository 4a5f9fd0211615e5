#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <variant>
#include <vector>

#include "interface/shell_event.h"
#include "interface/snapshot.h"

class QObject;

namespace ombrivale::desktop {

// What the engine's runtime thread hands to the main thread: every snapshot and shell event, in
// the order sent. The engine's observer and the model share it, and it outlives the model: the
// model closes it on its way out, and from then on deliveries are dropped, so the runtime thread
// never reaches for an object that is gone, also while the application exits.
class Mailbox {
public:
    using Letter = std::variant<interface::Snapshot, interface::ShellEvent>;

    // `receiver` lives on the main thread; `collect` runs there, in its context, to take the letters.
    Mailbox(QObject* receiver, std::function<void()> collect);

    // From any thread. Wakes the receiver when the box was empty.
    void post(Letter letter);

    // Main thread: everything posted so far, oldest first.
    std::vector<Letter> take();

    // Main thread: no letter is kept or delivered after this.
    void close();

private:
    std::mutex mutex_;
    std::deque<Letter> letters_;
    QObject* receiver_;
    std::function<void()> collect_;
};

}  // namespace ombrivale::desktop
