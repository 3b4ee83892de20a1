/*
 * Turns a bet's amount into stacks of chips and draws them with meshes found on the stage. Setup
 * finds the meshes, makes the records and publishes the meshes in g_bakaraChipMeshes, where Draw
 * reads them; before that Acquire has no record to give. Build does all the arithmetic, placing
 * and random jitter in one go, and Draw only replays the stored counts, offsets and turns, so a
 * stack keeps its look from frame to frame. Release ends the life of every record handed out.
 */
#include "src/minigame/30Bakara/chip_pool.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mt_random.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bakara {

IStagePartMesh* g_bakaraChipMeshes[kChipDenominations] = {};

namespace {

constexpr float kChipPlaceX[5] = {-0.1f, -0.05f, 0.0f, 0.05f, 0.1f};
constexpr float kChipRowZ = 0.025f;
// 65536 units make a full turn, so a degree is 65536 / 360 units: 90 degrees become 16384 units
// and then 1.5708 radians.
constexpr float kChipDegreesToAngle = 182.04445f;
constexpr float kChipAngleToRadians = 6.2831855f / 65536.0f;
constexpr float kChipDegreesToRadians = 3.1415927f / 180.0f;

uint32_t ChipDraw() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

IStagePartMesh* FindChipMesh(uint16_t id) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    return FindStageMeshById(stage, id, stage != nullptr ? stage->streaming.currentArea : nullptr);
}

// The drawing thread's lights for a chip: the light follows the view, the character lights are the
// character directional light alone, and the table's first directional light points straight down.
void PrepareChipLights() {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    lights->AlignLightToCamera();
    if (StagePartsSelectedLightSet() != 0) {
        lights->BindCharaDirLight();
        lights->UnbindCharaLights();
    }
    const float down[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    lights->SetDirLightDir(0, 0, down);
}

void DrawChipMesh(IStagePartMesh* mesh, const float point[3], float turnDegrees, float scale) {
    // Turns are kept in degrees and drawn in 16-bit angle units, as every table turn is.
    const int32_t units = int32_t(turnDegrees * kChipDegreesToAngle);
    const float a = float(units) * kChipAngleToRadians;
    const float c = std::cos(a), s = std::sin(a);
    // The axes are the rows and the position is the fourth row. The scale shrinks or grows the
    // chip but leaves its place alone.
    const float world[4][4] = {{c * scale, 0.0f, -s * scale, 0.0f},
                               {0.0f, scale, 0.0f, 0.0f},
                               {s * scale, 0.0f, c * scale, 0.0f},
                               {point[0], point[1], point[2], 1.0f}};
    PrepareChipLights();
    StagePartsSetWorldMatrix(world);
    for (uint32_t p = 0; p < mesh->PartCount(); ++p) StagePartsDrawPartItems(mesh, p);
}

}  // namespace

CChipStack::CChipStack() {
    // Two rows of five places: i % 5 picks the column, and the first five lie at z -0.025, the
    // others at +0.025. Place 7 is at x 0, z 0.025.
    for (int32_t i = 0; i < kChipStackSlots; ++i) {
        offsets[i][0] = kChipPlaceX[i % 5];
        offsets[i][1] = 0.0f;
        offsets[i][2] = i < 5 ? -kChipRowZ : kChipRowZ;
        offsets[i][3] = 0.0f;
    }
}

void CChipStack::Clear() {
    for (int32_t k = 0; k < kChipStacksLaid; ++k) stacks[k] = ChipStackSlot{};
    stackCount = 0;
    for (float& v : base) v = 0.0f;
    angle = 0.0f;
    jitter = 0;
}

// An amount of 0 or less lays nothing, and 2,600 lays 2 x 1000, 1 x 500 and 1 x 100. Slots past
// stackCount keep their old contents, which is harmless because Draw and Amount stop at
// stackCount.
void CChipStack::Build(const float at[4], int32_t amount, float turn, int32_t withJitter) {
    stackCount = 0;
    for (int32_t i = 0; i < 4; ++i) base[i] = at[i];
    jitter = withJitter;
    angle = turn;
    int32_t remaining = amount;
    // The layout has three places; a bet never needs more (bets are multiples of 100 up to 10,000), and an
    // amount that would is shown by its first three stacks rather than written past the places.
    while (remaining > 0 && stackCount < kChipStacksLaid) {
        // The search starts again from the largest chip for each stack, so 12,000 gives ten 1000s
        // and then a second stack of two. The chip worth 1 ends the search, so n is at least 1 and
        // the loop always advances.
        int32_t d = kChipDenominations - 1;
        while (d > 0 && kChipValues[d] > remaining) --d;
        int32_t n = remaining / kChipValues[d];
        if (n > kChipsPerStack) n = kChipsPerStack;
        ChipStackSlot& slot = stacks[stackCount];
        slot.denomination = d;
        slot.count = n;
        remaining -= kChipValues[d] * n;
        for (int32_t j = 0; j < n; ++j) {
            float x = 0.0f, z = 0.0f, t = 0.0f;
            if (withJitter != 0) {
                // Three draws a chip, and none without jitter: offsets of 0, 0.001 or 0.002 and a
                // turn of 0 to 359 degrees. One draw more or less shifts the numbers later taken
                // from the same generator.
                x = float(ChipDraw() % 3u) / 1000.0f;
                z = float(ChipDraw() % 3u) / 1000.0f;
                t = float(ChipDraw() % 360u);
            }
            // Even chips go towards -x and +z, odd ones towards +x and -z. Draw adds the offsets
            // up from chip to chip, so the changing sign keeps a tall stack from wandering off one
            // way.
            slot.offsetX[j] = (j % 2 == 0) ? -x : x;
            slot.offsetZ[j] = (j % 2 == 1) ? -z : z;
            slot.turn[j] = t;
        }
        ++stackCount;
    }
    const float a = turn * kChipDegreesToRadians;
    const float c = std::cos(a), s = std::sin(a);
    for (int32_t k = 0; k < stackCount; ++k) {
        // Place 0 is passed over: the stacks take the places at x -0.05, 0 and 0.05. With a turn
        // of 90 degrees the first lies at x -0.025, z 0.05 from the base.
        const float* o = offsets[k + 1];
        stacks[k].position[0] = base[0] + o[0] * c + o[2] * s;
        stacks[k].position[1] = base[1] + o[1];
        stacks[k].position[2] = base[2] + o[2] * c - o[0] * s;
        stacks[k].position[3] = base[3];
    }
}

