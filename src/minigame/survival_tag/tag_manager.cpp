/*
 * Runs a round of survival tag from set-up to its end. An eight-slot table of handlers drives the
 * states: set-up, waiting for resources, the intro mail, play, then completion, the next round or
 * failure. During play the elapsed time queues mails, and reading an order mail makes that order
 * active and starts its countdown. The frame update moves the sequence first, then the mail on
 * display, and last freezes or releases the timers and hunters to match. The parts are made
 * together in Initialize and are used without null checks in much of the code once initialized is
 * set.
 */
#include "src/minigame/survival_tag/tag_manager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/cse/msg_params.h"
#include "src/fighter/fighter.h"
#include "src/file/file_mail.h"
#include "src/hact/hact_manager.h"
#include "src/hud/hud_timer.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/minigame/survival_tag/tag_hud.h"
#include "src/minigame/survival_tag/tag_hunters.h"
#include "src/minigame/survival_tag/tag_mail.h"
#include "src/minigame/survival_tag/tag_orders.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace survival_tag {

namespace {
namespace tag_manager {

// Story flags, in Shift-JIS as the scenario table stores them.
constexpr const char kGameOverFlag[] = "COMMON_\x83\x51\x81\x5B\x83\x80\x83\x49\x81\x5B\x83\x6F\x81\x5B";
constexpr const char kChaseWonFlag[] = "COMMON_\x83\x60\x83\x46\x83\x43\x83\x58\x90\xAC\x8C\xF7";
// ONIGOKKO_ + time over / complete.
constexpr const char kTimeOverFlag[] = "ONIGOKKO_\x83\x5E\x83\x43\x83\x80\x83\x49\x81\x5B\x83\x6F\x81\x5B";
constexpr const char kCompleteFlag[] = "ONIGOKKO_\x83\x52\x83\x93\x83\x76\x83\x8A\x81\x5B\x83\x67";

constexpr int32_t kConversationActionId = 37;
constexpr int32_t kRootActionId = 0;
constexpr int32_t kCameraManagerId = 116;
constexpr int32_t kFirstPersonCameraKind = 5;
constexpr int32_t kStartFlagSlots[2] = {781, 1011};
constexpr int32_t kLongGameFlagSlot = 1036;
constexpr int32_t kEndMailFlagSlot = 787;
constexpr int32_t kBonusFlagSlot = 933;
constexpr int32_t kGaugeValueSlot = 86;
constexpr uint32_t kGaugeGoal = 300;
// Indexed by variant: the short game (0) opens with mail 37, the long game (1) with mail 38.
constexpr int32_t kIntroMails[2] = {37, 38};
// The same number as kNewsMail: EnterComplete queues it, and EndMail sets a scenario flag once it
// has been read.
constexpr int32_t kEndMail = 39;
constexpr int32_t kNewsMail = 39;
// Equal to kMailTotal and kNoMail, so a number from here up has no entry; EndMail tests it before
// it looks up the mail.
constexpr int32_t kFirstKindThreeMail = 44;
// Frames of play time at 60 a second: 10, 20 and 25 minutes. ScheduleMails indexes this by the
// number of hunter mails already received.
constexpr uint32_t kHunterMailTimes[3] = {36000, 72000, 90000};
constexpr uint32_t kBonusCue = 0x1000A;
constexpr uint32_t kBonusEndCue = 0x1001D;
constexpr uint32_t kBonusEffectOn = 0x40000000u;
constexpr uint32_t kBonusEffectOff = 0x80000000u;
constexpr uint32_t kDrawPassMask = 0x400400;
constexpr int32_t kHudPass = 22;
constexpr int32_t kSoundCategory = 18;
constexpr const char* kProtagonistModels[4] = {"c_cm_hodan", "c_cm_sekimon", "c_cm_torigai", "c_cm_minegawa"};

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }

int32_t GameMode() { return g_pActionManager != nullptr ? int32_t(g_pActionManager->m_gameMode) : 0; }

// Frames that one update stands for. A speed of 0 or a missing action manager gives 1, so the
// bonus countdown always moves on.
int32_t FrameStep() {
    const uint32_t step = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    return step == 0 ? 1 : int32_t(step);
}

// Null when there is no player or the player has no draw object yet; callers test for it.
CHumanDraw* PlayerDraw() {
    Fighter* player = GetPlayerFighter();
    return player != nullptr ? player->m_humanDraw : nullptr;
}

CSurvivalTagManager* Owner(CSurvivalTagSeqMng* s) { return s->GetManager(); }

// ---- sequence handlers

void UpdateSetup(CSurvivalTagSeqMng* s) {
    CSurvivalTagManager* m = Owner(s);
    if (CActionHActManager* hact = GetHActManager()) {
        // The name table has four entries, so a protagonist outside 0 to 3 leaves the name slot as
        // it was.
        const int32_t p = GetCurrentProtagonist();
        if (p >= 0 && p < 4) hact->SetNameSlot(kProtagonistModels[p], 0);
    }
    // This is where variant leaves its initial 2. The later states rely on it being 0 or 1: with
    // another value IsRoundComplete never reports a complete round.
    m->variant = CScenarioState::TestNamedFlag(kLongGameFlagSlot, 1) != 0 ? 1 : 0;
    s->Change(2);
}

void UpdateWaitReady(CSurvivalTagSeqMng* s) {
    CSurvivalTagManager* m = Owner(s);
    CHumanDraw* draw = PlayerDraw();
    // Polled each frame until the resources are loaded and the player's draw object has reached
    // state 3.
    if (m->IsReady() != 0 && draw != nullptr && draw->m_state == 3) s->Change(3);
}

void EnterIntro(CSurvivalTagSeqMng* s) {
    CSurvivalTagManager* m = Owner(s);
    m->mail->Queue(kIntroMails[m->variant == 1 ? 1 : 0]);
}

void UpdateIntro(CSurvivalTagSeqMng* s) {
    CSurvivalTagManager* m = Owner(s);
    // Just one of the two intro mails was queued, so reading either one is enough and the variant
    // need not be checked again.
    if (m->mail->IsRead(kIntroMails[0]) == 0 && m->mail->IsRead(kIntroMails[1]) == 0) return;
    // A play timer that already runs is left alone, so its elapsed time is not lost. If the timer
    // is missing the game still goes on to play, but no scheduled mail falls due.
    if (CActionTimer* play = CSurvivalTagManager::PlayTimer(); play != nullptr && !play->m_started) {
        play->m_direction = CActionTimer::kUp;
        play->m_count = 0;
        play->Start();
    }
    s->Change(4);
}

void UpdatePlayState(CSurvivalTagSeqMng* s) { s->UpdatePlay(); }
void EnterComplete(CSurvivalTagSeqMng* s) { Owner(s)->mail->Queue(kEndMail); }
void EnterNextRound(CSurvivalTagSeqMng* s) { Owner(s)->StartNextRound(); }
// Runs in the same frame as EnterNextRound, so the next round is prepared once and play resumes on
// the following frame.
void UpdateNextRound(CSurvivalTagSeqMng* s) { s->Change(4); }

}  // namespace tag_manager
}  // namespace

