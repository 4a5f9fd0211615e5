#include "shell/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

namespace ombrivale::desktop {

namespace {

constexpr qint64 longest_message = 8192;

QString lock_path(const QString& folder) { return folder + QStringLiteral("/ombrivale-app.lock"); }
QString socket_path(const QString& folder) { return folder + QStringLiteral("/ombrivale-app.socket"); }

// Ours, a real folder (not a link to one), and closed to everyone else.
bool private_and_ours(const QByteArray& path) {
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

}  // namespace

std::optional<QString> SingleInstance::private_folder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime))
                             ? QString::fromLocal8Bit(runtime) + QStringLiteral("/ombrivale")
                             : QDir::tempPath() + QStringLiteral("/ombrivale-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(base);
    // An existing folder is used only when it is ours and private; a stranger's is never entered.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!private_and_ours(path)) return std::nullopt;
    return base;
}

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), lock_(lock_path(folder_)) {
    // Held for the life of the process: only a holder that is gone leaves a stale lock.
    lock_.setStaleLockTime(0);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::take_connection);
}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::become_primary() {
    if (!lock_.tryLock(0)) return false;
    // Holding the lock, any socket left there is a previous primary's.
    QLocalServer::removeServer(socket_path(folder_));
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(socket_path(folder_));
    return true;
}

void SingleInstance::release() {
    server_.close();
    if (lock_.isLocked()) lock_.unlock();
}

void SingleInstance::take_connection() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > longest_message) peer->abort();
                return;
            }
            const QString line = QString::fromUtf8(peer->readLine(longest_message)).trimmed();
            peer->write("ok\n");
            peer->flush();
            peer->disconnectFromServer();
            // Only links of our scheme are passed on; the engine decides whether one names an access.
            if (line.startsWith(QStringLiteral("ombrivale://"))) emit linkReceived(line);
            emit activationRequested();
        });
    }
}

bool SingleInstance::forward(const QString& folder, const std::optional<std::string>& link,
                             std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    // The primary may hold the lock and not listen yet: it is starting at this very moment.
    for (;;) {
        socket.connectToServer(socket_path(folder));
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    QByteArray message = link ? QByteArray::fromStdString(*link) : QByteArray();
    message.replace('\n', ' ');
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) return false;
    return socket.readLine().trimmed() == "ok";
}

}  // namespace ombrivale::desktop
