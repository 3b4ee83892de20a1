// The texture cache record: the empty state every texture object starts from before one initialiser of
// the graphics layer fills it, and the scope-guard release of a shared hold on a lock word.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_texture;

// Gives freshly allocated memory the empty state of a texture object (one reference, no handle, unnamed,
// nothing attached, reserved word -1) and returns it. Allocates nothing, takes no lock, cannot fail.
cgs_texture* cgs_texture_construct(void* block);

// Drops the shared hold the calling thread has on the lock word whose address the holder keeps: the
// release step of a guard around a shared hold (the holder is not checked).
void spin_lock_holder_release_read(uint32_t* const* holder);

// The guard itself: holds the word shared while it lives.
class spin_lock_read_guard {
public:
    explicit spin_lock_read_guard(uint32_t* word);
    ~spin_lock_read_guard() { spin_lock_holder_release_read(&word_); }
    spin_lock_read_guard(const spin_lock_read_guard&) = delete;
    spin_lock_read_guard& operator=(const spin_lock_read_guard&) = delete;

private:
    uint32_t* word_;
};

}  // namespace vqd
