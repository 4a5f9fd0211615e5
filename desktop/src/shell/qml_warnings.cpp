#include "shell/qml_warnings.h"

#include <mutex>
#include <utility>

#include <QByteArray>
#include <QtGlobal>

#include "rules/qml_warning.h"

namespace ombrivale::desktop {

namespace {

// Enough to tell what went wrong; a view that warns on every frame must not grow the application
// without end, and a run that warned at all fails anyway.
constexpr qsizetype kept_warnings = 100;

struct Recorder {
    std::mutex mutex;
    QtMessageHandler next = nullptr;
    QStringList warnings;
};

// Never destroyed: any thread may still log while the process exits.
Recorder& recorder() {
    static Recorder* const one = new Recorder;
    return *one;
}

bool from_the_views(QtMsgType type, const QMessageLogContext& context, const QByteArray& text) {
    return is_qml_warning({.warning = type != QtDebugMsg && type != QtInfoMsg,
                           .category = context.category ? context.category : "",
                           .file = context.file ? context.file : "",
                           .text = std::string_view(text.constData(), text.size())});
}

void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool qml = from_the_views(type, context, text.toUtf8());
    QtMessageHandler next = nullptr;
    {
        std::lock_guard lock(recorder().mutex);
        next = recorder().next;
        if (qml && recorder().warnings.size() < kept_warnings) recorder().warnings.push_back(text);
    }
    if (!qml) return next(type, context, text);
    next(type, context, QString::fromUtf8(qml_warning_mark.data(), qsizetype(qml_warning_mark.size())) + text);
}

}  // namespace

void install_qml_warning_recorder() {
    // Held across the swap, so that no message reaches the recorder before it knows where to pass it.
    std::lock_guard lock(recorder().mutex);
    const QtMessageHandler previous = qInstallMessageHandler(record);
    if (previous != record) recorder().next = previous;
}

QStringList take_qml_warnings() {
    std::lock_guard lock(recorder().mutex);
    return std::exchange(recorder().warnings, {});
}

}  // namespace ombrivale::desktop