// ---- sequence

CSurvivalTagSeqMng::CSurvivalTagSeqMng(CSurvivalTagManager* manager)
    : CUnifyType<CSurvivalTagManager>(manager), data(manager) {
    using namespace tag_manager;
    // Slots 0 to 7 hold what runs once on entering a state, slots 8 to 15 what runs each frame in
    // it. State 5 has no frame handler and state 7 has neither, so the sequence rests there.
    handlers[3] = &EnterIntro;
    handlers[5] = &EnterComplete;
    handlers[6] = &EnterNextRound;
    handlers[8 + 1] = &UpdateSetup;
    handlers[8 + 2] = &UpdateWaitReady;
    handlers[8 + 3] = &UpdateIntro;
    handlers[8 + 4] = &UpdatePlayState;
    handlers[8 + 6] = &UpdateNextRound;
}

// With reset, the current state becomes 8 (none) and the enter handler is armed again. Change(4)
// leaves current 8 and next 4; on the next Update ApplyNext makes current 4 and next 0, then the
// enter and frame handlers of state 4 run. Without reset the enter flag keeps its value, so an
// enter handler that has already run does not run again.
void CSurvivalTagSeqMng::Request(int32_t state, int32_t reset) {
    if (reset != 0) {
        data.current.current = 8;
        data.current.enterPending = 1;
        data.current.changed = 1;
    }
    data.current.next = state;
}

