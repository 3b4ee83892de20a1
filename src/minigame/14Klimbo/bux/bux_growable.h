// The library's growable arrays: (entries, capacity, count). Growing to n makes room for
// max(n, capacity + 16) entries, keeps the old ones and fills the new ones with a given value; the arrays
// never shrink their storage, so pointers handed out for list entries of pointers stay meaningful.
#pragma once

#include <cstdint>
#include <cstddef>
#include <new>

namespace bux {

template <typename T>
class growable {
public:
    growable() = default;
    growable(const growable&) = delete;
    growable& operator=(const growable&) = delete;
    ~growable() { release(); }

    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T& operator[](uint32_t i) { return items_[i]; }
    const T& operator[](uint32_t i) const { return items_[i]; }

    // Count becomes n; entries past the old count take fill. False (nothing changed) when the storage
    // cannot be had.
    bool resize(uint32_t n, const T& fill = T{}) {
        if (n > capacity_) {
            const uint64_t wanted = uint64_t(capacity_) + 16u;
            const uint64_t room = n > wanted ? n : wanted;
            if (room > UINT32_MAX / sizeof(T)) return false;
            T* grown = new (std::nothrow) T[size_t(room)];
            if (grown == nullptr) return false;
            for (uint32_t i = 0; i < count_; ++i) grown[i] = items_[i];
            delete[] items_;
            items_ = grown;
            capacity_ = uint32_t(room);
        }
        for (uint32_t i = count_; i < n; ++i) items_[i] = fill;
        count_ = n;
        return true;
    }
    bool push_back(const T& value) {
        if (count_ == UINT32_MAX || !resize(count_ + 1, value)) return false;
        return true;
    }
    // Count 0, storage kept.
    void clear() { count_ = 0; }
    // Count 0 and the storage freed.
    void release() {
        delete[] items_;
        items_ = nullptr;
        capacity_ = 0;
        count_ = 0;
    }

private:
    T* items_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
};

}  // namespace bux
