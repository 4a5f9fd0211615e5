// ombrivale-app itself, against the stand-in identity provider and service: the self-test (on a
// Wayland desktop as well, where a window goes only once its frames are answered), the start-up
// update install, one instance per user, a signal or a quit while the login is renewed, a libcurl
// that cannot be opened and a bad configuration. No run may pass on a warning of the views.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "config/data_dir.h"
#include "identity/stored.h"
#include "local_state/state_file.h"
#include "rules/qml_warning.h"
#include "support/needed_libraries.h"
#include "support/program_run.h"
#include "support/signed_in_stand_ins.h"
#include "support/temp_env.h"
#include "support/wait.h"
#include "update/version_info.h"
#include "vault/vault.h"

extern char** environ;

namespace ombrivale::desktop {
namespace {

namespace fs = std::filesystem;

// A program running in the background (the application, or a server of the test's), stopped and
// reaped when the test ends. Its output goes to `log` when one is given; `passed`, when given,
// becomes its descriptor 3.
class Running {
public:
    explicit Running(std::vector<std::string> words, const fs::path& log = {}, int passed = -1) {
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (!log.empty()) {
            posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            posix_spawn_file_actions_adddup2(&files, 1, 2);
        }
        if (passed >= 0) posix_spawn_file_actions_adddup2(&files, passed, 3);
        EXPECT_EQ(::posix_spawnp(&pid_, argv[0], &files, nullptr, argv.data(), environ), 0) << words[0];
        posix_spawn_file_actions_destroy(&files);
    }
    ~Running() {
        if (pid_ < 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    bool running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

// The lines of what the application wrote that carry a warning of the views, as its recorder marks
// them.
std::string qml_warnings_in(const std::string& output) {
    std::istringstream lines(output);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(qml_warning_mark) != std::string::npos) found += line + "\n";
    }
    return found;
}

// Whether the instance listening on `socket` answers a hand-off without a link. It reads one only
// once its window is loaded, which on a loaded machine under the sanitizers can take longer than a
// second start waits for an instance that does not answer.
bool answers(const fs::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
    char reply[8] = {};
    pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::write(fd, "\n", 1) == 1 &&
        ::poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(testing::give_up_after).count())) == 1 &&
        ::read(fd, reply, sizeof reply - 1) > 0;
    ::close(fd);
    return answered && std::string(reply) == "ok\n";
}

class AppRealKeyring : public testing::SignedInStandIns {
protected:
    void SetUp() override {
        SignedInStandIns::SetUp();
        ASSERT_TRUE(local_state::set_current_workspace("acme"));
    }

    // What the application started in the background wrote: its views must not have warned.
    void TearDown() override {
        if (fs::exists(app_log_)) {
            const std::string written = testing::read_file(app_log_);
            EXPECT_EQ(qml_warnings_in(written), "") << written;
        }
        SignedInStandIns::TearDown();
    }

    testing::ProgramRun app(std::vector<std::string> args) {
        auto run = testing::run_program(OMBRIVALE_APP, args, home_.path());
        EXPECT_EQ(qml_warnings_in(run.err), "") << testing::describe(run);
        return run;
    }

    fs::path data_dir() { return ombrivale::data_dir().value(); }

    // A build staged earlier for an older version than this one: a normal start removes it.
    fs::path stage_an_older_build() {
        const fs::path pending = data_dir() / "update-pending.json";
        std::ofstream(pending) << R"({"platform":")" << update::platform_key
                               << R"(","path":"/nowhere.squashfs","version":"0.0.1","sha256":"00","signature":"AA=="})";
        return pending;
    }

    testing::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
    testing::ScopedEnv renderer_{"QT_QUICK_BACKEND", "software"};
    testing::ScopedEnv runtime_dir_{"XDG_RUNTIME_DIR", (home_.path() / "run").string()};
    const fs::path app_log_ = home_.path() / "app.log";
};

TEST_F(AppRealKeyring, TheSelfTestCountsTheCatalogOfTheStoredLogin) {
    const auto run = app({"--smoke"});
    EXPECT_EQ(run.status, 0) << testing::describe(run);
    // acme's five accesses, the two favourites also in their own section.
    EXPECT_EQ(run.out, "ready 7\n");
}

TEST_F(AppRealKeyring, TheSelfTestWithoutALogin) {
    ASSERT_TRUE(vault::clear(*keychain_));
    const auto run = app({"--smoke"});
    EXPECT_EQ(run.status, 1) << testing::describe(run);
    EXPECT_EQ(run.out, "smoke: sem login\n");
}

