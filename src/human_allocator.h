// The allocation base of the human classes: an instance is allocated and freed with its heap category on
// top of the category stack, whatever category its creator or its deleter has current, so that people's
// memory is always charged to (and taken from) the same category.
#pragma once

#include <cstddef>
#include <new>

template <int Category>
class HumanAllocatorT {
public:
    virtual ~HumanAllocatorT() = default;

    // Defined with the heap (human_allocator.cpp) for the categories in use. The allocations stay out of
    // line: inlined, the compiler pairs the global allocation inside with this class's release and warns.
    [[gnu::noinline]] static void* operator new(size_t size);
    [[gnu::noinline]] static void* operator new(size_t size, const std::nothrow_t& tag) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t& tag) noexcept;

protected:
    HumanAllocatorT() = default;
    HumanAllocatorT(const HumanAllocatorT&) = default;
    HumanAllocatorT& operator=(const HumanAllocatorT&) = default;
};

extern template class HumanAllocatorT<2>;
extern template class HumanAllocatorT<5>;
