/*
 * Builds the production Services, one system implementation per field; each unique_ptr converts
 * into the struct's shared_ptr.
 */
#include "platform/services.h"

namespace ombrivale::platform {

Services system_services() {
    return Services{
        .keychain = secret_service_keychain(),
        .browser = xdg_open_browser(),
        .session_program = installed_session_program(),
        .elevation = pkexec_elevation(),
        .terminal_emulator = x_terminal_emulator(),
        .disk_image = unsquashfs_disk_image(),
        .relauncher = session_relauncher(),
        .clock = system_clock(),
    };
}

}  // namespace ombrivale::platform