TEST_F(AppRealKeyring, OnlyANormalStartInstallsAStagedBuild) {
    const fs::path pending = stage_an_older_build();
    ASSERT_EQ(app({"--smoke"}).status, 0);
    EXPECT_TRUE(fs::exists(pending));

    fs::create_directories(home_.path() / "run");
    Running normal({OMBRIVALE_APP}, app_log_);
    EXPECT_TRUE(testing::wait_until([&] { return !fs::exists(pending); }));
}

TEST_F(AppRealKeyring, ASecondStartHandsItsLinkToTheFirstAndEnds) {
    fs::create_directories(home_.path() / "run");
    fs::permissions(home_.path() / "run", fs::perms::owner_all);
    Running first({OMBRIVALE_APP}, app_log_);
    const fs::path socket = home_.path() / "run" / "ombrivale" / "ombrivale-app.socket";
    ASSERT_TRUE(testing::wait_until([&] { return fs::exists(socket); }));
    ASSERT_TRUE(answers(socket));

    const auto second = app({"ombrivale://connect/acme/erp-app"});
    EXPECT_EQ(second.status, 0) << testing::describe(second);
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(first.running());
}

// The application renews the stored login as it starts: a SIGTERM meanwhile (the desktop session
// ending, say) waits until the provider's answer is saved, then ends it as it would have.
TEST_F(AppRealKeyring, ASignalDuringARenewalEndsTheApplicationOnlyOnceTheNewTokenIsSaved) {
    fs::create_directories(home_.path() / "run");
    testing::HeldProviderAnswers held(*idp_);
    testing::StartedProgram application(OMBRIVALE_APP, {}, home_.path());
    ASSERT_TRUE(held.one_waits());
    application.send(SIGTERM);
    held.release();
    const auto ended = application.finish();
    EXPECT_EQ(ended.signal, SIGTERM) << testing::describe(ended);
    EXPECT_EQ(qml_warnings_in(ended.err), "");
    EXPECT_EQ(renewal_failure(), "");
}

// libcurl is opened at the first request: when that fails nothing was sent, and the loader's own
// words say what is broken, not the provider's silence.
TEST_F(AppRealKeyring, ALibcurlThatCannotBeOpenedIsShownInTheLoadersWords) {
    const testing::TempDir libraries;
    std::ofstream(libraries.path() / "libcurl.so.4") << "not a library";
    const testing::ScopedEnv library_path("LD_LIBRARY_PATH", libraries.path().string());
    const auto run = app({"--smoke"});
    EXPECT_EQ(run.status, 1) << testing::describe(run);
    EXPECT_TRUE(
        run.out.starts_with("smoke: erro: não foi possível carregar libcurl.so.4: " + libraries.path().string()))
        << run.out;
}

// The first line written to `fd`, or nothing if none comes in time.
std::string line_from(int fd) {
    std::string line;
    const auto give_up = std::chrono::steady_clock::now() + testing::give_up_after;
    for (char c = 0;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
        pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1 || ::read(fd, &c, 1) != 1)
            return {};
        if (c == '\n') return line;
        line += c;
    }
}

// An X server of the test's own (Xvfb), its display in `display_`.
class AppOnXRealKeyring : public AppRealKeyring {
protected:
    void SetUp() override {
        AppRealKeyring::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(runtime_dir_path_);
        fs::permissions(runtime_dir_path_, fs::perms::owner_all);
        int display_fds[2];
        ASSERT_EQ(::pipe2(display_fds, O_CLOEXEC), 0);
        x_server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24",
                                                   "-nolisten", "tcp"},
                          log_, display_fds[1]);
        ::close(display_fds[1]);
        const std::string display = line_from(display_fds[0]);
        ::close(display_fds[0]);
        ASSERT_FALSE(display.empty()) << testing::read_file(log_);
        display_ = ":" + display;
    }

    void TearDown() override {
        x_server_.reset();
        AppRealKeyring::TearDown();
    }

    const fs::path runtime_dir_path_ = home_.path() / "run";
    const fs::path log_ = home_.path() / "desktop.log";
    std::string display_;
    std::optional<Running> x_server_;
};

