#include "shell/self_test.h"

#include "model/catalog_model.h"
#include "presenters/smoke.h"
#include "shell/qml_warnings.h"

namespace ombrivale::desktop {

SelfTest::SelfTest(CatalogModel& model, Finish finish, std::chrono::milliseconds limit)
    : model_(model), finish_(std::move(finish)) {
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] { end(std::string(smoke_timeout_line), 1); });
    limit_.start(limit);
    connect(&model_, &CatalogModel::snapshotChanged, this, [this] {
        const auto exit = smoke_exit(*model_.current());
        if (!exit || ended_) return;
        if (!exit->deferred) return end(exit->line, exit->status);
        // Counted from this snapshot, reported from a step queued behind its delivery.
        QTimer::singleShot(0, this, [this, line = exit->line, status = exit->status] { end(line, status); });
    });
}

void SelfTest::end(const std::string& line, int status) {
    if (ended_) return;
    ended_ = true;
    std::vector<std::string> warnings;
    for (const QString& warning : take_qml_warnings()) warnings.push_back(warning.toStdString());
    const SmokeExit exit = with_qml_warnings({.line = line, .status = status}, warnings);
    finish_(exit.line, exit.status);
}

}  // namespace ombrivale::desktop
