#pragma once

#include <array>
#include <ostream>
#include <streambuf>

// Standard output as the commands print their results on it.
namespace ombrivale::cli {

// A buffer that writes to a descriptor and checks every write. The first failure is kept and
// every later write is dropped, so a program that lost its output can say so at the end instead of
// reporting success.
class CheckedOutput final : public std::streambuf {
public:
    explicit CheckedOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // The errno of the first failed write; 0 while none failed.
    int failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

private:
    bool write_out(const char* data, std::size_t size);
    bool drain();

    int fd_;
    int failure_ = 0;
    std::array<char, 64 * 1024> buffer_;
};

// The program's exit status once its output is flushed. A write to standard output that failed
// makes the program fail (255), whatever the command returned: with the system's message on `err`
// and in the log, or quietly when the reader went away (a closed pipe).
int finish_output(int status, std::ostream& out, const CheckedOutput& output, std::ostream& err);

}  // namespace ombrivale::cli
