/*
 * Lights the lamps of traffic signals from one shared cycle. Creating a part whose mesh is found
 * starts the signal manager if there is none, and destroying the last part ends it. In between,
 * each copy's Update asks the manager for the current phase and turns it into lamp states, from
 * which the draw methods pick the lit or dark mesh part of each lamp. Setup has to run first,
 * because it resolves those parts from node names.
 */
#include "src/stage_parts/stage_parts_signal.h"

#include "src/action/action_manager.h"
#include "src/action/action_signal_manager.h"
#include "src/stage_parts/stage_parts_auto_door_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_signal {

// The draw methods pass the length of these tables by hand, so a group added here also needs a
// higher count there.
constexpr StagePartMaterialGroup kPlainGroups[] = {{0x11, 0, 0}};
constexpr StagePartMaterialGroup kLuminanceGroups[] = {{0x01, 0, 0}, {0x10, 0, 0}};
constexpr StagePartMaterialGroup kGlareGroups[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}};

// Lamp states (red, blue, yellow) by car phase 0-3.
constexpr int32_t kCarPhaseLamps[4][3] = {
    {kSignalLampDark, kSignalLampLit, kSignalLampDark},
    {kSignalLampDark, kSignalLampDark, kSignalLampLit},
    {kSignalLampLit, kSignalLampDark, kSignalLampDark},
    {kSignalLampLit, kSignalLampDark, kSignalLampDark},
};

// Null covers three cases: no action manager, no action under this id, or an action of another
// class, which the dynamic_cast rejects.
CActionSignalManager* SignalManager() {
    if (g_pActionManager == nullptr) return nullptr;
    return dynamic_cast<CActionSignalManager*>(g_pActionManager->GetById(kSignalManagerActionId));
}

// Counts parts, not copies: a part that places many signals adds one.
int32_t g_liveSignalParts = 0;

}  // namespace stage_parts_signal
}  // namespace

void StagePartsSignalPartCreated(bool meshFound) {
    ++stage_parts_signal::g_liveSignalParts;
    // A part without a mesh still raises the count, matching the later decrease, but gives no
    // reason to start the manager.
    if (meshFound && GetActionById(kSignalManagerActionId) == nullptr)
        CreateAction(kSignalManagerActionId, GetActionById(0));
}

void StagePartsSignalPartDestroyed() {
    if (stage_parts_signal::g_liveSignalParts > 0) --stage_parts_signal::g_liveSignalParts;
    if (stage_parts_signal::g_liveSignalParts != 0) return;
    if (CActionBase* signals = GetActionById(kSignalManagerActionId)) signals->DestroyNow();
}

int32_t StagePartsSignalPartCount() { return stage_parts_signal::g_liveSignalParts; }

int32_t StagePartsCarSignalPhase() {
    CActionSignalManager* m = stage_parts_signal::SignalManager();
    return m != nullptr && m->GetCarSignal() != nullptr ? m->GetCarSignal()->colour : -1;
}

int32_t StagePartsPedestrianSignalPhase() {
    CActionSignalManager* m = stage_parts_signal::SignalManager();
    return m != nullptr && m->GetPedestrianSignal() != nullptr ? m->GetPedestrianSignal()->colour : -1;
}

void CStagePartsSignalModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    CStagePartsSimpleDrawModel::Setup(mesh, record, index);
    const IStagePartNodeMesh* nodes = StagePartNodeMeshOf(mesh);
    for (int32_t i = 0; i < 6; ++i)
        m_lampParts[i] = nodes != nullptr ? StagePartNodePartNumber(nodes, kSignalLampNodeNames[i]) : -1;
    for (int32_t& s : m_lampStates) s = kSignalLampDark;
    m_lampCount = 3;
}

void CStagePartsSignalModel::ApplyCarPhase(int32_t phase) {
    // The phase is -1 when no manager or signal is found, so the lamps keep their last state;
    // after Setup that is all dark.
    if (phase < 0 || phase > 3) return;
    for (int32_t i = 0; i < 3; ++i) m_lampStates[i] = stage_parts_signal::kCarPhaseLamps[phase][i];
}

void CStagePartsSignalModel::Update() { ApplyCarPhase(StagePartsCarSignalPhase()); }

void CStagePartsSignalModel::DrawLamps(const StagePartMaterialGroup* groups, uint32_t count, int32_t shadowReceiving) {
    if (m_mesh == nullptr) return;
    BindLights();
    StagePartsSetWorldMatrix(m_matrix);
    for (uint32_t g = 0; g < count; ++g) {
        for (int32_t lamp = 0; lamp < m_lampCount && lamp < 3; ++lamp) {
            const int32_t state = m_lampStates[lamp] != 0 ? 1 : 0;
            // The parts lie in pairs, lit then dark: blue is lamp 1, so lit reads entry 2 and dark
            // entry 3.
            const int32_t part = m_lampParts[2 * lamp + state];
            if (part < 0) continue;
            // As in every shadow-receiving draw, the 0x10 group sets only the texture of the part's material.
            const int32_t material = groups[g].bits == 0x10 ? kGroupTextureOnly : kGroupApplyMaterial;
            // The last argument is -1 for an ordinary draw; a shadow-receiving one passes 0 for
            // the first group and 1 for later ones.
            StagePartsDrawPartInGroup(m_mesh, uint32_t(part), groups[g], material, nullptr, nullptr,
                                      shadowReceiving != 0 ? int32_t(g == 0 ? 0 : 1) : -1);
        }
    }
}

void CStagePartsSignalModel::DrawLampsPlain() { DrawLamps(stage_parts_signal::kPlainGroups, 1, 0); }

void CStagePartsSignalModel::DrawLuminance() { DrawLamps(stage_parts_signal::kLuminanceGroups, 2, 1); }

void CStagePartsSignalModel::DrawGlare() { DrawLamps(stage_parts_signal::kGlareGroups, 3, 0); }

void CStagePartsSignalHumanModel::Setup(IStagePartMesh* mesh, StagePartRecord* record, uint32_t index) {
    CStagePartsSignalModel::Setup(mesh, record, index);
    // Must follow the base Setup, which sets three lamps. The yellow nodes are still looked up but
    // not drawn.
    m_lampCount = 2;
}

void CStagePartsSignalHumanModel::ApplyPedestrianPhase(int32_t phase) {
    switch (phase) {
    case 0:
        m_lampStates[0] = kSignalLampDark;
        m_lampStates[1] = kSignalLampLit;
        break;
    case 1:
        // The counter runs on across blinking phases; it is never reset.
        if (++m_blinkCounter == kSignalBlinkPeriod) m_blinkCounter = 0;
        m_lampStates[0] = kSignalLampDark;
        // The counter advances before this test, so the first blink from 0 is dark for only five
        // updates (1 to 5); full rounds then have six dark and seven lit.
        m_lampStates[1] = m_blinkCounter < kSignalBlinkDarkFrames ? kSignalLampDark : kSignalLampLit;
        break;
    case 2:
    case 3:
        m_lampStates[0] = kSignalLampLit;
        m_lampStates[1] = kSignalLampDark;
        break;
    default:
        break;
    }
}

void CStagePartsSignalHumanModel::Update() { ApplyPedestrianPhase(StagePartsPedestrianSignalPhase()); }
