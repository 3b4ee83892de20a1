/*
 * Builds one darts board out of two stage records, then animates and draws its lights. The first
 * record to arrive creates the board and its render nodes, each record fills its own half of the
 * lights, and updating and drawing wait until both halves are ready. On a working update the
 * program step fills layer 2, the layers set light targets, and the fades move the colours that
 * the draw methods read. The free functions at the end query or change the same state, through
 * g_current or a board passed in.
 */
#include "src/stage_parts/stage_parts_darts.h"

#include <cstring>

#include "src/mission/mission_stack.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_darts_board {

// Set by the first usable record and cleared by the board's destructor, after which a later record
// can build a new board.
CStagePartsDartsGeometry* g_current = nullptr;

// Slot of the segment each point of the segment record places, in point order.
constexpr int32_t kPointSlots[kDartsSlots] = {0, 3, 17, 19, 9, 12, 5, 1, 14, 7, 15, 6, 18, 2, 16, 8, 13, 10, 11, 4};
// Object of the segment mesh that shows each ring.
constexpr int32_t kRingObjects[kDartsRings] = {2, 1, 0, 3};
// The stage that runs the board's idle show by itself, and the one that stops its looping.
constexpr int32_t kIdleShowStage = 6;
constexpr int32_t kNoLoopStage = 118;

void PlaceLight(DartsBoardLight* light, IStagePartMesh* mesh, const StagePartRecord* record, uint32_t point,
                int32_t object) {
    light->mesh = mesh;
    GetPartPointPosition(record, light->position, point);
    GetPartPointRotation(record, light->rotation, point);
    light->object = object;
    // Needs the position read above, and runs only at setup, so the draw passes reuse the ids
    // found here.
    light->lightCount = StagePartsFindNearestLights(light->position, light->lightIds);
}

// Whether the record's type name (the name bytes of its key) begins with `prefix`.
bool TypeNameBegins(const StagePartRecord* record, const char* prefix) {
    const StagePartTypeBlock* type = GetPartTypeBlock(record);
    if (type == nullptr) return false;
    const size_t n = std::strlen(prefix);
    // Skips the two bytes ahead of the name and compares just the prefix, so whatever follows it
    // in the name is ignored.
    return std::memcmp(type->key + 2, prefix, n) == 0;
}

}  // namespace stage_parts_darts_board
}  // namespace

CStagePartsDartsGeometry* DartsBoardCurrent() { return stage_parts_darts_board::g_current; }

void CStagePartsDarts::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    using namespace stage_parts_darts_board;
    IStagePartMesh* mesh = FindStagePartMesh(id);
    if (mesh == nullptr || record == nullptr) return;
    // The second record finds the board already made and skips this block, so the render nodes
    // depend on the attribute word of the first record's mesh alone.
    if (g_current == nullptr) {
        auto* board = new CStagePartsDartsGeometry();
        g_current = board;
        AttachStagePartGeometry(this, board);
        const uint32_t word = mesh->AttributeWord();
        if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
        if ((word & kStageAttrOpaque) != 0) {
            AttachStagePartRender<CStagePartsRenderOpaque>(this);
            AttachStagePartRender<CStagePartsRenderLuminance>(this);
        }
        if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlare>(this);
    }
    // Runs for both records, so on the idle show's stage the program is loaded again, from step 0,
    // when the second arrives.
    const int32_t stageId = CMissionStack::GetStageId();
    if (stageId == kIdleShowStage) {
        DartsLightStateLoadBuiltInProgram(&g_current->m_state, 1);
        g_current->m_state.loop = 1;
    } else if (stageId == kNoLoopStage) {
        g_current->m_state.loop = 0;
    }
    if (TypeNameBegins(record, "dartsm"))
        g_current->SetupBulls(mesh, record);
    else if (TypeNameBegins(record, "dartsp"))
        g_current->SetupSegments(mesh, record);
}

CStagePartsDartsGeometry::CStagePartsDartsGeometry() { DartsLightStateReset(&m_state); }

