/*
 * Moves a door's two leaves by one shared number, m_opening, and draws the door's pieces with
 * matrices derived from it. Setup collects the part numbers to draw and measures how far a leaf
 * can slide; it has to run before the rest has anything to work on. Update then changes m_opening
 * through the state machine, ClipSetup turns it into node matrices, and the draw calls read those
 * matrices, so a draw shows the opening as of the last ClipSetup. The free functions at the end
 * look up parts by node name, draw by material group and build placement matrices for whichever
 * mesh they are given.
 */
#include "src/stage_parts/stage_parts_auto_door.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/material_blocks.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/wanderer/human_list.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/action_wanderer_manager.h"

namespace {
namespace stage_parts_auto_door {

// Wanderer modes of the humans that open a door: the low 24 bits of the mode word, signed.
constexpr int32_t kPasserModeA = 3;
constexpr int32_t kPasserModeB = 5;

// On a null entity, out is left untouched, so callers must use it only after a true result. This
// lets a failed lookup by id be passed straight in.
bool EntityPosition(Entity* e, float out[4]) {
    if (e == nullptr) return false;
    EntityVec4 p{};
    e->GetPosition(&p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = p.w;
    return true;
}

}  // namespace stage_parts_auto_door
}  // namespace

// The result is the manager's own list, not a copy, so the caller has to empty it before the next
// gather. Without an entity manager the list comes back with nothing added.
HumanList* CollectWanderersNear(CActionWandererManager* wanderers, const float centre[4], float radius) {
    if (wanderers == nullptr) return nullptr;
    HumanList* list = &wanderers->m_nearList;
    if (g_pEntityManager == nullptr) return list;
    const float r2 = radius * radius;
    // The extra 4 makes the last sample reach the cell holding the far edge. With centre 10 and
    // radius 3 the samples are 7, 11 and 15; stopping at 13 would leave out 15 and with it the
    // cell from 12 to 16. Cells are looked up with y 0, so height counts only in the distance test
    // below.
    for (int32_t z = int32_t(centre[2] - radius); z < int32_t(centre[2] + radius) + 4; z += 4) {
        for (int32_t x = int32_t(centre[0] - radius); x < int32_t(centre[0] + radius) + 4; x += 4) {
            const CActEntityManager::Range cell = g_pEntityManager->FindSpatialCell(HashGridCell(x, 0, z));
            for (otl::rb_node* n = cell.first; n != cell.second; n = otl::rb_next(n)) {
                auto* h = dynamic_cast<Human*>(static_cast<otl::tree_node<uint32_t, Entity>*>(n)->value);
                if (h == nullptr) continue;
                const int32_t mode = h->GetWandererState();
                if (mode != stage_parts_auto_door::kPasserModeA && mode != stage_parts_auto_door::kPasserModeB) continue;
                EntityVec4 q{};
                h->GetPosition(&q);
                const float dx = q.x - centre[0], dy = q.y - centre[1], dz = q.z - centre[2];
                if (dx * dx + dy * dy + dz * dz > r2) continue;
                // A human still linked into an earlier gather would corrupt both lists.
                if (h->m_gatherLink.next != nullptr) continue;
                list->Append(&h->m_gatherLink);
            }
        }
    }
    return list;
}

// Both buffers belong to this copy, and copying is deleted, so they have one owner. m_nodes is
// just another view of the mesh and is not freed here.
CStagePartsAutoDoorModel::~CStagePartsAutoDoorModel() {
    vqd::heap_free(m_nodeMatrices);
    vqd::heap_free(m_drawList);
}

void CStagePartsAutoDoorModel::AppendPart(uint32_t part) {
    // One slot per mesh object: a node tree that names an object twice cannot write past the list.
    if (m_drawCount < m_drawCapacity) m_drawList[m_drawCount++] = part;
}

void CStagePartsAutoDoorModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    CStagePartsSimpleDrawModel::Setup(mesh, record, index);
    m_nodes = StagePartNodeMeshOf(mesh);
    if (m_nodes == nullptr) return;  // without node data the door has no pieces to draw or move
    const uint32_t objects = m_nodes->ObjectCount();
    if (objects != 0) {
        m_drawList = static_cast<uint32_t*>(
            vqd::heap_alloc_tagged(size_t(objects) * sizeof(uint32_t), "src/stage_parts_auto_door", __LINE__));
        // If the allocation fails the capacity stays 0, so AppendPart drops every part and the
        // door draws nothing instead of writing through null.
        m_drawCapacity = m_drawList != nullptr ? objects : 0;
    }
    // The order matters: index 0 must be the right leaf, because the loop measures the full
    // opening from it, and the draw list follows the same order. A name the mesh lacks is skipped
    // and the others are still collected.
    const char* const names[] = {kAutoDoorRightLeaf, kAutoDoorLeftLeaf, kAutoDoorWall};
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t node = m_nodes->FindNode(names[k]);
        if (k == 0) m_rightLeaf = node;
        if (k == 1) m_leftLeaf = node;
        if (node < 0 || uint32_t(node) >= m_nodes->NodeCount()) continue;
        // The node itself, then its direct children.
        uint32_t visit = uint32_t(node);
        // The first step goes down to the first child and later steps go along its siblings. A
        // leaf with children A and B is visited as leaf, A, B; grandchildren are not reached.
        bool self = true;
        // The guard ends the walk after NodeCount + 1 visits, so a sibling chain that loops back
        // on itself cannot hang the set-up.
        for (uint32_t guard = 0; guard <= m_nodes->NodeCount(); ++guard) {
            const uint16_t object = m_nodes->NodeObject(visit);
            if (object != IStagePartNodeMesh::kNone && object < objects) {
                AppendPart(m_nodes->ObjectPart(object));
                if (k == 0) {
                    float half[4];
                    m_nodes->ObjectHalfExtents(object, half);
                    // The slide distance is the widest horizontal size among the right leaf's
                    // objects, and the left leaf uses it too. Half extents of 0.05 in x and 0.6 in
                    // z give 1.2, about 80 updates of travel at 0.015; the height is ignored.
                    m_fullOpening = std::fmax(m_fullOpening, std::fmax(2.0f * half[0], 2.0f * half[2]));
                }
            }
            const uint16_t next = self ? m_nodes->NodeFirstChild(visit) : m_nodes->NodeNextSibling(visit);
            self = false;
            if (next == IStagePartNodeMesh::kNone || next >= m_nodes->NodeCount()) break;
            visit = next;
        }
    }
    const uint32_t nodes = m_nodes->NodeCount();
    // CalcNodeMatrices writes one matrix for every node, so the buffer is sized by the node count
    // and not by the pieces drawn. If it stays null, ClipSetup skips the computation and the parts
    // are drawn without a palette.
    if (nodes != 0)
        m_nodeMatrices = static_cast<float(*)[4][4]>(
            vqd::heap_alloc_aligned_tagged(size_t(nodes) * sizeof(float[4][4]), 64, "src/stage_parts_auto_door", __LINE__));
}

