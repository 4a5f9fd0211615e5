#pragma once

#include <string_view>

#include "error/error.h"
#include "json/read.h"

namespace ombrivale::json {

// One whole JSON text holding a `T`, with nothing but white space after it. A failure is the
// reader's message followed by " at line L column C"; callers add their own prefix.
template <class T>
Result<T> read_document(std::string_view text) {
    Reader in(text);
    T value{};
    Status status = read_json(in, value);
    if (status) status = in.end_of_document();
    if (!status) return fail(located(text, status.error()));
    return value;
}

}  // namespace ombrivale::json
