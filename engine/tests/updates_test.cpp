#include <gtest/gtest.h>

#include "reducer_cases.h"

namespace ombrivale::state {
namespace {

using namespace testing;

State offering(UpdateNotice notice) {
    return with(signed_in(), [&](State& s) { s.update_notice = std::move(notice); });
}

const UpdateNotice offered{.version = "0.8.0", .mandatory = false, .downloading = false, .downloaded = false};
const UpdateNotice downloading{.version = "0.8.0", .mandatory = false, .downloading = true, .downloaded = false};
const UpdateNotice downloaded{.version = "0.8.0", .mandatory = false, .downloading = false, .downloaded = true};

std::function<void(State&)> notice_becomes(std::optional<UpdateNotice> notice) {
    return [=](State& s) { s.update_notice = notice; };
}

TEST(UpdatesReducer, Arms) {
    const Case cases[] = {
        {"nothing new while downloading", offering(downloading), Action::UpdateChecked{.notice = std::nullopt}, no_change,
         Effect::None{}},
        {"nothing new removes the notice", offering(downloaded), Action::UpdateChecked{.notice = std::nullopt},
         notice_becomes(std::nullopt), Effect::None{}},
        {"same version downloaded: only mandatory changes", offering(downloaded),
         Action::UpdateChecked{.notice = UpdateNotice{.version = "0.8.0", .mandatory = true, .downloading = false, .downloaded = false}},
         notice_becomes(UpdateNotice{.version = "0.8.0", .mandatory = true, .downloading = false, .downloaded = true}), Effect::None{}},
        {"same version downloading: only mandatory changes", offering(downloading),
         Action::UpdateChecked{.notice = UpdateNotice{.version = "0.8.0", .mandatory = true, .downloading = false, .downloaded = false}},
         notice_becomes(UpdateNotice{.version = "0.8.0", .mandatory = true, .downloading = true, .downloaded = false}), Effect::None{}},
        {"a new version is staged at once", signed_in(), Action::UpdateChecked{.notice = offered},
         notice_becomes(downloading), Effect::StageUpdate{.version = "0.8.0"}},
        // The service's minimum above the running version: the notice is mandatory.
        {"a mandatory minimum is staged too", signed_in(), Action::UpdateChecked{.notice = UpdateNotice{.version = "0.9.0", .mandatory = true, .downloading = false, .downloaded = false}},
         notice_becomes(UpdateNotice{.version = "0.9.0", .mandatory = true, .downloading = true, .downloaded = false}), Effect::StageUpdate{.version = "0.9.0"}},
        {"another version restarts the staging", offering(downloading),
         Action::UpdateChecked{.notice = UpdateNotice{.version = "0.8.1", .mandatory = false, .downloading = false, .downloaded = false}},
         notice_becomes(UpdateNotice{.version = "0.8.1", .mandatory = false, .downloading = true, .downloaded = false}), Effect::StageUpdate{.version = "0.8.1"}},
        {"the same version after a failed download", offering(offered), Action::UpdateChecked{.notice = offered},
         notice_becomes(downloading), Effect::StageUpdate{.version = "0.8.0"}},
        {"update pressed without a notice", signed_in(), Action::UpdatePressed{}, no_change, Effect::None{}},
        {"update pressed when downloaded quits", offering(downloaded), Action::UpdatePressed{}, no_change,
         Effect::Quit{}},
        {"update pressed while downloading", offering(downloading), Action::UpdatePressed{}, no_change,
         Effect::None{}},
        // A check that offered the staged version again restarted its download: it still installs.
        {"update pressed when downloaded quits, even while downloading",
         offering(UpdateNotice{.version = "0.8.0", .mandatory = false, .downloading = true, .downloaded = true}),
         Action::UpdatePressed{}, no_change, Effect::Quit{}},
        {"update pressed starts the download", offering(offered), Action::UpdatePressed{},
         notice_becomes(downloading), Effect::StageUpdate{.version = "0.8.0"}},
        {"staged", offering(downloading), Action::UpdateStaged{.version = "0.8.0", .error = std::nullopt}, notice_becomes(downloaded),
         Effect::None{}},
        {"staged without a notice", signed_in(), Action::UpdateStaged{.version = "0.8.0", .error = std::nullopt}, no_change,
         Effect::None{}},
        {"staging failed: offered again, with a warning", offering(downloading),
         Action::UpdateStaged{.version = "0.8.0", .error = "assinatura inválida"},
         [](State& s) {
             s.update_notice = offered;
             s.warning = i18n::t_with(lang, "warnings.updateFailed", {{"message", "assinatura inválida"}});
         },
         Effect::None{}},
        {"check pressed: the answer is awaited", signed_in(), Action::CheckUpdatePressed{},
         [](State& s) { s.update_check_asked = true; }, Effect::CheckUpdate{}},
        {"the awaited answer: nothing new", with(signed_in(), [](State& s) { s.update_check_asked = true; }),
         Action::UpdateChecked{.notice = std::nullopt}, [](State& s) { s.update_check_asked = false; }, Effect::None{}},
        {"the awaited answer: a new version", with(signed_in(), [](State& s) { s.update_check_asked = true; }),
         Action::UpdateChecked{.notice = offered},
         [](State& s) {
             s.update_check_asked = false;
             s.update_notice = downloading;
         },
         Effect::StageUpdate{.version = "0.8.0"}},
    };
    expect_cases(cases);
}

// A newer version offered while an older one is still downloading: the older staging's answer must
// not mark the newer notice as downloaded (the quit would install nothing new), nor warn about it.
TEST(UpdatesReducer, OnlyTheStagingOfTheVersionOnOfferCounts) {
    State state = signed_in();
    EXPECT_EQ(update(state, Action::UpdateChecked{.notice = offered}),
              (Effect{Effect::StageUpdate{.version = "0.8.0"}}));
    const UpdateNotice newer{.version = "0.8.1", .mandatory = false, .downloading = false, .downloaded = false};
    EXPECT_EQ(update(state, Action::UpdateChecked{.notice = newer}), (Effect{Effect::StageUpdate{.version = "0.8.1"}}));

    const State staging = state;
    update(state, Action::UpdateStaged{.version = "0.8.0", .error = std::nullopt});
    expect_same(staging, state);
    update(state, Action::UpdateStaged{.version = "0.8.0", .error = "cancelado"});
    expect_same(staging, state);

    update(state, Action::UpdateStaged{.version = "0.8.1", .error = std::nullopt});
    EXPECT_EQ(state.update_notice,
              (UpdateNotice{.version = "0.8.1", .mandatory = false, .downloading = false, .downloaded = true}));
    EXPECT_EQ(update(state, Action::UpdatePressed{}), Effect{Effect::Quit{}});
}

}  // namespace
}  // namespace ombrivale::state
