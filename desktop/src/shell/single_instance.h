#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace ombrivale::desktop {

// One running application per user: the first start holds a lock file and listens on a local
// socket, both in a folder only the user can enter; a later start hands its launch link (or just a
// wish to be seen) to the first one and ends. The lock decides, so two starts at the same moment
// still give one primary.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The user's private folder for the lock and the socket: $XDG_RUNTIME_DIR/ombrivale, else
    // ombrivale-<uid> in the temporary folder. Created with mode 0700; none when it cannot be made
    // or is not the user's own and private (then every start runs on its own).
    static std::optional<QString> private_folder();

    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens, or finds that another start holds it.
    bool become_primary();

    // From a later start: hands the link (or nothing) to the primary and waits until it took it.
    // False when the primary does not answer in time.
    static bool forward(const QString& folder, const std::optional<std::string>& link,
                        std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Gives the place up, so that a new version started on the way out becomes the primary.
    void release();

signals:
    // A later start was opened with this link.
    void linkReceived(const QString& link);
    // A later start asks for the window.
    void activationRequested();

private:
    void take_connection();

    QString folder_;
    QLockFile lock_;
    QLocalServer server_;
};

}  // namespace ombrivale::desktop
