/*
 * Stores sets of bones as bit masks, 32 bones to a word, along with a table of each bone's
 * counterpart on the other side. Build empties the set, sizes both arrays from the skeleton and
 * fills them by bone name; edits before that are refused. Names are turned into 32-byte keys and
 * compared whole with the skeleton's keys. The skeleton is kept by pointer, so it has to stay
 * alive until Free or the next Build.
 */
#include "src/motion/bone_mask_set.h"

#include <cstring>

#include "src/fighter/name_key.h"

namespace {
namespace bone_mask_impl {

constexpr uint32_t kNameBytes = 30;

// The name a key holds: its 30 name bytes, cut where they end.
void KeyName(char* out, const uint8_t* key) {
    // The name starts after the key's first two bytes. It may fill all 30 bytes, so the terminator
    // goes into an extra one.
    std::memcpy(out, key + 2, kNameBytes);
    out[kNameBytes] = '\0';
}

}  // namespace bone_mask_impl
}  // namespace

namespace Motion {

void BoneMaskSet::Free() {
    masks_.clear();
    masks_.shrink_to_fit();
    mirror_.clear();
    mirror_.shrink_to_fit();
    words_ = 0;
    skeleton_ = nullptr;
}

int32_t BoneMaskSet::FindBone(const uint8_t key[32]) const {
    if (skeleton_ == nullptr || skeleton_->names == nullptr) return -1;
    // A linear search over whole keys; if two bones had equal keys, the lower index would win.
    for (uint32_t i = 0; i < skeleton_->count; ++i)
        if (std::memcmp(skeleton_->names[i], key, 32) == 0) return int32_t(i);
    return -1;
}

int32_t BoneMaskSet::FindBoneByName(const char* name) const {
    uint8_t key[32];
    MakeNameKey(key, name);
    return FindBone(key);
}

bool BoneMaskSet::Has(uint32_t mask, uint32_t bone) const {
    const uint32_t* m = GetMask(mask);
    // GetMask gives null until Build has set words_, so skeleton_ is not read through a null
    // pointer here.
    return m != nullptr && bone < skeleton_->count && MaskHas(m, bone);
}

bool BoneMaskSet::AddBone(uint32_t mask, uint32_t bone) {
    if (mask >= kBoneMaskCount || skeleton_ == nullptr || bone >= skeleton_->count) return false;
    // With two words per mask, bone 37 of mask 3 is bit 5 of word 3 * 2 + 1 = 7.
    masks_[size_t(mask) * words_ + (bone >> 5)] |= 1u << (bone & 31);
    return true;
}

bool BoneMaskSet::AddBone(uint32_t mask, const char* name) {
    const int32_t bone = FindBoneByName(name);
    return bone >= 0 && AddBone(mask, uint32_t(bone));
}

uint32_t BoneMaskSet::AddBranch(uint32_t mask, uint32_t bone) {
    if (!AddBone(mask, bone)) return 0;
    uint32_t n = 1;
    if (skeleton_->firstChild == nullptr || skeleton_->nextSibling == nullptr) return n;
    // Depth first through first children and next siblings, bounded by the bone count.
    std::vector<uint16_t> stack;
    // The walk starts at the first child, so the siblings of the branch's own root stay out of the
    // mask. A link at or above the bone count means there is no such bone.
    if (skeleton_->firstChild[bone] < skeleton_->count) stack.push_back(skeleton_->firstChild[bone]);
    uint32_t visits = 0;
    while (!stack.empty() && visits++ < skeleton_->count) {
        const uint16_t b = stack.back();
        stack.pop_back();
        n += AddBone(mask, uint32_t(b)) ? 1 : 0;
        // The sibling is pushed first so that the child is popped first and a whole sub-branch is
        // finished before the next one.
        if (skeleton_->nextSibling[b] < skeleton_->count) stack.push_back(skeleton_->nextSibling[b]);
        if (skeleton_->firstChild[b] < skeleton_->count) stack.push_back(skeleton_->firstChild[b]);
    }
    return n;
}

uint32_t BoneMaskSet::AddBranch(uint32_t mask, const char* name) {
    const int32_t bone = FindBoneByName(name);
    return bone >= 0 ? AddBranch(mask, uint32_t(bone)) : 0;
}

bool BoneMaskSet::RemoveBone(uint32_t mask, uint32_t bone) {
    if (mask >= kBoneMaskCount || skeleton_ == nullptr || bone >= skeleton_->count) return false;
    uint32_t& word = masks_[size_t(mask) * words_ + (bone >> 5)];
    const bool was = (word >> (bone & 31)) & 1u;
    word &= ~(1u << (bone & 31));
    return was;
}

bool BoneMaskSet::RemoveBone(uint32_t mask, const char* name) {
    const int32_t bone = FindBoneByName(name);
    return bone >= 0 && RemoveBone(mask, uint32_t(bone));
}

int32_t BoneMaskSet::FindMirrorBone(uint32_t bone) const {
    if (skeleton_ == nullptr || skeleton_->names == nullptr || bone >= skeleton_->count) return int32_t(bone);
    static const char* const kPatterns[2][2] = {{"_l", "_r"}, {"_r", "_l"}};
    for (const auto& pattern : kPatterns) {
        char name[bone_mask_impl::kNameBytes + 1];
        // The name is read again for each pattern because the previous pass may have overwritten
        // its side letters.
        bone_mask_impl::KeyName(name, skeleton_->names[bone]);
        char* at = std::strstr(name, pattern[0]);
        // Only the first occurrence counts, and not at the start of the name or where it begins "_long".
        if (at == nullptr || at == name || std::strncmp(at, "_long", 5) == 0) continue;
        // "ude3_l_n" becomes "ude3_r_n" here, with the length unchanged. If no bone has the new
        // name, the other pattern is tried.
        at[0] = pattern[1][0];
        at[1] = pattern[1][1];
        const int32_t other = FindBoneByName(name);
        if (other >= 0) return other;
    }
    // A bone without a counterpart mirrors onto itself, so the table Build fills holds a valid
    // index for each bone.
    return int32_t(bone);
}

bool BoneMaskSet::Build(const Skeleton* skeleton) {
    Free();
    if (skeleton == nullptr || skeleton->names == nullptr) return false;
    skeleton_ = skeleton;
    // Rounded up: 32 bones need one word, 33 need two. A skeleton with no bones still gets one
    // word per mask, since GetMask takes zero words to mean that nothing was built.
    words_ = (skeleton->count + 31) / 32;
    masks_.assign(size_t(kBoneMaskCount) * (words_ ? words_ : 1), 0u);
    if (words_ == 0) words_ = 1;
    mirror_.assign(skeleton->count, -1);
    // FindMirrorBone reads skeleton_, which therefore has to be set before this loop.
    for (uint32_t i = 0; i < skeleton->count; ++i) mirror_[i] = FindMirrorBone(i);
    AddBranch(1, "kosi_n");
    AddBranch(3, "ude3_l_n");
    // The branch is set first and single bones are then taken out; the other way round AddBranch
    // would set them again. Only the named bone goes, and bones below it stay in the mask. Names
    // that the skeleton lacks change nothing, and Build still succeeds.
    RemoveBone(3, "ude3_l_n");
    RemoveBone(3, "buki_l_n");
    AddBranch(4, "ude3_r_n");
    RemoveBone(4, "ude3_r_n");
    RemoveBone(4, "buki_r_n");
    AddBranch(5, "kata_l_n");
    AddBranch(6, "kata_r_n");
    AddBranch(7, "kubi_n");
    AddBranch(8, "face");
    RemoveBone(8, "face");
    AddBranch(9, "kosi_n");
    AddBranch(10, "ketu_n");
    AddBone(10, "center_n");
    AddBone(10, "kosi_n");
    AddBone(10, "mune_n");
    return true;
}

}  // namespace Motion
