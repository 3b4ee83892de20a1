/*
 * Runs the club-training office from construction to destruction. The constructor settles which
 * hostess is being raised, then asks for the motion archive and cue sheet before making the
 * office; the destructor deletes the office before releasing them. Each update tells the office
 * whether that loading is still going on. Drawing takes two paths: the action's own Draw forwards
 * to the office, while four model nodes look up the open editor through their owner and hand it a
 * pass number from 0 to 3.
 */
#include "src/minigame/02CabaIkusei/mini02_caba_ikusei.h"

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/effect/effect_play_scene_state.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/motion/motion_manager.h"
#include "src/msg/scenario_state.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"

namespace {
namespace mini02_caba_ikusei {

constexpr int32_t kSmallScreenFace = 2;
constexpr int32_t kPlayerFace = -1;
constexpr uint32_t kPass2d = 0x400000, kPassOpaque = 0x400, kPassSort = 0x1000, kPassOpaqueLum = 0x10,
                   kPassSortLum = 0x20;

MotionManager* Motions() { return dynamic_cast<MotionManager*>(GetActionById(kMotionManagerActionId)); }

// The open editor behind a model draw node's owner, or null at any missing link.
CCabaikuEdit* EditorOf(const CDrawBase* node) {
    // dynamic_cast gives null for a null owner or one of another type, so a node without this
    // action behind it draws nothing.
    const auto* game = dynamic_cast<const CActionMini02CabaIkusei*>(node->GetOwner());
    const CCabaiku* office = game != nullptr ? game->GetOffice() : nullptr;
    return office != nullptr ? office->GetEdit() : nullptr;
}
void DrawCabaModel(const CDrawBase* node, int32_t pass) {
    if (CCabaikuEdit* edit = EditorOf(node)) DrawCabaikuEditModel(edit, pass);
}

}  // namespace mini02_caba_ikusei
}  // namespace

using namespace mini02_caba_ikusei;

void SelectCabaikuHostessFromFlags() {
    CabaikuTrainingState state = GetCabaikuTrainingState();
    int32_t chosen = -1;
    // The first set flag wins: with 886 and 888 both set, chosen is 1 and the fourth hostess is
    // not considered.
    for (int32_t i = 0; i < 4 && chosen < 0; ++i)
        if (CScenarioState::TestNamedFlag(885 + i, 1) != 0) chosen = i;
    if (chosen >= 0 && state.IsValid()) state.SetCurrentHostess(chosen);
    if (chosen == 3) return;
    // With no flag set the stored hostess decides, so a fourth hostess (index 3) kept from earlier
    // also leaves 938 untouched; without a valid state 938 is still set.
    if (chosen < 0 && state.IsValid() && state.StoredHostess() == 3) return;
    if (CScenarioState::TestNamedFlag(938, 1) == 0) CScenarioState::SetNamedFlag(938, 1);
}

CActionMini02CabaIkusei::CActionMini02CabaIkusei(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionMinigame(id, priority, heapCategory, parentId) {
    // Comes before the current hostess is read for SetCabaTrainingMode below, or the mode could be
    // set for the previous one.
    SelectCabaikuHostessFromFlags();
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(kSmallScreenFace);
    if (MotionManager* motions = Motions()) motions->RequestArchive(kCabaikuMotionArchive, false, false);
    snd_cue::LoadSheet(kCabaikuCueSheet, nullptr, 1, 0);
    SetCabaTrainingMode(GetCabaikuCurrentHostess());
    m_office = new CCabaiku();
    CScenarioState::SetNamedFlag(kCabaikuGameFlag, 1);
}

CActionMini02CabaIkusei::~CActionMini02CabaIkusei() {
    delete m_office;
    m_office = nullptr;
    snd_cue::ReleaseSheet(kCabaikuCueSheet, 0, 0);
    if (MotionManager* motions = Motions()) {
        motions->ReleaseArchive(kCabaikuMotionArchive);
        motions->ReleaseArchive(kCabaikuEditorMotionArchive);
    }
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(kPlayerFace);
    CScenarioState::SetNamedFlag(kCabaikuGameFlag, 0);
}

int32_t CActionMini02CabaIkusei::QueryPauseMode() { return m_office != nullptr ? kPauseBlocked : kPauseNoOpinion; }

void CActionMini02CabaIkusei::Update() {
    if (m_office == nullptr) return;
    const MotionManager* motions = Motions();
    // A missing motion manager counts as ready, so only the cue sheet can then hold the office
    // back. The office is still updated while loading, with 1 as its argument.
    const bool notReady = (motions != nullptr && !motions->IsIdle()) || snd_cue::IsSheetReady(kCabaikuCueSheet) == 0;
    m_office->Update(notReady ? 1 : 0);
}

void CActionMini02CabaIkusei::Draw() {
    if (m_office != nullptr) m_office->Draw();
}

int32_t CActionMini02CabaIkusei::IsSelectMenuRequested() {
    if (m_office == nullptr) return 0;
    const int32_t state = m_office->GetStateCopy();
    return state == kCabaikuStateMenu || state == kCabaikuStateTraining ? 1 : 0;
}

void CActionMini02CabaIkusei::CreateDrawNode() {
    new CDrawBase(this, nullptr, kPass2d, 1);
    new CCabaIikuDrawOpaque(this, nullptr, kPassOpaque, 1);
    new CCabaIikuDrawSort(this, nullptr, kPassSort, 1);
    new CCabaIikuDrawOpaqueLuminanceMap(this, nullptr, kPassOpaqueLum, 1);
    new CCabaIikuDrawSortLuminanceMap(this, nullptr, kPassSortLum, 1);
}

void CCabaIikuDrawOpaque::Draw() { DrawCabaModel(this, 0); }
void CCabaIikuDrawOpaqueLuminanceMap::Draw() { DrawCabaModel(this, 1); }
void CCabaIikuDrawSort::Draw() { DrawCabaModel(this, 2); }
void CCabaIikuDrawSortLuminanceMap::Draw() { DrawCabaModel(this, 3); }
