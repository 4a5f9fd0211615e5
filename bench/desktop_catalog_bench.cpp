// The desktop application's main window over a catalog of 50,000 accesses, 60% of them with an
// icon, driven by the real catalog engine (reducer, sections, search and snapshots) on a thread of
// its own as the runtime runs it. Prints the time from launch to the first frame that shows the
// catalog, the time from a keystroke in the search field to the frame that shows its result
// (median and 90th percentile, grid and list), and the resident memory. Run it under Xvfb:
// bench/desktop_catalog_bench.sh.
#include <time.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QtQml/qqmlextensionplugin.h>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include "interface/snapshot.h"
#include "model/catalog_model.h"
#include "model/icon_images.h"
#include "model/mailbox.h"
#include "state/update.h"

Q_IMPORT_QML_PLUGIN(OmbrivalePlugin)

namespace {

using namespace ombrivale;

constexpr int accesses = 50'000;
constexpr int categories = 24;

// A small PNG per access, each in its own buffer as the runtime keeps them.
std::string icon_png(int seed) {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(seed * 37 % 360, 160, 200));
    painter.drawRoundedRect(4, 4, 40, 40, 10, 10);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::vector<api::Access> catalog() {
    static const char* const words[] = {"servidor", "estação",  "banco",     "aplicação", "terminal", "portal",
                                        "réplica",  "contábil", "logística", "vendas",    "jump",     "build"};
    static const char* const places[] = {"São Paulo", "Recife", "Curitiba", "Manaus", "Porto Alegre", "Belém"};
    std::vector<api::Access> out;
    out.reserve(accesses);
    for (int i = 0; i < accesses; ++i) {
        api::Access access;
        access.id = "c" + std::to_string(100000 + i);
        access.name = std::string(words[i % 12]) + " " + places[(i / 12) % 6] + " " + std::to_string(i);
        access.type = static_cast<api::ConnectionKind>(i % 3);
        access.online = i % 9 != 0;
        access.favorite = i % 1250 == 0;
        if (i % 5 != 0)
            access.category = api::CategoryRef{"cat" + std::to_string(i % categories),
                                               "Categoria " + std::to_string(i % categories), i % categories};
        out.push_back(std::move(access));
    }
    return out;
}

// The catalog as the engine holds it once loaded, its icons arrived.
state::State loaded_state() {
    state::State state;
    state.current_workspace = "acme";
    state.status = state::Status::Loading{};
    state::update(state,
                  state::Action::CatalogLoaded{.workspace = "acme", .session = state.session_seq, .result = catalog()});
    std::vector<state::Shared<state::Item>> items;
    items.reserve(accesses);
    const std::string png = icon_png(1);
    int at = 0;
    for (const auto& item : *state.items) {
        state::Item with_icon = *item;
        if (at % 5 < 3)
            with_icon.icon =
                state::ItemIcon{.bytes = state::Shared<std::string>(std::string(png)), .content_type = "image/png"};
        items.emplace_back(std::move(with_icon));
        ++at;
    }
    state.items = state::Items(state::ItemList(std::move(items)));
    state.user = {"Ana Maria", "ana@example.com"};
    return state;
}

// The runtime's part: one thread owns the state, takes the actions in order and delivers a
// snapshot after each.
class EngineThread : public desktop::EngineHandle {
public:
    EngineThread(state::State state, std::shared_ptr<desktop::Mailbox> mailbox)
        : state_(std::move(state)), mailbox_(std::move(mailbox)), thread_([this] { run(); }) {}

    ~EngineThread() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // The two gestures the benchmark makes: typing a search and switching the layout.
    void dispatch(interface::Action action) override {
        std::lock_guard lock(mutex_);
        if (const auto* search = std::get_if<interface::Action::searchChanged>(&action.value))
            actions_.push_back(state::Action::SearchChanged{.query = search->query});
        if (const auto* view = std::get_if<interface::Action::viewChanged>(&action.value))
            actions_.push_back(state::Action::ViewChanged{.view = view->view});
        wake_.notify_one();
    }

private:
    void run() {
        mailbox_->post(interface::Snapshot::of(state_));
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !actions_.empty(); });
            if (stopping_) return;
            state::Action action = std::move(actions_.front());
            actions_.pop_front();
            lock.unlock();
            state::update(state_, action);
            mailbox_->post(interface::Snapshot::of(state_));
        }
    }

    state::State state_;
    std::shared_ptr<desktop::Mailbox> mailbox_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<state::Action> actions_;
    bool stopping_ = false;
    std::thread thread_;
};

double resident_mib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5))];
}

