#include "icon_worker/confinement.h"

#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace ombrivale::icon_worker {

namespace {

struct FilterRelease {
    void operator()(void* filter) const { seccomp_release(filter); }
};
using Filter = std::unique_ptr<void, FilterRelease>;

// Lowest of the nice values.
constexpr int lowest_priority = 19;

bool set_limit(int resource, rlim_t value) {
    const rlimit limit{.rlim_cur = value, .rlim_max = value};
    return ::setrlimit(resource, &limit) == 0;
}

// What a new thread shares with the rest of its process; a process shares less.
constexpr std::uint64_t thread_flags = CLONE_VM | CLONE_THREAD | CLONE_SIGHAND;

// A condition on a call's first argument (SCMP_A0 leaves a field to its default, which the warnings
// of the sanitizer builds refuse).
scmp_arg_cmp first_argument(scmp_compare op, scmp_datum_t a, scmp_datum_t b) {
    return {.arg = 0, .op = op, .datum_a = a, .datum_b = b};
}

bool allow(void* filter, std::initializer_list<int> syscalls) {
    for (const int syscall : syscalls)
        if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, syscall, 0) != 0) return false;
    return true;
}

}  // namespace

bool limit_worker() {
    return ::setpriority(PRIO_PROCESS, 0, lowest_priority) == 0 && set_limit(RLIMIT_DATA, max_worker_memory) &&
           set_limit(RLIMIT_CORE, 0) && ::prctl(PR_SET_DUMPABLE, 0) == 0;
}

bool confine_worker() {
    const Filter filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)));
    if (!filter) return false;
    const bool rules = allow(filter.get(),
                             {
                                 // The pipes, and /dev/null on standard error for what a library prints.
                                 SCMP_SYS(read),
                                 SCMP_SYS(write),
                                 SCMP_SYS(writev),
                                 SCMP_SYS(close),
                                 SCMP_SYS(lseek),
                                 SCMP_SYS(fstat),
                                 SCMP_SYS(newfstatat),
                                 SCMP_SYS(poll),
                                 SCMP_SYS(ppoll),
                                 // Memory.
                                 SCMP_SYS(brk),
                                 SCMP_SYS(mmap),
                                 SCMP_SYS(munmap),
                                 SCMP_SYS(mremap),
                                 SCMP_SYS(mprotect),
                                 SCMP_SYS(madvise),
                                 // Threads, which the renderer starts for some filters, and their locks, names and
                                 // signals to one another.
                                 SCMP_SYS(futex),
                                 SCMP_SYS(set_robust_list),
                                 SCMP_SYS(rseq),
                                 SCMP_SYS(sched_yield),
                                 SCMP_SYS(sched_getaffinity),
                                 SCMP_SYS(gettid),
                                 SCMP_SYS(getpid),
                                 SCMP_SYS(prctl),
                                 SCMP_SYS(rt_sigprocmask),
                                 SCMP_SYS(rt_sigaction),
                                 SCMP_SYS(rt_sigreturn),
                                 SCMP_SYS(sigaltstack),
                                 SCMP_SYS(getrandom),
                                 // Time.
                                 SCMP_SYS(clock_gettime),
                                 SCMP_SYS(clock_getres),
                                 SCMP_SYS(gettimeofday),
                                 SCMP_SYS(nanosleep),
                                 SCMP_SYS(clock_nanosleep),
                                 // The end.
                                 SCMP_SYS(exit),
                                 SCMP_SYS(exit_group),
                             }) &&
                       // A thread, never a process: another process would start outside the application's timing.
                       seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                                        first_argument(SCMP_CMP_MASKED_EQ, thread_flags, thread_flags)) == 0 &&
                       // Its flags lie in memory a filter cannot read: the C library falls back to clone.
                       seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 &&
                       // Signals to its own threads only.
                       seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                                        first_argument(SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()), 0)) == 0;
    return rules && seccomp_load(filter.get()) == 0;
}

}  // namespace ombrivale::icon_worker