void CSurvivalTagSeqMng::ApplyNext() {
    // 0 means that nothing was requested, so state 0 cannot be entered through a request.
    if (data.current.next == 0) return;
    data.current.current = data.current.next;
    data.current.next = 0;
}

void CSurvivalTagSeqMng::Update() {
    ApplyNext();
    // Kept in a local because a handler may call Change, which sets the current state to 8; the
    // frame handler below still belongs to the state that began this frame.
    const int32_t state = data.current.current;
    if (state <= 0 || state >= 8) return;
    if (data.current.enterPending != 0) {
        // Cleared before the call, so that a Change made inside the enter handler can arm it again
        // for the next state.
        data.current.enterPending = 0;
        if (handlers[state] != nullptr) handlers[state](this);
    }
    if (handlers[8 + state] != nullptr) handlers[8 + state](this);
}

void CSurvivalTagSeqMng::UpdatePlay() {
    CSurvivalTagManager* m = GetManager();
    m->hunters->Update();
    m->ScheduleMails();
    if (m->orders->IsActive() != 0) m->CheckOrder();
    // Completion is tested before failure, so if both hold in one frame the round counts as
    // complete. The short game ends in state 5; the long game passes through state 6 and plays on.
    if (m->IsRoundComplete() != 0) {
        if (m->variant == 0) Change(5);
        else if (m->variant == 1) Change(6);
    } else if (m->IsFailed() != 0) {
        Change(7);
    }
}

// ---- manager

CSurvivalTagManager::CSurvivalTagManager() {
    // Actions that already exist are kept; only the missing ones are created.
    for (int32_t id : {kPlayTimerActionId, kOrderTimerActionId, kProtagonistActionId})
        if (GetActionById(id) == nullptr) CreateAction(id, GetActionById(kTagActionId));
    for (int32_t slot : tag_manager::kStartFlagSlots) CScenarioState::SetNamedFlag(slot, 1);
}

CSurvivalTagManager::~CSurvivalTagManager() { Finalize(); }

// Returns 0 at the first part that cannot be made. The parts made before it stay allocated until
// Finalize, and initialized stays 0, which keeps Update and Draw from touching the missing ones.
int32_t CSurvivalTagManager::Initialize() {
    resources = new (std::nothrow) CResourceManager();
    if (resources == nullptr || resources->Initialize() == 0) return 0;
    mail = new (std::nothrow) CMailManager();
    if (mail == nullptr || mail->Setup() == 0) return 0;
    orders = new (std::nothrow) COrderManager();
    if (orders == nullptr) return 0;
    orders->Setup();
    hunters = new (std::nothrow) CHunterManager();
    if (hunters == nullptr) return 0;
    hunters->CreateTeam();
    savedTime = new (std::nothrow) uint32_t(0);
    sequence = new (std::nothrow) CSurvivalTagSeqMng(this);
    if (savedTime == nullptr || sequence == nullptr) return 0;
    // Puts the sequence on state 1, entered at the first Update.
    sequence->Request(1, 1);
    // Set last: from here on resources, mail, orders, hunters and sequence are known to be
    // non-null.
    initialized = 1;
    return 1;
}

// May run more than once: the owning action calls it and the destructor calls it again. Each
// pointer is set to null after its delete, so the second pass finds nothing to free.
void CSurvivalTagManager::Finalize() {
    delete resources;
    resources = nullptr;
    if (mail != nullptr) mail->Release();
    delete mail;
    mail = nullptr;
    if (orders != nullptr) orders->Release();
    delete orders;
    orders = nullptr;
    if (hunters != nullptr) hunters->ReleaseTeam();
    delete hunters;
    hunters = nullptr;
    delete savedTime;
    savedTime = nullptr;
    delete sequence;
    sequence = nullptr;
    initialized = 0;
}

