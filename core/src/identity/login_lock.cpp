#include "identity/login_lock.h"

#include "config/data_dir.h"

namespace ombrivale::identity {

Result<LoginLock> LoginLock::acquire() {
    const auto path = OMB_TRY(data_dir()) / "login.lock";
    return LoginLock(OMB_TRY(fs::FileLock::acquire(path)));
}

}  // namespace ombrivale::identity
