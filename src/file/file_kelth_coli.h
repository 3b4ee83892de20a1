// The stage collision file ("STCOLI" and "EFCOLI" lines of a stage-data block): once its data is in it
// registers a collision set, switched off, which the stage switches on and off with the block; the set goes
// with the loader. The registration is asked for by the block's set-up, on the game thread, because the
// collision world is not guarded against a file thread adding a set while queries run.
#pragma once

#include <cstdint>

#include "engine/collision/collision_world.h"
#include "src/file/file_base.h"

class CFileKelthColi : public CFileBase {
public:
    using CFileBase::CFileBase;
    ~CFileKelthColi() override {
        if (collisionSet != ct::kInvalidHandle) ct::remove(collisionSet);
        collisionSet = ct::kInvalidHandle;
    }

    // Registers the arrived data as a collision set, switched off; nothing when the load failed, the data is
    // refused or a set is already registered. Whether a set is registered afterwards.
    bool RegisterArrived() {
        if (collisionSet != ct::kInvalidHandle) return true;
        if (!IsLoaded() || result != 1 || buffer == nullptr || size == 0) return false;
        collisionSet = ct::register_set(buffer, size);
        if (collisionSet == ct::kInvalidHandle) return false;
        active = 0;
        ct::set_active(collisionSet, 0);
        return true;
    }

    // Switches the registered collision set on or off; nothing when the file registered none. While stage
    // parts hold moved copies of the set (collision instances), the file's own set stays off: switching it
    // on again with the block would leave the original in place beside the moved copies.
    static void SetActive(CFileKelthColi* file, int32_t on) {
        if (file == nullptr || file->collisionSet == ct::kInvalidHandle) return;
        if (on != 0 && file->instanceHolders > 0) return;
        file->active = on != 0 ? 1 : 0;
        ct::set_active(file->collisionSet, file->active);
    }

    uint32_t collisionSet = ct::kInvalidHandle;  // the registered collision set, or none
    int32_t active = 0;
    int32_t instanceHolders = 0;  // stage parts that placed instances of the set
};

// Visits the collision files of the stage action's player area: its stage-data blocks in order (`block`
// counts them from 0) and, in each, its collision loaders in order. Installed by the stage; without it no
// collision file is found.
using KelthColiVisitor = void (*)(CFileKelthColi* file, int32_t block, void* user);
inline void (*g_PlayerAreaCollisionFileWalk)(KelthColiVisitor visit, void* user) = nullptr;
