/*
 * Runs each global allocation or release of the human classes between a push and a pop of their
 * heap category. The template bodies live here, so the categories usable elsewhere are those
 * instantiated at the end, which the header declares extern.
 */
#include "src/human_allocator.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

namespace {
namespace human_allocator {

// Pushes the category for one allocation or release; a refused push pops nothing.
class CategoryScope {
public:
    explicit CategoryScope(int category) : pushed_(vqd::heap_push_category(category, 0) != vqd::kHeapFail) {}
    ~CategoryScope() {
        // Popping after a refused push would take the caller's own category off the stack.
        if (pushed_) vqd::heap_pop_category();
    }
    CategoryScope(const CategoryScope&) = delete;
    CategoryScope& operator=(const CategoryScope&) = delete;

private:
    bool pushed_;
};

}  // namespace human_allocator
}  // namespace

template <int Category>
void* HumanAllocatorT<Category>::operator new(size_t size) {
    // The destructor pops once the block is obtained, and also when the global new throws
    // std::bad_alloc.
    const human_allocator::CategoryScope scope(Category);
    return ::operator new(size);
}

template <int Category>
void* HumanAllocatorT<Category>::operator new(size_t size, const std::nothrow_t& tag) noexcept {
    const human_allocator::CategoryScope scope(Category);
    return ::operator new(size, tag);
}

template <int Category>
void HumanAllocatorT<Category>::operator delete(void* block) noexcept {
    const human_allocator::CategoryScope scope(Category);
    ::operator delete(block);
}

// The language calls this form when a constructor throws after the nothrow new.
template <int Category>
void HumanAllocatorT<Category>::operator delete(void* block, const std::nothrow_t& tag) noexcept {
    const human_allocator::CategoryScope scope(Category);
    ::operator delete(block, tag);
}

static_assert(vqd::eHEAP_CATEGORY_INSTANCE == 2, "the preload lists are charged to the instance category");
template class HumanAllocatorT<2>;
static_assert(vqd::eHEAP_CATEGORY_CHARA == 5, "the people's draws are charged to the character category");
template class HumanAllocatorT<5>;
