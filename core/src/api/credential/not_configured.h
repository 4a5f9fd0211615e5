#pragma once

#include <string>

#include "error/error.h"

namespace ombrivale::api::credential {

// The service keeps no stored credentials for the workspace; the credential list turns this into an
// absent list rather than a failure.
class NotConfigured final : public ErrorKind {
public:
    std::string message() const override { return "credenciais guardadas indisponíveis nesta plataforma"; }
    std::string debug() const override { return "NotConfigured"; }
};

}  // namespace ombrivale::api::credential
