#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrivale::prompt {

enum class KeyCode : std::uint8_t {
    Char,  // one printable character, its UTF-8 bytes in Key::text
    Enter,
    Escape,
    Interrupt,  // Ctrl-C: raw mode turns the interrupt character into a key
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Backspace,
    Delete,
    KillLine,  // Ctrl-U
};

struct Key {
    KeyCode code = KeyCode::Char;
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;

    std::string_view text() const { return {bytes.data(), size}; }
    bool operator==(const Key&) const = default;
};

Key char_key(std::string_view utf8);
Key key(KeyCode code);

// Overwrites a key that may hold a typed secret character.
void wipe(Key& key);

// Turns the bytes a terminal sends in raw mode into keys, one byte at a time, so that a reader can
// stop right after the key that ends a prompt and leave what follows for the next one. Escape
// sequences and multi-byte characters are held until complete; a lone Escape only shows itself by
// the silence after it, which the reader reports with flush().
class KeyDecoder {
public:
    KeyDecoder() = default;
    KeyDecoder(const KeyDecoder&) = delete;
    KeyDecoder& operator=(const KeyDecoder&) = delete;
    ~KeyDecoder();

    std::optional<Key> feed(unsigned char byte);
    // No further byte came soon enough: what is held becomes a key, or is dropped.
    std::optional<Key> flush();
    bool holding() const { return size_ > 0; }

private:
    std::optional<Key> start(unsigned char byte);
    std::optional<Key> continue_escape(unsigned char byte);
    std::optional<Key> continue_utf8(unsigned char byte);
    void hold(unsigned char byte);
    void reset();

    // Long enough for the sequences we map ("\x1b[1;5H" and the like); longer ones are cut short.
    std::array<unsigned char, 8> held_{};
    std::size_t size_ = 0;
    std::size_t utf8_length_ = 0;
};

}  // namespace ombrivale::prompt
