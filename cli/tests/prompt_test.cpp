/*
 * Tests the terminal prompt in layers: decoding bytes into keys, the pure editors for a visible
 * line, a hidden secret, a list choice and a yes-or-no answer, the escape strings drawn for each,
 * and then whole prompts run in a forked child on a pseudo-terminal. The pure layers go through
 * `decode`, which runs bytes through a KeyDecoder and hands the keys to the editing functions, so
 * each table case is bytes in and state out. The terminal layer uses PromptProcess: a case waits
 * for text on the master side, checks that raw mode is on, types, and then compares the child's
 * returned text, its exit status and the slave's termios against those recorded before the fork.
 * The signal tests expect the child to die by the signal it was sent, with the terminal settings
 * put back and nothing typed ever echoed.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "identity/token_rotation.h"
#include "local_tty/raw_mode.h"
#include "platform/signal_owner.h"
#include "prompt/editing.h"
#include "prompt/keys.h"
#include "prompt/prompt.h"
#include "prompt/screen.h"
#include "support/wait.h"

namespace ombrivale::prompt {
namespace {

// ---- Key decoding ---------------------------------------------------------------------------

// Feeds the bytes one by one, as the terminal reader does; `silence` reports a pause at the end.
std::vector<Key> decode(std::string_view bytes, bool silence = false) {
    // A fresh decoder for each call, so bytes held back by one case never leak into the next.
    KeyDecoder decoder;
    std::vector<Key> keys;
    // `feed` yields a key only once a character or sequence is complete, so the bytes of a
    // multi-byte character or of an escape sequence before its last byte produce nothing.
    for (char byte : bytes)
        if (auto key = decoder.feed(static_cast<unsigned char>(byte))) keys.push_back(*key);
    // `flush` stands for the reader's pause: per the cases below, a held lone Escape or an
    // unfinished sequence becomes Escape, and an unfinished UTF-8 character is dropped.
    if (silence)
        if (auto key = decoder.flush()) keys.push_back(*key);
    return keys;
}

TEST(PromptKeys, TurnsTerminalBytesIntoKeys) {
    using enum KeyCode;
    struct Case {
        const char* name;
        std::string_view bytes;
        bool silence;
        std::vector<Key> expected;
    };
    // A trailing lone ESC with no silence yields no key, so only `flush` ever turns it into
    // Escape; "\x1bx" yields Escape alone and the x is not delivered as a character.
    const Case cases[] = {
        {"printable text", "a1 ", false, {char_key("a"), char_key("1"), char_key(" ")}},
        {"multi-byte characters",
         "ção€😀",
         false,
         {char_key("ç"), char_key("ã"), char_key("o"), char_key("€"), char_key("😀")}},
        {"arrows, CSI form", "\x1b[A\x1b[B\x1b[C\x1b[D", false, {key(Up), key(Down), key(Right), key(Left)}},
        {"arrows and home/end, SS3 form", "\x1bOA\x1bOD\x1bOH\x1bOF", false, {key(Up), key(Left), key(Home), key(End)}},
        {"home, end and delete, every numbering",
         "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1b[3~",
         false,
         {key(Home), key(End), key(Home), key(End), key(Home), key(End), key(Delete)}},
        {"modifiers do not change the key", "\x1b[1;5C\x1b[3;2~", false, {key(Right), key(Delete)}},
        {"unknown sequences are dropped whole", "\x1b[15~\x1b[200~x\x1bOPy", false, {char_key("x"), char_key("y")}},
        {"control keys",
         "\r\n\x03\x7f\x08\x15",
         false,
         {key(Enter), key(Enter), key(Interrupt), key(Backspace), key(Backspace), key(KillLine)}},
        {"other control bytes mean nothing", "\x01\x04\x1a\tq", false, {char_key("q")}},
        {"a lone Escape shows itself by the silence", "\x1b", true, {key(Escape)}},
        {"without the silence it is still held", "\x1b", false, {}},
        {"an unfinished sequence before silence is an Escape", "\x1b[", true, {key(Escape)}},
        {"Escape with another key at once (Alt)", "\x1bx", false, {key(Escape)}},
        {"ill-formed UTF-8 is dropped, the next byte starts afresh",
         "\xff\xc3x\xed\xa0\x80y\xc0\xafz",
         false,
         {char_key("x"), char_key("y"), char_key("z")}},
        {"an unfinished character before silence is dropped", "a\xe2\x82", true, {char_key("a")}},
    };
    for (const Case& c : cases) {
        // One loop runs every case, so the trace puts the failing case's name into the failure
        // message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes, c.silence), c.expected);
    }
}

// ---- Line editing ---------------------------------------------------------------------------

TEST(PromptLine, EditsAtTheCursorByWholeCharacters) {
    // `cursor` is a byte offset, not a character count: "joão" is 5 bytes, Left moves from 5 to 4,
    // Backspace removes the 2-byte ã, and that leaves "joo" with the cursor at 2.
    struct Case {
        const char* name;
        std::string_view initial;
        std::string_view typed;
        std::string_view text;
        std::size_t cursor;
    };
    // Worked example for delete: in "ação", Home gives 0 and Right gives 1, then Delete removes
    // the 2-byte ç, which leaves "aão" with the cursor still at 1.
    const Case cases[] = {
        {"typing appends to the initial text", "DOM\\", "ana", "DOM\\ana", 7},
        {"left then insert", "joao", "\x1b[D\x1b[DX", "joXao", 3},
        {"left and backspace step over a whole character", "joão", "\x1b[D\x7f", "joo", 2},
        {"right stops at the end", "ab", "\x1b[D\x1b[C\x1b[C\x1b[Cc", "abc", 3},
        {"left stops at the start", "ab", "\x1b[D\x1b[D\x1b[Dc", "cab", 1},
        {"home and end", "bc", "\x1b[Ha\x1b[Fd", "abcd", 4},
        {"delete takes the character under the cursor", "ação", "\x1b[H\x1b[C\x1b[3~", "aão", 1},
        {"delete at the end does nothing", "ab", "\x1b[3~", "ab", 2},
        {"backspace at the start does nothing", "ab", "\x1b[H\x7f", "ab", 0},
        {"Ctrl-U clears what precedes the cursor", "EMPRESA\\jose", "\x1b[D\x1b[D\x1b[D\x1b[D\x15", "jose", 0},
        {"up and down change nothing", "ab", "\x1b[A\x1b[B", "ab", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor starts at the end of the initial text, counted in bytes.
        Line line{std::string(c.initial), c.initial.size()};
        // No case types Enter, so every key must leave the line Editing; allow_empty plays no part
        // here.
        for (const Key& k : decode(c.typed)) EXPECT_EQ(edit_line(line, k, false), Outcome::Editing);
        // Text and cursor are compared together, so a wrong cursor fails even when the text is
        // right.
        EXPECT_EQ(line, (Line{std::string(c.text), c.cursor}));
    }
}

// The same first key goes to both editors, so the visible and the hidden prompt must agree on
// Enter, Escape and Ctrl-C, including the refusal of an empty line.
TEST(PromptLine, EnterAndCancelKeysEndTheLine) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view typed;
        bool allow_empty;
        Outcome expected;
    };
    const Case cases[] = {
        {"enter submits text", "a", "\r", false, Outcome::Submitted},
        {"enter on an empty line is refused", "", "\r", false, Outcome::Editing},
        {"enter on an empty line, where allowed", "", "\r", true, Outcome::Submitted},
        {"escape cancels", "a", "\x1b", false, Outcome::Cancelled},
        {"Ctrl-C cancels", "a", "\x03", false, Outcome::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line line{std::string(c.text), c.text.size()};
        // Silence is reported so that a lone Escape is emitted; `.at(0)` throws rather than reads
        // past the end if no key comes out.
        EXPECT_EQ(edit_line(line, decode(c.typed, true).at(0), c.allow_empty), c.expected);
        SecretString hidden(c.text);
        EXPECT_EQ(edit_hidden(hidden, decode(c.typed, true).at(0), c.allow_empty), c.expected);
    }
}

// The hidden editor has no cursor: it only appends or erases at the end, and Backspace takes a
// whole character, so "senhã" loses both bytes of ã.
TEST(PromptHidden, AppendsAndErasesAtTheEndOnly) {
    struct Case {
        const char* name;
        std::string_view typed;
        std::string_view text;
    };
    // Literals are split after "\x7f" and "\x15" because a hex escape runs on through any
    // following hex digits, so "\x7fa" would be one out-of-range character rather than two.
    const Case cases[] = {
        {"typing", "s3cr3t", "s3cr3t"},
        {"backspace takes a whole character", "senhã\x7f", "senh"},
        {"backspace on nothing",
         "\x7f"
         "a",
         "a"},
        {"Ctrl-U clears",
         "abc\x15"
         "d",
         "d"},
        {"cursor keys are ignored", "ab\x1b[D\x1b[Hc\x1b[3~", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecretString text;
        for (const Key& k : decode(c.typed)) EXPECT_EQ(edit_hidden(text, k, false), Outcome::Editing);
        EXPECT_EQ(text.view(), c.text);
    }
}

// ---- Choice and yes-or-no -------------------------------------------------------------------

TEST(PromptChoice, MovesWrapsAndScrolls) {
    // A Choice compares as {selected index, first visible index}, e.g. {2, 1} means item 2 is
    // selected and the window starts at item 1.
    struct Case {
        const char* name;
        std::size_t count;
        std::size_t visible;
        std::size_t initial;
        std::string_view typed;
        Choice expected;
    };
    // Worked example: with 5 items and a 2-row window, "jj" from {0, 0} selects 2, which falls
    // below rows 0 to 1, so the window moves to start at 1. Likewise "kkk" from 4 goes 4, 3, 2, 1,
    // and the window start follows 3, 2, 1.
    const Case cases[] = {
        {"arrows", 3, 10, 0, "\x1b[B\x1b[B\x1b[A", {1, 0}},
        {"j and k", 3, 10, 0, "jjk", {1, 0}},
        {"up from the first wraps to the last", 3, 10, 0, "k", {2, 0}},
        {"down from the last wraps to the first", 3, 10, 2, "j", {0, 0}},
        {"other keys do nothing", 3, 10, 1, "x\x1b[C\x1b[D", {1, 0}},
        {"the window follows the selection down", 5, 2, 0, "jj", {2, 1}},
        {"and back up", 5, 2, 4, "kkk", {1, 1}},
        {"wrapping to the last shows the bottom of the list", 5, 2, 0, "k", {4, 3}},
        {"wrapping to the first shows the top", 5, 2, 4, "j", {0, 0}},
        {"an initial item below the window scrolls it", 5, 2, 3, "", {3, 2}},
        {"an initial item past the end is the last", 3, 10, 7, "", {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `initial_choice` clamps and scrolls at once: 7 of 3 items becomes 2, and item 3 with a
        // 2-row window puts the window start at 2.
        Choice choice = initial_choice(c.initial, c.count, c.visible);
        for (const Key& k : decode(c.typed)) EXPECT_EQ(move_choice(choice, k, c.count, c.visible), Outcome::Editing);
        EXPECT_EQ(choice, c.expected);
    }
    // A default Choice is enough here: Enter submits, and Escape or Ctrl-C cancel, whatever is
    // selected.
    Choice choice;
    EXPECT_EQ(move_choice(choice, key(KeyCode::Enter), 3, 10), Outcome::Submitted);
    EXPECT_EQ(move_choice(choice, key(KeyCode::Escape), 3, 10), Outcome::Cancelled);
    EXPECT_EQ(move_choice(choice, key(KeyCode::Interrupt), 3, 10), Outcome::Cancelled);
}

// Both s and y mean yes, in either case, and an empty Answer is the result for any key that gives
// no answer.
TEST(PromptAnswer, TakesLettersAndTheDefault) {
    struct Case {
        const char* name;
        std::string_view typed;
        std::optional<bool> default_answer;
        Answer expected;
    };
    const Case cases[] = {
        {"s", "s", std::nullopt, {Outcome::Submitted, true}},
        {"S", "S", false, {Outcome::Submitted, true}},
        {"y", "y", std::nullopt, {Outcome::Submitted, true}},
        {"n", "n", true, {Outcome::Submitted, false}},
        {"N", "N", std::nullopt, {Outcome::Submitted, false}},
        {"enter takes the default yes", "\r", true, {Outcome::Submitted, true}},
        {"enter takes the default no", "\r", false, {Outcome::Submitted, false}},
        {"enter without a default is no answer", "\r", std::nullopt, {}},
        {"other letters are no answer", "x", true, {}},
        {"escape cancels", "\x1b", true, {Outcome::Cancelled, false}},
        {"Ctrl-C cancels", "\x03", true, {Outcome::Cancelled, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Silence is reported so that a lone Escape reaches `answer`.
        EXPECT_EQ(answer(decode(c.typed, true).at(0), c.default_answer), c.expected);
    }
}

// ---- Drawing --------------------------------------------------------------------------------

TEST(PromptScreen, DrawsPlainTextWithCursorMovesOnly) {
    // Each redraw starts with a carriage return to column 0 and ends with erase-to-end-of-line, so
    // a shorter line clears what a longer one left. With the cursor at the end, no move follows.
    EXPECT_EQ(draw_line("Usuário", Line{"joão", 5}), "\rUsuário: joão\x1b[K");
    // Two characters (three bytes) follow the cursor.
    EXPECT_EQ(draw_line("Usuário", Line{"joão", 2}), "\rUsuário: joão\x1b[K\x1b[2D");
    // Only the label is drawn for a hidden prompt; nothing typed is ever part of it.
    EXPECT_EQ(draw_hidden("Senha"), "Senha: ");
    // The capital letter marks the default, and both letters stay lower case when there is none.
    EXPECT_EQ(draw_question("Guardar?", std::nullopt), "Guardar? [s/n] ");
    EXPECT_EQ(draw_question("Guardar?", true), "Guardar? [S/n] ");
    EXPECT_EQ(draw_question("Guardar?", false), "Guardar? [s/N] ");
}

TEST(PromptScreen, ListShowsTheWindowCutToTheWidth) {
    const std::vector<std::string> items{"um", "dois", "três longo demais", "quatro"};
    // Two rows are visible: the Choice {2, 1} shows items 1 and 2, the selected one is marked with
    // "> " and the others are indented, and the long item is cut short to fit the width.
    ListView view{"Escolha", items, 2, 10};
    EXPECT_EQ(draw_list(view, Choice{2, 1}), "Escolha\r\n  dois\r\n> três lo");
    // The height is the title line plus the two visible rows.
    EXPECT_EQ(list_height(view), 3u);
    // Erasing moves up height minus one lines from the last row and clears to the end of the
    // screen.
    EXPECT_EQ(erase_list(view), "\r\x1b[2A\x1b[J");
    // The final answer replaces the list: "title: item" when one was chosen, the title alone when
    // none was, and each ends with a line break.
    EXPECT_EQ(draw_chosen(view, 3), "\r\x1b[2A\x1b[JEscolha: quatro\r\n");
    EXPECT_EQ(draw_chosen(view, std::nullopt), "\r\x1b[2A\x1b[JEscolha\r\n");
}

// Every control byte, including the two-byte UTF-8 form of a C1 control, must come out as
// backslash-escape text in the label, the line, the question and the list, so text from the
// service never reaches the terminal as a command.
TEST(PromptScreen, ControlCharactersFromTheServiceAreDrawnAsVisibleEscapes) {
    // A name that would retitle the window, clear the screen and start a forged line.
    const std::string hostile = "a\x1b]0;x\x07\x1b[2J\r\nb\xc2\x9b";
    // With the cursor after 'a', all of the escaped text except its first character lies after the
    // cursor, and since it is all ASCII, that is shown.size() - 1 columns to move back.
    const std::string shown = "a\\x1b]0;x\\x07\\x1b[2J\\r\\nb\\u009b";
    // The cursor moves back over the escaped text, as drawn.
    EXPECT_EQ(draw_line("Usuário", Line{hostile, 1}),
              "\rUsuário: " + shown + "\x1b[K\x1b[" + std::to_string(shown.size() - 1) + "D");
    EXPECT_EQ(draw_hidden("Senha de " + hostile), "Senha de " + shown + ": ");
    EXPECT_EQ(draw_question(hostile, true), shown + " [S/n] ");
    const std::vector<std::string> items{hostile};
    // A width of 200 is wide enough that nothing is cut, so the whole escaped text shows.
    ListView view{hostile, items, 1, 200};
    EXPECT_EQ(draw_list(view, Choice{0, 0}), shown + "\r\n> " + shown);
    // With one visible row, erasing moves up a single line.
    EXPECT_EQ(draw_chosen(view, 0), "\r\x1b[1A\x1b[J" + shown + ": " + shown + "\r\n");
}

// ---- Through a pseudo-terminal --------------------------------------------------------------

// Where the child's standard input comes from.
enum class Stdin { Terminal, DevNull, NoTerminalAtAll };

// Flattens every flag field and each control character into text, so a mismatch prints which field
// differs, and the comparison never touches padding bytes.
std::string settings_text(const termios& t) {
    std::string out = std::to_string(t.c_iflag) + "/" + std::to_string(t.c_oflag) + "/" + std::to_string(t.c_cflag) +
                      "/" + std::to_string(t.c_lflag) + "/";
    for (cc_t c : t.c_cc) out += std::to_string(c) + ",";
    return out;
}

template <class T>
std::string describe(const Result<T>& result) {
    // Encodes a prompt's Result as text the child can send through the pipe: "error:" plus the
    // message, or "ok:" plus the value in a form chosen by its type.
    if (!result) return "error:" + result.error().what();
    if constexpr (std::is_same_v<T, SecretString>)
        return "ok:" + std::string(result->view());
    else if constexpr (std::is_same_v<T, bool>)
        return *result ? "ok:true" : "ok:false";
    else if constexpr (std::is_same_v<T, std::string>)
        return "ok:" + *result;
    else
        return "ok:" + std::to_string(*result);
}

// Runs a prompt in a child process whose controlling terminal is a fresh pseudo-terminal, as a
// person at a terminal would run the program, its signals owned as the program owns them. The test
// types on the master side, reads what the prompt draws there, and keeps the slave open so the
// terminal's settings outlive the child.
class PromptProcess {
public:
    // Order matters: the pseudo-terminal and the pre-fork termios come first, then a close-on-exec
    // pipe for the result, then the fork. The child branch never returns, and the parent keeps
    // only the pipe's read end.
    explicit PromptProcess(std::function<std::string()> body, Stdin input = Stdin::Terminal) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        // A fixed 24x80 window size gives the prompt a known width to draw against.
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
        // Recorded before the child can touch the terminal, as the reference the restored settings
        // must equal.
        before_ = settings();
        int result[2];
        if (::pipe2(result, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) run_child(body, input, result[1]);
        ::close(result[1]);
        // With the parent's write end closed, reading the pipe sees end of file as soon as the
        // child exits.
        result_ = result[0];
    }

    ~PromptProcess() {
        // A test that stops early on a failed ASSERT still kills and reaps its child; finish()
        // sets pid_ to -1 so this is skipped afterwards.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // Descriptors already closed are -1 and are skipped.
        for (int fd : {master_, slave_, result_})
            if (fd >= 0) ::close(fd);
    }

    // Waits until the screen shows the text.
    bool shows(std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + testing::give_up_after;
        // The screen buffer holds all output since the start, so text that was already shown
        // matches again at once, and a step that waits for it returns immediately.
        while (screen_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Each read waits at most 100 ms, so the deadline is checked regularly.
            read_screen(100);
        }
        return true;
    }

    void type(std::string_view bytes) {
        // An ASSERT in a helper only leaves this function; the test goes on, but it is marked
        // failed.
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void hang_up() {
        ::close(master_);
        master_ = -1;
    }
    void send(int signal) { ::kill(pid_, signal); }

    termios settings() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    const termios& before() const { return before_; }
    const std::string& screen() const { return screen_; }

    // What the prompt returned, and the child's wait status.
    struct Ended {
        std::string result;
        int status = 0;
    };
    // Collects the result until end of file, a read error, or 5 seconds with no data, then kills
    // and reaps the child and drains whatever is left on the screen.
    Ended finish() {
        Ended ended;
        pollfd watched{result_, POLLIN, 0};
        char buffer[256];
        while (::poll(&watched, 1, 5000) > 0) {
            ssize_t n = ::read(result_, buffer, sizeof buffer);
            // Zero means the child's end closed, which normally happens when it exits.
            if (n <= 0) break;
            ended.result.append(buffer, static_cast<std::size_t>(n));
        }
        ::kill(pid_, SIGKILL);  // a no-op for a child that ended; stops one that hangs
        ::waitpid(pid_, &ended.status, 0);
        pid_ = -1;
        // A zero timeout reads only what is already buffered and stops as soon as nothing is left.
        while (master_ >= 0 && read_screen(0)) {
        }
        return ended;
    }

private:
    // The child restores default handling for SIGINT and SIGTERM so the signal tests can see death
    // by signal, then starts a new session with no controlling terminal. TIOCSCTTY makes the slave
    // its controlling terminal, except in the NoTerminalAtAll case, where opening /dev/tty must
    // fail.
    [[noreturn]] void run_child(const std::function<std::string()>& body, Stdin input, int result) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGHUP, SIG_IGN);  // a hang-up must reach the prompt as a failed read
        ::setsid();
        if (input != Stdin::NoTerminalAtAll) ::ioctl(slave_, TIOCSCTTY, 0);
        // With DevNull, standard input is not the terminal, but the slave is still the controlling
        // terminal, so the prompt has to find it without standard input.
        int in = input == Stdin::Terminal ? slave_ : ::open("/dev/null", O_RDONLY);
        ::dup2(in, STDIN_FILENO);
        ::dup2(slave_, STDOUT_FILENO);
        ::dup2(slave_, STDERR_FILENO);
        ::close(master_);
        // Exit code 3 marks a failure to own the signals, and the test's exit check reports it.
        if (!platform::own_signals(platform::SignalReception::waited)) ::_exit(3);
        std::string outcome = body();
        // The child exits 0 only if the whole result reached the pipe.
        ssize_t written = ::write(result, outcome.data(), outcome.size());
        ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }

    // Returns false on timeout, on a read error or on end of file, which lets callers use it as a
    // loop condition.
    bool read_screen(int timeout_ms) {
        pollfd watched{master_, POLLIN, 0};
        if (::poll(&watched, 1, timeout_ms) <= 0) return false;
        char buffer[1024];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        screen_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    int result_ = -1;
    pid_t pid_ = -1;
    termios before_{};
    std::string screen_;
};

// The items share prefixes and differ in case, so step texts such as "> servidor 2" or "> Serviço"
// each match exactly one line.
const std::vector<std::string> kAccesses{
    "Servidor (terminal, id a1)",
    "servidor 2 (área de trabalho, id b2)",
    "Serviço (aplicação, id c3)",
};

// One step waits until `wait_for` is on screen, then types `type`.
struct Step {
    std::string_view wait_for;
    std::string_view type;
};

struct PtyCase {
    const char* name;
    std::function<std::string()> prompt;
    std::vector<Step> steps;
    std::string expected;
    std::string_view final_screen = {};  // shown once the prompt is answered, when not empty
    std::string_view never_shown = {};   // never on screen, when not empty
    Stdin input = Stdin::Terminal;
};

// For each step: wait, check raw mode, type. Then the returned text, a clean exit and restored
// termios are checked, along with the optional screen texts.
void run_pty_case(const PtyCase& c) {
    SCOPED_TRACE(c.name);
    PromptProcess child(c.prompt, c.input);
    for (const Step& step : c.steps) {
        ASSERT_TRUE(child.shows(step.wait_for)) << "screen: " << child.screen();
        // Raw mode is on while the prompt waits: nothing the person types is echoed by the terminal.
        EXPECT_EQ(child.settings().c_lflag & (ECHO | ICANON | ISIG), 0u);
        child.type(step.type);
    }
    PromptProcess::Ended ended = child.finish();
    EXPECT_EQ(ended.result, c.expected);
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0);
    // The settings after the prompt must equal the ones recorded before the fork, field by field.
    EXPECT_EQ(settings_text(child.settings()), settings_text(child.before()));
    if (!c.final_screen.empty()) {
        EXPECT_NE(child.screen().find(c.final_screen), std::string::npos) << child.screen();
    }
    if (!c.never_shown.empty()) {
        EXPECT_EQ(child.screen().find(c.never_shown), std::string::npos) << child.screen();
    }
}

TEST(PromptOnTerminal, AnswersAndRestoresTheTerminal) {
    // The chooser's title is shared by the two select cases so that their final lines can be
    // matched.
    const std::string chooser = "Mais de um acesso corresponde a \"serv\"";
    // Worked example for the first case: Down selects 1, j selects 2, k goes back to 1, and Enter
    // returns "ok:1". The final screen replaces the list with "title: chosen item".
    const PtyCase cases[] = {
        {"select with arrows and j/k",
         [&] { return describe(select(chooser, kAccesses)); },
         {{"> Servidor (terminal, id a1)", "\x1b[B"},
          {"> servidor 2", "j"},
          {"> Serviço", "k"},
          {"> servidor 2", "\r"}},
         "ok:1",
         "Mais de um acesso corresponde a \"serv\": servidor 2 (área de trabalho, id b2)"},
        {"select from an initial item, wrapping",
         [&] { return describe(select(chooser, kAccesses, 2)); },
         {{"> Serviço", "\x1b[A\x1b[A\x1b[A\r"}},
         "ok:2"},
        {"input edits its initial text",
         [] { return describe(input("Usuário (DOMÍNIO\\usuário)", "EMPRESA\\jose")); },
         {{"Usuário (DOMÍNIO\\usuário): EMPRESA\\jose", "\x1b[D\x1b[D\x1b[D\x1b[D\x15\x1b[F!\r"}},
         "ok:jose!"},
        {"input refuses an empty answer",
         [] { return describe(input("Usuário")); },
         {{"Usuário: ", "\rana\r"}},
         "ok:ana"},
        {"input accepts an empty answer where allowed",
         [] { return describe(input("Nome", "", Empty::Accepted)); },
         {{"Nome: ", "\r"}},
         "ok:"},
        {"password is never echoed",
         [] { return describe(password("Senha de EMPRESA\\jose")); },
         {{"Senha de EMPRESA\\jose: ", "\rs3cr3t\x7fT\r"}},
         "ok:s3cr3T",
         "",
         "s3cr3"},
        {"password accepts an empty answer where allowed",
         [] { return describe(password("Passphrase da chave (Enter se não tiver)", Empty::Accepted)); },
         {{"Passphrase da chave (Enter se não tiver): ", "\r"}},
         "ok:"},
        {"confirm takes its default",
         [] { return describe(confirm("Guardar esta credencial?", true)); },
         {{"Guardar esta credencial? [S/n] ", "\r"}},
         "ok:true",
         "[S/n] sim"},
        {"confirm without a default waits for a letter",
         [] { return describe(confirm("Atualizar a credencial guardada?", std::nullopt)); },
         {{"Atualizar a credencial guardada? [s/n] ", "\rn"}},
         "ok:false",
         "[s/n] não"},
        {"standard input redirected: the prompt reads the controlling terminal",
         [] { return describe(input("Usuário")); },
         {{"Usuário: ", "ana\r"}},
         "ok:ana",
         "",
         "",
         Stdin::DevNull},
    };
    // Each case runs in its own child and pseudo-terminal.
    for (const PtyCase& c : cases) run_pty_case(c);
}

// Every cancel returns the same error text, and the terminal must still be restored. With no
// controlling terminal at all, the error carries the system's message for opening /dev/tty, and no
// step is taken.
TEST(PromptOnTerminal, CancelledOrFailedPromptsReturnTheirErrorAndRestoreTheTerminal) {
    const PtyCase cases[] = {
        {"select cancelled with Escape",
         [] { return describe(select("Escolha", kAccesses)); },
         {{"> Servidor", "\x1b"}},
         "error:Operação cancelada."},
        {"input cancelled with Ctrl-C",
         [] { return describe(input("Usuário", "ana")); },
         {{"Usuário: ana", "\x03"}},
         "error:Operação cancelada."},
        {"password cancelled with Escape, what was typed dropped",
         [] { return describe(password("Senha")); },
         {{"Senha: ", "segredo\x1b"}},
         "error:Operação cancelada.",
         "",
         "segredo"},
        {"confirm cancelled with Ctrl-C",
         [] { return describe(confirm("Guardar?", true)); },
         {{"Guardar? [S/n] ", "\x03"}},
         "error:Operação cancelada."},
        {"no terminal at all",
         [] { return describe(password("Senha")); },
         {},
         "error:Sem terminal (TTY) para perguntar: /dev/tty: No such device or address",
         "",
         "",
         Stdin::NoTerminalAtAll},
    };
    for (const PtyCase& c : cases) run_pty_case(c);
}

// Hanging up the master makes the prompt's read fail; the child, ignoring SIGHUP, returns that as
// an error and exits normally.
TEST(PromptOnTerminal, TerminalHangingUpEndsThePromptWithAnError) {
    PromptProcess child([] { return describe(input("Usuário")); });
    ASSERT_TRUE(child.shows("Usuário: ")) << child.screen();
    child.hang_up();
    PromptProcess::Ended ended = child.finish();
    EXPECT_EQ(ended.result, "error:O terminal fechou antes da resposta.");
}

// The text typed before the signal must never be echoed, the pipe stays empty, and the child dies
// by that same signal after putting the terminal back.
TEST(PromptOnTerminal, SignalWhilePromptingRestoresTheTerminalThenEndsTheProcess) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        PromptProcess child([] { return describe(password("Senha")); });
        ASSERT_TRUE(child.shows("Senha: ")) << child.screen();
        child.type("meio");
        child.send(signal);
        PromptProcess::Ended ended = child.finish();
        EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal) << ended.status;
        EXPECT_EQ(ended.result, "");
        EXPECT_EQ(settings_text(child.settings()), settings_text(child.before()));
        EXPECT_EQ(child.screen().find("meio"), std::string::npos);
    }
}

// The terminal's raw mode and a session renewal ask the same owner of the signals, in whichever
// order they begin and end: a signal puts the terminal back and ends the program, once the renewal
// is saved when one is under way.
TEST(RawModeOnTerminal, ASignalPutsTheTerminalBackWhateverRenewalCameAndWent) {
    // Either the renewal begins after raw mode and is still under way when the signal comes, or it
    // begins before raw mode and ends before the signal.
    struct Case {
        const char* name;
        bool during_the_renewal;
    } cases[] = {
        {"raw mode, then a renewal, the signal during it", true},
        {"a renewal, raw mode, the renewal over, then the signal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptProcess child([during = c.during_the_renewal]() -> std::string {
            std::optional<identity::TokenRotation> rotation;
            // In the second order, the renewal begins before raw mode is entered.
            if (!during) rotation.emplace(*identity::TokenRotation::begin());
            auto raw = cli::local_tty::RawMode::enter(STDIN_FILENO, cli::local_tty::RawOutput::Untranslated);
            if (!raw) return "error:" + raw.error().what();
            if (during) rotation.emplace(*identity::TokenRotation::begin());
            // In the second order, the renewal ends while raw mode is still on, so the signal
            // comes with only raw mode active.
            if (!during) rotation.reset();
            // "ready" tells the test that raw mode and the renewal are in place.
            [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, "ready\r\n", 7);
            char key = 0;
            // The child blocks here, and the signal arrives during this read.
            [[maybe_unused]] const auto read = ::read(STDIN_FILENO, &key, 1);
            rotation.reset();
            return "survived";
        });
        ASSERT_TRUE(child.shows("ready")) << child.screen();
        child.send(SIGTERM);
        // While a renewal is under way, the expected notice appears and the child does not die at
        // once. Typing x lets the blocked read return, so the renewal is reset, and only then does
        // the child die by SIGTERM.
        if (c.during_the_renewal) {
            ASSERT_TRUE(child.shows("Aguarde: salvando a sessão renovada antes de sair.")) << child.screen();
            child.type("x");
        }
        PromptProcess::Ended ended = child.finish();
        EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGTERM) << ended.status;
        EXPECT_EQ(ended.result, "");
        // In both orders, the terminal is put back before the process ends.
        EXPECT_EQ(settings_text(child.settings()), settings_text(child.before()));
    }
}

}  // namespace
}  // namespace ombrivale::prompt