int32_t CSurvivalTagManager::IsReady() const {
    return initialized != 0 && resources != nullptr ? resources->IsReady() : 0;
}

CActionTimer* CSurvivalTagManager::PlayTimer() { return dynamic_cast<CActionTimer*>(GetActionById(kPlayTimerActionId)); }
CActionTimer* CSurvivalTagManager::OrderTimer() { return dynamic_cast<CActionTimer*>(GetActionById(kOrderTimerActionId)); }

int32_t CSurvivalTagManager::IsFailed() const {
    using namespace tag_manager;
    // Either flag is enough: the general game over, or the time over that CheckOrder sets when the
    // order countdown reaches 0.
    return CScenarioState::IsFlagSetByName(kGameOverFlag) != 0 || CScenarioState::IsFlagSetByName(kTimeOverFlag) != 0 ? 1 : 0;
}

int32_t CSurvivalTagManager::IsFinished() const {
    return IsFailed() != 0 || CScenarioState::IsFlagSetByName(tag_manager::kCompleteFlag) != 0 ? 1 : 0;
}

int32_t CSurvivalTagManager::IsChaseSucceeded() const {
    return CScenarioState::IsFlagSetByName(tag_manager::kChaseWonFlag) != 0 ? 1 : 0;
}

int32_t CSurvivalTagManager::IsPlayable() const {
    const int32_t mode = tag_manager::GameMode();
    if (mode == 3 || mode == 4) return 0;
    auto* talk = dynamic_cast<CCCC*>(GetActionById(tag_manager::kConversationActionId));
    // A missing conversation action counts as not playable, just like a conversation in progress.
    if (talk == nullptr || talk->talkPlayer != nullptr) return 0;
    return IsMissionNotFinishing() == 0 ? 1 : 0;
}

void CSurvivalTagManager::Update() {
    // A game whose set-up failed stays idle.
    if (initialized == 0) return;
    sequence->Update();
    hunters->Update();
    UpdateBonus();
    StartMail();
    EndMail();
    // Comes after the mail steps so that a mail put on display this frame stops the timers and
    // hunters at once, and an order timer just started by EndMail is paused if play is held for
    // another reason.
    ApplyFreeze();
    resources->SetChaseMusic(hunters->IsAnyChasing());
}

void CSurvivalTagManager::StartMail() {
    const int32_t mode = tag_manager::GameMode();
    if (mode == 3 || mode == 4 || GetActionById(kHelpActionId) != nullptr || mail->onDisplay != 0 || mail->queued == 0)
        return;
    // One order at a time: while an order is active the next order mail stays queued, and no other
    // mail is shown in the meantime.
    if (mail->GetNextKind() == kMailOrder && orders->IsActive() != 0) return;
    // A mail dropped from the ring (shown before) puts nothing on display: the mail read last must not be
    // taken up again as if it had just arrived. A mail is delivered once, so a delivery always changes it.
    const int32_t before = mail->current;
    mail->ShowNext();
    if (mail->current != before) mail->onDisplay = 1;
}

void CSurvivalTagManager::EndMail() {
    // The mail stays on display until the player has read it; the effects below therefore happen
    // once for each mail shown.
    if (mail->onDisplay == 0 || mail->IsCurrentUnread() != 0) return;
    mail->onDisplay = 0;
    const int32_t read = mail->current;
    const int32_t kind = read >= tag_manager::kFirstKindThreeMail ? int32_t(kMailNone) : mail->GetKind(read);
    if (kind == kMailGameMaster) {
        if (read == tag_manager::kNewsMail) CScenarioState::SetNamedFlag(tag_manager::kEndMailFlagSlot, 1);
    } else if (kind == kMailOrder) {
        orders->current = uint32_t(mail->entries[read].index);
        orders->active = 1;
        // Three minutes, 10800 frames, the same span as kOrderFrames between order mails.
        StartOrderTimer(3, 0);
        // Drops the warning left from the previous order; CheckOrder works it out again from the
        // new count.
        hurry = 0;
        // While the help action exists StartMail shows no further mail.
        if (firstHelpPending != 0) CreateAction(kHelpActionId, GetActionById(tag_manager::kRootActionId));
        const OrderEntry* order = orders->Current();
        if (order != nullptr && order->kind == kOrderPicture && resources->hud != nullptr) {
            // The name is asked for only once the mail file is ready; with a null or empty name no
            // picture is loaded.
            const char* name = resources->mailFile != nullptr && resources->mailFile->IsReady()
                                   ? resources->mailFile->GetPictureName(mail->GetMessageId(read))
                                   : nullptr;
            if (name != nullptr && name[0] != '\0') resources->hud->LoadOrderPicture(name);
        }
    }
}

