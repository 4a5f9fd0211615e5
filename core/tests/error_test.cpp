/*
 * Checks the Error type and its try macros. A failure built from an ErrorKind keeps that kind
 * while contexts wrap it, and what() joins the contexts outermost first with ": ". OMB_TRY passes
 * values out of successful results, both void and non-void.
 */
#include <gtest/gtest.h>

#include "error/error.h"
#include "error/login_required.h"

namespace ombrivale {
namespace {

// A second kind, so that is<> can be shown to answer false for a kind the error does not hold.
struct Other final : ErrorKind {
    std::string message() const override { return "outra"; }
    std::string debug() const override { return "Other"; }
};

Result<int> expired() { return fail(LoginRequired::expired()); }

Result<int> wrapped_twice() {
    // On failure the macro returns early from this function with the context added; on success it
    // yields the int.
    int value = OMB_TRY_CTX(expired(), "carregando o catálogo");
    return value + 1;
}

Result<int> outer() {
    int value = OMB_TRY_CTX(wrapped_twice(), "abrindo a conexão");
    return value;
}

Result<void> nothing_wrong() { return {}; }

Result<int> passes_through() {
    OMB_TRY(nothing_wrong());
    // 21 passes through and is doubled to 42, the value the test expects.
    int doubled = OMB_TRY(Result<int>(21)) * 2;
    return doubled;
}

TEST(ErrorTest, KindIsFoundThroughAnyNumberOfContexts) {
    auto r = outer();
    ASSERT_FALSE(r);
    const auto* kind = r.error().find<LoginRequired>();
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->which(), LoginRequired::Case::Expired);
    EXPECT_FALSE(r.error().is<Other>());
    EXPECT_EQ(r.error().outermost(), "abrindo a conexão");
    EXPECT_EQ(r.error().what(),
              "abrindo a conexão: carregando o catálogo: Sua sessão expirou ou foi encerrada. Rode `ombrivale login` "
              "para entrar de novo.");
}

TEST(ErrorTest, PlainMessageHasNoKind) {
    Error e = Error::msg("falhou").context("lendo");
    EXPECT_FALSE(e.is<LoginRequired>());
    EXPECT_EQ(e.what(), "lendo: falhou");
    EXPECT_EQ(e.innermost(), "falhou");
}

TEST(ErrorTest, TryPassesValuesAndVoidThrough) {
    auto r = passes_through();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 42);
}

TEST(ErrorTest, LoginRequiredTextsAndDebugForms) {
    EXPECT_EQ(LoginRequired::not_logged_in().message(), "Você não está logado. Rode `ombrivale login`.");
    EXPECT_EQ(LoginRequired::not_logged_in().debug(), "NotLoggedIn");
    EXPECT_EQ(LoginRequired::expired().debug(), "Expired");
}

}  // namespace
}  // namespace ombrivale
