#include "shell/runtime_parts.h"

#include <chrono>
#include <future>

#include "boundary/catalog.h"
#include "boundary/free_functions.h"
#include "model/mailbox.h"
#include "runtime/icon_workers.h"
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

// How long quitting waits for the engine to finish the messages queued before it; past that the
// process ends with it still running, which it can bear.
constexpr std::chrono::seconds engine_stop_limit{2};

class RuntimeEngine : public EngineHandle {
public:
    explicit RuntimeEngine(std::shared_ptr<runtime::Catalog> catalog) : catalog_(std::move(catalog)) {}
    ~RuntimeEngine() override {
        const std::shared_future<void> stopped = catalog_->stopped();
        catalog_.reset();
        stopped.wait_for(engine_stop_limit);
    }
    RuntimeEngine(const RuntimeEngine&) = delete;
    RuntimeEngine& operator=(const RuntimeEngine&) = delete;

    void dispatch(interface::Action action) override { catalog_->dispatch(std::move(action)); }

private:
    std::shared_ptr<runtime::Catalog> catalog_;
};

}  // namespace

AppParts runtime_parts(const platform::Services& services) {
    return {
        [services](std::shared_ptr<Mailbox> mailbox,
                   std::optional<std::string> link) -> Result<std::unique_ptr<EngineHandle>> {
            auto catalog =
                OMB_TRY(runtime::Catalog::create(std::make_shared<Bridge>(std::move(mailbox)), std::move(link),
                                                 runtime::system_services(services, runtime::icon_worker_program())));
            return std::make_unique<RuntimeEngine>(std::move(catalog));
        },
        [services] {
            return runtime::apply_pending_update(update::Installer{*services.disk_image, *services.relauncher});
        },
        SettingsServices{
            .install_to_path = [services] { return runtime::install_to_path(*services.elevation); },
            .agents_page_url = runtime::agents_page_url,
            .open_url = {},
        },
    };
}

}  // namespace ombrivale::desktop
