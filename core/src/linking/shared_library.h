#pragma once

#include <string>

#include "error/error.h"

// Libraries with large dependency trees (libcurl, libsecret and GLib, ICU) are opened the first time
// a command needs them rather than by the dynamic loader at start-up: a command that makes no
// request and touches no keychain (help, version, completion) then starts about as fast as a bare
// program. Opening is linking put off, not input or output: it sits below every layer, and what
// goes wrong comes back as an error for the caller to act on.
namespace ombrivale::linking {

// A library could not be opened, or lacks a function we call: the installation is broken, and
// trying again cannot mend it. The text is the loader's own reason.
class LibraryUnavailable final : public ErrorKind {
public:
    explicit LibraryUnavailable(std::string reason) : reason_(std::move(reason)) {}
    std::string message() const override { return reason_; }
    std::string debug() const override { return "LibraryUnavailable"; }

private:
    std::string reason_;
};

class SharedLibrary {
public:
    // Opens the library by its versioned file name and binds every function it and its
    // dependencies call, so that a missing one is a `LibraryUnavailable` here instead of the
    // loader ending the process at the first call. It is never closed: detached workers may still
    // be calling into it while the process exits.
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

}  // namespace ombrivale::linking
