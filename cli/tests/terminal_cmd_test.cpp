#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "connect/exit_status.h"
#include "remote_shell/escape_filter.h"
#include "support/peer_process.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"
#include "support/test_certificates.h"
#include "support/wait.h"

namespace ombrivale::cli {
namespace {

namespace fs = std::filesystem;
using conversation::Outcome;
using nlohmann::json;
using ombrivale::testing::ConnectProxy;
using ombrivale::testing::PeerProcess;
using ombrivale::testing::read_file;
using ombrivale::testing::ScopedEnv;
using ombrivale::testing::TestCertificates;
using remote_shell::EscapeFilter;
using remote_shell::EscapeResult;
using Clock = std::chrono::steady_clock;

// ---- The escape filter and the exit status, without a process ------------------------------------

std::vector<unsigned char> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(RemoteShellEscapeFilter, HoldsATildeAtLineStartAndDisconnectsOnTildeDot) {
    const EscapeResult nothing{EscapeResult::Nothing{}};
    const EscapeResult disconnect{EscapeResult::Disconnect{}};
    const auto send = [](std::string_view text) { return EscapeResult{EscapeResult::Send{bytes(text)}}; };
    struct Case {
        const char* name;
        std::vector<std::string> reads;  // one feed each
        std::vector<EscapeResult> results;
    };
    const Case cases[] = {
        {"the very first keys", {"~."}, {disconnect}},
        {"after Enter, in one read: the whole read is dropped", {"ls\r~."}, {disconnect}},
        {"after a line feed, across reads", {"ls\n", "~", "."}, {send("ls\n"), nothing, disconnect}},
        {"mid-line the tilde is an ordinary key", {"a~."}, {send("a~.")}},
        {"another key after the held tilde goes out with it", {"~x"}, {send("~x")}},
        {"a second tilde is not held again", {"~~", "."}, {send("~~"), send(".")}},
        {"a held tilde waits for the next read", {"~", "x"}, {nothing, send("~x")}},
        {"Enter after a held tilde starts a new line", {"~\r", "~."}, {send("~\r"), disconnect}},
        {"empty input", {""}, {nothing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EscapeFilter filter;
        std::vector<EscapeResult> results;
        for (const std::string& read : c.reads) results.push_back(filter.feed(bytes(read)));
        EXPECT_EQ(results, c.results);
    }
}

TEST(TerminalAccessExitStatus, MapsTheOutcomeOntoTheStatusOrTheReason) {
    struct Case {
        const char* name;
        Outcome outcome;
        std::string status_or_error;
    };
    const Case cases[] = {
        {"the remote status", Outcome{.exit = 3, .output_seen = true}, "3"},
        {"only its low 8 bits", Outcome{.exit = 259, .output_seen = true}, "3"},
        {"-1", Outcome{.exit = -1, .output_seen = true}, "255"},
        {"a failure whose low bits are zero is still a failure", Outcome{.exit = 256, .output_seen = true}, "1"},
        {"a status with a refused logon after output", Outcome{.exit = 1, .output_seen = true, .logon_failed = true},
         "1"},
        {"no status, no reason", Outcome{}, "0"},
        {"a refused logon before any output", Outcome{.logon_failed = true}, "O alvo recusou a credencial."},
        {"a refused logon after output", Outcome{.output_seen = true, .logon_failed = true}, "0"},
        {"inactivity", Outcome{.reason = "IDLE", .output_seen = true},
         "Sessão encerrada por inatividade (60 min sem tráfego)."},
        {"a command the api did not authorize", Outcome{.reason = "COMMAND_MISMATCH"},
         "O agente recusou o comando: ele não bate com o que a api autorizou."},
        {"another reason", Outcome{.reason = "KILLED"}, "Sessão encerrada: KILLED."},
        {"an empty reason", Outcome{.reason = ""}, "Sessão encerrada: ."},
        {"a reason that would forge a line of ours", Outcome{.reason = "X\r\nSua sessão expirou"},
         "Sessão encerrada: X\\r\\nSua sessão expirou."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = terminal_access::exit_status(c.outcome);
        EXPECT_EQ(status ? std::to_string(*status) : status.error().what(), c.status_or_error);
    }
}

// ---- The real program --------------------------------------------------------------------------

struct Ran {
    int status = -1;  // the exit status; -1 when a signal ended the program
    int signal = 0;   // the signal that ended it, if one did
    std::string out;  // standard output, or everything the terminal showed
    std::string err;
    long peak_memory_kib = 0;  // the program's maximum resident set
};

std::string describe(const Ran& ran) {
    return "status " + std::to_string(ran.status) + "\nstdout: " + ran.out.substr(0, 2000) +
           "\nstderr: " + ran.err.substr(0, 2000);
}

// The program with standard input from a file and its output in pipes, as a script runs it; or
// with a fresh pseudo-terminal as its controlling terminal and all three standard streams, as a
// person at a terminal runs it.
class Program {
public:
    struct OnTerminal {
        std::uint16_t cols;
        std::uint16_t rows;
    };

    Program(const std::vector<std::string>& args, const fs::path& input) { start(args, input, std::nullopt); }
    Program(const std::vector<std::string>& args, OnTerminal size) { start(args, {}, size); }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {out_, err_, slave_})
            if (fd >= 0) ::close(fd);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits until `text` shows on standard output (the screen) past what earlier waits found.
    bool shows(std::string_view text) {
        const auto deadline = Clock::now() + testing::give_up_after;
        std::size_t found;
        while ((found = ran_.out.find(text, seen_)) == std::string::npos) {
            if (Clock::now() > deadline || !drain(100)) return false;
        }
        seen_ = found + text.size();
        return true;
    }
    void type(std::string_view keys) { ASSERT_TRUE(type_all(keys)); }
    // Like dragging the window's edge: the terminal sends SIGWINCH to the program.
    void resize(std::uint16_t cols, std::uint16_t rows) {
        winsize size{};
        size.ws_col = cols;
        size.ws_row = rows;
        ASSERT_EQ(::ioctl(out_, TIOCSWINSZ, &size), 0);
    }
    // Types all of `keys`, however long the program takes to read them; false when it stopped
    // reading for as long as a test waits for anything.
    bool type_all(std::string_view keys) {
        auto deadline = Clock::now() + testing::give_up_after;
        while (!keys.empty()) {
            pollfd terminal{out_, POLLOUT, 0};
            if (::poll(&terminal, 1, 100) > 0) {
                const ssize_t written = ::write(out_, keys.data(), keys.size());
                if (written > 0) {
                    keys.remove_prefix(static_cast<std::size_t>(written));
                    deadline = Clock::now() + testing::give_up_after;
                }
            }
            if (Clock::now() > deadline) return false;
        }
        return true;
    }
    void interrupt() { send(SIGINT); }
    void send(int signal) { ::kill(pid_, signal); }
    // The terminal's settings before the program started, and as the program left them.
    termios initial_settings() const { return initial_settings_; }
    termios terminal_settings() const {
        termios settings{};
        ::tcgetattr(slave_, &settings);
        return settings;
    }

    // Waits for the program to end and collects what it still wrote.
    Ran finish() {
        const auto deadline = Clock::now() + testing::give_up_after;
        int wait_status = 0;
        rusage usage{};
        while (::wait4(pid_, &wait_status, WNOHANG, &usage) == 0 && Clock::now() < deadline) drain(50);
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::wait4(pid_, &wait_status, 0, &usage);
        }
        ran_.peak_memory_kib = usage.ru_maxrss;
        pid_ = -1;
        while (drain(50) && ready_) {
        }
        ran_.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        ran_.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
        return std::move(ran_);
    }

private:
    void start(const std::vector<std::string>& args, const fs::path& input, std::optional<OnTerminal> terminal) {
        std::vector<std::string> argv_text{OMBRIVALE_EXE};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : argv_text) argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out[2] = {-1, -1}, err[2] = {-1, -1};
        if (terminal) {
            winsize size{};
            size.ws_col = terminal->cols;
            size.ws_row = terminal->rows;
            if (::openpty(&out_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
            ::fcntl(out_, F_SETFD, FD_CLOEXEC);
            ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
            ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
            ::tcgetattr(slave_, &initial_settings_);
        } else if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            if (terminal) {
                ::setsid();
                ::ioctl(slave_, TIOCSCTTY, 0);
                for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave_, fd);
            } else {
                const int in = ::open(input.c_str(), O_RDONLY);
                ::dup2(in, STDIN_FILENO);
                ::dup2(out[1], STDOUT_FILENO);
                ::dup2(err[1], STDERR_FILENO);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (terminal) return;  // the slave side stays open here, so its settings can be read at the end
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    // Reads whatever is ready; false once nothing is left open. `ready_` tells whether anything was.
    bool drain(int timeout_ms) {
        if (out_ < 0 && err_ < 0) return false;
        pollfd watched[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        ready_ = ::poll(watched, 2, timeout_ms) > 0;
        if (!ready_) return true;
        take(watched[0], out_, ran_.out);
        take(watched[1], err_, ran_.err);
        return true;
    }
    static void take(const pollfd& watched, int& fd, std::string& into) {
        if (fd < 0 || watched.revents == 0) return;
        std::array<char, 65536> buffer;
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            into.append(buffer.data(), static_cast<std::size_t>(n));
            return;
        }
        ::close(fd);  // end of output, or EIO once the terminal's last user is gone
        fd = -1;
    }

    pid_t pid_ = -1;
    int out_ = -1;  // standard output, or the terminal's master side
    int err_ = -1;
    int slave_ = -1;  // the terminal's slave side, kept open to read its settings
    termios initial_settings_{};
    bool ready_ = false;
    std::size_t seen_ = 0;
    Ran ran_;
};

// Two terminal accesses: one with a stored credential, one without.
json test_catalog() {
    const auto item = [](const char* id, const char* name) {
        return json{{"id", id}, {"name", name}, {"type", "terminal"}, {"online", true}, {"favorite", false}};
    };
    json shell = item("shell", "Servidor Linux");
    shell["credential"] = {{"id", "cred-1"}, {"username", "ana"}, {"domain", "ACME"}};
    return {{"items", {shell, item("bare", "Sem credencial")}}};
}

// `connect` to terminal accesses end to end: a login kept in the real keychain, the stand-in
// identity provider and service, and the stand-in gateway with its device agent playing the
// scenario the service names in each terminal token.
class TerminalCmdRealKeyring : public ombrivale::testing::SignedInStandIns {
protected:
    static void SetUpTestSuite() {
        SignedInStandIns::SetUpTestSuite();
        gateway_ = new PeerProcess("gateway.js");
    }
    static void TearDownTestSuite() {
        delete gateway_;
        gateway_ = nullptr;
        SignedInStandIns::TearDownTestSuite();
    }

    void SetUp() override {
        SignedInStandIns::SetUp();
        set_fixture({{"catalogs", {{"acme", test_catalog()}}}});
    }

    // What the agent plays for the next terminal tokens ("echo-shell", "exit:{...}", ...).
    static void play(const std::string& scenario) {
        service_->call("POST", "/__control/terminal",
                       {{"scenario", scenario}, {"gateway", "ws://127.0.0.1:" + std::to_string(gateway_->port())}});
    }

    static std::vector<std::string> connect_args(std::vector<std::string> rest) {
        std::vector<std::string> args{"connect"};
        args.insert(args.end(), rest.begin(), rest.end());
        args.insert(args.end(), {"--workspace", "acme"});
        return args;
    }
    Ran run(std::vector<std::string> rest, const fs::path& input = "/dev/null") {
        return Program(connect_args(std::move(rest)), input).finish();
    }

    // What the gateway recorded of the latest connection.
    static json last_session() {
        const json sessions = json::parse(gateway_->call("GET", "/__control/sessions"));
        return sessions.empty() ? json() : sessions.back();
    }
    // Waits until the latest connection's recording satisfies `ready`.
    template <class Ready>
    static json session_when(Ready ready) {
        json session = last_session();
        testing::wait_until([&] { return ready(session = last_session()); });
        return session;
    }
    // The frames the client sent, by kind name, in order.
    static std::vector<std::string> frame_kinds(const json& session) {
        std::vector<std::string> kinds;
        for (const json& frame : session["frames"]) kinds.push_back(frame["kind"].get<std::string>());
        return kinds;
    }
    // Everything the client sent in DATA frames.
    static std::string sent_text(const json& session) {
        std::string text;
        for (const json& frame : session["frames"])
            if (frame["kind"] == "DATA") text += frame.value("text", "");
        return text;
    }

    // The request bodies the service received at one kind of path ("/token", "/auth").
    static std::vector<json> requests_to(std::string_view suffix) {
        std::vector<json> bodies;
        for (const json& request : json::parse(service_->call("GET", "/__control/requests"))) {
            const std::string path = request["path"];
            if (path.starts_with("/api/v1/workspaces/acme/connections/") && path.ends_with(suffix))
                bodies.push_back(json::parse(request["body"].get<std::string>()));
        }
        return bodies;
    }
    static std::vector<std::string> reported_results() {
        std::vector<std::string> results;
        for (const json& body : requests_to("/auth")) results.push_back(body["resultCode"]);
        return results;
    }

    fs::path write_input(const std::string& content) const {
        const fs::path path = home_.path() / "input";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static PeerProcess* gateway_;
    ScopedEnv term_env_{"TERM", "xterm-stand-in"};
};

PeerProcess* TerminalCmdRealKeyring::gateway_ = nullptr;

// Printed before raw mode, so the terminal's own output processing still adds a carriage return.
std::string banner(std::string_view access_name) {
    return "conectado a '" + std::string(access_name) + "'. Escape: Enter, ~, . para sair.\r";
}

// What the stand-in shell echoes of the keys it received.
std::string echo_of(std::string_view keys) {
    std::string echo;
    for (const char key : keys) echo += key == '\r' ? std::string("\r\n") : std::string(1, key);
    return echo;
}

TEST_F(TerminalCmdRealKeyring, InteractiveShellRunsRawFollowsTheWindowAndEndsWithTheRemoteStatus) {
    play("echo-shell");
    Program program(connect_args({"Servidor Linux"}), Program::OnTerminal{100, 30});
    ASSERT_TRUE(program.shows(banner("Servidor Linux")));
    ASSERT_TRUE(program.shows("$ "));
    // Raw mode: keys leave one by one, without waiting for Enter, and Ctrl-C is a key, not a signal.
    program.type("ab\x03");
    ASSERT_TRUE(program.shows("ab\x03"));
    program.resize(120, 40);
    const json resized = session_when([](const json& s) { return !s["resizes"].empty(); });
    EXPECT_EQ(resized["resizes"], json::parse(R"([{"cols":120,"rows":40}])"));
    program.type("\rexit 3\r");
    const Ran ran = program.finish();

    EXPECT_EQ(ran.status, 3) << describe(ran);
    EXPECT_TRUE(ran.out.ends_with("\r\n[sessão encerrada: EXITED exit=Some(3)]\r\n")) << describe(ran);
    const termios settings = program.terminal_settings();
    EXPECT_TRUE((settings.c_lflag & ICANON) && (settings.c_lflag & ECHO) && (settings.c_lflag & ISIG))
        << "the terminal was left in raw mode";
    const json session = last_session();
    EXPECT_EQ(session["open"], json::parse(R"({"cols":100,"rows":30,"term":"xterm-stand-in","sealedCredential":)" +
                                           json(session["open"]["sealedCredential"]).dump() + "}"));
    EXPECT_EQ(session["logon"], json::parse(R"({"credentialId":"cred-1"})"));
    EXPECT_EQ(sent_text(session), "ab\x03\rexit 3\r");
    EXPECT_EQ(session["origin"], "ombrivale-desktop://app");
    EXPECT_EQ(session["errors"], json::array());
    EXPECT_EQ(reported_results(), std::vector<std::string>{"OK"});
}

TEST_F(TerminalCmdRealKeyring, TheLocalEscapeDisconnectsAndSendsOnlyWhatCameBefore) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // typed one after another, each once its echo shows
        std::string sent;
    };
    const Case cases[] = {
        {"as the very first keys", {"~."}, ""},
        {"after Enter", {"ls\r", "~."}, "ls\r"},
        {"a line and the escape in one read: the whole read is dropped", {"ls\r~."}, ""},
        {"a tilde mid-line is a key, and so is one followed by another key", {"a~.", "\r~x", "\r", "~."}, "a~.\r~x\r"},
    };
    play("echo-shell");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program(connect_args({"shell"}), Program::OnTerminal{80, 24});
        ASSERT_TRUE(program.shows(banner("Servidor Linux")));
        ASSERT_TRUE(program.shows("$ "));
        for (const std::string& keys : c.keys) {
            program.type(keys);
            // What went out comes back before the next keys are typed.
            if (!keys.ends_with("~.")) {
                ASSERT_TRUE(program.shows(echo_of(keys)));
            }
        }
        const Ran ran = program.finish();
        EXPECT_EQ(ran.status, 0) << describe(ran);
        EXPECT_TRUE(ran.out.ends_with("\r\n[desconectado pelo escape local]\r\n")) << describe(ran);
        EXPECT_EQ(sent_text(last_session()), c.sent);
    }
}

TEST_F(TerminalCmdRealKeyring, ASignalRestoresTheTerminalAndThenEndsTheProgramAsItWould) {
    play("echo-shell");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        Program program(connect_args({"shell"}), Program::OnTerminal{80, 24});
        ASSERT_TRUE(program.shows(banner("Servidor Linux")));
        ASSERT_TRUE(program.shows("$ "));
        program.send(signal);
        const Ran ran = program.finish();
        EXPECT_EQ(ran.signal, signal) << describe(ran);
        const termios before = program.initial_settings(), after = program.terminal_settings();
        EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal was left in raw mode";
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
    }
}

// The program's TCP connection to the gateway as the kernel sees it: bytes the gateway has not
// read, and bytes the program wrote that the gateway has not taken. -1 while there is none.
struct GatewayConnection {
    long unread_by_gateway = -1;
    long queued_by_program = -1;
};

GatewayConnection gateway_connection(std::uint16_t gateway_port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the header
    const auto port_of = [](const std::string& address) {
        return std::stoul(address.substr(address.find(':') + 1), nullptr, 16);
    };
    GatewayConnection connection;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (state != "01") continue;  // established only
        const long sending = std::stol(queues.substr(0, queues.find(':')), nullptr, 16);
        const long receiving = std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        if (port_of(local) == gateway_port) connection.unread_by_gateway = receiving;
        if (port_of(remote) == gateway_port) connection.queued_by_program = sending;
    }
    return connection;
}

// Waits until the gateway's socket is full of what it never read and the program's queue stays put:
// its sends can only wait now.
bool sends_are_stuck(std::uint16_t gateway_port) {
    const auto deadline = Clock::now() + testing::give_up_after;
    long previous = -1;
    int unchanged = 0;
    while (Clock::now() < deadline) {
        const GatewayConnection now = gateway_connection(gateway_port);
        const bool stuck = now.unread_by_gateway > 0 && now.queued_by_program > 0;
        unchanged = stuck && now.queued_by_program == previous ? unchanged + 1 : 0;
        if (unchanged == 3) return true;
        previous = now.queued_by_program;
    }
    return false;
}

TEST_F(TerminalCmdRealKeyring, TheEscapeStillWorksWhileAGatewayThatStoppedReadingHoldsASend) {
    play("stall");
    Program program(connect_args({"shell"}), Program::OnTerminal{80, 24});
    ASSERT_TRUE(program.shows("stalled\r\n"));
    // Twice what the socket buffers between the program and a gateway that reads nothing hold here
    // (about 4 MiB), so a send waits long before the escape, which comes after them all.
    ASSERT_TRUE(program.type_all(std::string(8u << 20, 'x') + "\r~.")) << "the program stopped reading the keys";
    const Ran ran = program.finish();
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_TRUE(ran.out.ends_with("\r\n[desconectado pelo escape local]\r\n")) << describe(ran);
    const termios settings = program.terminal_settings();
    EXPECT_TRUE(settings.c_lflag & ICANON) << "the terminal was left in raw mode";
}

TEST_F(TerminalCmdRealKeyring, CtrlCStillEndsAnExecutionWhoseGatewayStoppedReading) {
    play("stall");
    Program program(connect_args({"shell", "-c", "cat"}), "/dev/zero");
    ASSERT_TRUE(program.shows("stalled\r\n"));
    ASSERT_TRUE(sends_are_stuck(gateway_->port()));
    program.interrupt();
    const Ran ran = program.finish();
    EXPECT_EQ(ran.status, 130) << describe(ran);
    EXPECT_EQ(ran.err, "");
}

TEST_F(TerminalCmdRealKeyring, InteractiveClosingLinesAndStatuses) {
    struct Case {
        const char* name;
        std::string scenario;
        std::string closing;
        int status;
        std::string error;  // the last line, after the closing one
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"the gateway closes", "close", "[conexão encerrada pelo gateway]", 0, "", {"OK"}},
        {"the agent ends for inactivity",
         R"(exit:{"code":"IDLE"})",
         "[sessão encerrada: IDLE exit=None]",
         255,
         "Sessão encerrada por inatividade (60 min sem tráfego).",
         {}},
        {"an EXIT with neither key", "exit:{}", "[sessão encerrada:  exit=None]", 255, "Sessão encerrada: .", {}},
        {"a reason that would reorder or clear what follows is shown escaped",
         R"(exit:{"code":"X\u202eY\u001b[2J"})",
         "[sessão encerrada: X\\u202eY\\x1b[2J exit=None]",
         255,
         "Sessão encerrada: X\\u202eY\\x1b[2J.",
         {}},
        {"the device refuses the logon before any output",
         R"(exit:{"code":"LOGON_FAILED"})",
         "[sessão encerrada: LOGON_FAILED exit=None]",
         255,
         "O alvo recusou a credencial.",
         {"CREDENTIAL_REJECTED"}},
        {"a refusal after output is not reported",
         R"(exit-after-output:{"code":"LOGON_FAILED"})",
         "[sessão encerrada: LOGON_FAILED exit=None]",
         0,
         "",
         {"OK"}},
        {"a status of 256 is no success",
         R"(exit:{"code":"EXITED","exit":256})",
         "[sessão encerrada: EXITED exit=Some(256)]",
         1,
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_->call("POST", "/__control/reset");
        service_->call("POST", "/__control/fixture", {{"catalogs", {{"acme", test_catalog()}}}});
        play(c.scenario);
        const Ran ran = Program(connect_args({"shell"}), Program::OnTerminal{80, 24}).finish();
        EXPECT_EQ(ran.status, c.status) << describe(ran);
        const std::string expected_end = "\r\n" + c.closing + "\r\n" + (c.error.empty() ? "" : c.error + "\r\n");
        EXPECT_TRUE(ran.out.ends_with(expected_end)) << describe(ran);
        EXPECT_EQ(reported_results(), c.reports);
    }
}

TEST_F(TerminalCmdRealKeyring, AsksForATypedCredentialOnTheTerminal) {
    play("echo-shell");
    Program program(connect_args({"Sem credencial"}), Program::OnTerminal{80, 24});
    for (const auto& [prompt, answer] : {std::pair{"Usuário", "maria\r"}, {"Senha", "s3nh@\r"}, {"Guardar", "\r"}}) {
        ASSERT_TRUE(program.shows(prompt));
        program.type(answer);
    }
    ASSERT_TRUE(program.shows(banner("Sem credencial")));
    program.type("~.");
    const Ran ran = program.finish();
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_EQ(ran.out.find("s3nh@"), std::string::npos) << "the password was shown";
    const std::vector<json> tokens = requests_to("/token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0]["username"], "maria");
    EXPECT_EQ(tokens[0]["domain"], "");
    EXPECT_EQ(tokens[0]["password"], "s3nh@");
    EXPECT_EQ(tokens[0]["store"], true) << "Enter takes the default answer, yes";
    EXPECT_EQ(last_session()["logon"]["username"], "maria");
}

TEST_F(TerminalCmdRealKeyring, RefusesWithoutATerminalBeforeAskingTheService) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {"an interactive terminal needs one",
         {"shell"},
         "O terminal interativo precisa de um terminal (TTY). Para rodar um comando, use `ombrivale connect <acesso> "
         "-c '<comando>'`.\n"},
        {"a credential cannot be typed",
         {"bare", "-c", "echo oi"},
         "\"Sem credencial\" não tem credencial em uso: escolha uma guardada com `-l <usuário>` (veja `ombrivale "
         "credential ls`), guarde uma com `ombrivale credential set`, ou rode num terminal para digitá-la.\n"},
    };
    play("echo-shell");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = run(c.args);
        EXPECT_EQ(ran.status, 255);
        EXPECT_EQ(ran.err, c.err);
        EXPECT_EQ(ran.out, "");
    }
    EXPECT_TRUE(requests_to("/token").empty());
}

