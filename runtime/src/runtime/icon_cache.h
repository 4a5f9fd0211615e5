#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "state/item.h"

namespace ombrivale::runtime {

// What identifies an icon the service sent: the SHA-256 of its content type and its bytes.
using IconDigest = std::array<unsigned char, 32>;

IconDigest icon_digest(std::string_view bytes, std::string_view content_type);

// What became of an icon: the picture to show, or none.
using DrawnIcon = std::optional<state::ItemIcon>;

// The icons drawn so far, by digest, so that the same icon costs one decode however many accesses
// or catalog loads send it, and a hostile one its limit once. The least recently used go first
// once their pictures pass `budget_bytes` together. The pictures are shared with the state.
class IconCache {
public:
    explicit IconCache(std::size_t budget_bytes);

    // What is known for `digest`; otherwise `draw` is called, once however many threads ask for the
    // same digest meanwhile: the others wait for its answer. Safe from any thread.
    DrawnIcon get_or_draw(const IconDigest& digest, const std::function<DrawnIcon()>& draw);

private:
    struct DigestHash {
        std::size_t operator()(const IconDigest& digest) const;
    };
    struct Entry {
        IconDigest digest;
        DrawnIcon icon;
        std::size_t cost = 0;
    };
    void keep(const IconDigest& digest, const DrawnIcon& icon);

    const std::size_t budget_;
    std::mutex mutex_;
    std::condition_variable drawn_;
    // Most recently used first.
    std::list<Entry> entries_;
    std::unordered_map<IconDigest, std::list<Entry>::iterator, DigestHash> by_digest_;
    std::unordered_set<IconDigest, DigestHash> drawing_;
    std::size_t spent_ = 0;
};

}  // namespace ombrivale::runtime
