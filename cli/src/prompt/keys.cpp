#include "prompt/keys.h"

#include <string.h>  // explicit_bzero

#include <algorithm>

#include "text/utf8.h"

namespace ombrivale::prompt {

namespace {

constexpr unsigned char kEscape = 0x1b;

std::optional<Key> control_key(unsigned char byte) {
    switch (byte) {
        case '\r':
        case '\n': return key(KeyCode::Enter);
        case 0x03: return key(KeyCode::Interrupt);
        case 0x08:
        case 0x7f: return key(KeyCode::Backspace);
        case 0x15: return key(KeyCode::KillLine);
        default: return std::nullopt;  // other control characters mean nothing to a prompt
    }
}

std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

std::optional<Key> final_key(unsigned char final_byte) {
    switch (final_byte) {
        case 'A': return key(KeyCode::Up);
        case 'B': return key(KeyCode::Down);
        case 'C': return key(KeyCode::Right);
        case 'D': return key(KeyCode::Left);
        case 'H': return key(KeyCode::Home);
        case 'F': return key(KeyCode::End);
        default: return std::nullopt;
    }
}

// "\x1b[<n>~" and "\x1b[<n>;<modifiers>~": terminals disagree on which numbers Home and End are.
std::optional<Key> tilde_key(std::string_view parameters) {
    std::string_view number = parameters.substr(0, parameters.find(';'));
    if (number == "1" || number == "7") return key(KeyCode::Home);
    if (number == "4" || number == "8") return key(KeyCode::End);
    if (number == "3") return key(KeyCode::Delete);
    return std::nullopt;
}

}  // namespace

Key char_key(std::string_view utf8) {
    Key k;
    k.size = static_cast<std::uint8_t>(std::min(utf8.size(), k.bytes.size()));
    std::copy_n(utf8.begin(), k.size, k.bytes.begin());
    return k;
}

Key key(KeyCode code) {
    Key k;
    k.code = code;
    return k;
}

void wipe(Key& key) { ::explicit_bzero(&key, sizeof key); }

KeyDecoder::~KeyDecoder() { reset(); }

std::optional<Key> KeyDecoder::feed(unsigned char byte) {
    if (size_ == 0) return start(byte);
    if (held_[0] == kEscape) return continue_escape(byte);
    return continue_utf8(byte);
}

std::optional<Key> KeyDecoder::flush() {
    bool escape = size_ > 0 && held_[0] == kEscape;
    reset();
    if (escape) return key(KeyCode::Escape);
    return std::nullopt;  // an unfinished character is dropped
}

std::optional<Key> KeyDecoder::start(unsigned char byte) {
    if (byte == kEscape) {
        hold(byte);
        return std::nullopt;
    }
    if (byte < 0x20 || byte == 0x7f) return control_key(byte);
    if (byte < 0x80) return char_key(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    utf8_length_ = utf8_length(byte);
    if (utf8_length_ > 0) hold(byte);
    return std::nullopt;
}

std::optional<Key> KeyDecoder::continue_escape(unsigned char byte) {
    if (size_ == 1) {
        if (byte == '[' || byte == 'O') {
            hold(byte);
            return std::nullopt;
        }
        // Escape followed at once by another key (Alt held down): still an Escape, which ends the
        // prompt, so the other key no longer matters.
        reset();
        return key(KeyCode::Escape);
    }
    if (held_[1] == 'O') {
        reset();
        return final_key(byte);
    }
    if (byte >= 0x20 && byte <= 0x3f) {  // parameter and intermediate bytes of a control sequence
        hold(byte);
        return std::nullopt;
    }
    std::string_view parameters(reinterpret_cast<const char*>(held_.data()) + 2, size_ - 2);
    std::optional<Key> mapped;
    if (byte == '~')
        mapped = tilde_key(parameters);
    else if (byte >= 0x40 && byte <= 0x7e)
        mapped = final_key(byte);
    else {
        reset();
        return start(byte);  // a broken sequence: the byte starts afresh
    }
    reset();
    return mapped;
}

std::optional<Key> KeyDecoder::continue_utf8(unsigned char byte) {
    if ((byte & 0xc0) != 0x80) {
        reset();
        return start(byte);
    }
    hold(byte);
    if (size_ < utf8_length_) return std::nullopt;
    std::string_view character(reinterpret_cast<const char*>(held_.data()), size_);
    std::optional<Key> result;
    if (text::is_utf8(character)) result = char_key(character);
    reset();
    return result;
}

void KeyDecoder::hold(unsigned char byte) {
    // An overlong control sequence is consumed to its end, but only its first bytes are kept.
    if (size_ < held_.size()) held_[size_] = byte;
    size_ = std::min(size_ + 1, held_.size());
}

void KeyDecoder::reset() {
    ::explicit_bzero(held_.data(), held_.size());
    size_ = 0;
    utf8_length_ = 0;
}

}  // namespace ombrivale::prompt
