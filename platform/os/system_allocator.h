// Memory for the platform stand-ins' long-lived state, taken from the C runtime directly. The program-wide
// operator new hands the main thread's blocks out of the game heap, which the shell releases before the
// process ends; state that outlives it (static registries, control-side records read at exit) must not
// live there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace plat::os {

template <typename T>
struct SystemAllocator {
    using value_type = T;
    SystemAllocator() = default;
    template <typename U>
    SystemAllocator(const SystemAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = std::malloc(n == 0 ? 1 : n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <typename U>
    bool operator==(const SystemAllocator<U>&) const noexcept {
        return true;
    }
};

using SystemString = std::basic_string<char, std::char_traits<char>, SystemAllocator<char>>;
template <typename T>
using SystemVector = std::vector<T, SystemAllocator<T>>;
template <typename T>
using SystemDeque = std::deque<T, SystemAllocator<T>>;
template <typename K, typename V, typename Less = std::less<>>
using SystemMap = std::map<K, V, Less, SystemAllocator<std::pair<const K, V>>>;
template <typename K, typename Less = std::less<>>
using SystemSet = std::set<K, Less, SystemAllocator<K>>;

}  // namespace plat::os
