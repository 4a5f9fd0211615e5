#pragma once

#include "error/error.h"

// Libraries with large dependency trees (libcurl, libsecret and GLib) are opened the first time a
// command needs them rather than by the dynamic loader at start-up: a command that makes no request
// and touches no keychain (help, version, completion) then starts about as fast as a bare program.
namespace ombrivale::platform {

class SharedLibrary {
public:
    // Opens the library by its versioned file name. Its functions are bound when first called, as
    // the loader binds a linked library's: binding all of libcurl's and GLib's trees at once would
    // cost a command more than its request. It is never closed: detached workers may still be
    // calling into it while the process exits.
    static Result<SharedLibrary> open(const char* file_name);

    // Finds `name` and gives it the type the library's own header declares for it.
    template <class Function>
    Result<void> find(const char* name, Function*& slot) const {
        void* address = OMB_TRY(address_of(name));
        slot = reinterpret_cast<Function*>(address);
        return {};
    }

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    Result<void*> address_of(const char* name) const;

    void* handle_;
};

}  // namespace ombrivale::platform
