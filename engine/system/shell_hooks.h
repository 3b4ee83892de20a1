// What the application shell hands the engine: the instance the program was started with, its main
// window, and the do-nothing routine that stands in an object's clean-up when its memory is not to be
// freed. The entry point stores the two handles; the engine only reads them.
#pragma once

#include <cstddef>
#include <cstdint>

inline void* ProgramInstanceHandle = nullptr;
inline void* MainWindowHandle = nullptr;

// Takes the object's address and size (and whatever else a caller passes) and does nothing.
inline void EmptyHandler(const void* /*object*/, size_t /*size*/, ...) {}

namespace vqd {

// Deletion flags of the engine's deleting destructors: bit 0 frees the object; bit 2 destroys it without
// freeing and hands the object and its size to EmptyHandler instead.
constexpr uint32_t kDeleteFree = 1;
constexpr uint32_t kDeleteKeepMemory = 4;

}  // namespace vqd