CStagePartsDartsGeometry::~CStagePartsDartsGeometry() {
    if (stage_parts_darts_board::g_current == this) stage_parts_darts_board::g_current = nullptr;
}

void CStagePartsDartsGeometry::SetupBulls(IStagePartMesh* mesh, const StagePartRecord* record) {
    // Both bulls share point 0 and differ only in the object drawn, which equals the bull index.
    for (int32_t b = 0; b < kDartsBullLights; ++b) stage_parts_darts_board::PlaceLight(&m_lights.bull[b], mesh, record, 0, b);
    m_bullsReady = 1;
}

void CStagePartsDartsGeometry::SetupSegments(IStagePartMesh* mesh, const StagePartRecord* record) {
    using namespace stage_parts_darts_board;
    // The slot table and each ring have room for twenty segments; points beyond them are not used.
    m_segmentsPerRing = record->pointCount > uint32_t(kDartsSlots) ? uint32_t(kDartsSlots) : record->pointCount;
    // Lights are stored by ring, twenty slots apiece, not in point order. Point 1 on ring 2 goes
    // to slot 3, so it fills ring[2 * 20 + 3] = ring[43] and shows object 0.
    for (int32_t r = 0; r < kDartsRings; ++r)
        for (uint32_t j = 0; j < m_segmentsPerRing; ++j)
            PlaceLight(&m_lights.ring[r * kDartsSlots + kPointSlots[j]], mesh, record, j, kRingObjects[r]);
    m_segmentsReady = 1;
}

void CStagePartsDartsGeometry::Update() {
    if (m_bullsReady == 0 || m_segmentsReady == 0) return;
    // Flips only once both halves are ready: the first such call gives 1 and does the work, the
    // second gives 0 and returns, so fades and program steps advance at half the call rate.
    m_frameToggle ^= 1;
    if (m_frameToggle == 0) return;
    // The order matters: the step writes layer 2, applying the layers turns it into targets, and
    // the light updates then move toward those targets in the same call.
    DartsBoardStepProgram(&m_state);
    DartsBoardApplyLayers(&m_lights, &m_state);
    for (int32_t r = 0; r < kDartsRings; ++r)
        for (uint32_t s = 0; s < m_segmentsPerRing; ++s) DartsBoardUpdateLight(&m_lights.ring[r * kDartsSlots + s]);
    for (DartsBoardLight& l : m_lights.bull) DartsBoardUpdateLight(&l);
}

template <typename F>
void CStagePartsDartsGeometry::ForEachDrawnLight(F&& draw) {
    if (m_bullsReady == 0 || m_segmentsReady == 0) return;
    auto one = [&](DartsBoardLight& l) {
        IStagePartMesh* mesh = l.mesh;
        if (mesh == nullptr) return;  // a slot no point placed
        StagePartsBindLights(l.position, l.lightIds, l.lightCount);
        float world[4][4];
        std::memcpy(world, l.world, sizeof world);
        StagePartsSetWorldMatrix(world);
        draw(l, mesh);
    };
    for (int32_t r = 0; r < kDartsRings; ++r)
        for (uint32_t s = 0; s < m_segmentsPerRing; ++s) one(m_lights.ring[r * kDartsSlots + s]);
    for (DartsBoardLight& l : m_lights.bull) one(l);
}

void CStagePartsDartsGeometry::DrawOpaque() {
    ForEachDrawnLight([](DartsBoardLight& l, IStagePartMesh* mesh) {
        StagePartsSetColourConstant(l.colour);
        StagePartsDrawPartGroups(mesh, uint32_t(l.object), kStagePartsOpaqueGroup, 1);
    });
}

