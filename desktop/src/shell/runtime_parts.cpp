#include "shell/runtime_parts.h"

#include "boundary/catalog.h"
#include "boundary/free_functions.h"
#include "model/mailbox.h"
#include "platform/disk_image.h"
#include "platform/elevation.h"
#include "platform/relaunch.h"
#include "runtime/observer.h"
#include "runtime/services.h"

namespace ombrivale::desktop {

namespace {

// The engine's observer: on the runtime thread it only leaves each value in the mailbox, which
// outlives the model and drops what arrives after the model is gone.
class Bridge : public runtime::CatalogObserver {
public:
    explicit Bridge(std::shared_ptr<Mailbox> mailbox) : mailbox_(std::move(mailbox)) {}

    void on_snapshot(interface::Snapshot snapshot) override { mailbox_->post(std::move(snapshot)); }
    void on_event(interface::ShellEvent event) override { mailbox_->post(event); }

private:
    std::shared_ptr<Mailbox> mailbox_;
};

class RuntimeEngine : public EngineHandle {
public:
    explicit RuntimeEngine(std::shared_ptr<runtime::Catalog> catalog) : catalog_(std::move(catalog)) {}

    void dispatch(interface::Action action) override { catalog_->dispatch(std::move(action)); }

private:
    std::shared_ptr<runtime::Catalog> catalog_;
};

}  // namespace

AppParts runtime_parts() {
    return {
        [](std::shared_ptr<Mailbox> mailbox, std::optional<std::string> link) -> Result<std::unique_ptr<EngineHandle>> {
            auto catalog = OMB_TRY(runtime::Catalog::create(std::make_shared<Bridge>(std::move(mailbox)),
                                                            std::move(link), runtime::system_services()));
            return std::make_unique<RuntimeEngine>(std::move(catalog));
        },
        [] {
            const auto disk_image = platform::unsquashfs_disk_image();
            const auto relauncher = platform::session_relauncher();
            return runtime::apply_pending_update(update::Installer{*disk_image, *relauncher});
        },
        SettingsServices{
            .install_to_path = [] {
                const auto elevation = platform::pkexec_elevation();
                return runtime::install_to_path(*elevation);
            },
            .agents_page_url = runtime::agents_page_url,
            .open_url = {},
        },
    };
}

}  // namespace ombrivale::desktop
