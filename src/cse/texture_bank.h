// The layout toolkit's texture banks: one per layout slot, bound to the slot's prepared project and holding
// the handles of its textures in the project's order (a project addresses its textures by index). A bank
// owns the textures bound to it and releases them when the slot is unloaded.
#pragma once

#include <cstdint>
#include <vector>

struct CseProjectRecord;

constexpr uint32_t kCseTextureBankCount = 40;
constexpr uint32_t kCseBindFail = 0x80004005;

struct CseTextureBank {
    const CseProjectRecord* project = nullptr;
    std::vector<int32_t> handles;  // the bank's own copy: at least one word, zeroed first
    uint32_t count = 0;            // handles bound (handles past it are padding)
    int32_t binds = 0;
};

inline CseTextureBank g_CseTextureBanks[kCseTextureBankCount];

// Binds bank `bank` to a prepared ".csb" project record and copies `count` handles into the bank's array;
// the caller keeps its own array. 0, or kCseBindFail (nothing changed) for a bank out of range or a record
// that is not a prepared project. Textures bound before and not bound again are released.
uint32_t CSEBindTextureBank(uint32_t bank, void* project, const int32_t* handles, uint32_t count);
// Releases the bank's textures and forgets its project.
void CseReleaseTextureBank(uint32_t bank);
// The handle of texture `index` of a bound bank, -1 when there is none.
int32_t CseBankTexture(uint32_t bank, uint32_t index);
