// The layout toolkit's texture banks: one per layout slot, each bound to a loaded project and holding the
// handles of its textures in the project's order.
// Minimal for now: a bank keeps the project and a copy of the handles; the project is not checked.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t kCseTextureBankCount = 40;
constexpr uint32_t kCseBindFail = 0x80004005;

struct CseTextureBank {
    void* project = nullptr;
    std::vector<int32_t> handles;  // at least one word, zeroed first
    int32_t binds = 0;
};

inline CseTextureBank g_CseTextureBanks[kCseTextureBankCount];

inline uint32_t CSEBindTextureBank(uint32_t bank, void* project, const int32_t* handles, uint32_t count) {
    if (bank >= kCseTextureBankCount) return kCseBindFail;
    CseTextureBank& b = g_CseTextureBanks[bank];
    b.project = project;
    b.handles.assign(count > 0 ? count : 1, 0);
    for (uint32_t i = 0; i < count && handles != nullptr; ++i) b.handles[i] = handles[i];
    ++b.binds;
    return 0;
}
