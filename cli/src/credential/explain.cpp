#include "credential/explain.h"

#include <string_view>

#include "api/connection.h"

namespace ombrivale::cli::credential {
namespace {

struct Explanation {
    std::string_view code;
    const char* message;
};

constexpr Explanation explanations[] = {
    {"INVALID_BODY", "A api recusou os dados da credencial."},
    {"CREDENTIAL_NOT_FOUND", "Credencial não encontrada. Veja `ombrivale credential ls`."},
    {"CREDENTIAL_INVALID", "Chave ou passphrase inválida."},
    {"CREDENTIALS_NOT_CONFIGURED", not_configured_message},
};

}  // namespace

Error explain(Error error) {
    const auto* refusal = error.find<api::connection::ApiError>();
    if (!refusal) return error;
    for (const Explanation& explanation : explanations) {
        if (refusal->code() == explanation.code) return Error::msg(explanation.message);
    }
    return error;
}

}  // namespace ombrivale::cli::credential