void CStagePartsAutoDoorModel::ClipSetup() {
    StagePartsPlacementMatrix(m_matrix, m_rotation, m_position);
    if (m_nodes != nullptr && m_nodeMatrices != nullptr) {
        // The leaves slide apart along the door's local Z axis; the mesh's own rest poses stay untouched.
        StagePartNodePose poses[2];
        // Counts the poses actually filled, which keeps them packed from index 0 when the mesh has
        // just one of the leaves.
        uint32_t n = 0;
        if (m_rightLeaf >= 0) {
            poses[n].node = uint32_t(m_rightLeaf);
            poses[n].hasPosition = 1;
            // The pose replaces the node's whole local position, so x and y become 0 and a closed
            // leaf sits at its parent's origin. An opening of 0.3 puts the right leaf at z -0.3
            // and the left at +0.3, moving them 0.6 apart.
            poses[n].position[2] = -m_opening;
            ++n;
        }
        if (m_leftLeaf >= 0) {
            poses[n].node = uint32_t(m_leftLeaf);
            poses[n].hasPosition = 1;
            poses[n].position[2] = m_opening;
            ++n;
        }
        m_nodes->CalcNodeMatrices(m_matrix, poses, n, m_nodeMatrices);
    }
    UpdateVisibilityRotated();
}

