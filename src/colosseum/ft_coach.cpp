/*
 * Two actions split the match: the coach turns button input into gauge and Morale changes, and the
 * HUD finds the coach by action id and draws from its gauge. Control also runs back, since the
 * heavy button counts only once the HUD's Update has latched gaugeFullShown. A special command
 * lowers the gauge, clears that latch, sets justUsed and leaves a Morale notice for a later
 * UpdateGauge. The HUD draws nothing until Start has run, and the coach ignores input until
 * ShowHud clears paused.
 */
#include "src/colosseum/ft_coach.h"

#include <algorithm>

#include "engine/base/heap.h"
#include "port/button_assignment.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_if7.h"
#include "src/camera/camera_manager.h"
#include "src/colosseum/arena.h"
#include "src/colosseum/fighter_training.h"
#include "src/colosseum/ft_skills.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/input_device_manager.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/farm_save_block.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"

namespace {
namespace ft_coach {

constexpr uint32_t kFcPassMask = 0x400000;
constexpr uint32_t kFcListenerRow = 7;
constexpr int32_t kFcSoundCategory = 18;
constexpr uint32_t kFcFullCue = 0x10009;
constexpr uint32_t kFcHeavyButton = 0x8;
constexpr int32_t kFcSpecialCost = 5;
constexpr int32_t kFcFinalWonFlag = 1157;
constexpr int32_t kFcMoraleFlags[5] = {1406, 1405, 1404, 1403, 1402};  // by the new morale level 0-4
constexpr int32_t kFcTrailStep = 10;
constexpr int32_t kFcNameGroup = 18;
constexpr int32_t kFcDisciple = 2, kFcOpponent = 1;  // fighter slots
// HUD objects.
constexpr int32_t kFcFrame = 0, kFcGauge = 1, kFcFull1 = 2, kFcFull2 = 3, kFcDodge = 4, kFcHeavy = 5, kFcNoSpecial = 6;
constexpr int32_t kFcNoticeKept = 7, kFcNoticeDropped = 8, kFcPlate = 9;
constexpr uint32_t kFcFollowNode = 9, kFcDiscipleNameNode = 18, kFcOpponentNameNode = 25;
constexpr int32_t kFcPulseAnim = 3, kFcOutAnim = 2;

void FcCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kFcSoundCategory); }
Fighter* FcFighter(int32_t slot) {
    CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? m->GetFighter(slot) : nullptr;
}
CActionCameraManager* FcCameras() { return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)); }
void FcRestart(CSEObj* o) {
    if (o != nullptr) o->Restart(0);
}
void FcHide(CSEObj* o) {
    if (o != nullptr) o->SetHidden(1);
}
// The bar frame of a vitality: 100 at none, falling by one per 5.
float FcBarFrame(float v) { return 100.0f - v / 5.0f; }
// The morale level's gauge step per tap: more before the first special move of the match.
int32_t FcGaugeStep(int32_t level, bool used) {
    // At level 4 the gauge of 1000 fills in 25 steps of 40 before the first special command and in
    // 50 steps of 20 after it; levels 0 and 1 need 100 steps either way.
    if (!used) return level == 2 ? 20 : level == 3 ? 30 : level == 4 ? 40 : 10;
    return level == 3 || level == 4 ? 20 : 10;
}

}  // namespace ft_coach
}  // namespace

using namespace ft_coach;

// ------------------------------------------------------------------------------------------------- the HUD

CActionFT_BTLCse::CActionFT_BTLCse(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    layout = new CCSEObjAll("pjs_t_ikusei_btl", 0);
    // Trait numbers outside 0 to 9 are stored as kFarmEmptySlot, so Draw has one empty value to
    // test before it asks for a skill name.
    for (int32_t i = 0; i < 3; ++i) skills[i] = ArenaTrainedBlock.traits[i] >= 0 && ArenaTrainedBlock.traits[i] <= 9 ? ArenaTrainedBlock.traits[i] : kFarmEmptySlot;
    hasSpecial = ArenaDiscipleSpecialMove != kFarmEmptySlot ? 1 : 0;
    discipleMax = float(GetFighterTrainingState().live.maxHp);
    const FarmSaveBlock block = GetFarmSaveBlock();
    // The cap is halved before it serves as a bar vitality: a stored 1000 becomes 500, which
    // FcBarFrame turns into frame 0.
    discipleCap = float(block.GetWord(farm_block::kCurrent, kFdHpMaxCap)) * 0.5f;
}