void CSurvivalTagManager::ApplyFreeze() {
    const bool runs = IsPlayable() != 0 && mail->onDisplay == 0 && IsFinished() == 0;
    for (CActionTimer* t : {PlayTimer(), OrderTimer()}) {
        // A timer that has not been started is skipped, otherwise Resume could be called on an
        // order timer that AddSavedTime has just reset.
        if (t == nullptr || !t->m_started) continue;
        if (runs) t->Resume();
        else t->Pause();
    }
    if (runs) hunters->flags &= ~kHunterFlagFrozen;
    else hunters->flags |= kHunterFlagFrozen;
}

void CSurvivalTagManager::StartOrderTimer(int32_t minutes, int32_t seconds) {
    CActionTimer* t = OrderTimer();
    if (t == nullptr) return;
    // The count is in frames, 60 a second: 3 minutes 0 seconds gives 3 * 3600 + 0 = 10800.
    t->m_count = minutes * 3600 + seconds * 60;
    t->m_direction = CActionTimer::kDown;
    // ApplyFreeze, CheckOrder and Draw ignore a timer without this mark.
    t->m_started = true;
    t->m_state = CActionTimer::kRunning;
}

void CSurvivalTagManager::AddSavedTime() {
    CActionTimer* t = OrderTimer();
    if (t == nullptr) return;
    // Adds the frames left on the countdown, so 4500 frames left add 4500; a negative count adds
    // nothing. It must come before the count is cleared below.
    if (savedTime != nullptr) *savedTime += uint32_t(t->m_count > 0 ? t->m_count : 0);
    t->m_state = CActionTimer::kReset;
    t->m_count = 0;
    t->m_started = false;
}

// The play timer counts up, so the time is reached once its count is at least frames. A missing,
// unstarted or paused timer gives 0, which holds the mail schedule back.
int32_t CSurvivalTagManager::IsPlayTimeReached(uint32_t frames) const {
    const CActionTimer* t = PlayTimer();
    return t != nullptr && t->m_started && t->m_state == CActionTimer::kRunning && int64_t(frames) <= int64_t(t->m_count) ? 1 : 0;
}

void CSurvivalTagManager::ScheduleMails() {
    const uint32_t n = mail->ReceivedCount(kMailOrder);
    // Each order is due 10800 frames after the one before, counted across rounds. In round 0 with
    // n = 2 the due time is 2 * 10800 = 21600; with rounds = 1 and n = 0 it is 37 * 10800 =
    // 399600, because the play timer is not restarted between rounds.
    if (IsPlayTimeReached((rounds * kRoundOrders + n) * kOrderFrames) != 0) {
        const uint32_t o = orders->PickNext(n);
        // When no order is left to draw, nothing is queued.
        if (o < kNoOrderPicked) mail->Queue(int32_t(o));
    }
    const uint32_t c = mail->ReceivedCount(kMailHunter);
    if (c < 3 && IsPlayTimeReached(tag_manager::kHunterMailTimes[c]) != 0) {
        // The third hunter mail depends on the game: the short game takes entry 2, the long game
        // entry 3.
        const uint32_t m = c == 2 && variant == 1 ? 3 : c;
        mail->Queue(hunters->hunterMails[m]);
    }
}

