#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <QObject>
#include <QTimer>

namespace ombrivale::desktop {

class CatalogModel;

// The `--smoke` self-test: the application runs as usual and ends as soon as a snapshot tells
// whether a catalog could be reached, or when the time is up; a QML warning on the way fails it.
class SelfTest : public QObject {
    Q_OBJECT

public:
    // Writes the lines and ends the application with the status.
    using Finish = std::function<void(const std::string& line, int status)>;

    SelfTest(CatalogModel& model, Finish finish, std::chrono::milliseconds limit);

private:
    void end(const std::string& line, int status);

    CatalogModel& model_;
    Finish finish_;
    QTimer limit_;
    bool ended_ = false;
};

}  // namespace ombrivale::desktop