void CStagePartsAutoDoorModel::DrawEntries(const StagePartMaterialGroup* groups, uint32_t count, bool luminance) {
    if (m_mesh == nullptr) return;
    const float (*palette)[4][4] = m_nodeMatrices;
    // Each part passes through all the groups before the next part starts. A part whose material
    // has bits in two groups is drawn once for each.
    for (uint32_t e = 0; e < m_drawCount; ++e) {
        for (uint32_t g = 0; g < count; ++g) {
            // The luminance draws: the first group without material change under shadow values (0, 0), the
            // second with only the texture state under (1, 0).
            const int32_t material = !luminance ? kGroupApplyMaterial : (g == 0 ? kGroupNoMaterial : kGroupTextureOnly);
            // A shadow argument of -1 leaves the current shadow values alone; the luminance draws
            // set them anew for each part and group.
            StagePartsDrawPartInGroup(m_mesh, m_drawList[e], groups[g], material, m_nodes, palette,
                                      luminance ? (g == 0 ? 0 : 1) : -1);
        }
    }
}

void CStagePartsAutoDoorModel::DrawOpaque() {
    if (m_visible == 0) return;
    BindLights();
    // The count must match the length of the table, since DrawEntries receives a bare pointer and
    // cannot check it.
    DrawEntries(kAutoDoorOpaqueGroups, 1, false);
}

void CStagePartsAutoDoorModel::DrawSort() {
    if (m_visible == 0) return;
    BindLights();
    DrawEntries(kAutoDoorSortGroups, 3, false);
}

void CStagePartsAutoDoorModel::DrawGlare() {
    if (m_visible == 0) return;
    BindLights();
    DrawEntries(kAutoDoorGlareGroups, 3, false);
}

void CStagePartsAutoDoorModel::DrawLuminance() {
    if (m_visible == 0) return;
    DrawEntries(kAutoDoorLuminanceGroups, 2, true);
}

void CStagePartsAutoDoorModel::DrawSortLuminance() {
    if (m_visible == 0) return;
    DrawEntries(kAutoDoorSortLuminanceGroups, 2, true);
}

void CStagePartsAutoDoorModel::TestPresence(const float point[4]) {
    // The offset turned by the door's rotation (d' = d + w t + q x t, t = 2 q x d), then the box test.
    const float d[3] = {point[0] - m_position[0], point[1] - m_position[1], point[2] - m_position[2]};
    // The formula keeps the offset's length only for a unit quaternion; a scaled one would change
    // the size of the presence box.
    const float qx = m_rotation[0], qy = m_rotation[1], qz = m_rotation[2], qw = m_rotation[3];
    const float t[3] = {2.0f * (qy * d[2] - qz * d[1]), 2.0f * (qz * d[0] - qx * d[2]), 2.0f * (qx * d[1] - qy * d[0])};
    const float r[3] = {d[0] + qw * t[0] + (qy * t[2] - qz * t[1]), d[1] + qw * t[1] + (qz * t[0] - qx * t[2]),
                        d[2] + qw * t[2] + (qx * t[1] - qy * t[0])};
    // The limits are inclusive and tested per axis, so this is a box and not a sphere: a turned
    // offset of (2, 0, -2) still triggers, while (2.1, 0, 0) does not.
    if (std::fabs(r[0]) <= kAutoDoorReach && std::fabs(r[1]) <= kAutoDoorReach && std::fabs(r[2]) <= kAutoDoorReach)
        Trigger();
}