// The application renews the stored login as it starts; the user quits it (Ctrl+Q) while the
// renewal waits for the provider's answer.
class QuitDuringARenewalRealKeyring : public AppOnXRealKeyring {
protected:
    // Whether the application waits for the renewal's save on its way out, its window gone.
    bool quit_waits_for_the_renewal(testing::StartedProgram& application) {
        const testing::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
        const testing::ScopedEnv display("DISPLAY", display_);
        const fs::path tool_output = home_.path() / "xdotool";
        fs::create_directories(tool_output);
        const auto xdotool = [&](const std::vector<std::string>& args) {
            return testing::run_program("/usr/bin/xdotool", args, tool_output);
        };
        std::string window;
        const bool shown = testing::wait_until([&] {
            window = xdotool({"search", "--onlyvisible", "--name", "^Ombrivale$"}).out;
            window = window.substr(0, window.find('\n'));
            return !window.empty();
        });
        if (!shown || xdotool({"windowfocus", "--sync", window}).status != 0 || xdotool({"key", "ctrl+q"}).status != 0)
            return false;
        const fs::path log = data_dir() / "ombrivale.log";
        return testing::wait_until([&] {
                   return testing::read_file(log).find("aguardando a renovação da sessão em curso antes de sair") !=
                          std::string::npos;
               }) &&
               !application.ended();
    }

    testing::StartedProgram start() {
        const testing::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
        const testing::ScopedEnv display("DISPLAY", display_);
        return testing::StartedProgram(OMBRIVALE_APP, {}, home_.path());
    }

    const fs::path instance_folder_ = runtime_dir_path_ / "ombrivale";
};

// The application ends only once the new token is saved; meanwhile a new start, or a link, is not
// handed to the window that is gone: the place of the only instance is free.
TEST_F(QuitDuringARenewalRealKeyring, EndsOnlyOnceTheNewTokenIsSavedAndLeavesItsPlaceAtOnce) {
    testing::HeldProviderAnswers held(*idp_);
    testing::StartedProgram application = start();
    ASSERT_TRUE(held.one_waits());
    ASSERT_TRUE(quit_waits_for_the_renewal(application));
    EXPECT_FALSE(fs::exists(instance_folder_ / "ombrivale-app.lock"));
    EXPECT_FALSE(fs::exists(instance_folder_ / "ombrivale-app.socket"));
    held.release();
    const auto ended = application.finish();
    EXPECT_EQ(ended.status, 0) << testing::describe(ended);
    EXPECT_EQ(qml_warnings_in(ended.err), "");
    EXPECT_EQ(renewal_failure(), "");
}

// A provider that does not answer: the first signal waits with the quit, and says so; a second one
// ends the wait and the application at once, where only SIGKILL could.
TEST_F(QuitDuringARenewalRealKeyring, ASecondSignalEndsTheWait) {
    testing::HeldProviderAnswers held(*idp_);
    testing::StartedProgram application = start();
    ASSERT_TRUE(held.one_waits());
    ASSERT_TRUE(quit_waits_for_the_renewal(application));
    application.send(SIGTERM);
    ASSERT_TRUE(testing::wait_until([&] {
        return testing::read_file(home_.path() / "stderr").find("Aguarde: salvando a sessão renovada antes de sair.") !=
               std::string::npos;
    }));
    application.send(SIGTERM);
    const auto ended = application.finish();
    EXPECT_EQ(ended.signal, SIGTERM) << testing::describe(ended);
    EXPECT_NE(testing::read_file(data_dir() / "ombrivale.log")
                  .find("WARN ombrivale_core::platform: o programa foi interrompido no meio da renovação da sessão"),
              std::string::npos);
}

// A Wayland desktop of the test's own: weston, on an X server of its own for the keyboard and
// pointer that every desktop's seat has. Weston's headless back end has no seat, and Qt 6.4's
// Wayland client then crashes on its first text field.
class AppOnWaylandRealKeyring : public AppOnXRealKeyring {
protected:
    void SetUp() override {
        AppOnXRealKeyring::SetUp();
        if (HasFatalFailure()) return;
        const testing::ScopedEnv x_display("DISPLAY", display_);
        compositor_.emplace(std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman",
                                                     "--no-config", "--idle-time=0", "--socket=" + socket_},
                            log_);
        ASSERT_TRUE(testing::wait_until([&] { return fs::exists(runtime_dir_path_ / socket_); }))
            << testing::read_file(log_);
    }

    void TearDown() override {
        compositor_.reset();
        AppOnXRealKeyring::TearDown();
    }

    // What a client started while it lives meets: this compositor, and no X server; its protocol
    // trace goes to its standard error.
    struct Client {
        explicit Client(const std::string& socket) : display("WAYLAND_DISPLAY", socket) {}
        testing::ScopedEnv platform{"QT_QPA_PLATFORM", "wayland"};
        testing::ScopedEnv display;
        testing::ScopedEnv no_x{"DISPLAY", std::nullopt};
        testing::ScopedEnv trace{"WAYLAND_DEBUG", "client"};
    };

    const std::string socket_ = "ombrivale-test";
    std::optional<Running> compositor_;
};

