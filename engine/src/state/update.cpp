#include "state/update.h"

#include <algorithm>
#include <variant>

#include "state/arms.h"

namespace ombrivale::state {

namespace {

constexpr std::size_t max_recent = 3;

void remember_recent(std::vector<std::string>& recent, const std::string& alias) {
    std::erase(recent, alias);
    recent.insert(recent.begin(), alias);
    if (recent.size() > max_recent) recent.resize(max_recent);
}

}  // namespace

Effect update(State& state, const Action& action) {
    Effect effect = std::visit([&](const auto& arm) { return reduce(state, arm); }, action.value);
    if (const auto* load = std::get_if<Effect::LoadCatalog>(&effect.value)) remember_recent(state.recent, load->alias);
    return effect;
}

}  // namespace ombrivale::state