void CStagePartsAutoDoorModel::Trigger() {
    switch (m_state) {
    case kAutoDoorInitial:
        // Somebody already stands in the door when it is first seen: it is shown open at once, and holds as
        // any other opened door does (a hold of 0 would never count down to its end).
        m_opening = m_fullOpening;
        m_state = kAutoDoorOpen;
        m_holdCounter = kAutoDoorHoldFrames;
        break;
    case kAutoDoorClosed:
    // m_opening is left as it is, so a door caught while closing reverses from its present
    // position without a jump.
    case kAutoDoorClosing: m_state = kAutoDoorOpening; break;
    case kAutoDoorOpen: m_holdCounter = kAutoDoorHoldFrames; break;
    // An opening door needs nothing, as Update starts the full hold when it arrives.
    default: break;
    }
}

// The state step comes before the presence tests, so a door triggered here starts to move on the
// next call.
void CStagePartsAutoDoorModel::Update() {
    switch (m_state) {
    case kAutoDoorOpening:
        m_opening += m_speed;
        // The step can overshoot, so the opening is clamped to the measured width before the hold
        // starts. Closing does the same at 0.
        if (m_opening > m_fullOpening) {
            m_opening = m_fullOpening;
            m_state = kAutoDoorOpen;
            m_holdCounter = kAutoDoorHoldFrames;
        }
        break;
    case kAutoDoorOpen:
        // Starting from 120, the 120th update without a new presence reaches 0 and starts the
        // closing. While somebody stays in reach, Trigger sets the counter back to 120 after each
        // decrement.
        if (--m_holdCounter == 0) m_state = kAutoDoorClosing;
        break;
    case kAutoDoorClosing:
        m_opening -= m_speed;
        if (m_opening < 0.0f) {
            m_opening = 0.0f;
            m_state = kAutoDoorClosed;
        }
        break;
    default: break;
    }

    // Free roam: the player and the members of the listed interests open the door.
    if (GetCurrentMission() != nullptr && IsMissionFlagBit31() != 0 && IsEscapeMissionActive() == 0 &&
        IsPursuitMissionActive() == 0) {
        float p[4];
        if (stage_parts_auto_door::EntityPosition(GetPlayerFighter(), p)) {
            TestPresence(p);
            // This has to follow the player's test. A player in reach at the first test finds the
            // initial state and gets an open door at once; were the state changed first, the door
            // would visibly slide open. Without a player the door stays in its initial state.
            if (m_state == kAutoDoorInitial) m_state = kAutoDoorClosed;
        }
        if (CActInterestManager::IsLive() && g_pEntityManager != nullptr) {
            for (const CActInterestManager::Interest& interest : CActInterestManager::Interests()) {
                for (int32_t id : interest.members) {
                    // An id of -1 marks a member slot without an entity. Other ids may still find
                    // nothing, which EntityPosition reports as false.
                    if (id == -1) continue;
                    if (stage_parts_auto_door::EntityPosition(g_pEntityManager->FindById(uint32_t(id)), p)) TestPresence(p);
                }
            }
        }
        // Refilled on every free-roam update, so the countdown starts when free roam ends. It
        // begins at 0, so a door that has not been through free roam ignores passers-by.
        m_passerWatch = kAutoDoorPasserFrames;
        return;
    }

    // For a while after free roam, in a phase with attribute bit 30, passers-by open it too, while the player
    // is near.
    if (GetCurrentMission() == nullptr || IsMissionFlagBit30() == 0 || m_passerWatch <= 0) return;
    // Counts only updates that pass the test above, so the time stands still while bit 30 is
    // clear. It does run on while the player is too far away.
    --m_passerWatch;
    float p[4];
    // Without a player there is no distance to test, and the gather goes ahead.
    if (stage_parts_auto_door::EntityPosition(GetPlayerFighter(), p)) {
        const float dx = p[0] - m_position[0], dy = p[1] - m_position[1], dz = p[2] - m_position[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > kAutoDoorPlayerRange) return;
    }
    auto* wanderers = GetWandererManager();
    HumanList* near = CollectWanderersNear(wanderers, m_position, kAutoDoorPasserRadius);
    if (near == nullptr) return;
    // One passer-by within the radius is enough, and the box test of TestPresence is not applied.
    if (near->count != 0) Trigger();
    // Unlinks the humans again. Any left linked would be passed over by the next gather, for this
    // door or another.
    near->Empty();
}

