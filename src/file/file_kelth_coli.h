// The stage collision file ("STCOLI" lines of a stage-data block): when its data arrives it registers a
// collision set, switched off, which the stage switches on and off with the block. Minimal for now: the block
// still loads these lines as plain files; the set handle, the switch and the walk over the player area's
// collision files are what the stage parts use, and tests fill them in.
#pragma once

#include <cstdint>

#include "engine/collision/collision_world.h"
#include "src/file/file_base.h"

class CFileKelthColi : public CFileBase {
public:
    using CFileBase::CFileBase;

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
