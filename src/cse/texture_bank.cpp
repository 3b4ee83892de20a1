/*
 * Keeps each bank's texture handles in step with its project, releasing a handle once the bank no
 * longer lists it. Binding validates first and changes state afterwards, so a refused call leaves
 * the bank as it was.
 */
#include "src/cse/texture_bank.h"

#include <algorithm>
#include <cstring>

#include "engine/gs/texture_handle.h"
#include "src/cse/csb_format.h"

namespace {
namespace texture_bank {

bool IsPrepared(const void* project) {
    if (project == nullptr) return false;
    uint32_t word;
    std::memcpy(&word, project, sizeof word);
    return word == kCseProjectPrepared;
}

void ReleaseHandles(const std::vector<int32_t>& handles, uint32_t count, const int32_t* keep, uint32_t keepCount) {
    for (uint32_t i = 0; i < count && i < handles.size(); ++i) {
        const int32_t h = handles[i];
        // Negative entries mean no texture; 0 is a real handle.
        if (h < 0) continue;
        if (keep != nullptr && std::find(keep, keep + keepCount, h) != keep + keepCount) continue;
        vqd::gs_release_texture(h);
    }
}

}  // namespace texture_bank
}  // namespace

uint32_t CSEBindTextureBank(uint32_t bank, void* project, const int32_t* handles, uint32_t count) {
    using namespace texture_bank;
    if (bank >= kCseTextureBankCount || !IsPrepared(project)) return kCseBindFail;
    CseTextureBank& b = g_CseTextureBanks[bank];
    if (handles == nullptr) count = 0;
    // Must run before the array is overwritten, as it compares old with new: going from {3, 5} to
    // {5, 7} releases only 3.
    ReleaseHandles(b.handles, b.count, handles, count);
    b.project = static_cast<const CseProjectRecord*>(project);
    // An empty bind still leaves one zero word; count stays 0, so CseBankTexture never returns
    // that padding as a handle.
    b.handles.assign(count > 0 ? count : 1, 0);
    for (uint32_t i = 0; i < count; ++i) b.handles[i] = handles[i];
    b.count = count;
    ++b.binds;
    return 0;
}

void CseReleaseTextureBank(uint32_t bank) {
    if (bank >= kCseTextureBankCount) return;
    CseTextureBank& b = g_CseTextureBanks[bank];
    texture_bank::ReleaseHandles(b.handles, b.count, nullptr, 0);
    b = CseTextureBank{};
}

int32_t CseBankTexture(uint32_t bank, uint32_t index) {
    if (bank >= kCseTextureBankCount) return -1;
    const CseTextureBank& b = g_CseTextureBanks[bank];
    return b.project != nullptr && index < b.count ? b.handles[index] : -1;
}
