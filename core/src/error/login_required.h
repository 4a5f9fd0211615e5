#pragma once

#include "error/error.h"

namespace ombrivale {

// The user has to sign in again. Callers branch on this type, never on its text.
class LoginRequired final : public ErrorKind {
public:
    enum class Case { NotLoggedIn, Expired };

    explicit LoginRequired(Case c) : case_(c) {}
    static LoginRequired not_logged_in() { return LoginRequired(Case::NotLoggedIn); }
    static LoginRequired expired() { return LoginRequired(Case::Expired); }

    Case which() const { return case_; }

    std::string message() const override {
        return case_ == Case::NotLoggedIn
                   ? "Você não está logado. Rode `ombrivale login`."
                   : "Sua sessão expirou ou foi encerrada. Rode `ombrivale login` para entrar de novo.";
    }
    std::string debug() const override { return case_ == Case::NotLoggedIn ? "NotLoggedIn" : "Expired"; }

private:
    Case case_;
};

}  // namespace ombrivale
