#pragma once

#include <memory>
#include <utility>

namespace ombrivale::state {

// A value that never changes once built, held behind a shared pointer: copying it copies a pointer,
// so the state and every snapshot taken of it can hold the same catalog item or icon image, and a
// snapshot already handed out keeps seeing exactly what it was given. To change the value, build a
// new one. Compared by value, so a test can state what it expects.
template <class T>
class Shared {
public:
    Shared() : value_(std::make_shared<const T>()) {}
    explicit Shared(T value) : value_(std::make_shared<const T>(std::move(value))) {}

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    const T& get() const { return *value_; }

    // Identity: equal for the holders of one value. A cache keyed by it must also hold the value
    // (a copy of this Shared), or a freed address could come back for another value.
    const T* address() const { return value_.get(); }
    // A view that does not keep the value alive: a cache holding it lets the value go with its last
    // holder (and, while it holds the view, no other value can take the address).
    std::weak_ptr<const T> watch() const { return value_; }

    bool operator==(const Shared& other) const { return value_ == other.value_ || *value_ == *other.value_; }

private:
    std::shared_ptr<const T> value_;
};

}  // namespace ombrivale::state