void CSurvivalTagManager::CheckOrder() {
    // Tested before the countdown, so an order cleared in the frame the timer reaches 0 still
    // counts and time over is not set.
    if (orders->IsCurrentCleared() != 0) {
        orders->active = 0;
        AddSavedTime();
        clearedInRound += 1;
        const OrderEntry* order = orders->Current();
        if (order != nullptr && order->kind == kOrderPicture) LeaveFirstPersonCamera();
        return;
    }
    const CActionTimer* t = OrderTimer();
    if (t == nullptr || !t->m_started) return;
    // UpdatePlay calls IsFailed right after this, so the sequence asks for state 7 in the same
    // frame.
    if (t->m_count == 0) SetScenarioFlagByName(tag_manager::kTimeOverFlag, 1);
    // The limit is compared with the timer's frame count, so the helper's result is taken as
    // frames here.
    hurry = t->m_count <= HoursMinutesToSeconds(0, 30) ? 1 : 0;
}

void CSurvivalTagManager::LeaveFirstPersonCamera() {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(tag_manager::kCameraManagerId));
    if (cameras == nullptr) return;
    const CCameraBase* current = cameras->GetCurrentCamera();
    // The camera is switched only when the first-person one is in use, so another view is left
    // undisturbed.
    if (current == nullptr || current->GetKind() != tag_manager::kFirstPersonCameraKind) return;
    if (const CCameraBase* free = cameras->FindFreeCamera()) cameras->RequestSwitch(int32_t(free->GetCameraId()), 1, 0);
}

int32_t CSurvivalTagManager::IsRoundComplete() const {
    if (variant == 0) return clearedInRound >= kShortGameOrders ? 1 : 0;
    if (variant == 1) return clearedInRound >= kRoundOrders ? 1 : 0;
    return 0;
}

// Clears the mailbox first, then puts the game master and hunter mails already shown back in as
// read, which leaves the old order mails out.
void CSurvivalTagManager::StartNextRound() {
    mail->ClearMailbox();
    mail->RedeliverShown(kMailGameMaster);
    mail->RedeliverShown(kMailHunter);
    mail->ClearCurrent();
    mail->ResetKind(kMailOrder);
    // Clears the order flags and reshuffles the draw, so the orders can be given again in a new
    // sequence.
    orders->Reset();
    // Goes with the reset of clearedInRound below to keep the total steady: 0 * 37 + 37 before, 1
    // * 37 + 0 after.
    rounds += 1;
    if (variant == 1) clearedInRound = 0;
}

void CSurvivalTagManager::OnTouchObject(const reactive_object* object) {
    if (object != nullptr) OnTouchModelKey(object->params.key);
}

void CSurvivalTagManager::OnTouchModelKey(const uint8_t key[16]) {
    using namespace tag_manager;
    uint8_t bonus[16];
    MakeUpperNameKey16("ZIZER4000", bonus);
    // The whole 16-byte key must match, so other objects have no effect here.
    if (key == nullptr || std::memcmp(key, bonus, 16) != 0) return;
    PlayCue(kBonusCue);
    if (hunters != nullptr) hunters->flags |= kHunterFlagBonus;
    CScenarioState::SetNamedFlag(kBonusFlagSlot, 1);
    // A second pickup during a bonus adds to the time left instead of restarting it.
    if (bonusActive != 0) {
        bonusFrames += uint32_t(HoursMinutesToSeconds(1, 0));
        return;
    }
    bonusActive = 1;
    bonusFrames = uint32_t(HoursMinutesToSeconds(1, 0));
    if (CHumanDraw* draw = PlayerDraw()) draw->m_effectWord |= kBonusEffectOn;
}

void CSurvivalTagManager::UpdateBonus() {
    using namespace tag_manager;
    if (bonusActive == 0) return;
    if (bonusFrames != 0) {
        const uint32_t step = uint32_t(FrameStep());
        // Stops at 0 instead of wrapping: 2 frames left with a step of 3 gives 0. The bonus then
        // ends on the next update.
        bonusFrames = bonusFrames > step ? bonusFrames - step : 0;
        return;
    }
    PlayCue(kBonusEndCue);
    if (hunters != nullptr) hunters->flags &= ~kHunterFlagBonus;
    CScenarioState::SetNamedFlag(kBonusFlagSlot, 0);
    bonusActive = 0;
    bonusFrames = 0;
    if (CHumanDraw* draw = PlayerDraw()) draw->m_effectWord = kBonusEffectOff;
}