CActionFT_BTLCse::~CActionFT_BTLCse() { delete layout; }

void CActionFT_BTLCse::CreateDrawNode() { new CDrawBase(this, nullptr, kFcPassMask, 1); }

void CActionFT_BTLCse::Update() {
    if (built == 0) {
        // Setup is tried again on each update until it returns 1. Until then Obj returns null,
        // which is why its users test the result.
        if (layout == nullptr || layout->Setup(0) != 1) return;
        for (int32_t i = 0; i < kFtBattleHudObjects; ++i) {
            objects[i] = layout->GetObj(i);
            FcHide(objects[i]);
        }
        built = 1;
        return;
    }
    if (hudOn == 0) return;
    const auto* coach = dynamic_cast<const CActionFT_BTLManager*>(GetActionById(kFighterTrainingBattleActionId));
    const int32_t gauge = coach != nullptr ? coach->CoachGauge : 0;
    // gaugeFullShown is a latch: neither branch runs while it is set, so the cue and the two
    // full-gauge animations start once per filling. LeaveFull clears it, and the gauge has to be
    // lowered before that or the next update would latch again.
    if (gauge < kFtCoachGaugeFull && gaugeFullShown == 0) {
        FcHide(Obj(kFcFull1));
        FcHide(Obj(kFcFull2));
    } else if (gauge >= kFtCoachGaugeFull && gaugeFullShown == 0) {
        gaugeFullShown = 1;
        FcRestart(Obj(kFcFull1));
        FcRestart(Obj(kFcFull2));
        ShowDodge(false);
        FcCue(kFcFullCue);
    }
    const Fighter* disciple = FcFighter(kFcDisciple);
    const Fighter* opponent = FcFighter(kFcOpponent);
    if (disciple != nullptr && opponent != nullptr && disciple->IsDead() == 0 && opponent->IsDead() == 0) {
        for (auto [trail, f] : {std::pair{&discipleTrail, disciple}, std::pair{&opponentTrail, opponent}}) {
            // A trail sinks towards lower health by at most 10 per update and stops on it: from
            // 300 with health 275 it goes 290, 280, 275. Higher health is taken over at once.
            const int32_t v = f->GetHealth();
            *trail = v < *trail ? std::max(v, *trail - kFcTrailStep) : v;
        }
    }
    if (CSEObj* frame = Obj(kFcFrame)) {
        // The node's position comes out through p, which is therefore read only after Evaluate;
        // the gauge and both full-gauge objects then follow the frame's animation.
        float p[2] = {frame->m_x, frame->m_y};
        frame->AttachNodePosition(kFcFollowNode, p, 1);
        frame->Evaluate();
        for (int32_t n : {kFcGauge, kFcFull1, kFcFull2})
            if (CSEObj* o = Obj(n)) o->SetPosition(p[0], p[1]);
    }
}

void CActionFT_BTLCse::Start() {
    hudOn = 1;
    for (int32_t n : {0, 1, 4, 20, 19, 18}) FcRestart(Obj(n));
    for (int32_t n = 9; n <= 17; ++n) FcRestart(Obj(n));
    for (int32_t n : {1, 10, 11, 12, 13, 14, 15, 16, 17})
        if (CSEObj* o = Obj(n)) o->SetAnim(3, 0);
    if (CSEObj* plate = Obj(kFcPlate)) {
        // All four plate nodes are hidden before one is shown, so a repeated Start cannot leave
        // two visible. The first set flag decides: with 1052 and 1156 both set, node 11 appears.
        for (uint32_t node = 8; node <= 11; ++node) plate->SetNodeHidden(node, 1);
        const uint32_t shown = CScenarioState::TestNamedFlag(1052, 1) != 0   ? 11
                               : CScenarioState::TestNamedFlag(1156, 1) != 0 ? 8
                               : CScenarioState::TestNamedFlag(1155, 1) != 0 ? 10
                                                                              : 9;
        plate->SetNodeHidden(shown, 0);
    }
    const Fighter* disciple = FcFighter(kFcDisciple);
    const Fighter* opponent = FcFighter(kFcOpponent);
    // The trails begin at the present health, so no drain is seen at the start. opponentStart
    // keeps this value for its own bar.
    opponentTrail = opponentStart = opponent != nullptr ? opponent->GetHealth() : 0;
    discipleTrail = disciple != nullptr ? disciple->GetHealth() : 0;
    // This follows the restarts above because they have just brought the dodge prompt up, and a
    // disciple without a special move must not show it.
    if (hasSpecial == 0) {
        FcRestart(Obj(kFcNoSpecial));
        ShowDodge(false);
    }
}

