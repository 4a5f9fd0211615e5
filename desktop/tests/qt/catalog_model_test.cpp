#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "model/catalog_model.h"
#include "model/icon_images.h"
#include "model/mailbox.h"
#include "support/action_text.h"
#include "support/snapshots.h"

namespace ombrivale::desktop {
namespace {

using namespace testing;

// An engine that keeps what was sent, and the mailbox the model gave it.
struct Recorded {
    std::shared_ptr<Mailbox> mailbox;
    std::vector<std::string> actions;
};

class RecordingEngine : public EngineHandle {
public:
    explicit RecordingEngine(Recorded& recorded) : recorded_(recorded) {}
    void dispatch(interface::Action action) override { recorded_.actions.push_back(action_text(action)); }

private:
    Recorded& recorded_;
};

class CatalogModelTest : public ::testing::Test {
protected:
    std::unique_ptr<CatalogModel> start() {
        auto model = CatalogModel::start(
            [this](std::shared_ptr<Mailbox> mailbox,
                   std::optional<std::string>) -> Result<std::unique_ptr<EngineHandle>> {
                recorded_.mailbox = std::move(mailbox);
                return std::make_unique<RecordingEngine>(recorded_);
            },
            std::nullopt, std::make_shared<IconImages>());
        return std::move(*model);
    }

    // Posts and waits until the model has published it.
    void deliver(CatalogModel& model, interface::Snapshot snapshot) {
        QSignalSpy published(&model, &CatalogModel::snapshotChanged);
        recorded_.mailbox->post(std::move(snapshot));
        ASSERT_TRUE(QTest::qWaitFor([&] { return published.size() >= 1; }, 5000));
    }

    Recorded recorded_;
};

TEST_F(CatalogModelTest, AFailingEngineMeansNoModel) {
    const auto model = CatalogModel::start(
        [](std::shared_ptr<Mailbox>, std::optional<std::string>) -> Result<std::unique_ptr<EngineHandle>> {
            return fail(Error::msg("inválida").context("configuração de api/issuer inválida"));
        },
        std::nullopt, std::make_shared<IconImages>());
    ASSERT_FALSE(model.has_value());
    EXPECT_EQ(model.error().what(), "configuração de api/issuer inválida: inválida");
}

// The runtime thread may deliver at any moment, also after the model is gone: the delivery is
// dropped and nothing reaches the released model.
TEST_F(CatalogModelTest, DeliveriesAfterTheModelIsGoneAreDropped) {
    auto model = start();
    const std::shared_ptr<Mailbox> mailbox = recorded_.mailbox;
    std::thread late([mailbox] {
        for (int at = 0; at < 1000; ++at) mailbox->post(ready({}));
    });
    model.reset();
    late.join();
    mailbox->post(interface::ShellEvent::quit);
    QCoreApplication::processEvents();
    EXPECT_TRUE(mailbox->take().empty());
}

TEST_F(CatalogModelTest, EventsAndSnapshotsKeepTheirOrderAndOnlyTheLatestOfARunIsDrawn) {
    auto model = start();
    QSignalSpy published(model.get(), &CatalogModel::snapshotChanged);
    QSignalSpy focus(model.get(), &CatalogModel::focusWorkspaceSearchTokenChanged);
    std::vector<std::string> seen;
    QObject::connect(model.get(), &CatalogModel::focusWorkspaceSearchTokenChanged, [&] {
        seen.push_back("focus with query " + model->current()->workspaceQuery.value_or("(closed)"));
    });
    QObject::connect(model.get(), &CatalogModel::snapshotChanged,
                     [&] { seen.push_back("snapshot " + model->current()->search); });

    auto closed = ready({});
    auto opened = ready({});
    opened.workspaceQuery = "";
    auto typed = opened;
    typed.search = "a";
    recorded_.mailbox->post(closed);
    recorded_.mailbox->post(interface::ShellEvent::focusWorkspaceSearch);
    recorded_.mailbox->post(opened);
    recorded_.mailbox->post(typed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }, 5000));
    EXPECT_EQ(seen, (std::vector<std::string>{"snapshot ", "focus with query (closed)", "snapshot a"}));
    EXPECT_EQ(model->focus_workspace_search_token(), 1);
}

TEST_F(CatalogModelTest, TheSearchFieldKeepsWhatIsTypedAndFollowsTheEngineOtherwise) {
    auto model = start();
    deliver(*model, ready({}));
    model->searchEdited("a");
    model->searchEdited("ab");
    auto echo_a = ready({});
    echo_a.search = "a";
    deliver(*model, echo_a);
    EXPECT_EQ(model->query(), "ab");
    auto echo_ab = echo_a;
    echo_ab.search = "ab";
    deliver(*model, echo_ab);
    // Signed out: the engine's search is empty again, and so is the field.
    deliver(*model, with_status(interface::Status::loggedOut{}));
    EXPECT_EQ(model->query(), "");
    EXPECT_EQ(recorded_.actions, (std::vector<std::string>{"searchChanged(a)", "searchChanged(ab)"}));
}