void CSurvivalTagManager::Draw() {
    using namespace tag_manager;
    // initialized is tested first because resources may be null after a failed set-up.
    if (initialized == 0 || resources->IsReady() == 0) return;
    if (SceneCameras.currentPass != kHudPass) return;
    CActionTimer* orderTimer = OrderTimer();
    if (PlayTimer() == nullptr && orderTimer == nullptr) return;
    CHud* hud = resources->hud;
    if (hud == nullptr) return;
    const bool playable = IsPlayable() != 0;
    const bool unread = mail->IsCurrentUnread() != 0;
    if (hunters->IsAnyChasing() != 0 && !unread && playable) {
        hud->SetHunterCount(hunters->CountChasing());
        resources->StopAmbientEffect();
        // Show and Hide are called only when the visible state differs, so an element's change is
        // not restarted every frame.
        if (hud->IsHidden(kElementHunters, 0)) hud->Show(kElementHunters);
    } else {
        resources->ResumeAmbientEffect();
        if (!hud->IsHidden(kElementHunters, 0)) hud->Hide(kElementHunters, 0);
    }
    // The countdown is drawn only while it really runs, so it disappears along with the freeze and
    // while a mail is unread.
    if (orderTimer != nullptr && orderTimer->m_state == CActionTimer::kRunning && orderTimer->m_started && playable &&
        !unread) {
        hud->SetTimer(orderTimer->m_count);
        if (hurry != 0) hud->HurryTimer();
        else hud->ShowTimer();
    } else {
        hud->HideTimer();
    }
    const OrderEntry* order = orders->IsActive() != 0 ? orders->Current() : nullptr;
    if (playable && order != nullptr) {
        if (order->kind == kOrderGauge) {
            if (hud->IsHidden(kElementGauge, 0)) hud->Show(kElementGauge);
            hud->SetGauge(CScenarioState::GetValue32(kGaugeValueSlot), kGaugeGoal);
        } else if (order->kind == kOrderPicture) {
            if (hud->IsHidden(kElementPicture, 0)) hud->Show(kElementPicture);
        }
    } else {
        // Without an active order, or while play is held, both order elements are taken down.
        for (int32_t e : {int32_t(kElementGauge), int32_t(kElementPicture)})
            if (!hud->IsHidden(e, 0)) hud->Hide(e, 0);
    }
    // The running total shows on the counter's first panel.
    if (CNetRankingBoard* total = hud->ranking; variant == 1 && total != nullptr && total->Bind() && firstHelpPending == 0) {
        if (playable && !unread) {
            if (total->TestAnim(0, 0)) {
                total->Unhide(0);
                total->Appear(0, 0);
            }
        } else if (!total->TestAnim(0, 0)) {
            total->Disappear(0, 0);
        }
        total->PlaceAt(1);
        // Rounds done times 37 plus this round's count: 2 rounds and 5 orders show 79.
        total->value = int32_t(GetClearedOrderTotal());
        total->ShowValue();
    }
    hud->DrawPicture();
}

}  // namespace survival_tag

// ---- the manager action

CActionSurvivalTagManager::CActionSurvivalTagManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_manager = new survival_tag::CSurvivalTagManager();
    // A failed set-up leaves the game idle and never ready, so the mission does not start it half made.
    if (m_manager->Initialize() == 0) std::fprintf(stderr, "CActionSurvivalTagManager: the game could not be set up\n");
}

CActionSurvivalTagManager::~CActionSurvivalTagManager() {
    if (m_manager != nullptr) m_manager->Finalize();
    delete m_manager;
    m_manager = nullptr;
}

void CActionSurvivalTagManager::Update() {
    if (m_manager != nullptr) m_manager->Update();
}

void CActionSurvivalTagManager::Draw() {
    if (m_manager != nullptr) m_manager->Draw();
}

// Bits 10 and 22 of the mask are set; the manager's Draw does its work only when the current pass
// is 22.
void CActionSurvivalTagManager::CreateDrawNode() { new CDrawBase(this, nullptr, 0x400400u, 1); }
