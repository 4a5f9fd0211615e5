#pragma once

#include <concepts>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrivale {

// A typed error kind that callers branch on. The kind carries its own user-facing text; callers
// find it by type through any number of context messages added on top.
class ErrorKind {
public:
    virtual ~ErrorKind() = default;
    virtual std::string message() const = 0;
    virtual std::string debug() const = 0;
};

// An error value: a chain of messages from the outermost context to the innermost cause, with at
// most one typed kind at the bottom of the chain.
class [[nodiscard]] Error {
public:
    static Error msg(std::string text) { return Error(std::move(text), nullptr); }

    template <class Kind>
    static Error of(Kind kind) {
        auto held = std::make_shared<const Kind>(std::move(kind));
        std::string text = held->message();
        return Error(std::move(text), std::move(held));
    }

    // Adds a context message on top (it becomes the outermost message).
    Error context(std::string text) && {
        messages_.insert(messages_.begin(), std::move(text));
        return std::move(*this);
    }
    Error context(std::string text) const& { return Error(*this).context(std::move(text)); }

    template <class Kind>
    const Kind* find() const {
        return dynamic_cast<const Kind*>(kind_.get());
    }
    template <class Kind>
    bool is() const {
        return find<Kind>() != nullptr;
    }

    // Every message, outermost first, joined by ": ".
    std::string what() const {
        std::string out;
        for (const auto& m : messages_) {
            if (!out.empty()) out += ": ";
            out += m;
        }
        return out;
    }
    const std::string& outermost() const { return messages_.front(); }
    const std::string& innermost() const { return messages_.back(); }
    const std::vector<std::string>& messages() const { return messages_; }

private:
    Error(std::string text, std::shared_ptr<const ErrorKind> kind) : kind_(std::move(kind)) {
        messages_.push_back(std::move(text));
    }

    std::vector<std::string> messages_;
    std::shared_ptr<const ErrorKind> kind_;
};

// A value or the error that kept it from being made. A class of its own rather than a plain alias
// of `std::expected` so that it can be `[[nodiscard]]`: dropping an error unread does not compile.
// A call whose failure truly changes nothing says so with `std::ignore = ...` and a comment.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
public:
    using std::expected<T, Error>::expected;
    Result(std::expected<T, Error> base) : std::expected<T, Error>(std::move(base)) {}
};

inline std::unexpected<Error> fail(std::string text) { return std::unexpected(Error::msg(std::move(text))); }
inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }
template <class Kind>
    requires std::derived_from<Kind, ErrorKind>
std::unexpected<Error> fail(Kind kind) {
    return std::unexpected(Error::of(std::move(kind)));
}

namespace detail {
template <class T>
T take(std::expected<T, Error>&& r) {
    return std::move(*r);
}
inline void take(std::expected<void, Error>&&) {}
}  // namespace detail

}  // namespace ombrivale

// Unwraps a Result inside a function that itself returns a Result, returning the error early.
// GCC 12's std::expected has no and_then, so a statement expression keeps call sites flat.
#define OMB_TRY(expr)                                                                     \
    ({                                                                                    \
        auto&& omb_try_result_ = (expr);                                                  \
        if (!omb_try_result_) return std::unexpected(std::move(omb_try_result_).error()); \
        ::ombrivale::detail::take(std::move(omb_try_result_));                            \
    })

// Same, with a context message added on top of the error.
#define OMB_TRY_CTX(expr, ctx)                                                                         \
    ({                                                                                                 \
        auto&& omb_try_result_ = (expr);                                                               \
        if (!omb_try_result_) return std::unexpected(std::move(omb_try_result_).error().context(ctx)); \
        ::ombrivale::detail::take(std::move(omb_try_result_));                                         \
    })
