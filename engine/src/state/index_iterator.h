#pragma once

#include <cstddef>

namespace ombrivale::state {

// Walks a list-like value by index, yielding what its operator[] gives (a `Value` or a reference
// to one).
template <class List, class Value>
class IndexIterator {
public:
    using difference_type = std::ptrdiff_t;
    using value_type = Value;

    IndexIterator() = default;
    IndexIterator(const List* list, std::size_t at) : list_(list), at_(at) {}

    decltype(auto) operator*() const { return (*list_)[at_]; }
    IndexIterator& operator++() {
        ++at_;
        return *this;
    }
    IndexIterator operator++(int) {
        IndexIterator before = *this;
        ++at_;
        return before;
    }
    bool operator==(const IndexIterator& other) const { return at_ == other.at_; }

private:
    const List* list_ = nullptr;
    std::size_t at_ = 0;
};

}  // namespace ombrivale::state
