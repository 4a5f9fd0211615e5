#pragma once

#include "error/error.h"
#include "linking/shared_library.h"

// Each library is one list of the functions we call, a line each: `function(field, name)`, where
// `name` is the function as the library's header declares it. The list makes both the table's
// fields, typed by that declaration, and the code that binds them.
#define OMBRIVALE_LINKING_FIELD(field, name) decltype(&::name) field = nullptr;
// The name is expanded before it is quoted: ICU's headers rename every function after the
// library's version (u_isUWhiteSpace is u_isUWhiteSpace_72), and the library exports that name.
#define OMBRIVALE_LINKING_QUOTED(name) #name
#define OMBRIVALE_LINKING_BIND(field, name) OMB_TRY(library.find(OMBRIVALE_LINKING_QUOTED(name), field));

// A table's fields and `bind`, made from its list.
// clang-format off
#define OMBRIVALE_LINKING_TABLE(list)                                                      \
    list(OMBRIVALE_LINKING_FIELD)                                                          \
    ::ombrivale::Result<void> bind(const ::ombrivale::linking::SharedLibrary& library) {   \
        list(OMBRIVALE_LINKING_BIND)                                                       \
        return {};                                                                         \
    }
// clang-format on

namespace ombrivale::linking {

// The library `Table` names (`file_name`), opened and bound the first time any thread asks, on that
// thread; the language's lock around the first call keeps a second thread waiting. Later calls give
// the same table, or the same error: a broken installation does not mend while the program runs.
template <class Table>
Result<const Table*> opened() {
    static const Result<Table> table = []() -> Result<Table> {
        const SharedLibrary library = OMB_TRY(SharedLibrary::open(Table::file_name));
        Table bound;
        OMB_TRY(bound.bind(library));
        return bound;
    }();
    if (!table) return fail(table.error());
    return &*table;
}

}  // namespace ombrivale::linking
