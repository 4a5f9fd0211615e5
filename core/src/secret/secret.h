#pragma once

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrivale {

// Zeroes a plain container's whole allocation, not only the used part, then empties it: for
// secrets that had to pass through a library's own string (a request body, a typed password).
// Growing to the capacity first keeps every byte written inside the container's own elements.
template <class Storage>
void wipe_storage(Storage& storage) {
    storage.resize(storage.capacity());
    if (!storage.empty()) ::explicit_bzero(storage.data(), storage.size() * sizeof(typename Storage::value_type));
    storage.clear();
}

// Appends to a plain string so that growing leaves no copy behind: when the block is full the text
// moves to one at least twice as large, and the old block is wiped before it is released. For text
// that may hold a secret and arrives piece by piece (an answer body streaming in).
inline void append_wiping(std::string& text, std::string_view more) {
    if (more.size() > text.capacity() - text.size()) {
        std::string larger;
        larger.reserve(std::max(text.size() + more.size(), 2 * text.capacity()));
        larger.append(text);
        wipe_storage(text);
        text = std::move(larger);
    }
    text.append(more);
}

namespace detail {

// A buffer for secrets (refresh tokens, keys, serialised logins, passwords). It cannot be copied,
// it wipes its bytes when released and when another value is moved over it, and it never grows in
// place: a reallocation would leave the old block behind unwiped. It has no stream operator and no
// conversion to std::string, so a secret reaches a log line or a plain string only on purpose.
template <class Storage>
class Secret {
public:
    using value_type = typename Storage::value_type;

    Secret() = default;
    // `size` zero bytes, to be filled through data().
    explicit Secret(std::size_t size) : data_(size, value_type{}) {}
    explicit Secret(std::span<const value_type> copy) : data_(copy.begin(), copy.end()) {}
    explicit Secret(std::string_view copy)
        requires std::same_as<value_type, char>
        : data_(copy.begin(), copy.end()) {}

    // Takes over a buffer that a library filled (an encoder's output, a parser's copy); the caller
    // must not have grown it after the secret went in. The source is wiped, its inline buffer too.
    static Secret adopt(Storage&& storage) {
        Secret secret;
        secret.data_ = std::move(storage);
        wipe(storage);
        return secret;
    }

    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& other) noexcept : data_(std::move(other.data_)) { wipe(other.data_); }
    Secret& operator=(Secret&& other) noexcept {
        if (this != &other) {
            wipe(data_);
            data_ = std::move(other.data_);
            wipe(other.data_);
        }
        return *this;
    }
    ~Secret() { wipe(data_); }

    // Appends by moving into a new block of the exact size and wiping the old one.
    Secret& append(std::span<const value_type> more) {
        Storage grown;
        grown.reserve(data_.size() + more.size());
        grown.insert(grown.end(), data_.begin(), data_.end());
        grown.insert(grown.end(), more.begin(), more.end());
        wipe(data_);
        data_ = std::move(grown);
        return *this;
    }

    value_type* data() { return data_.data(); }
    const value_type* data() const { return data_.data(); }
    std::size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    std::span<const value_type> span() const { return {data_.data(), data_.size()}; }
    std::span<const unsigned char> bytes() const {
        return {reinterpret_cast<const unsigned char*>(data_.data()), data_.size()};
    }
    std::string_view view() const
        requires std::same_as<value_type, char>
    {
        return {data_.data(), data_.size()};
    }

private:
    static void wipe(Storage& storage) { wipe_storage(storage); }

    Storage data_;
};

}  // namespace detail

using SecretBytes = detail::Secret<std::vector<unsigned char>>;
// Text secrets; the bytes are not checked to be UTF-8.
using SecretString = detail::Secret<std::string>;

// Builds a secret text whose length is not known up front (a request body, a form), growing as
// `append_wiping` does; whatever it holds is wiped if it is dropped unfinished.
class SecretWriter {
public:
    SecretWriter() = default;
    explicit SecretWriter(std::size_t capacity) { text_.reserve(capacity); }
    ~SecretWriter() { wipe_storage(text_); }
    SecretWriter(const SecretWriter&) = delete;
    SecretWriter& operator=(const SecretWriter&) = delete;

    void append(std::string_view more) { append_wiping(text_, more); }
    void append(char c) { append(std::string_view(&c, 1)); }
    std::size_t size() const { return text_.size(); }

    SecretString finish() && { return SecretString::adopt(std::move(text_)); }

private:
    std::string text_;
};

}  // namespace ombrivale
