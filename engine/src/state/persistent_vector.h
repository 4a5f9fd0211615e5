#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace ombrivale::state {

// A vector that never changes once built, whose copies with one element replaced share everything
// else: the elements sit in a tree of nodes of `width` entries, and replacing one copies only the
// nodes on the way to it (four of them for fifty thousand elements), never the whole list.
template <class T>
class PersistentVector {
public:
    PersistentVector() = default;

    explicit PersistentVector(std::vector<T> values) : size_(values.size()) {
        if (values.empty()) return;
        std::vector<std::shared_ptr<const Node>> level;
        level.reserve((values.size() + width - 1) / width);
        for (std::size_t at = 0; at < values.size(); at += width) {
            auto leaf = std::make_shared<Node>();
            const std::size_t end = std::min(at + width, values.size());
            leaf->values.assign(std::make_move_iterator(values.begin() + at),
                                std::make_move_iterator(values.begin() + end));
            level.push_back(std::move(leaf));
        }
        while (level.size() > 1) {
            std::vector<std::shared_ptr<const Node>> parents;
            parents.reserve((level.size() + width - 1) / width);
            for (std::size_t at = 0; at < level.size(); at += width) {
                auto parent = std::make_shared<Node>();
                const std::size_t end = std::min(at + width, level.size());
                parent->children.assign(std::make_move_iterator(level.begin() + at),
                                        std::make_move_iterator(level.begin() + end));
                parents.push_back(std::move(parent));
            }
            level = std::move(parents);
            shift_ += bits;
        }
        root_ = std::move(level.front());
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // `at` < size(), as for std::vector.
    const T& operator[](std::size_t at) const {
        const Node* node = root_.get();
        for (unsigned shift = shift_; shift > 0; shift -= bits) node = node->children[(at >> shift) & mask].get();
        return node->values[at & mask];
    }

    // Calls `visit` with every element in order, reading each node once (indexing walks the tree
    // from the root for every element).
    template <class Visit>
    void for_each(Visit&& visit) const {
        if (root_) visit_node(*root_, shift_, visit);
    }

    // A copy with the element at `at` replaced. Past the end (anywhere in an empty vector, which
    // has no nodes) there is nothing to replace, and the copy is the same list.
    PersistentVector with(std::size_t at, T value) const {
        PersistentVector changed = *this;
        if (at >= size_) return changed;
        changed.root_ = replaced(*root_, shift_, at, std::move(value));
        return changed;
    }

private:
    static constexpr unsigned bits = 5;
    static constexpr std::size_t width = std::size_t{1} << bits;
    static constexpr std::size_t mask = width - 1;

    // A leaf holds up to `width` elements, a branch up to `width` nodes; which one a node is follows
    // from its depth.
    struct Node {
        std::vector<std::shared_ptr<const Node>> children;
        std::vector<T> values;
    };

    template <class Visit>
    static void visit_node(const Node& node, unsigned shift, Visit& visit) {
        if (shift == 0) {
            for (const T& value : node.values) visit(value);
        } else {
            for (const auto& child : node.children) visit_node(*child, shift - bits, visit);
        }
    }

    static std::shared_ptr<const Node> replaced(const Node& node, unsigned shift, std::size_t at, T value) {
        auto copy = std::make_shared<Node>(node);
        if (shift == 0) {
            copy->values[at & mask] = std::move(value);
        } else {
            auto& child = copy->children[(at >> shift) & mask];
            child = replaced(*child, shift - bits, at, std::move(value));
        }
        return copy;
    }

    std::shared_ptr<const Node> root_;
    std::size_t size_ = 0;
    unsigned shift_ = 0;
};

}  // namespace ombrivale::state