void CActionFT_BTLCse::LeaveFull() {
    gaugeFullShown = 0;
    FcHide(Obj(kFcFull1));
    FcHide(Obj(kFcFull2));
    ShowDodge(true);
    if (CSEObj* heavy = Obj(kFcHeavy)) heavy->SetAnim(kFcOutAnim, 0);
    // Clearing the flag lets ShowHeavyPrompt restart the prompt at the next full gauge.
    heavyPromptShown = 0;
}

void CActionFT_BTLCse::ShowDodge(bool shown) {
    CSEObj* dodge = Obj(kFcDodge);
    if (dodge == nullptr) return;
    if (shown) dodge->Restart(0);
    else dodge->SetHidden(1);
}

void CActionFT_BTLCse::ShowHeavyPrompt(bool shown) {
    CSEObj* heavy = Obj(kFcHeavy);
    // The coach calls this on every update while the prompt is due, so the restart is tied to the
    // change from not shown to shown; restarting each time would hold the animation at its
    // beginning.
    if (shown && heavyPromptShown == 0 && heavy != nullptr) heavy->Restart(0);
    if (!shown && heavy != nullptr) heavy->SetHidden(1);
    heavyPromptShown = shown ? 1 : 0;
}

void CActionFT_BTLCse::ShowNotice(int32_t kind) {
    if (kind == 1) FcRestart(Obj(kFcNoticeKept));
    else if (kind == 2) FcRestart(Obj(kFcNoticeDropped));
}

void CActionFT_BTLCse::PlayTapPulse() {
    CSEObj* frame = Obj(kFcFrame);
    if (hudOn == 0 || hasSpecial == 0 || frame == nullptr) return;
    // Animation 0 is left undisturbed, and a running pulse is restarted only after its end, so
    // quick taps do not keep throwing it back.
    if (frame->m_animId == 0) return;
    if (frame->m_animId != kFcPulseAnim) frame->SetAnim(kFcPulseAnim, 0);
    else if (frame->HasReachedEnd()) frame->SetAnim(kFcPulseAnim, 0);
}