TEST_F(CatalogModelTest, TheConnectingAsSheetShowsOnlyAfterTheDelay) {
    auto model = start();
    auto connecting = ready({});
    connecting.connectingAs = interface::ConnectingAs {
        .accessId = "d1", .identity = "CORP\\ana"
    };

    deliver(*model, connecting);
    EXPECT_FALSE(model->connecting_as_shown().isValid());
    deliver(*model, ready({}));
    // Cleared in time: it never shows, also not when the delay would have passed.
    QSignalSpy shown(model.get(), &CatalogModel::connectingAsShownChanged);
    EXPECT_FALSE(QTest::qWaitFor([&] { return shown.size() > 0; }, 2 * ConnectingAsDisplay::delay_ms));

    deliver(*model, connecting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->connecting_as_shown().isValid(); }, 5000));
    EXPECT_EQ(model->connecting_as_shown().value<ConnectingAsRecord>().identity, "CORP\\ana");
}

// The catalog's rows change by as little as the snapshot did: no reset, one row updated for one
// access that changed, rows removed where a search narrowed.
TEST_F(CatalogModelTest, CatalogRowsChangeMinimally) {
    auto model = start();
    CatalogRowsModel& rows = *model->rows();
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.set_width(260);  // one column
    const SharedItem a = item("a"), b = item("b"), c = item("c");
    deliver(*model, ready({section("others", std::nullopt, {a, b, c})}));
    ASSERT_EQ(rows.rowCount(), 3);

    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy updates(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy removals(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(&rows, &QAbstractItemModel::rowsInserted);

    deliver(*model, ready({section("others", std::nullopt, {a, favorited(b, true), c})}));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.front().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(updates.front().at(1).toModelIndex().row(), 1);

    deliver(*model, ready({section("others", std::nullopt, {c})}));
    EXPECT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(insertions.size(), 0);
    EXPECT_GE(removals.size(), 1);
}

// What a view that trusts the model's signals holds: every role of every row, read when the row
// comes in and again when the model says it changed.
class MirroredRows {
public:
    explicit MirroredRows(const QAbstractItemModel& model) : model_(model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            for (int at = first; at <= last; ++at) rows_.insert(rows_.begin() + at, read(at));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& first, const QModelIndex& last) {
                             for (int at = first.row(); at <= last.row(); ++at) rows_[at] = read(at);
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { rows_ = read_all(); });
        rows_ = read_all();
    }

    // The rows the view holds, against those the model answers now.
    void expect_current() const {
        const auto now = read_all();
        ASSERT_EQ(rows_.size(), now.size());
        for (std::size_t at = 0; at < now.size(); ++at) EXPECT_EQ(rows_[at], now[at]) << "row " << at;
    }

private:
    std::map<int, QVariant> read(int row) const {
        std::map<int, QVariant> roles;
        for (const int role : model_.roleNames().keys()) roles[role] = model_.data(model_.index(row, 0), role);
        return roles;
    }
    std::vector<std::map<int, QVariant>> read_all() const {
        std::vector<std::map<int, QVariant>> rows;
        for (int at = 0; at < model_.rowCount(); ++at) rows.push_back(read(at));
        return rows;
    }

    const QAbstractItemModel& model_;
    std::vector<std::map<int, QVariant>> rows_;
};

// A view that trusts the signals shows what the model answers after every snapshot, also when a
// section keeps its accesses and gains, changes or loses its heading, which every row of its cards
// answers.
TEST_F(CatalogModelTest, AViewThatTrustsTheSignalsShowsEveryRowRight) {
    auto model = start();
    CatalogRowsModel& rows = *model->rows();
    rows.set_width(260);  // one column
    const SharedItem a = item("a"), b = item("b"), c = item("c");
    const auto titled = [](const char* others, std::vector<SharedItem> favorites, std::vector<SharedItem> all) {
        return ready(
            {section("favorites", "Favoritos", std::move(favorites)), section("others", others, std::move(all))});
    };
    deliver(*model, ready({section("others", std::nullopt, {a, b, c})}));
    MirroredRows view(rows);
    const interface::Snapshot steps[] = {
        titled("Outros", {a}, {a, b, c}),
        titled("Outros acessos", {a}, {a, b, c}),
        titled("Outros acessos", {a, b}, {a, b, c}),
        ready({section("others", std::nullopt, {a, b, c})}),
    };
    for (const auto& step : steps) {
        deliver(*model, step);
        view.expect_current();
    }
}

// Accesses that trade places show in their new places, and the model reads right at every step.
TEST_F(CatalogModelTest, ReorderedAccessesShowInTheirNewPlaces) {
    auto model = start();
    CatalogRowsModel& rows = *model->rows();
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::vector<SharedItem> items = {item("a"), item("b"), item("c"), item("d"), item("e")};
    const auto listed = [](std::vector<SharedItem> order) {
        auto snapshot = ready({section("others", std::nullopt, std::move(order))});
        snapshot.preferences.view = local_state::View::List;
        return snapshot;
    };
    deliver(*model, listed(items));
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    deliver(*model, listed({items[4], items[2], items[0], items[1], items[3]}));
    std::vector<QString> ids;
    for (int at = 0; at < rows.rowCount(); ++at)
        ids.push_back(rows.data(rows.index(at), CatalogRowsModel::AccessIdRole).toString());
    EXPECT_EQ(ids, (std::vector<QString>{"e", "c", "a", "b", "d"}));
    EXPECT_EQ(resets.size(), 0);
}

}  // namespace
}  // namespace ombrivale::desktop