TEST_F(TerminalCmdRealKeyring, ExecutionKeepsTheStreamsApartAndForwardsStandardInput) {
    play("stderr");
    Ran ran = run({"shell", "-c", "anything"});
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_EQ(ran.out, "to stdout\nstdout again\n");
    EXPECT_EQ(ran.err, "to stderr\n");

    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> extra_args;
        std::string tty_key;
    };
    const Case cases[] = {
        {"a file on standard input", "linha 1\nlinha 2\n", {}, ""},
        {"an empty standard input", "", {}, ""},
        {"-t asks for a terminal of 80 by 24", "x", {"-t"}, R"(,"tty":true)"},
    };
    play("echo-shell");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"shell", "-c", "cat"};
        args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
        ran = run(args, write_input(c.input));
        EXPECT_EQ(ran.status, 0) << describe(ran);
        EXPECT_EQ(ran.out, c.input);
        EXPECT_EQ(ran.err, "");
        const json session = last_session();
        std::vector<std::string> kinds{"OPEN"};
        if (!c.input.empty()) kinds.push_back("DATA");
        kinds.push_back("STDIN_EOF");
        EXPECT_EQ(frame_kinds(session), kinds);
        EXPECT_EQ(session["frames"][0]["json"], R"({"cols":80,"rows":24,"term":"xterm-stand-in","sealedCredential":)" +
                                                    json(session["open"]["sealedCredential"]).dump() +
                                                    R"(,"command":"cat")" + c.tty_key + "}");
        EXPECT_EQ(session["errors"], json::array());
    }
}

