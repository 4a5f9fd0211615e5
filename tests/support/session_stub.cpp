// Stands in for the session program in tests. It records how it was started and what it read in
// the folder named by OMBRIVALE_SESSION_STUB_RECORD, in "<connection id>.json", as one JSON object:
//   {"pid":N,"args":[...],"sigpipe":"default"|"ignored","request":TEXT|null}
// and follows the steps of OMBRIVALE_SESSION_STUB_SCRIPT_<connection id> (else of
// OMBRIVALE_SESSION_STUB_SCRIPT), one per line, so launches running at the same time can each
// have their own script (default: "read"):
//   read          reads its standard input to the end and records it as the request
//   reply TEXT    writes TEXT and "\n"
//   bytes HEX     writes the bytes spelt in hexadecimal and "\n" (for lines that are not UTF-8)
//   long N        writes N times "x" and "\n"
//   sleep MS      waits MS milliseconds
//   await NAME    waits until a file NAME appears in the record folder (a test orders launches
//                 running at the same time with it); gives up with status 3 after a minute
// then exits with status 0.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

nlohmann::ordered_json record;
std::string connection;

// The value that follows "--connection" on the command line.
std::string connection_of(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--connection") return argv[i + 1];
    }
    return "";
}

std::string script() {
    const std::string own = "OMBRIVALE_SESSION_STUB_SCRIPT_" + connection;
    if (const char* value = std::getenv(own.c_str())) return value;
    if (const char* value = std::getenv("OMBRIVALE_SESSION_STUB_SCRIPT")) return value;
    return "read";
}

std::filesystem::path record_folder() {
    const char* folder = std::getenv("OMBRIVALE_SESSION_STUB_RECORD");
    return folder ? folder : "";
}

// Written whole under a temporary name and renamed, so a test never reads half a record.
void save_record() {
    if (record_folder().empty()) return;
    const std::filesystem::path path = record_folder() / (connection + ".json");
    const std::filesystem::path temporary = path.string() + ".tmp";
    std::ofstream(temporary) << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::filesystem::rename(temporary, path);
}

const char* sigpipe_disposition() {
    struct sigaction action {};
    ::sigaction(SIGPIPE, nullptr, &action);
    return action.sa_handler == SIG_IGN ? "ignored" : "default";
}

void write_line(std::string line) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

std::string from_hex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

void await_file(const std::string& name) {
    const std::filesystem::path path = record_folder() / name;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > give_up) {
            std::cerr << "no " << name << " within a minute\n";
            std::exit(3);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void run(const std::string& step) {
    const std::size_t space = step.find(' ');
    const std::string command = step.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : step.substr(space + 1);
    if (command == "read") {
        record["request"] = std::string(std::istreambuf_iterator<char>(std::cin), {});
        save_record();
    } else if (command == "reply") {
        write_line(argument);
    } else if (command == "bytes") {
        write_line(from_hex(argument));
    } else if (command == "long") {
        write_line(std::string(std::stoul(argument), 'x'));
    } else if (command == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argument)));
    } else if (command == "await") {
        await_file(argument);
    } else if (!command.empty()) {
        std::cerr << "unknown step: " << step << '\n';
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    connection = connection_of(argc, argv);
    record["pid"] = ::getpid();
    record["args"] = std::vector<std::string>(argv, argv + argc);
    record["sigpipe"] = sigpipe_disposition();
    record["request"] = nullptr;
    save_record();

    std::istringstream steps(script());
    for (std::string step; std::getline(steps, step);) run(step);
    return 0;
}
