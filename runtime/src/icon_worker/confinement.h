#pragma once

#include <sys/resource.h>

#include <chrono>

// What an icon worker may do once it reads what the service sent: limits the kernel enforces, and
// seccomp filters that leave it its pipes, memory, time and exit. Each call is final: no limit is
// raised and no filter removed afterwards, by the worker or by a decoder running in it.
namespace ombrivale::icon_worker {

// The most memory a worker process may have, the process drawing an icon included: its heap and
// every private writable mapping, thread stacks among them (RLIMIT_DATA). Not its address space:
// the C library reserves 64 MiB of it for each thread's allocations, which would leave threads
// allocating page by page. Room for a document or bitmaps within the decoders' own limits (four
// bitmaps of the largest side decode to 64 MiB).
inline constexpr rlim_t max_worker_memory = rlim_t{256} * 1024 * 1024;

// The CPU time of one icon, counted for all of its decoder's threads: a loaded machine slows an icon
// down but does not make it spend more.
inline constexpr std::chrono::seconds max_icon_cpu{1};

// The worker's own limits, set before it loads anything: the lowest priority, `max_worker_memory`,
// and no core file (a decoder's crash is expected, and what it held came from the service). False
// when one cannot be set; the worker must then end.
bool limit_worker();

// The worker's filter: reading and writing its pipes, memory, threads, time, exit, and starting,
// timing, ending and waiting for its decoder (a copy of itself, never a program). Opening a file,
// making a socket and starting a program are refused with EPERM, as is anything else not named.
// False when it cannot be installed; the worker must then end.
bool confine_worker();

// In the decoder, the worker's child that reads the icons, before it reads one: it ends with the
// worker, and a second filter over the worker's own also refuses starting processes, signalling or
// waiting for others, and changing limits. False when it cannot be set.
bool confine_decoder();

}  // namespace ombrivale::icon_worker