// A user behind a company proxy: the gateway's WebSocket goes through the CONNECT tunnel of the
// proxy that https_proxy names, as the program's https requests do.
TEST_F(TerminalCmdRealKeyring, ACommandRunsThroughTheCompanyProxy) {
    const TestCertificates certificates;
    const PeerProcess tls_gateway("gateway.js", {"--tls-cert", certificates.certificate("trusted").string(),
                                                 "--tls-key", certificates.key("trusted").string()});
    // A name the program does not count as loopback, which the stand-in proxy takes to this machine.
    const std::string gateway_address = "gateway.localhost:" + std::to_string(tls_gateway.port());
    service_->call("POST", "/__control/terminal",
                   {{"scenario", "echo-shell"}, {"gateway", "wss://" + gateway_address}});
    const ConnectProxy proxy;
    const ScopedEnv roots("SSL_CERT_FILE", certificates.ca().string());
    const ScopedEnv proxy_env("https_proxy", proxy.base_url());

    const Ran ran = run({"shell", "-c", "echo via proxy"});
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_EQ(ran.out, "via proxy\n");
    EXPECT_EQ(proxy.tunnels(), std::vector<std::string>{gateway_address});
}

TEST_F(TerminalCmdRealKeyring, ExecutionEndsWithTheRemoteStatusOrTheReason) {
    struct Case {
        const char* name;
        std::string scenario;
        std::string command;
        int status;
        std::string err;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"the command's status", "echo-shell", "exit 3", 3, "", {"OK"}},
        {"a command the agent does not know", "echo-shell", "nada", 127, "stand-in: command not found: nada\n", {"OK"}},
        {"-1 as 255", R"(exit:{"code":"EXITED","exit":-1})", "x", 255, "", {"OK"}},
        {"256 is no success", R"(exit:{"code":"EXITED","exit":256})", "x", 1, "", {"OK"}},
        {"a status with a refused logon counts as output",
         R"(exit:{"code":"LOGON_FAILED","exit":1})",
         "x",
         1,
         "",
         {"OK"}},
        {"the device refuses the logon",
         R"(exit:{"code":"LOGON_FAILED"})",
         "x",
         255,
         "O alvo recusou a credencial.\n",
         {"CREDENTIAL_REJECTED"}},
        {"inactivity",
         R"(exit:{"code":"IDLE"})",
         "x",
         255,
         "Sessão encerrada por inatividade (60 min sem tráfego).\n",
         {}},
        {"an agent without execution mode",
         "no-confirm",
         "x",
         255,
         "O agente do device não confirmou o modo execução: atualize o agente do device.\n",
         {}},
        {"a second confirmation", "confirm-twice", "x", 255, "execução: confirmação repetida\n", {}},
        {"the gateway closes before EXIT", "close", "x", 255, "O canal fechou antes do fim da execução.\n", {"OK"}},
        {"the gateway closes right behind output, before EXIT",
         "close-behind-output",
         "x",
         255,
         "O canal fechou antes do fim da execução.\n",
         {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_->call("POST", "/__control/reset");
        service_->call("POST", "/__control/fixture", {{"catalogs", {{"acme", test_catalog()}}}});
        play(c.scenario);
        const Ran ran = run({"shell", "-c", c.command});
        EXPECT_EQ(ran.status, c.status) << describe(ran);
        EXPECT_EQ(ran.err, c.err);
        EXPECT_EQ(reported_results(), c.reports);
    }
}

TEST_F(TerminalCmdRealKeyring, CtrlCEndsTheExecutionAtOnceWithStatus130) {
    play("echo-shell");
    Program program(connect_args({"shell", "-c", "sleep"}), "/dev/null");
    ASSERT_TRUE(program.shows("started\n"));
    // The remote command never ends by itself: an end at all is the interrupt's.
    program.interrupt();
    const Ran ran = program.finish();
    EXPECT_EQ(ran.status, 130) << describe(ran);
    EXPECT_EQ(ran.out, "started\n");
    EXPECT_EQ(ran.err, "");
}

// After an execution whose logon the device refused, the session is renewed to report the refusal,
// while the thread that reads standard input still waits for more: an interrupt that comes to the
// process meanwhile waits there too, until the new token is saved.
TEST_F(TerminalCmdRealKeyring, AnInterruptDuringTheRenewalAfterAnExecutionWaitsForTheNewTokenToBeSaved) {
    play(R"(exit:{"code":"LOGON_FAILED"})");
    const fs::path input = home_.path() / "input";
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    // Kept open and never written: standard input neither ends nor brings anything.
    const int writer = ::open(input.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // The renewal before the connection goes through; the one after it waits.
    testing::HeldProviderAnswers held(*idp_, 1);
    Program program(connect_args({"shell", "-c", "x"}), input);
    ASSERT_TRUE(held.one_waits());
    program.interrupt();
    held.release();
    const Ran ran = program.finish();
    ::close(writer);
    EXPECT_EQ(ran.signal, SIGINT) << describe(ran);
    EXPECT_EQ(renewal_failure(), "");
}

std::string sha256_hex(std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        static constexpr char digits[] = "0123456789abcdef";
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xF];
    }
    return hex;
}