// This can be less than the amount given to Build: 1,234 is laid as 1000, 2 x 100 and 25, which
// adds up to 1225.
int32_t CChipStack::Amount() const {
    int32_t sum = 0;
    for (int32_t k = 0; k < stackCount && k < kChipStacksLaid; ++k)
        if (stacks[k].denomination < kChipDenominations) sum += kChipValues[stacks[k].denomination] * stacks[k].count;
    return sum;
}

void CChipStack::Draw(float scale) const {
    for (int32_t k = 0; k < stackCount && k < kChipStackSlots; ++k) {
        const ChipStackSlot& slot = stacks[k];
        IStagePartMesh* mesh = slot.denomination >= 0 && slot.denomination < kChipDenominations
                                   ? g_bakaraChipMeshes[slot.denomination]
                                   : nullptr;
        if (mesh == nullptr) return;
        float point[3] = {slot.position[0], slot.position[1], slot.position[2]};
        const int32_t n = slot.count > kChipsPerStack ? kChipsPerStack : slot.count;
        for (int32_t j = 0; j < n; ++j) {
            // The point is carried on from chip to chip, so each offset is relative to the chip
            // below.
            point[0] += slot.offsetX[j];
            point[2] += slot.offsetZ[j];
            DrawChipMesh(mesh, point, slot.turn[j], scale);
            point[1] += kChipRise;
        }
    }
}

int32_t CChipPool::Setup() {
    if (records != nullptr) return 1;
    for (int32_t d = 0; d < kChipDenominations; ++d) meshes[d] = FindChipMesh(kChipMeshIds[d]);
    // The element count is kept before the records, as the heap's array blocks are laid out.
    void* block = vqd::heap_alloc_any_thread(sizeof(int64_t) * 2 + sizeof(ChipStackRecord) * kChipStackRecords);
    // The shared mesh table is filled only after this check, and records stays null, so a later
    // Setup can try again.
    if (block == nullptr) return 0;
    *static_cast<int32_t*>(block) = kChipStackRecords;
    // The records start 16 bytes into the block. Release steps back by the same 16 bytes to find
    // the block, so the two must change together.
    records = static_cast<ChipStackRecord*>(static_cast<void*>(static_cast<char*>(block) + sizeof(int64_t) * 2));
    // The heap gives raw memory, so each record is constructed in place; Release runs the
    // destructors by hand for the same reason.
    for (int32_t i = 0; i < kChipStackRecords; ++i) new (&records[i]) ChipStackRecord;
    for (int32_t d = 0; d < kChipDenominations; ++d) g_bakaraChipMeshes[d] = meshes[d];
    used = 0;
    return 1;
}

ChipStackRecord* CChipPool::Acquire() {
    if (records == nullptr || used >= kChipStackRecords) return nullptr;
    return &records[used++];
}

void CChipPool::DrawAll() {
    ++draws;
    if (records == nullptr) return;
    for (int32_t i = 0; i < used && i < kChipStackRecords; ++i) records[i].Draw(1.0f);
}

void CChipPool::Release() {
    if (records == nullptr) return;
    for (int32_t i = 0; i < kChipStackRecords; ++i) records[i].~ChipStackRecord();
    vqd::heap_free_any_thread(static_cast<char*>(static_cast<void*>(records)) - sizeof(int64_t) * 2);
    records = nullptr;
    used = 0;
    // An entry that no longer holds this pool's mesh was set by someone else and is left alone.
    for (int32_t d = 0; d < kChipDenominations; ++d)
        if (g_bakaraChipMeshes[d] == meshes[d]) g_bakaraChipMeshes[d] = nullptr;
}

}  // namespace mng_bakara
