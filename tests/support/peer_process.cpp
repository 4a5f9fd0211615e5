#include "support/peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "net/http.h"
#include "support/wait.h"

extern char** environ;

namespace ombrivale::testing {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t control_body_limit = 256 * 1024 * 1024;  // recordings of big bodies included

[[noreturn]] void fail_with_errno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
};

// Close-on-exec, so no other child started by the test inherits our end and keeps the peer alive.
Pipe make_pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) fail_with_errno("pipe2");
    return {fds[0], fds[1]};
}

void stop(pid_t pid, int stdin_fd) {
    kill(pid, SIGTERM);
    close(stdin_fd);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

pid_t spawn_node(const std::string& script_path, const std::vector<std::string>& args, const Pipe& in,
                 const Pipe& out) {
    std::vector<std::string> words{"node", script_path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read_end, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write_end, STDOUT_FILENO);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start node " + script_path + ": " + std::strerror(error));
    return pid;
}

// The peer's first stdout line, or an explanation of why it never came.
std::string first_line(int fd, const std::string& script) {
    const auto deadline = std::chrono::steady_clock::now() + give_up_after;
    std::string line;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) throw std::runtime_error(script + " did not announce its port within a minute");
        pollfd watch{.fd = fd, .events = POLLIN, .revents = 0};
        if (poll(&watch, 1, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) continue;
            fail_with_errno("poll");
        }
        if (watch.revents == 0) continue;
        char chunk[256];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw std::runtime_error(script + " exited before announcing its port");
        line.append(chunk, static_cast<std::size_t>(got));
        if (const auto newline = line.find('\n'); newline != std::string::npos) return line.substr(0, newline);
    }
}

std::uint16_t announced_port(const std::string& line, const std::string& script) {
    const auto announcement = nlohmann::json::parse(line, nullptr, false);
    if (!announcement.is_object() || !announcement.contains("port") || !announcement["port"].is_number_unsigned())
        throw std::runtime_error(script + " announced something other than its port: " + line);
    return announcement["port"].get<std::uint16_t>();
}

}  // namespace

PeerProcess::PeerProcess(std::string script, std::vector<std::string> args) : script_(std::move(script)) {
    const Pipe in = make_pipe();
    const Pipe out = make_pipe();
    try {
        pid_ = spawn_node(std::string(OMBRIVALE_PEERS_DIR) + "/" + script_, args, in, out);
    } catch (...) {
        for (int fd : {in.read_end, in.write_end, out.read_end, out.write_end}) close(fd);
        throw;
    }
    close(in.read_end);
    close(out.write_end);
    stdin_fd_ = in.write_end;
    try {
        port_ = announced_port(first_line(out.read_end, script_), script_);
    } catch (...) {
        close(out.read_end);
        stop(pid_, stdin_fd_);
        throw;
    }
    // The peer writes nothing after its announcement; a later write fails loudly in the peer
    // instead of filling a pipe nobody reads.
    close(out.read_end);
}

PeerProcess::~PeerProcess() { stop(pid_, stdin_fd_); }

std::string PeerProcess::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string PeerProcess::call(std::string_view method, std::string_view path, const nlohmann::json& body) const {
    const std::string text = body.dump();
    return call_with(method, path, &text);
}

std::string PeerProcess::call(std::string_view method, std::string_view path) const {
    return call_with(method, path, nullptr);
}

std::string PeerProcess::call_with(std::string_view method, std::string_view path, const std::string* body) const {
    net::Request request;
    request.method = method;
    request.url = base_url() + std::string(path);
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = SecretString(std::string_view(*body));
    }
    const std::string what = script_ + " " + std::string(method) + " " + std::string(path);
    auto response = net::agent_with_timeout(give_up_after).send(request, control_body_limit);
    if (!response) throw std::runtime_error(what + ": " + response.error().what());
    if (!response->body) throw std::runtime_error(what + ": " + response->body.error().what());
    if (response->status < 200 || response->status > 299)
        throw std::runtime_error(what + ": " + net::status_text(response->status) + " " + *response->body);
    return std::move(*response->body);
}

StandInService::StandInService(std::vector<std::string> args) : peer_("service.js", std::move(args)) {}

void StandInService::reset() { peer_.call("POST", "/__control/reset"); }

void StandInService::script(const nlohmann::json& answer) { peer_.call("POST", "/__control/script", answer); }

void StandInService::set_tokens(const std::vector<std::string>& tokens) {
    peer_.call("POST", "/__control/tokens", {{"tokens", tokens}});
}

void StandInService::set_fixture(const nlohmann::json& fixture) { peer_.call("POST", "/__control/fixture", fixture); }

std::vector<RecordedRequest> StandInService::requests() const {
    const auto recording = nlohmann::json::parse(peer_.call("GET", "/__control/requests"));
    std::vector<RecordedRequest> requests;
    for (const auto& entry : recording) {
        requests.push_back({
            .method = entry.at("method").get<std::string>(),
            .path = entry.at("path").get<std::string>(),
            .query = entry.at("query").get<std::string>(),
            .headers = entry.at("headers").get<std::map<std::string, std::string>>(),
            .body = entry.at("body").get<std::string>(),
            .connection = entry.at("connection").get<int>(),
        });
    }
    return requests;
}

namespace {

std::vector<std::string> proxy_arguments(std::optional<int> refuse_status) {
    if (!refuse_status) return {};
    return {"--refuse", std::to_string(*refuse_status)};
}

}  // namespace

ConnectProxy::ConnectProxy(std::optional<int> refuse_status)
    : peer_("connect-proxy.js", proxy_arguments(refuse_status)) {}

std::vector<std::string> ConnectProxy::tunnels() const {
    return nlohmann::json::parse(peer_.call("GET", "/__control/tunnels")).get<std::vector<std::string>>();
}

}  // namespace ombrivale::testing