void CStagePartsDartsGeometry::DrawGlare() {
    ForEachDrawnLight([](DartsBoardLight& l, IStagePartMesh* mesh) {
        // Brightens the light's colour for the glare pass. A component from the letter 'O' is 15 /
        // 16 * 50 / 255, about 0.184, and comes out as 1.25.
        const float glare[4] = {l.colour[0] * 6.8f, l.colour[1] * 6.8f, l.colour[2] * 6.8f, l.colour[3] * 6.8f};
        StagePartsSetColourConstant(glare);
        StagePartsDrawPartGroups(mesh, uint32_t(l.object), kStagePartsGlareGroups, kStagePartsGlareGroupsPlain);
    });
}

void CStagePartsDartsGeometry::DrawSort() {
    ForEachDrawnLight([](DartsBoardLight&, IStagePartMesh* mesh) {
        StagePartsDrawMaterialGroups(mesh, kStagePartsSortGroups, 3);
    });
}

void CStagePartsDartsGeometry::DrawLightsLuminance() {
    ForEachDrawnLight([](DartsBoardLight& l, IStagePartMesh* mesh) {
        StagePartsSetColourConstant(l.colour);
        StagePartsDrawOpaqueLuminance(mesh);
    });
}

// ---- the minigame's operations

void DartsBoardReset() {
    if (CStagePartsDartsGeometry* b = DartsBoardCurrent()) DartsLightStateReset(&b->m_state);
}
void DartsBoardLoadProgramText(const char* text) {
    // Loading replaces the steps but keeps the loop flag, and layer 2 changes only at the next
    // working update.
    if (CStagePartsDartsGeometry* b = DartsBoardCurrent()) DartsLightStateLoadProgramText(&b->m_state, text);
}
void DartsBoardLoadProgramList(const char* const* steps, int32_t count) {
    if (CStagePartsDartsGeometry* b = DartsBoardCurrent()) DartsLightStateLoadProgramList(&b->m_state, steps, count);
}
void DartsBoardLoadBuiltInProgram(int32_t n) {
    // A number with no built-in program leaves the running one as it is.
    if (CStagePartsDartsGeometry* b = DartsBoardCurrent()) DartsLightStateLoadBuiltInProgram(&b->m_state, n);
}
void DartsBoardSetLayer(int32_t n, const char* command) {
    if (CStagePartsDartsGeometry* b = DartsBoardCurrent()) DartsLightStateSetLayer(&b->m_state, n, command);
}
void DartsBoardSetLayerFromGroup(const char* text) {
    if (CStagePartsDartsGeometry* b = DartsBoardCurrent()) DartsLightStateSetLayerFromGroup(&b->m_state, text);
}
void DartsBoardSetLoop(int32_t flag) {
    if (CStagePartsDartsGeometry* b = DartsBoardCurrent()) b->m_state.loop = flag;
}

int32_t DartsBoardIsLayerSet(const CStagePartsDartsGeometry* board, int32_t n) {
    return board != nullptr ? DartsLightStateIsLayerSet(&board->m_state, n) : 0;
}
int32_t DartsBoardIsReady(const CStagePartsDartsGeometry* board) {
    return board != nullptr && board->m_bullsReady != 0 && board->m_segmentsReady != 0 ? 1 : 0;
}
int32_t DartsBoardGetLoop(const CStagePartsDartsGeometry* board) { return board != nullptr ? board->m_state.loop : 0; }
void DartsBoardClearLayer(CStagePartsDartsGeometry* board, int32_t n) {
    // Emptying layer 2 lasts only until the next program step when a program is loaded.
    if (board != nullptr) DartsLightStateClearLayer(&board->m_state, n);
}
void DartsBoardSetRingLight(CStagePartsDartsGeometry* board, int32_t ring, int32_t slot, const float colour[4]) {
    // The layers are applied again on each working update, so a layer 0 entry naming this light
    // replaces the target set here.
    if (board != nullptr) DartsBoardSetRingLight(&board->m_lights, ring, slot, colour);
}
void DartsBoardApplyLayersOnce(CStagePartsDartsGeometry* board) {
    if (board != nullptr) DartsBoardApplyLayers(&board->m_lights, &board->m_state);
}
