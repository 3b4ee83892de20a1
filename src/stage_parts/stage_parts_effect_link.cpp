/*
 * Turns a record's points into environment effects and owns what it creates for them. Setup reads
 * the mesh, sizes or matrices; ripples are then emitted from UpdateGeometries, sea clients are
 * switched by a flag, and water planes and window rain are created in Activate and destroyed in
 * Deactivate. Searchlights are created in setup and last until the destructor. In the parts that
 * keep arrays, a failed setup leaves a zero count or a null pointer that makes the later calls do
 * nothing.
 */
#include "src/stage_parts/stage_parts_effect_link.h"

#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/effect/effect_window_rain.h"
#include "src/scene/water.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/stage_parts/stage_parts_placement.h"
#include "src/util/math_helper.h"

namespace {
namespace stage_parts_effect_link {

// The placement matrix of point i: the point's rotation with its position as translation.
void PointMatrix(const StagePartRecord* record, uint32_t i, float out[4][4]) {
    float position[4], rotation[4];
    GetPartPointPosition(record, position, i);
    GetPartPointRotation(record, rotation, i);
    StagePartsPlacementMatrix(out, rotation, position);
}

}  // namespace stage_parts_effect_link
}  // namespace

// ---- ripples

CStagePartsRipple::~CStagePartsRipple() { vqd::heap_free(m_sources); }

void CStagePartsRipple::SetupFromRecord(uint16_t, StagePartRecord* record) {
    const uint32_t count = record != nullptr ? record->pointCount : 0;
    // Both sizes come from the type parameters; a record without them has no sources.
    if (count == 0 || GetPartParamCount(record) < 2) return;
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0));
    m_sources = static_cast<RippleSource*>(vqd::heap_alloc_tagged(count * sizeof(RippleSource), "src/stage_parts", __LINE__));
    if (m_sources == nullptr) return;
    // Set only once the array exists: UpdateGeometries loops on the count alone and does not test
    // the pointer.
    m_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        GetPartPointPosition(record, m_sources[i].position, i);
        // The two sizes belong to the part type, so every source gets the same pair and only the
        // positions differ.
        m_sources[i].size1 = GetPartParamFloat(record, 0);
        m_sources[i].size2 = GetPartParamFloat(record, 1);
    }
}

void CStagePartsRipple::UpdateGeometries() {
    for (uint32_t i = 0; i < m_count; ++i)
        CRippleManager::AddRipple(m_sources[i].position, m_sources[i].size1, m_sources[i].size2, 0);
}

// ---- the sea

CStagePartsSeaBottom::~CStagePartsSeaBottom() { LeaveSea(&m_client); }

void CStagePartsSeaBottom::SetupFromRecord(uint16_t id, StagePartRecord*) {
    // A client without a mesh would have the sea draw nothing through a null mesh.
    m_client.mesh = FindStagePartMesh(id);
    if (m_client.mesh == nullptr) return;
    // The sea effect draws its floors under the water and its tops as the surface, each while enabled.
    m_linked = (IsSurface() != 0 ? JoinSeaTop(&m_client) : JoinSeaFloor(&m_client)) ? 1 : 0;
}

// Only the flag changes here; the client stays linked from setup until the destructor leaves the
// sea.
void CStagePartsSeaBottom::Activate() { m_client.enabled = 1; }
void CStagePartsSeaBottom::Deactivate() { m_client.enabled = 0; }

// ---- water pools

CStagePartsWaterPool::~CStagePartsWaterPool() {
    // The planes go first, since they were registered with the matrices freed after them.
    DestroyPlanes();
    vqd::heap_free(m_matrices);
}

void CStagePartsWaterPool::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    m_mesh = FindStagePartMesh(id);
    if (m_mesh == nullptr) return;
    const uint32_t count = record != nullptr ? record->pointCount : 0;
    if (count == 0) return;
    m_matrices = static_cast<float(*)[4][4]>(
        vqd::heap_alloc_aligned_tagged(count * sizeof(float[4][4]), 16, "src/stage_parts", __LINE__));
    if (m_matrices == nullptr) return;
    m_count = count;
    // Built once and kept, so that each activation can register new planes without reading the
    // record again.
    for (uint32_t i = 0; i < count; ++i) stage_parts_effect_link::PointMatrix(record, i, m_matrices[i]);
}