// Follows name to node to object to part, checking each index against its count before using it.
// Part numbers are 16 bits wide, so -1 cannot be confused with a real one.
int32_t StagePartNodePartNumber(const IStagePartNodeMesh* nodes, const char* name) {
    if (nodes == nullptr) return -1;
    const int32_t node = nodes->FindNode(name);
    if (node < 0 || uint32_t(node) >= nodes->NodeCount()) return -1;
    const uint16_t object = nodes->NodeObject(uint32_t(node));
    if (object == IStagePartNodeMesh::kNone || object >= nodes->ObjectCount()) return -1;
    return int32_t(nodes->ObjectPart(object));
}

void StagePartsDrawPartInGroup(IStagePartMesh* mesh, uint32_t part, const StagePartMaterialGroup& group,
                               int32_t material, IStagePartNodeMesh* nodes, const float (*palette)[4][4],
                               int32_t shadow) {
    // One shared bit is enough: attribute 0x40 passes group 0x44 and fails group 0x22. The test
    // precedes the mode calls, so a rejected part leaves the draw state unchanged.
    if (mesh == nullptr || (mesh->PartMaterialAttribute(part) & group.bits) == 0) return;
    StagePartsSetBlendMode(group.blend);
    StagePartsSetColorWriteMode(group.colorWrite);
    if (shadow >= 0) StagePartsSetShadowValues(shadow, 0);
    if (material == kGroupApplyMaterial) mesh->ApplyPartMaterial(part);
    if (material == kGroupTextureOnly) mesh->ApplyPartTexture(part);
    if (nodes != nullptr && palette != nullptr)
        nodes->DrawPartItemsWithNodes(part, palette);
    else
        mesh->DrawPartItems(part);
}

void StagePartsDrawGroup(IStagePartMesh* mesh, const StagePartMaterialGroup& group, int32_t material,
                         IStagePartNodeMesh* nodes, const float (*palette)[4][4]) {
    // The mesh's attribute word serves as a quick rejection of the whole group, so a bit carried
    // by a part but absent from that word would not be drawn.
    if (mesh == nullptr || (mesh->AttributeWord() & group.bits) == 0) return;
    StagePartsSetBlendMode(group.blend);
    StagePartsSetColorWriteMode(group.colorWrite);
    const uint32_t parts = mesh->PartCount();
    for (uint32_t p = 0; p < parts; ++p) {
        if ((mesh->PartMaterialAttribute(p) & group.bits) == 0) continue;
        if (material == kGroupApplyMaterial) mesh->ApplyPartMaterial(p);
        if (material == kGroupTextureOnly) mesh->ApplyPartTexture(p);
        if (nodes != nullptr && palette != nullptr)
            nodes->DrawPartItemsWithNodes(p, palette);
        else
            mesh->DrawPartItems(p);
    }
}

void StagePartsSetColorAlpha(float alpha) {
    vqd::gs_set_color_alpha(alpha);
    // Adding 0.5 before the truncation rounds a non-negative alpha to the nearest thousandth:
    // 0.2504 is reported as 250 and 0.2506 as 251.
    StagePartsTraceEvent("alpha", int32_t(alpha * 1000.0f + 0.5f));
}

void StagePartsPlacementMatrix(float out[4][4], const float rotation[4], const float position[4]) {
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    vqd::MatrixRotateByQuat(out, identity, rotation);
    // Translation goes in after the rotation, into row 3, so the position itself is not rotated.
    // The w of the position is not read; the corner is set to 1 instead.
    out[3][0] = position[0];
    out[3][1] = position[1];
    out[3][2] = position[2];
    out[3][3] = 1.0f;
}
