/*
 * Copies a model's bone nodes into vectors the object owns and points skeleton_ at them, so the
 * result outlives the model. Name lookups search those copies, bounded by skeleton_.count, and so
 * find nothing until Build succeeds. Building again can move the vectors, which invalidates array
 * pointers taken earlier.
 */
#include "src/motion/bank_skeleton.h"

#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/fighter/name_key.h"

namespace Motion {

bool BankSkeleton::Build(const vqd::cgs_model* model) {
    // Cleared before the checks, so a rejected model leaves an empty skeleton instead of the
    // previous one.
    skeleton_ = Skeleton{};
    if (model == nullptr || model->bone_count == 0 || model->nodes == nullptr || model->node_names == nullptr ||
        model->node_names->count < model->bone_count || model->bone_count > model->node_count)
        return false;
    const uint32_t n = model->bone_count;
    // With 60 bones, link 59 is kept and 60 becomes kNoBone.
    auto link = [n](uint16_t v) { return v < n ? v : kNoBone; };
    parent_.resize(n);
    firstChild_.resize(n);
    nextSibling_.resize(n);
    bind_.resize(n);
    names_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const vqd::cgs_model_node& node = model->nodes[i];
        parent_[i] = link(node.parent);
        firstChild_[i] = link(node.first_child);
        nextSibling_[i] = link(node.next_sibling);
        std::memcpy(bind_[i].translation, node.vectors[0], sizeof bind_[i].translation);
        std::memcpy(bind_[i].rotation, node.vectors[1], sizeof bind_[i].rotation);
        std::memcpy(names_[i].data(), model->node_names->names[i].bytes, 32);
    }
    // Pointers are taken only after every resize, which could move the storage.
    skeleton_.count = n;
    skeleton_.parent = parent_.data();
    skeleton_.firstChild = firstChild_.data();
    skeleton_.nextSibling = nextSibling_.data();
    skeleton_.bind = bind_.data();
    skeleton_.names = reinterpret_cast<const uint8_t(*)[32]>(names_.data());
    return true;
}

int32_t BankSkeleton::FindBone(const char* name) const {
    uint8_t key[32];
    MakeNameKey(key, name);
    // All 32 key bytes must match; the lowest index wins among duplicates.
    for (uint32_t i = 0; i < skeleton_.count; ++i)
        if (std::memcmp(names_[i].data(), key, 32) == 0) return int32_t(i);
    return -1;
}

bool BankSkeleton::SupportsSolving() const {
    static const char* const kBones[] = {"asi3_r_n", "asi3_l_n", "buki_r_n", "ude2_r_n", "ude1_r_n", "ude3_r_n",
                                         "buki_l_n", "ude2_l_n", "ude1_l_n", "ude3_l_n"};
    for (const char* name : kBones)
        if (FindBone(name) < 0) return false;
    return true;
}

}  // namespace Motion