void CActionFT_BTLCse::Draw() {
    const Fighter* disciple = FcFighter(kFcDisciple);
    const Fighter* opponent = FcFighter(kFcOpponent);
    if (hudOn == 0 || disciple == nullptr || opponent == nullptr) return;
    const auto* coach = dynamic_cast<const CActionFT_BTLManager*>(GetActionById(kFighterTrainingBattleActionId));
    // The gauge spans frames 0 to 100; the division is on integers, so 995 gives frame 99.
    if (CSEObj* g = Obj(kFcGauge)) g->m_time = float((coach != nullptr ? coach->CoachGauge : 0) / 10);
    // The entries follow objects 10 to 17 in order, and index 4 is a filler that the loop skips. A
    // vitality of 250 gives frame 50.
    const float frames[8] = {FcBarFrame(discipleCap), FcBarFrame(discipleMax), FcBarFrame(float(discipleTrail)),
                             FcBarFrame(float(disciple->GetHealth())), 0.0f, FcBarFrame(float(opponentStart)),
                             FcBarFrame(float(opponentTrail)), FcBarFrame(float(opponent->GetHealth()))};
    for (int32_t i = 0; i < 8; ++i)
        if (i != 4)
            if (CSEObj* bar = Obj(10 + i)) bar->m_time = frames[i];
    if (g_pFont == nullptr) return;
    // The order must match skillTextNodes, whose upper half holds the object number: 0x140003
    // belongs to object 20.
    const int32_t plates[3] = {20, 19, 18};
    for (int32_t i = 0; i < 3; ++i)
        if (CSEObj* plate = Obj(plates[i])) {
            plate->SetupFontFromNode(skillTextNodes[i], 0);
            g_pFont->Printf("%s", skills[i] != kFarmEmptySlot ? FtSkillName(skills[i]) : GetStrTbl14Text(1, 122));
        }
    if (CSEObj* plate = Obj(kFcPlate)) {
        const char* names[2] = {FindStrTbl4Text(kFcNameGroup, disciple->name, 0), FindStrTbl4Text(kFcNameGroup, opponent->name, 0)};
        const uint32_t nodes[2] = {kFcDiscipleNameNode, kFcOpponentNameNode};
        for (int32_t i = 0; i < 2; ++i) {
            plate->SetupFontFromNode(nodes[i], 0);
            g_pFont->Printf("%s", names[i] != nullptr ? names[i] : "");
        }
    }
    if (CSEObj* dodge = Obj(kFcDodge); dodge != nullptr && dodge->IsPlaying() && !dodge->IsHidden())
        for (uint32_t node : {3u, 4u}) {
            dodge->SetupFontFromNode(node, 0);
            g_pFont->Printf("%s", "<Action:Battle_Dodge@Combat>");
        }
    if (CSEObj* heavy = Obj(kFcHeavy); heavy != nullptr && heavyPromptShown != 0)
        for (uint32_t node : {5u, 10u, 15u}) {
            heavy->SetupFontFromNode(node, 0);
            g_pFont->Printf("%s", "<Action:Battle_Heavy_Attack@Combat>");
        }
}

// ----------------------------------------------------------------------------------------------- the coach

CActionFT_BTLManager::CActionFT_BTLManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    if (CActionBase* hud = CreateAction(kFtBattleHudActionId, this)) hudId = hud->GetId();
    if (CActionCameraManager* cameras = FcCameras()) {
        // The camera comes from the instance heap (the camera classes align themselves to 16) and is known
        // to the entity registry by its class name.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto* camera = new CCameraIF7();
        vqd::heap_pop_category();
        camera->SetNameAndRegister("CCameraIF7");
        const uint32_t got = cameras->AddCamera(camera);
        // A refused camera still belongs to this code and is deleted, leaving cameraId at -1; an
        // accepted one is given up later through RequestRemove in the destructor.
        if (got == kCameraIdFailure) delete camera;
        else cameraId = int32_t(got);
    }
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, kFcListenerRow);
}

CActionFT_BTLManager::~CActionFT_BTLManager() {
    if (cameraId != -1)
        if (CActionCameraManager* cameras = FcCameras()) cameras->RequestRemove(cameraId, 0, 0);
    // The listener was attached by pointer, so it is detached before it is deleted.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    if (CActionBase* hud = GetActionById(kFtBattleHudActionId)) hud->DestroyNow();
}

CActionFT_BTLCse* CActionFT_BTLManager::Hud() const { return dynamic_cast<CActionFT_BTLCse*>(GetActionById(kFtBattleHudActionId)); }

void CActionFT_BTLManager::ShowHud() {
    // With the flag set, paused keeps its value, 1 from construction, so neither the gauge nor the
    // special command responds.
    if (CScenarioState::TestNamedFlag(kFcFinalWonFlag, 1) != 0) return;
    if (CActionFT_BTLCse* hud = Hud()) hud->Start();
    paused = 0;
    specialUsed = 0;
}

void CActionFT_BTLManager::Pause() {
    paused = 1;
    if (CActionFT_BTLCse* hud = Hud()) hud->ShowDodge(false);
}

void CActionFT_BTLManager::ActivateCamera() {
    CActionCameraManager* cameras = FcCameras();
    if (cameras == nullptr || cameraId == -1) return;
    // The camera is resolved before the switch is requested, so an id that finds none leaves the
    // current camera in place.
    auto* camera = dynamic_cast<CCameraIF7*>(cameras->FindCamera(cameraId));
    if (camera == nullptr) return;
    cameras->RequestSwitch(cameraId, 1, 0);
    camera->EnterBlended();
}

void CActionFT_BTLManager::OnCutInEnd() {
    ++m_cutInEnds;
    ActivateCamera();
}

