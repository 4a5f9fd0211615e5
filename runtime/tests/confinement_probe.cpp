// Confines itself as an icon worker does, then tries what a decoder taken over would: open a file,
// make a socket, start a program, start another process. Prints one line per attempt: its name,
// then "refused" or "allowed".
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "icon_worker/confinement.h"

namespace {

void report(const char* attempt, bool succeeded) { std::printf("%s %s\n", attempt, succeeded ? "allowed" : "refused"); }

}  // namespace

int main() {
    if (!ombrivale::icon_worker::confine_worker()) return 2;
    report("open", ::open("/etc/hostname", O_RDONLY | O_CLOEXEC) >= 0);
    report("socket", ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) >= 0);
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    char* const env[] = {nullptr};
    ::execve(argv[0], argv, env);
    report("exec", false);  // reached only when it was refused
    std::fflush(stdout);
    const pid_t process = ::fork();
    if (process == 0) ::_exit(0);
    report("fork", process > 0);
    return 0;
}