// The lines of a Wayland client's standard error that are not its protocol trace.
std::string beside_the_trace(const std::string& err) {
    std::istringstream lines(err);
    std::string others;
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("[")) others += line + "\n";
    return others;
}

// Whether every window's surface went only once the compositor had answered each frame the window
// asked it for, and at least one went: Qt 6.4's Wayland client ends a frame callback from two
// threads without a lock between them, and aborted now and then when the answer came while the
// surface went.
bool each_window_went_with_its_frames_answered(const std::string& trace) {
    static const std::regex given_a_role(
        R"(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\))");
    static const std::regex asked(R"(-> wl_surface@(\d+)\.frame\(new id wl_callback@(\d+)\))");
    static const std::regex answered(R"(\] wl_callback@(\d+)\.done\()");
    static const std::regex went(R"(-> wl_surface@(\d+)\.destroy\(\))");
    std::istringstream lines(trace);
    // The frame each window's surface awaits, by surface; an empty text once answered.
    std::map<std::string, std::string> awaited;
    bool one_went = false;
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, given_a_role)) {
            awaited[match[1]] = "";
        } else if (std::regex_search(line, match, asked)) {
            if (const auto window = awaited.find(match[1]); window != awaited.end()) window->second = match[2];
        } else if (std::regex_search(line, match, answered)) {
            for (auto& [surface, frame] : awaited)
                if (frame == match[1]) frame.clear();
        } else if (std::regex_search(line, match, went)) {
            const auto window = awaited.find(match[1]);
            if (window == awaited.end()) continue;
            if (!window->second.empty()) return false;
            awaited.erase(window);
            one_went = true;
        }
    }
    return one_went;
}

// Whether the window has taken in that the compositor made it the active one: it acknowledges the
// configuration that says so once it has, and only the active window takes the keys.
bool activation_applied(const std::string& trace) {
    static const std::regex activated(R"(\] xdg_toplevel@\d+\.configure\(\d+, \d+, array\[[1-9])");
    static const std::regex acknowledged(R"(-> xdg_surface@\d+\.ack_configure\()");
    std::istringstream lines(trace);
    bool told = false;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, activated))
            told = true;
        else if (told && std::regex_search(line, acknowledged))
            return true;
    }
    return false;
}

TEST_F(AppOnWaylandRealKeyring, TheSelfTestRunsNatively) {
    const Client client(socket_);
    const auto run = app({"--smoke"});
    EXPECT_EQ(run.status, 0) << testing::describe(run);
    EXPECT_EQ(run.out, "ready 7\n");
    // The main window went up as one of the compositor's own windows...
    EXPECT_TRUE(std::regex_search(run.err, std::regex(R"(-> xdg_toplevel@\d+\.set_title\("Ombrivale"\))")));
    // ...and the program wrote nothing else: no QML or Qt warning.
    EXPECT_EQ(beside_the_trace(run.err), "");
}

// How the window goes while the sign-in's spinner turns, and how Qt Quick draws it.
struct Departure {
    const char* name;
    // Ctrl+Q quits; Ctrl+W closes the window, the last one, which quits too.
    const char* key;
    // The scene graph's back end: its software renderer, or by default OpenGL (Mesa's llvmpipe).
    std::optional<std::string> backend;
    // The basic loop draws on the GUI thread; the threaded one, the default with a graphics card,
    // on a render thread of the window's own.
    const char* render_loop;
};

void PrintTo(const Departure& departure, std::ostream* out) { *out << departure.name; }

class SpinningAppOnWaylandRealKeyring : public AppOnWaylandRealKeyring,
                                        public ::testing::WithParamInterface<Departure> {};