void CStagePartsWaterPool::Activate() {
    // A second call while active keeps the existing planes. After a failed allocation m_planes is
    // still null, so the next activation tries again.
    if (m_planes != nullptr || m_matrices == nullptr) return;
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    m_planes = new (std::nothrow) ReflectionSurface[m_count];
    if (m_planes == nullptr) return;
    for (uint32_t i = 0; i < m_count; ++i) ReflectionSurface::Register(&m_planes[i], m_mesh, m_matrices[i]);
}

void CStagePartsWaterPool::DestroyPlanes() {
    if (m_planes == nullptr) return;
    delete[] m_planes;  // each surface leaves the reflection's list
    m_planes = nullptr;
}

void CStagePartsWaterPool::Deactivate() { DestroyPlanes(); }

// ---- window rain

CStagePartsWindowRain::~CStagePartsWindowRain() { DestroyInstances(); }

void CStagePartsWindowRain::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    m_id = id;
    // Kept as a pointer, not a copy: Activate reads the points from it, so the record has to live
    // as long as the part may be activated.
    m_record = record;
    // The part activates a frame later, when another area may be being placed; its window is in this one.
    m_area = StagePartPlacementArea;
}

void CStagePartsWindowRain::Activate() {
    if (m_instances != nullptr || m_record == nullptr) return;
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    IStagePartMesh* mesh = FindStagePartMeshInArea(m_id, m_area);
    // Rain on a window that is not there would run down a null mesh.
    if (mesh == nullptr || m_record->pointCount == 0) return;
    const uint32_t count = m_record->pointCount;
    m_instances = new (std::nothrow) EffectWindowRain*[count];
    if (m_instances == nullptr) return;
    m_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        float matrix[4][4];
        stage_parts_effect_link::PointMatrix(m_record, i, matrix);
        // A null result may be stored, since the cleanup deletes entry by entry and deleting null
        // does nothing.
        m_instances[i] = EffectWindowRain::Create(mesh, matrix);
    }
}

void CStagePartsWindowRain::DestroyInstances() {
    if (m_instances == nullptr) return;
    for (uint32_t i = 0; i < m_count; ++i) delete m_instances[i];
    delete[] m_instances;
    m_instances = nullptr;
    m_count = 0;
}

void CStagePartsWindowRain::Deactivate() { DestroyInstances(); }

// ---- searchlights

CStagePartsSearchlight::~CStagePartsSearchlight() {
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_lights[i] != nullptr) {
            // DestroyLight does not free the object: this part owns it and deletes it after the
            // manager call.
            EffectSearchlightMngr::DestroyLight(m_lights[i]);
            delete m_lights[i];
        }
    delete[] m_lights;
}

void CStagePartsSearchlight::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    IStagePartMesh* mesh = FindStagePartMesh(id);
    // A bounding radius of 2.0 gives a size of about 1.414. A missing mesh still gets lights, of
    // size 1.0.
    const float size = mesh != nullptr ? mesh->BoundingRadius() * 0.70710677f : 1.0f;
    const uint32_t count = record != nullptr ? record->pointCount : 0;
    if (count == 0) return;
    // The new array is not zeroed, so the loop has to fill all count entries before the destructor
    // tests them for null.
    m_lights = new (std::nothrow) EffectSearchlightElem*[count];
    if (m_lights == nullptr) return;
    m_count = count;
    for (uint32_t i = 0; i < count; ++i) {
        float matrix[4][4];
        stage_parts_effect_link::PointMatrix(record, i, matrix);
        SearchlightDesc desc;
        desc.size = size;
        std::memcpy(desc.axes, matrix, sizeof desc.axes);
        // Row 3 of the placement matrix holds the translation; the axes are copied from the start
        // of the matrix.
        std::memcpy(desc.position, matrix[3], sizeof desc.position);
        m_lights[i] = EffectSearchlightMngr::CreateLight(desc);
    }
}
