#include "credential/secret_input.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "error/os_error.h"
#include "text/utf8.h"

namespace ombrivale::cli::credential {
namespace {

// Everything up to end of input, checked to be UTF-8. Each chunk passes through a buffer that is
// wiped at the end; the text grows in a `SecretWriter`, which leaves no copy behind.
Result<SecretString> read_all(int fd) {
    SecretString chunk(4096);
    SecretWriter text;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        text.append(chunk.view().substr(0, static_cast<std::size_t>(n)));
    }
    SecretString all = std::move(text).finish();
    if (!text::is_utf8(all.view())) return fail("o texto lido não é UTF-8 válido");
    return all;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

Result<SecretString> read_file(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return os_error(errno);
    return read_all(file.get());
}

}  // namespace

SecretString without_final_line_end(SecretString text) {
    std::string_view view = text.view();
    if (!view.ends_with('\n')) return text;
    view.remove_suffix(view.ends_with("\r\n") ? 2 : 1);
    return SecretString(view);
}

Result<SecretString> read_stdin_secret() { return without_final_line_end(OMB_TRY(read_all(STDIN_FILENO))); }

Result<SecretString> read_key(std::string_view key_file) {
    if (key_file == "-") return read_all(STDIN_FILENO);
    const std::string path(key_file);
    return OMB_TRY_CTX(read_file(path), "Não consegui ler a chave em " + path + ".");
}

}  // namespace ombrivale::cli::credential
