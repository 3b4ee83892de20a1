// Reference counting and private data shared by every object of the headless device.
#include <array>
#include <cstring>

#include "platform/gpu/control.h"
#include "platform/gpu/gpu_internal.h"

namespace plat::gpu {
namespace {

// The raw bytes of the id become the map key, so two ids match when every byte does.
std::array<uint8_t, sizeof(guid)> key_of(const guid& id) {
    std::array<uint8_t, sizeof(guid)> k;
    std::memcpy(k.data(), &id, sizeof(guid));
    return k;
}

}  // namespace

// The low 32 bits of counts_ are the public count, which starts at one for the creator; internal
// references are added above it in steps of kInternalOne.
object::object() : counts_(1) { control().count_object(1); }

object::~object() {
    delete private_.load(std::memory_order_acquire);
    control().count_object(-1);
}

uint32_t object::add_ref() {
    const uint64_t prev = counts_.fetch_add(1, std::memory_order_relaxed);
    return static_cast<uint32_t>(prev) + 1;
}

uint32_t object::release() {
    uint64_t cur = counts_.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        // Tested again on each retry: taking one from a zero public count would borrow from the
        // internal count in the upper bits.
        if (static_cast<uint32_t>(cur) == 0) {
            detail::report("release", "object released more often than referenced");
            return 0;
        }
        next = cur - 1;
        // The last public reference turns into a temporary internal one, so that the object outlives
        // on_public_released even when another thread drops the last internal reference meanwhile.
        if (static_cast<uint32_t>(cur) == 1) next += kInternalOne;
    } while (!counts_.compare_exchange_weak(cur, next, std::memory_order_acq_rel, std::memory_order_relaxed));
    // cur is the value the exchange replaced, so just the thread that took the count from 1 to 0
    // comes here. unhold gives back the temporary reference and may be the last one, so no member
    // is touched after it.
    if (static_cast<uint32_t>(cur) == 1) {
        on_public_released();
        unhold();
        return 0;
    }
    return static_cast<uint32_t>(next);
}

uint32_t object::ref_count() const { return static_cast<uint32_t>(counts_.load(std::memory_order_acquire)); }


result object::set_private_data(const guid& id, uint32_t size, const void* data) {
    detail::private_store* store = private_.load(std::memory_order_acquire);
    if (!store) {
        auto* fresh = new detail::private_store;
        // The store is made on first use. If two threads race, the loser's exchange loads the
        // winner's pointer into store, and it deletes its own.
        if (private_.compare_exchange_strong(store, fresh, std::memory_order_acq_rel))
            store = fresh;
        else
            delete fresh;
    }
    std::lock_guard<std::mutex> g(store->lock);
    // Zero size or null data removes the entry, so a stored entry has at least one byte.
    if (size == 0 || data == nullptr) {
        store->entries.erase(key_of(id));
        return ok;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    store->entries[key_of(id)] = std::vector<uint8_t>(p, p + size);
    return ok;
}

result object::get_private_data(const guid& id, uint32_t* size, void* data) const {
    if (!size) return e_invalidarg;
    detail::private_store* store = private_.load(std::memory_order_acquire);
    if (!store) {
        *size = 0;
        return error_not_found;
    }
    std::lock_guard<std::mutex> g(store->lock);
    auto it = store->entries.find(key_of(id));
    if (it == store->entries.end()) {
        *size = 0;
        return error_not_found;
    }
    const uint32_t need = static_cast<uint32_t>(it->second.size());
    if (data == nullptr) {
        *size = need;
        return ok;
    }
    // Nothing is copied into a buffer that is too small: for a 16-byte entry and *size 8, the
    // caller gets error_more_data and *size 16.
    if (*size < need) {
        *size = need;
        return error_more_data;
    }
    std::memcpy(data, it->second.data(), need);
    *size = need;
    return ok;
}

}  // namespace plat::gpu