// Bytes that differ from frame to frame, so a lost, doubled or reordered chunk changes the digest.
std::string large_input(std::size_t size) {
    std::string data(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : data) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 24);
    }
    return data;
}

TEST_F(TerminalCmdRealKeyring, ALargeInputStreamsWhileTheLoopKeepsAnsweringAndCopyingOutput) {
    play("echo-shell");
    // The agent pings every 256 frames while it takes input: answers before the end of input show
    // that the loop still reads the channel while input is waiting to go out.
    std::string input = large_input(64u << 20);
    const std::string digest_line = sha256_hex(input) + " " + std::to_string(input.size()) + "\n";
    const fs::path input_file = write_input(input);
    // Released before the fork, whose copy of this process would otherwise count in the peak below.
    std::string().swap(input);
    Ran ran = run({"shell", "-c", "sha256"}, input_file);
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_EQ(ran.out, digest_line);
    // A file reads faster than the channel sends: without backpressure most of it would wait in memory.
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer's shadow memory and quarantine make the program's size say nothing of its reads.
    EXPECT_LT(ran.peak_memory_kib, 32 * 1024) << "standard input was read far ahead of the channel";
#endif
    const std::vector<std::string> kinds = frame_kinds(last_session());
    const auto end_of_input = std::find(kinds.begin(), kinds.end(), "STDIN_EOF");
    EXPECT_TRUE(std::find(kinds.begin(), end_of_input, "PONG") != end_of_input)
        << "no ping answered while input went out";

    // A command that echoes its input: output flows back while input still goes out.
    const std::string echoed = large_input(8u << 20);
    ran = run({"shell", "-c", "cat"}, write_input(echoed));
    EXPECT_EQ(ran.status, 0) << describe(ran);
    EXPECT_TRUE(ran.out == echoed) << "echoed " << ran.out.size() << " of " << echoed.size() << " bytes";
}

}  // namespace
}  // namespace ombrivale::cli
