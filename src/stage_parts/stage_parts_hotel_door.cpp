/*
 * Runs a hotel room door whose open state, lamp and heat-action pose follow scenario flags. Setup
 * resolves the mesh parts, the collision file and the flags once. After that Update polls the
 * flags, rebuilds the collision instance when the open state changes and stores what drawing
 * needs. ClipSetup turns that stored state into one matrix for the fixed pieces and one for the
 * leaf, which the draw methods then use. Doors that hold a collision file are linked in one shared
 * list, so that a file can be taken from all of them at once.
 */
#include "src/stage_parts/stage_parts_hotel_door.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "engine/collision/collision_world.h"
#include "src/fighter/fighter_math.h"
#include "src/file/file_kelth_coli.h"
#include "src/hact/hact_set_camera.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/stage_parts/stage_parts_auto_door.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_hotel_door {

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// Builds the flag name from floor and room and looks it up once, so the per-frame tests need only
// the stored group and bit. snprintf cuts a name that exceeds the buffer.
CStagePartsHotelDoorModel::Flag FindFlag(const char* format, int32_t floor, int32_t room) {
    char name[CScenarioState::kNameBytes];
    std::snprintf(name, sizeof name, format, floor, room);
    CStagePartsHotelDoorModel::Flag f;
    CScenarioState::FindGroupByName(name, &f.group, &f.bit);
    return f;
}

int32_t TestFlag(const CStagePartsHotelDoorModel::Flag& f) { return CScenarioState::TestFlag(f.group, f.bit, 1); }

struct CollisionChoice {
    CFileKelthColi* file = nullptr;
    int32_t block = -1;
};

// The first matching loader of a block; a later block that has one replaces the choice.
void ChooseCollisionFile(CFileKelthColi* file, int32_t block, void* user) {
    auto* choice = static_cast<CollisionChoice*>(user);
    if (file == nullptr || file->fileName == nullptr || std::strcmp(file->fileName, kHotelDoorCollisionFileName) != 0)
        return;
    // If matches arrive from blocks 2, 2 and 5, the first is taken, the second is skipped as the
    // same block, and the one from block 5 replaces it.
    if (choice->file != nullptr && choice->block == block) return;
    choice->file = file;
    choice->block = block;
}

}  // namespace stage_parts_hotel_door
}  // namespace

// The instance goes first: ReleaseInstance lowers the holder count through m_collisionFile, which
// DropFile sets to null.
CStagePartsHotelDoorModel::~CStagePartsHotelDoorModel() {
    ReleaseInstance();
    DropFile();
}

// Leaves the old file's place in the list, then links the door in at the head. With a null file
// the door stays out of the list, so a door is linked exactly while m_collisionFile is set.
void CStagePartsHotelDoorModel::HoldFile(CFileKelthColi* file) {
    DropFile();
    m_collisionFile = file;
    if (file == nullptr) return;
    m_prevHolder = nullptr;
    m_nextHolder = s_holders;
    if (s_holders != nullptr) s_holders->m_prevHolder = this;
    s_holders = this;
}

// Only unlinks the door. The collision instance and the file's holder count are left alone, so an
// instance of this file has to be released beforehand.
void CStagePartsHotelDoorModel::DropFile() {
    if (m_collisionFile == nullptr) return;
    // With doors A, B, C in the list, dropping B points A's next at C and C's previous at A.
    // Dropping A, which has no previous door, moves the list head to B.
    if (m_prevHolder != nullptr)
        m_prevHolder->m_nextHolder = m_nextHolder;
    else if (s_holders == this)
        s_holders = m_nextHolder;
    if (m_nextHolder != nullptr) m_nextHolder->m_prevHolder = m_prevHolder;
    m_nextHolder = m_prevHolder = nullptr;
    m_collisionFile = nullptr;
}

void CStagePartsHotelDoorModel::ForgetCollisionFile(const CFileKelthColi* file) {
    if (file == nullptr) return;
    CStagePartsHotelDoorModel* door = s_holders;
    while (door != nullptr) {
        // The successor is read up front because DropFile clears the door's own links.
        CStagePartsHotelDoorModel* next = door->m_nextHolder;
        if (door->m_collisionFile == file) {
            // The instance is of the file's set: it goes first, while the file still counts its holders.
            door->ReleaseInstance();
            door->DropFile();
        }
        door = next;
    }
}

// m_hasInstance makes a second call do nothing, so the instance is removed and the holder count
// lowered once per successful add.
void CStagePartsHotelDoorModel::ReleaseInstance() {
    if (m_hasInstance == 0) return;
    ct::remove_instance(m_collisionInstance);
    m_hasInstance = 0;
    if (m_collisionFile != nullptr && m_collisionFile->instanceHolders > 0) --m_collisionFile->instanceHolders;
}

void CStagePartsHotelDoorModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    CStagePartsSimpleDrawModel::Setup(mesh, record, index);
    // The floor is parameter 0 of the record, when it has one.
    const int32_t floor = GetPartParamCount(record) >= 1 ? GetPartParamInt(record, 0) : 0;
    // Rooms count from 1 while points count from 0: the record's point 0 is room 1 in the plate
    // and flag names.
    const int32_t room = int32_t(index) + 1;
    const IStagePartNodeMesh* nodes = StagePartNodeMeshOf(mesh);
    char plate[32];
    std::snprintf(plate, sizeof plate, kHotelDoorPlateFormat, floor, room);
    m_platePart = StagePartNodePartNumber(nodes, plate);
    m_leafPart = StagePartNodePartNumber(nodes, kHotelDoorLeafNode);
    m_lampOnPart = StagePartNodePartNumber(nodes, kHotelDoorLampOnNode);
    m_lampOffPart = StagePartNodePartNumber(nodes, kHotelDoorLampOffNode);
    m_roomIndex = uint8_t(index);
    // The swinging leaf reaches beyond the closed door's box.
    m_boundsCentre[0] += 0.15f;
    m_boundsCentre[2] += 0.325f;
    // The centre moves by half of what each extent grows, so the box gains more on the positive
    // side: in x 0.45 against 0.15, in z 0.975 against 0.325.
    m_halfExtents[0] += 0.3f;
    m_halfExtents[2] += 0.65f;

    stage_parts_hotel_door::CollisionChoice choice;
    // Without a walk function or a matching loader the choice stays null, and the door then works
    // without collision.
    if (g_PlayerAreaCollisionFileWalk != nullptr)
        g_PlayerAreaCollisionFileWalk(&stage_parts_hotel_door::ChooseCollisionFile, &choice);
    HoldFile(choice.file);

    m_openFlag = stage_parts_hotel_door::FindFlag(kHotelDoorOpenFlagFormat, floor, room);
    m_heatFlag = stage_parts_hotel_door::FindFlag(kHotelDoorHeatFlagFormat, floor, room);
    m_lampFlag = stage_parts_hotel_door::FindFlag(kHotelDoorLampFlagFormat, floor, room);
    m_openAngle = kHotelDoorOpenAngle;
    // The angle and the open state must be known before the first rebuild, since both shape the
    // instance. Storing the state here also spares the first Update a rebuild unless the flag has
    // changed.
    m_open = uint8_t(stage_parts_hotel_door::TestFlag(m_openFlag));
    RebuildCollision(m_open);
    ReadFrameState();
}

void CStagePartsHotelDoorModel::RebuildCollision(uint8_t open) {
    if (m_collisionFile == nullptr) return;
    ReleaseInstance();
    CFileKelthColi::SetActive(m_collisionFile, 0);
    Vec4f rotation{m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]};
    if (open != 0) {
        // A quaternion takes the sine and cosine of half the turn: for a quarter turn about Y both
        // are about 0.707. A closed door keeps its placed rotation.
        const int32_t half = m_openAngle / 2;
        rotation = QuatMultiply(rotation, Vec4f{0.0f, vqd::angle16_sin(half), 0.0f, vqd::angle16_cos(half)});
    }
    const uint32_t handle = ct::add_instance(m_collisionFile->collisionSet,
                                             ct::vec4{m_position[0], m_position[1], m_position[2], 1.0f},
                                             ct::vec4{rotation.x, rotation.y, rotation.z, rotation.w});
    // Only a real instance handle is held (and removed later); a full pool leaves the door without one.
    if (handle != ct::kInvalidHandle && (handle & ct::kHandleInstance) != 0) {
        m_collisionInstance = handle;
        m_hasInstance = 1;
        ++m_collisionFile->instanceHolders;
    }
}

// Heat mode needs the heat flag set and the door closed, so an open door ignores the flag. Update
// must store m_open before calling this.
void CStagePartsHotelDoorModel::ReadFrameState() {
    m_heatMode = m_open == 0 && stage_parts_hotel_door::TestFlag(m_heatFlag) != 0 ? 1 : 0;
    m_lampDark = stage_parts_hotel_door::TestFlag(m_lampFlag) == 0 ? 1 : 0;
    m_leafHidden = uint8_t(IsMissionFlagBit29());
    if (m_heatMode != 0) {
        float element[4][4];
        std::memcpy(element, g_hactHotelDoorTransform, sizeof element);
        const Vec4f q = QuatFromMatrix(element);
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // The rotation is scaled to unit length. A quaternion of length zero is skipped, which
        // avoids dividing by zero and keeps the previous rotation.
        if (n > 0.0f) {
            m_heatRotation[0] = q.x / n;
            m_heatRotation[1] = q.y / n;
            m_heatRotation[2] = q.z / n;
            m_heatRotation[3] = q.w / n;
        }
    }
}