void CActionFT_BTLManager::EndDisplay() {
    ++m_displayEnds;
    Pause();
}

void CActionFT_BTLManager::UpdateGauge(bool confirm) {
    if (IsHActActive() || paused != 0) return;
    CActionFT_BTLCse* hud = Hud();
    // This stands before the confirm test so that the dodge prompt and the pending notice return
    // without a tap. The early return above holds them back while a HAct is active or the coach is
    // paused.
    if (justUsed != 0) {
        justUsed = 0;
        if (hud != nullptr) {
            hud->ShowDodge(true);
            if (noticePending != 0) hud->ShowNotice(noticeKind);
        }
        noticePending = noticeKind = 0;
    }
    if (!confirm) return;
    const bool special = hud != nullptr ? hud->HasSpecial() : ArenaDiscipleSpecialMove != kFarmEmptySlot;
    if (special) {
        // live.second carries Morale: 65 gives level 3 and, before the first special command, a
        // step of 30. A gauge of 990 is then held at 1000.
        const int32_t level = GetFighterTrainingState().live.second / 20;
        CoachGauge = std::min(kFtCoachGaugeFull, CoachGauge + FcGaugeStep(level, specialUsed != 0));
    }
    if (hud != nullptr) hud->PlayTapPulse();
}

void CActionFT_BTLManager::UseSpecialCommand(int32_t amount) {
    // The clamp keeps a negative amount from filling the gauge.
    CoachGauge -= std::clamp(amount, 0, kFtCoachGaugeFull);
    if (CActionFT_BTLCse* hud = Hud()) hud->LeaveFull();
    SpecialCommandUsed = 1;
    specialUsed = 1;
    FarmSaveBlock block = GetFarmSaveBlock();
    const int32_t m = block.GetWord(farm_block::kCurrent, kFdMorale);
    // Morale stops at 0 instead of going negative: 6 becomes 1, while 5 and 3 both become 0.
    const int32_t now = m < kFcSpecialCost + 1 ? 0 : m - kFcSpecialCost;
    block.SetMorale(farm_block::kCurrent, now);
    // The live copy has to change with the record, because UpdateGauge takes its level from there.
    GetFighterTrainingState().live.second = uint8_t(now);
    // All five flags are cleared first so that one alone is set for the new level: Morale 42 is
    // level 2 and sets 1404.
    for (int32_t f : kFcMoraleFlags) CScenarioState::SetNamedFlag(f, 0);
    const int32_t level = now / 20;
    CScenarioState::SetNamedFlag(level >= 0 && level <= 4 ? kFcMoraleFlags[level] : 1404, 1);
    // The notice compares levels, not points: 47 to 42 stays in level 2 and gives kind 1, 42 to 37
    // drops to level 1 and gives kind 2.
    noticeKind = m / 20 == level ? 1 : 2;
    noticePending = 1;
}

void CActionFT_BTLManager::Update() {
    const bool confirm = ListenerButton(listener, ConfirmButtonIndex) != 0;
    UpdateGauge(confirm);
    CActionFT_BTLCse* hud = Hud();
    Fighter* disciple = FcFighter(kFcDisciple);
    CHActInterfaceFighter* hact = disciple != nullptr ? GetHActInterfaceFighter(disciple) : nullptr;
    // A non-null hact also means that disciple is non-null, which the StartHeatAction call below
    // relies on.
    const bool allowed = hact != nullptr && hact->CanStart() && paused == 0;
    if (allowed && hud != nullptr && hud->gaugeFullShown != 0) {
        hud->ShowHeavyPrompt(true);
        if (ListenerPressed(listener, kFcHeavyButton) != 0) {
            UseSpecialCommand(kFtCoachGaugeFull);
            disciple->StartHeatAction();
            // UseSpecialCommand has just shown the dodge prompt again through LeaveFull, so it is
            // hidden after that call; justUsed makes UpdateGauge bring it back.
            hud->ShowDodge(false);
            justUsed = 1;
        }
    } else if (hud != nullptr) {
        hud->ShowHeavyPrompt(false);
    }
    // The player only coaches: his own fighter's held objects stay out of the match's draws.
    if (Fighter* player = GetPlayerFighter()) player->FlagHeldObjectsSkipped(3);
}
