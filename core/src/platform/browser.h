#pragma once

#include <memory>
#include <string>

#include "error/error.h"

namespace ombrivale::platform {

// The user's default web browser.
class Browser {
public:
    virtual ~Browser() = default;
    // Starts showing `url` and returns without waiting for the browser; an error only when the
    // opener could not be started.
    virtual Result<void> open(const std::string& url) = 0;
};

// `xdg-open URL`, found through PATH and started without a shell. Some desktops keep xdg-open
// running for as long as the browser it started, so it is reaped on a detached thread, which logs
// a warning when it ends with a failing status.
std::unique_ptr<Browser> xdg_open_browser();

}  // namespace ombrivale::platform
