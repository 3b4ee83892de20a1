/*
 * Turns the points of a record into glass instances made by the effect manager and remembers them
 * in one heap array. Setup sizes the array by the point count and fills it in point order. The
 * destructor gives each remembered instance back to the manager before it frees the array.
 */
#include "src/stage_parts/stage_parts_glass.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "src/effect/effect_glass.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

void CStagePartsGlass::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    if (record == nullptr) return;
    IStagePartMesh* mesh = FindStagePartMesh(id);
    const uint32_t n = record->pointCount;
    if (n == 0) return;
    // A 16-bit point count of pointers: the byte size cannot overflow.
    const size_t bytes = size_t(n) * sizeof(EffectGlassElem*);
    auto** slots = static_cast<EffectGlassElem**>(vqd::heap_alloc_any_thread(bytes));
    if (slots == nullptr) return;
    // The destructor tells an empty slot by null, and without a mesh no slot is ever filled, so
    // the array has to start zeroed.
    std::memset(slots, 0, bytes);
    // The count is the array's only once the array exists: the destructor walks it by the count.
    m_instances = slots;
    m_instanceCount = int32_t(n);
    if (mesh == nullptr) return;
    for (uint32_t i = 0; i < n; ++i) {
        float position[4], rotation[4];
        GlassDesc desc;
        desc.model = mesh;
        GetPartPointPosition(record, position, i);
        GetPartPointRotation(record, rotation, i);
        vqd::MatrixFromQuat(desc.world, rotation);
        // Row 3 carries the translation and is written after the quaternion conversion, so the
        // conversion cannot overwrite it.
        desc.world[3][0] = position[0], desc.world[3][1] = position[1], desc.world[3][2] = position[2];
        desc.world[3][3] = 1.0f;
        m_instances[i] = EffectGlassMngr::CreateGlass(desc);
    }
}

CStagePartsGlass::~CStagePartsGlass() {
    for (int32_t i = 0; m_instances != nullptr && i < m_instanceCount; ++i) {
        EffectGlassElem* instance = m_instances[i];
        if (instance == nullptr) continue;
        m_instances[i] = nullptr;
        EffectGlassMngr::DestroyGlass(instance);
    }
    if (m_instances != nullptr) vqd::heap_free_any_thread(m_instances);
    m_instances = nullptr;
    m_instanceCount = 0;
}
