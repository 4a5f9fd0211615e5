#pragma once

#include <sys/resource.h>

// What an icon worker may do once it reads what the service sent: limits the kernel enforces, and a
// seccomp filter that leaves it its pipes, memory, time and exit. Each call is final: no limit is
// raised and no filter removed afterwards, by the worker or by a decoder running in it. The CPU time
// of each icon is limited by the application (see runtime/icon_workers.h).
namespace ombrivale::icon_worker {

// The most memory a worker process may have, the process drawing an icon included: its heap and
// every private writable mapping, thread stacks among them (RLIMIT_DATA). Not its address space:
// the C library reserves 64 MiB of it for each thread's allocations, which would leave threads
// allocating page by page. Room for a document or bitmaps within the decoders' own limits (four
// bitmaps of the largest side decode to 64 MiB).
inline constexpr rlim_t max_worker_memory = rlim_t{256} * 1024 * 1024;

// The worker's own limits, set before it loads anything: the lowest priority, `max_worker_memory`,
// and no core file (a decoder's crash is expected, and what it held came from the service). False
// when one cannot be set; the worker must then end.
bool limit_worker();

// The worker's filter: reading and writing its pipes, memory, threads, time and exit. Opening a
// file, making a socket, starting a process or a program and signalling another process are
// refused with EPERM, as is anything else not named. False when it cannot be installed; the worker
// must then end.
bool confine_worker();

}  // namespace ombrivale::icon_worker
