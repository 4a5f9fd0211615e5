#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "config/config.h"
#include "error/error.h"

namespace ombrivale::runtime {

// One session resume at a time within the runtime. Workers whose token the service refuses at the
// same moment share the resume under way instead of each spending the refresh token, and a worker
// that still holds a token an earlier resume replaced takes the new one without resuming again:
// after a catalog of thousands of icons meets an expired token, the provider sees one refresh.
class ResumeGate {
public:
    using Resume = std::function<Result<std::string>(const Config&)>;

    explicit ResumeGate(Resume resume) : resume_(std::move(resume)) {}

    // The token that resumes put in the place of `token`, or `token` itself.
    std::string current(std::string token) const;

    // A fresh access token. `refused` is the token the service just refused, none when the session
    // is resumed for its own sake; a resume that already replaced it answers at once.
    Result<std::string> resume(const Config& config, std::optional<std::string> refused = std::nullopt);

private:
    // Enough for the workers of one expiry; older tokens are long past their lifetime.
    static constexpr std::size_t remembered = 8;

    std::optional<std::string> replacement_locked(const std::string& token) const;

    Resume resume_;
    mutable std::mutex mutex_;
    std::optional<std::shared_future<Result<std::string>>> running_;
    // (refused token, the token that replaced it), newest last.
    std::deque<std::pair<std::string, std::string>> replaced_;
};

}  // namespace ombrivale::runtime
