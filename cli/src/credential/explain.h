#pragma once

#include "error/error.h"

namespace ombrivale::cli::credential {

// Said both for a listing without stored credentials and for a call the service refused for that reason.
inline constexpr const char* not_configured_message =
    "Este workspace não tem credenciais guardadas: a plataforma está sem a chave de credencial configurada. "
    "Fale com quem administra o Ombrivale.";

// The error to show for a failed credential call: a refusal whose code the service documents
// becomes a message that tells the person what to do; anything else is returned as it came.
Error explain(Error error);

}  // namespace ombrivale::cli::credential