// Frames of the window, counted from a moment the main thread marks: the first frame whose
// synchronisation began after it. The wait ends the moment that frame is shown, not at the next
// poll.
class FrameWatch {
public:
    explicit FrameWatch(QQuickWindow& window) {
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [this] {
                if (armed_.exchange(false)) pending_ = true;
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [this] {
                if (!pending_.exchange(false)) return;
                shown_ = true;
                // frameSwapped may come from the render thread; the wait runs on the main thread.
                QMetaObject::invokeMethod(
                    &waiting_, [this] { waiting_.quit(); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }
    void arm() {
        shown_ = false;
        armed_ = true;
    }
    bool shown() const { return shown_; }

    // Runs the main thread's events until the condition holds once a frame has been shown, or
    // gives up after `limit_ms`.
    bool wait_for(const std::function<bool()>& done, int limit_ms) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &waiting_, [this] { waiting_.quit(); });
        limit.start(limit_ms);
        while (!done()) {
            if (!limit.isActive()) return false;
            waiting_.exec();
        }
        return true;
    }

private:
    std::atomic<bool> armed_ = false;
    std::atomic<bool> pending_ = false;
    std::atomic<bool> shown_ = false;
    QEventLoop waiting_;
};

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Typing {
    // From the key press to the frame, as the user waits for it.
    std::vector<double> ms;
    // What the main thread spent of it on the processor: the application's own work, whatever
    // else the machine runs.
    std::vector<double> main_cpu_ms;
};

// Types each text into the focused search field, erasing it afterwards, and times every keystroke
// to the frame that shows the engine's answer to it.
Typing type_queries(QQuickWindow& window, desktop::CatalogModel& model, FrameWatch& frames,
                    const std::vector<std::string>& queries) {
    Typing typing;
    QString expected;
    bool answered = false;
    const auto connection = QObject::connect(&model, &desktop::CatalogModel::snapshotChanged, &window, [&] {
        if (answered || desktop::qt_text(model.current()->search) != expected) return;
        answered = true;
        frames.arm();
        window.update();
    });
    const auto keystroke = [&](Qt::Key key, char letter, const QString& after) {
        expected = after;
        answered = false;
        QElapsedTimer timer;
        timer.start();
        const double cpu = thread_cpu_ms();
        if (key == Qt::Key_unknown)
            QTest::keyClick(&window, letter);
        else
            QTest::keyClick(&window, key);
        if (!frames.wait_for([&] { return answered && frames.shown(); }, 10000)) {
            std::fprintf(stderr, "no frame for \"%s\"\n", qPrintable(after));
            std::exit(1);
        }
        typing.ms.push_back(timer.nsecsElapsed() / 1e6);
        typing.main_cpu_ms.push_back(thread_cpu_ms() - cpu);
    };
    for (const std::string& query : queries) {
        QString typed;
        for (const char letter : query) {
            typed += QLatin1Char(letter);
            keystroke(Qt::Key_unknown, letter, typed);
        }
        while (!typed.isEmpty()) {
            typed.chop(1);
            keystroke(Qt::Key_Backspace, 0, typed);
        }
    }
    QObject::disconnect(connection);
    return typing;
}

void report(const char* layout, const Typing& typing) {
    std::printf(
        "search keystroke to frame, %s: median %.1f ms, p90 %.1f ms, max %.1f ms (%zu keystrokes); "
        "main thread on the processor: median %.1f ms, p90 %.1f ms\n",
        layout, percentile(typing.ms, 0.5), percentile(typing.ms, 0.9), percentile(typing.ms, 1.0), typing.ms.size(),
        percentile(typing.main_cpu_ms, 0.5), percentile(typing.main_cpu_ms, 0.9));
}

}  // namespace

int main(int argc, char** argv) {
    // The catalog as it arrives from the service is not the application's work; it is made first.
    state::State state = loaded_state();
    QElapsedTimer launch;
    launch.start();

    // As the application does: no idle time before each frame.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    auto icons = std::make_shared<desktop::IconImages>();
    std::unique_ptr<desktop::CatalogModel> model = std::move(*desktop::CatalogModel::start(
        [&](std::shared_ptr<desktop::Mailbox> mailbox,
            std::optional<std::string>) -> Result<std::unique_ptr<desktop::EngineHandle>> {
            return std::make_unique<EngineThread>(std::move(state), std::move(mailbox));
        },
        std::nullopt, icons));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(desktop::IconImages::provider, new desktop::IconImageProvider(icons));
    engine.addImageProvider(QStringLiteral("symbol"), new desktop::SymbolImageProvider);
    engine.setInitialProperties({{QStringLiteral("catalog"), QVariant::fromValue(model.get())}});
    engine.load(QUrl(QStringLiteral("qrc:/Ombrivale/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    FrameWatch frames(*window);
    QObject::connect(model.get(), &desktop::CatalogModel::snapshotChanged, window, [&] {
        static bool first = true;
        if (first && model->rows()->rowCount() > 0) {
            first = false;
            frames.arm();
        }
    });
    window->show();
    if (!frames.wait_for([&] { return frames.shown(); }, 60000)) {
        std::fprintf(stderr, "the catalog never showed\n");
        return 1;
    }
    const double first_frame = launch.nsecsElapsed() / 1e6;

    std::size_t sections = model->current()->sections.size();
    std::printf("catalog: %d accesses (%d with an icon) in %zu sections, window %dx%d, %s\n", accesses,
                accesses / 5 * 3, sections, window->width(), window->height(),
                window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                    ? "software renderer"
                    : "hardware-style renderer");
    std::printf("launch to first frame with the catalog: %.0f ms\n", first_frame);

    auto* search = window->findChild<QQuickItem*>(QStringLiteral("catalogSearch"));
    search->forceActiveFocus();
    const std::vector<std::string> queries = {"servidor", "recife 7", "zzz", "banco manaus"};
    report("grid", type_queries(*window, *model, frames, queries));
    model->viewChosen(desktop::CatalogView::Layout::List);
    if (!QTest::qWaitFor([&] { return model->current()->preferences.view == local_state::View::List; }, 10000))
        return 1;
    report("list", type_queries(*window, *model, frames, queries));
    std::printf("resident memory: %.0f MiB (peak %.0f MiB)\n", resident_mib("VmRSS:"), resident_mib("VmHWM:"));
    return 0;
}
