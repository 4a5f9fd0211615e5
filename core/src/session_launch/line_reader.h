#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "error/error.h"
#include "fs/descriptor.h"

namespace ombrivale::session_launch {

// Reads the session program's standard output line by line through a buffer of its own. Dropping
// the reader closes our end of the pipe.
class LineReader {
public:
    static constexpr std::size_t buffer_size = 8192;
    // A reply line is a small JSON object; a longer line is refused rather than held in memory.
    static constexpr std::size_t max_line_bytes = 1 << 20;

    explicit LineReader(fs::UniqueFd fd);

    // The next line without its "\n" (the last line may end without one); nullopt at the end of
    // the output. A read failure, a line that is not UTF-8 and an over-long line are the
    // operating system's errors; the reader is of no further use after one.
    Result<std::optional<std::string>> read_line();

private:
    // Refills the buffer; false at the end of the output.
    Result<bool> fill();

    fs::UniqueFd fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace ombrivale::session_launch