void CStagePartsHotelDoorModel::Update() {
    const uint8_t o = uint8_t(stage_parts_hotel_door::TestFlag(m_openFlag));
    // Compared before m_open is overwritten, so the collision is rebuilt only on a change and not
    // every frame.
    if (o != m_open) RebuildCollision(o);
    m_open = o;
    // What pass 1 reads is taken here, on the game thread, where the story flags and the heat action's
    // element change; the drawing threads then read only the model.
    ReadFrameState();
}

void CStagePartsHotelDoorModel::ClipSetup() {
    UpdateVisibilityRotated();
    if (m_visible == 0) return;
    StagePartsPlacementMatrix(m_matrix, m_rotation, m_position);
    // A hidden leaf keeps its old matrix; DrawPieces leaves out the leaf set in that case, so the
    // matrix is not used.
    if (m_leafHidden != 0) return;
    stage_parts_hotel_door::Identity(m_leafMatrix);
    if (m_heatMode != 0) {
        // The leaf turns as the heat action's door element does, at the door's place.
        vqd::MatrixFromQuat(m_leafMatrix, m_heatRotation);
        m_leafMatrix[3][0] = m_position[0];
        m_leafMatrix[3][1] = m_position[1];
        m_leafMatrix[3][2] = m_position[2];
        m_leafMatrix[3][3] = 1.0f;
        // This matrix already holds the door's position, so it must not reach the multiplication
        // below, which would apply the placement on top.
        return;
    }
    if (m_open != 0) {
        float identity[4][4];
        stage_parts_hotel_door::Identity(identity);
        vqd::MatrixRotateY16(m_leafMatrix, identity, m_openAngle);
    }
    // The leaf's own turn comes first and the placement second, so the leaf swings about the
    // door's local origin and not the world's. For a closed door the first factor is the identity
    // and the result equals m_matrix.
    vqd::MulMatrixAffine(m_leafMatrix, m_leafMatrix, m_matrix);
}

// Set 0 is the lamp piece under the door's matrix, set 1 the leaf and number plate under the
// leaf's matrix; -1 pads the shorter set. Hiding the leaf therefore hides the plate too.
void CStagePartsHotelDoorModel::DrawPieces(const StagePartMaterialGroup* groups, uint32_t count, bool luminance) {
    if (m_mesh == nullptr) return;
    const int32_t lamp = m_lampDark != 0 ? m_lampOffPart : m_lampOnPart;
    const int32_t sets[2][2] = {{lamp, -1}, {m_leafPart, m_platePart}};
    const float (*matrices[2])[4] = {m_matrix, m_leafMatrix};
    const int32_t setCount = m_leafHidden != 0 ? 1 : 2;
    for (int32_t s = 0; s < setCount; ++s) {
        StagePartsSetWorldMatrix(matrices[s]);
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t part = sets[s][k];
            if (part < 0) continue;  // a piece the mesh does not have
            for (uint32_t g = 0; g < count; ++g) {
                // Luminance draws use no material for the first group and only the texture for
                // later ones, with 0 and 1 as the matching last argument. Other passes apply the
                // full material and pass -1.
                const int32_t material = !luminance ? kGroupApplyMaterial : (g == 0 ? kGroupNoMaterial : kGroupTextureOnly);
                StagePartsDrawPartInGroup(m_mesh, uint32_t(part), groups[g], material, nullptr, nullptr,
                                          luminance ? (g == 0 ? 0 : 1) : -1);
            }
        }
    }
}

void CStagePartsHotelDoorModel::DrawOpaque() {
    // ClipSetup builds the matrices only for a visible door, so this test also keeps old matrices
    // from being drawn.
    if (m_visible == 0) return;
    BindLights();
    DrawPieces(kAutoDoorOpaqueGroups, 1, false);
}

void CStagePartsHotelDoorModel::DrawSort() {
    if (m_visible == 0) return;
    BindLights();
    DrawPieces(kAutoDoorSortGroups, 3, false);
}

void CStagePartsHotelDoorModel::DrawGlare() {
    if (m_visible == 0) return;
    BindLights();
    DrawPieces(kAutoDoorGlareGroups, 3, false);
}

// The luminance passes bind no lights, unlike the opaque, sorted and glare draws.
void CStagePartsHotelDoorModel::DrawLuminance() {
    if (m_visible == 0) return;
    DrawPieces(kAutoDoorLuminanceGroups, 2, true);
}

void CStagePartsHotelDoorModel::DrawSortLuminance() {
    if (m_visible == 0) return;
    DrawPieces(kAutoDoorSortLuminanceGroups, 2, true);
}
