#include "linking/shared_library.h"

#include <dlfcn.h>

#include <string>

namespace ombrivale::linking {
namespace {

std::string last_failure() {
    const char* text = ::dlerror();
    return text ? text : "motivo desconhecido";
}

}  // namespace

Result<SharedLibrary> SharedLibrary::open(const char* file_name) {
    void* handle = ::dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(LibraryUnavailable(std::string("não foi possível carregar ") + file_name + ": " + last_failure()));
    return SharedLibrary(handle);
}

// A symbol is looked up in the library and in the libraries it depends on, so GLib's functions
// are found through libsecret.
Result<void*> SharedLibrary::address_of(const char* name) const {
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address) return fail(LibraryUnavailable(std::string("função ") + name + " não encontrada: " + last_failure()));
    return address;
}

}  // namespace ombrivale::linking
