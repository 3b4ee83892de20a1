/*
 * Constructs a texture object in place in memory the caller supplies, and pairs a shared lock hold
 * with its scoped release.
 */
#include "engine/model/texture_record.h"

#include <new>

#include "engine/gs/texture.h"
#include "engine/system/lock_word.h"

namespace vqd {

cgs_texture* cgs_texture_construct(void* block) { return new (block) cgs_texture(); }

void spin_lock_holder_release_read(uint32_t* const* holder) { spin_unlock_read(*holder); }

spin_lock_read_guard::spin_lock_read_guard(uint32_t* word) : word_(word) { spin_lock_shared(word_); }

}  // namespace vqd