// The spinner asks for a frame after every frame it draws, so one is on its way to the compositor
// at nearly every moment; under the threaded render loop the render thread draws them by itself,
// without the window being asked for an update in between. The window goes once the compositor has
// answered the last, and draws none after it.
TEST_P(SpinningAppOnWaylandRealKeyring, AWindowGoesOnceItsLastFrameIsAnswered) {
    // A login stored for another provider is not renewed: the application says so in its log as it
    // turns to the sign-in screen.
    const identity::Stored elsewhere{.issuer = issuer_ + "/",
                                     .refresh_token = SecretString(std::string_view("spent")),
                                     .dpop_key = SecretString(std::string_view("key")),
                                     .session = std::nullopt};
    ASSERT_TRUE(vault::save(*keychain_, identity::stored_json(elsewhere).view()));
    const Client client(socket_);
    const testing::ScopedEnv backend("QT_QUICK_BACKEND", GetParam().backend);
    // Mesa's EGL for Wayland leaves two small blocks on the display's proxies, which live to the
    // end of the process, from a library it unloads before the leak check: no suppression can name
    // them. The software renderer's runs check for leaks.
    std::optional<testing::ScopedEnv> mesa_leaks;
    if (!GetParam().backend) {
        const char* options = std::getenv("ASAN_OPTIONS");
        mesa_leaks.emplace("ASAN_OPTIONS", std::string(options ? options : "") + ":detect_leaks=0");
    }
    const testing::ScopedEnv render_loop("QSG_RENDER_LOOP", GetParam().render_loop);
    // The browser is asked and never answers: the sign-in waits, its spinner turning.
    const testing::ScopedEnv browser("OMBRIVALE_TEST_BROWSER", "none");
    testing::StartedProgram application(OMBRIVALE_APP, {}, home_.path());
    // Return presses the sign-in screen's button once that screen is up and the window active.
    const fs::path log = data_dir() / "ombrivale.log";
    ASSERT_TRUE(testing::wait_until([&] {
        return (activation_applied(testing::read_file(home_.path() / "stderr")) &&
                testing::read_file(log).find("o login guardado é de outro issuer") != std::string::npos) ||
               application.ended();
    }));
    const fs::path tool_output = home_.path() / "xdotool";
    fs::create_directories(tool_output);
    const testing::ScopedEnv x_display("DISPLAY", display_);
    const auto press = [&](const char* key) {
        const auto pressed = testing::run_program("/usr/bin/xdotool", {"key", key}, tool_output);
        EXPECT_EQ(pressed.status, 0) << testing::describe(pressed);
    };
    press("Return");
    ASSERT_TRUE(testing::wait_until(
        [&] { return testing::read_file(browser_log_).find("none ") != std::string::npos || application.ended(); }));
    press(GetParam().key);
    const auto ended = application.finish();
    EXPECT_EQ(ended.status, 0) << testing::describe(ended);
    EXPECT_EQ(beside_the_trace(ended.err), "");
    EXPECT_TRUE(each_window_went_with_its_frames_answered(ended.err)) << ended.err;
}

INSTANTIATE_TEST_SUITE_P(Departures, SpinningAppOnWaylandRealKeyring,
                         ::testing::Values(Departure{"QuitDrawnOnTheGuiThread", "ctrl+q", "software", "basic"},
                                           Departure{"ClosedDrawnOnTheGuiThread", "ctrl+w", "software", "basic"},
                                           Departure{"QuitDrawnOnTheRenderThread", "ctrl+q", std::nullopt, "threaded"},
                                           Departure{"ClosedDrawnOnTheRenderThread", "ctrl+w", std::nullopt,
                                                     "threaded"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The application names Qt for the dynamic loader, and none of the libraries that the loader of our
// own opens on first use (libcurl at the first request, libsecret at the first keychain item, ICU
// when the engine starts) nor the icon decoders, which only its icon workers load.
TEST(AppProgram, NamesNoLibraryThatItOpensOnFirstUseNorAnIconDecoder) {
    const auto needed = testing::needed_libraries(OMBRIVALE_APP);
    for (const char* library : {"libQt6Quick.so.6", "libc.so.6"})
        EXPECT_NE(std::ranges::find(needed, library), needed.end()) << library;
    for (const std::string& library : needed)
        for (const char* not_named :
             {"libcurl.so", "libsecret-1.so", "libicuuc.so", "libicui18n.so", "librsvg-2.so", "libgdk_pixbuf-2.0.so"})
            EXPECT_FALSE(library.starts_with(not_named)) << library;
}

TEST(AppProgram, ABadServiceAddressEndsTheStart) {
    testing::TempDir home;
    testing::ScopedEnv config("XDG_CONFIG_HOME", (home.path() / "config").string());
    testing::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    testing::ScopedEnv renderer("QT_QUICK_BACKEND", "software");
    testing::ScopedEnv api("OMBRIVALE_API_URL", "http://example.com");
    const auto run = testing::run_program(OMBRIVALE_APP, {"--smoke"}, home.path());
    EXPECT_EQ(run.status, 1) << testing::describe(run);
    EXPECT_NE(run.err.find("configuração de api/issuer inválida"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace ombrivale::desktop
