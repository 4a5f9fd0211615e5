#include "identity/token_rotation.h"

#include <condition_variable>
#include <mutex>
#include <string>

#include "log/log.h"

namespace ombrivale::identity {

namespace {

constexpr std::string_view log_target = "ombrivale_core::identity";

struct Rotations {
    std::mutex mutex;
    std::condition_variable idle;
    int under_way = 0;
    bool closed = false;
};

// Never destroyed: a detached worker may end its rotation while the process exits.
Rotations& rotations() {
    static auto* const all = new Rotations;
    return *all;
}

}  // namespace

Result<TokenRotation> TokenRotation::begin() {
    Rotations& all = rotations();
    const std::lock_guard lock(all.mutex);
    if (all.closed) return fail("o programa está fechando: a sessão não é renovada agora");
    ++all.under_way;
    return TokenRotation();
}

// The signal that waited, if one did, ends the program as `hold_` goes, after the count: a program
// on its way out sees the rotation over either way.
TokenRotation::~TokenRotation() {
    if (!under_way_) return;
    Rotations& all = rotations();
    const std::lock_guard lock(all.mutex);
    if (--all.under_way == 0) all.idle.notify_all();
}

bool close_token_rotations(std::chrono::milliseconds limit) {
    Rotations& all = rotations();
    std::unique_lock lock(all.mutex);
    all.closed = true;
    if (all.under_way == 0) return true;
    log::info(log_target, "aguardando a renovação da sessão em curso antes de sair");
    if (all.idle.wait_for(lock, limit, [&] { return all.under_way == 0; })) return true;
    log::warn(log_target, "a renovação da sessão não terminou em " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                              " s; o programa sai sem o novo token salvo, e o login pode ter se perdido");
    return false;
}

}  // namespace ombrivale::identity
