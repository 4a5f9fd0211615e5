#include "state/arms.h"
#include "state/steps.h"

namespace ombrivale::state {

// A check that finds nothing leaves a running download alone. Any check's answer answers the one the
// user asked for too: it asked the same question.
Effect reduce(State& state, Action::UpdateChecked action) {
    state.update_check_asked = false;
    auto& notice = state.update_notice;
    if (!action.notice) {
        if (!notice || !notice->downloading) notice.reset();
        return Effect::None{};
    }
    const UpdateNotice& offered = *action.notice;
    if (notice && notice->version == offered.version && (notice->downloaded || notice->downloading)) {
        notice->mandatory = offered.mandatory;
        return Effect::None{};
    }
    notice = UpdateNotice{.version = offered.version,
                          .mandatory = offered.mandatory,
                          .downloading = true,
                          .downloaded = offered.downloaded};
    return Effect::StageUpdate{.version = offered.version};
}

// A staged update installs on the way out, even while a check has started another download.
Effect reduce(State& state, Action::UpdatePressed) {
    auto& notice = state.update_notice;
    if (!notice) return Effect::None{};
    if (notice->downloaded) return Effect::Quit{};
    if (notice->downloading) return Effect::None{};
    notice->downloading = true;
    return Effect::StageUpdate{.version = notice->version};
}

// Only the staging of the version on offer counts: an older one that ends after a newer version was
// offered must not mark the newer one as downloaded, nor warn about it.
Effect reduce(State& state, Action::UpdateStaged action) {
    auto& notice = state.update_notice;
    if (!notice || notice->version != action.version) return Effect::None{};
    notice->downloading = false;
    if (action.error) {
        state.warning = i18n::t_with(state.lang, "warnings.updateFailed", {{"message", *action.error}});
    } else {
        notice->downloaded = true;
    }
    return Effect::None{};
}

Effect reduce(State& state, Action::CheckUpdatePressed) {
    state.update_check_asked = true;
    return Effect::CheckUpdate{};
}

}  // namespace ombrivale::state
