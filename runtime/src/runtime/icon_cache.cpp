/*
 * Drawn icons are kept by digest in a most-recently-used list, with a map into it, all under one
 * mutex. get_or_draw waits while another thread draws the same digest, then either returns a kept
 * entry after moving it to the front, or marks the digest and draws outside the lock. keep stores
 * the result if it fits, evicts from the back until the total is within budget, and wakes the
 * waiters. A draw that throws also clears its mark and wakes them.
 */
#include "runtime/icon_cache.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>

namespace ombrivale::runtime {

namespace {

// What an entry costs besides its picture: the digest, the list and map nodes, the content type.
constexpr std::size_t entry_overhead = 160;

// A 4000-byte picture costs 4160. No icon costs 160, so icons that could not be drawn are kept
// too.
std::size_t cost_of(const DrawnIcon& icon) { return entry_overhead + (icon ? icon->bytes->size() : 0); }

}  // namespace

IconDigest icon_digest(std::string_view bytes, std::string_view content_type) {
    // The type's length first, so no split of one text between the two gives the same digest.
    const std::uint64_t type_length = content_type.size();
    IconDigest digest{};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    EVP_DigestUpdate(context, &type_length, sizeof type_length);
    EVP_DigestUpdate(context, content_type.data(), content_type.size());
    EVP_DigestUpdate(context, bytes.data(), bytes.size());
    EVP_DigestFinal_ex(context, digest.data(), nullptr);
    EVP_MD_CTX_free(context);
    return digest;
}

std::size_t IconCache::DigestHash::operator()(const IconDigest& digest) const {
    std::size_t hash = 0;
    // The first eight bytes of the SHA-256 serve as the hash.
    std::memcpy(&hash, digest.data(), sizeof hash);
    return hash;
}

IconCache::IconCache(std::size_t budget_bytes) : budget_(budget_bytes) {}

DrawnIcon IconCache::get_or_draw(const IconDigest& digest, const std::function<DrawnIcon()>& draw) {
    {
        std::unique_lock lock(mutex_);
        drawn_.wait(lock, [&] { return !drawing_.contains(digest); });
        if (const auto known = by_digest_.find(digest); known != by_digest_.end()) {
            entries_.splice(entries_.begin(), entries_, known->second);
            return known->second->icon;
        }
        drawing_.insert(digest);
    }
    DrawnIcon icon;
    try {
        icon = draw();
    } catch (...) {
        std::lock_guard lock(mutex_);
        drawing_.erase(digest);
        drawn_.notify_all();
        throw;
    }
    keep(digest, icon);
    return icon;
}

void IconCache::keep(const IconDigest& digest, const DrawnIcon& icon) {
    std::lock_guard lock(mutex_);
    drawing_.erase(digest);
    const std::size_t cost = cost_of(icon);
    // An entry costing more than the whole budget is not kept. The woken waiters then find
    // nothing, and each draws the icon itself.
    if (cost <= budget_) {
        entries_.push_front(Entry{.digest = digest, .icon = icon, .cost = cost});
        by_digest_.emplace(digest, entries_.begin());
        spent_ += cost;
        while (spent_ > budget_) {
            spent_ -= entries_.back().cost;
            by_digest_.erase(entries_.back().digest);
            entries_.pop_back();
        }
    }
    drawn_.notify_all();
}

}  // namespace ombrivale::runtime
