/*
 * Plays one talk of a message script, from loading the script to the last step, as a small state
 * machine driven once per frame by Update. States 0 to 3 load the file, bind the talk and wait for
 * conversation, fade, sounds and motions; states 4 to 6 then repeat for each step, and state 7,
 * outside the table, is the end. Play reveals the text, runs the step's events as the reveal
 * position reaches them and, once the end condition allows it, calls NextStep, which prepares the
 * next step. Conversation and message window are looked up on each use and may be absent.
 */
#include "src/msg/msg_play.h"
#include "src/msg/msg_camera.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "platform/window/input.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_manager.h"
#include "src/cse/sprite.h"
#include "src/effect/human_talk_emotion.h"
#include "src/hud/money_board.h"
#include "src/mission/mission_flags.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"
#include "src/motion/talk_module.h"
#include "src/hact/hact_manager.h"
#include "src/stage/stage_action.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_snitch.h"
#include "src/msg/talk_event.h"
#include "src/msg/talk_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"
#include "src/action/action_message.h"
#include "src/util/letterbox_request.h"
#include "src/util/number_text.h"

namespace {
namespace msg_play {

// Searched from front to back by IsLetterboxMsgUid, so the order of the entries carries no
// meaning.
constexpr uint32_t kLetterboxUids[] = {
    0x20221,   0x9037B,   0x260070,  0x2600A1,  0x2600A4,  0x260408,  0x6C02B2,  0x6C02B5,  0x910014,  0x910119,
    0x9102BF,  0x9102C6,  0x910330,  0x910357,  0x9103BC,  0x91055A,  0xEE00C2,  0xEE00EA,  0xEE019C,  0xEE035B,
    0xEE0506,  0x10200EF, 0x10201CB, 0x102024B, 0x102048C, 0x10204B1, 0x102058C, 0x1260346, 0x1E600E2, 0x1EE00FD,
};
constexpr uint32_t kUidFlagBSet = 0xEE035B;
constexpr uint32_t kUidFlagBClear = 0xEE0506;
constexpr uint32_t kUidSkipsStep1 = 0xEE0655;
constexpr uint32_t kUidVoiceNoSkip = 0x10204D2;
constexpr uint32_t kGameModeEvent = 15;
// Counted in scaled units, not in calls: Play subtracts speed * timeScale * FrameFactor() each
// time. With a product of 1 the lock lasts 6 calls, with 0.5 it lasts 12. kCloseDelay is spent the
// same way.
constexpr float kSkipLock = 6.0f;
constexpr float kCloseDelay = 8.0f;
// Compared with endTimer, which grows by the frame factor times timeScale and, unlike the text
// reveal, does not depend on the talk's speed.
constexpr int32_t kEndWaitLimit = 900;
constexpr int32_t kStageAction = 7;
// Screens a talk opened that go with it.
constexpr int32_t kTalkScreens[] = {195, 130, 131, 134, 138};
// Button bit of the automatic-play toggle and of the fast-forward modifier.
constexpr uint32_t kAutoPlayButton = 1u << 11;
constexpr uint32_t kFastButton = 1u << 7;

// Kept outside CMsgPlay, so a result stays readable after the talk object is deleted; its
// destructor leaves them alone. They hold until a setter or clearer below, or Update for flag B,
// writes them again.
uint8_t g_flagA = 0, g_flagB = 0, g_flagC = 0, g_paramA = 0, g_paramB = 0;

// Without an action manager the mode reads as 0, which is not the event mode, and Fps below falls
// back to 60.
uint32_t GameMode() { return g_pActionManager != nullptr ? g_pActionManager->m_gameMode : 0; }
float Fps() { return g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f; }

// Looked up afresh on each call instead of being cached, so a window destroyed in the meantime
// gives null here and no stale pointer.
CActionMessage* Window() { return dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId)); }

void WindowCommand(int32_t command) {
    if (CActionMessage* w = Window()) w->Control(command);
}

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

// k of the frame step: the frame divisor (1-2, 0 counting as 1) over 2, doubled while the frame rate is
// halved.
float FrameFactor() {
    // A game speed of 1 gives 0.5 and 2 gives 1.0; with the frame rate halved these become 1.0 and
    // 2.0. Values outside 1 to 2 are clamped, so the factor is never zero and the timers in Play
    // cannot stall because of it.
    int32_t m = g_pActionManager != nullptr ? int32_t(g_pActionManager->m_gameSpeed) : 1;
    if (m < 1) m = 1;
    if (m > 2) m = 2;
    const float doubling = g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved() ? 2.0f : 1.0f;
    return float(m) / 2.0f * doubling;
}

// A person plays a motion while its motion module runs a motion command or has commands waiting.
bool PlaysMotion(Entity* e) {
    auto* motion = FindEntityModule<MotionModule>(e, kMotionModuleName);
    if (motion == nullptr) return false;
    const MotionModule::CommandStatus* current = motion->GetCurrentCommand();
    const bool running = current != nullptr && current->kind == MotionModule::kMotion && current->state == MotionModule::kRunning;
    // Waiting commands count too, so the gap between two queued motions is not taken for the end
    // of the movement.
    return running || motion->QueueCount() != 0;
}

// The talk camera is still on its way: a key move whose end key has not reached its duration. Its keys move
// only while it is the camera shown, so a talk camera another camera has taken over is not waited for.
bool TalkCameraMoving(const CCCC* c) {
    const CMsgCamera* camera = c != nullptr ? c->GetTalkCamera() : nullptr;
    if (camera == nullptr || g_pActionCameraManager == nullptr) return false;
    if (g_pActionCameraManager->GetCurrentCamera() != camera) return false;
    const CMsgCamera::Key* start = nullptr;
    const CMsgCamera::Key* end = nullptr;
    for (const CMsgCamera::Key& key : camera->keys) {
        if (key.order == 0) start = &key;
        if (key.order == 1) end = &key;
    }
    // Both keys have to exist. With a start key alone, or no keys, the camera counts as arrived
    // and the step can end.
    return start != nullptr && end != nullptr && end->elapsed < end->duration;
}

// Automatic play gives every talk participant's face its emotion while it runs, and takes it back after.
void SetParticipantEmotions(CCCC* c, bool on) {
    if (c == nullptr) return;
    // Bounded by the slot count as well as by participantCount, so a larger count cannot read past
    // the participants array.
    for (int32_t i = 0; i < c->participantCount && i < kTalkParticipantSlots; ++i)
        if (auto* emotion = FindEntityModule<HumanTalkEmotion>(FindTalkEntity(c->participants[i].entityId), kHumanTalkEmotionName))
            emotion->SetIdle(!on);
}

bool AnyParticipantPlaysMotion() {
    const CCCC* c = GetMsgConversation();
    for (int32_t i = 0; c != nullptr && i < c->participantCount && i < kTalkParticipantSlots; ++i)
        if (PlaysMotion(FindTalkEntity(c->participants[i].entityId))) return true;
    return false;
}

// These events are held back until the reader presses a button; see RunTalkEvent for when they are
// parked and when they run at once.
bool IsDeferredSystemEvent(const SMsgInstr* e) { return e->code == 1 && (e->z == 68 || e->z == 90 || e->z == 116); }

}  // namespace msg_play
}  // namespace

void* MsgHeapAlloc(size_t size) {
    // The category applies to whatever is allocated until the pop, so the push and pop enclose
    // just this one allocation. The nothrow form returns null on failure, which means the pop is
    // reached in that case too.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    void* block = ::operator new(size, std::nothrow);
    vqd::heap_pop_category();
    return block;
}
void MsgHeapFree(void* block) { ::operator delete(block); }

CCCC* GetMsgConversation() { return dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); }
// Goes through the conversation instead of a pointer of its own. The destructor clears talkPlayer,
// so this gives null after the current talk has gone.
CMsgPlay* GetCurrentMsgPlay() {
    CCCC* c = GetMsgConversation();
    return c != nullptr ? c->talkPlayer : nullptr;
}

bool IsLetterboxMsgUid(uint32_t uid) {
    for (uint32_t u : msg_play::kLetterboxUids)
        if (u == uid) return true;
    return false;
}

int32_t GetTalkResultFlagA() { return msg_play::g_flagA; }
void SetTalkResultFlagA() { msg_play::g_flagA = 1; }
void ClearTalkResultFlagA() { msg_play::g_flagA = 0; }
int32_t GetTalkResultFlagB() { return msg_play::g_flagB; }
void ClearTalkResultFlagB() { msg_play::g_flagB = 0; }
int32_t GetTalkResultFlagC() { return msg_play::g_flagC; }
void SetTalkResultFlagC() { msg_play::g_flagC = 1; }
void ClearTalkResultFlagC() { msg_play::g_flagC = 0; }
// Only the low 8 bits are kept: 256 would read back as 0, which SetUpStep treats as not set.
void SetTalkParamA(int32_t value) { msg_play::g_paramA = uint8_t(value); }
void SetTalkParamB(int32_t value) { msg_play::g_paramB = uint8_t(value); }
int32_t GetTalkParamA() { return msg_play::g_paramA; }
int32_t GetTalkParamB() { return msg_play::g_paramB; }

// Indexed by the state number, so the order of the rows is the order of the states. Each row holds
// the function run every pass, whether the talk draws in that state, and the function run on
// leaving it. ChangeState can go to the following row by number because of this order.
const CMsgPlay::Row CMsgPlay::kRows[7] = {
    {&CMsgPlay::Start, false, &CMsgPlay::LoadScript},
    {&CMsgPlay::WaitLoaded, false, &CMsgPlay::BindTalk},
    {&CMsgPlay::WaitReady, false, &CMsgPlay::FadeIn},
    {&CMsgPlay::WaitScene, false, &CMsgPlay::OpenWindow},
    {&CMsgPlay::WaitVoice, true, &CMsgPlay::BeginStep},
    {&CMsgPlay::WaitOneFrame, true, &CMsgPlay::ApplySpeaker},
    {&CMsgPlay::Play, true, &CMsgPlay::Finish},
};

// Being noexcept, a null result makes the new expression yield null without running the
// constructor. Whoever creates a talk has to check for that.
void* CMsgPlay::operator new(size_t size) noexcept { return MsgHeapAlloc(size); }
void CMsgPlay::operator delete(void* block) { MsgHeapFree(block); }

CMsgPlay::CMsgPlay(uint32_t uidArg, uint16_t talkIndexArg) : uid(uidArg), talkIndex(talkIndexArg) {
    // No step can be set up before a talk is bound, so SetUpStep only clears the per-step fields
    // here; BindTalk calls it again.
    ChangeState(0);
    SetUpStep();
    COwnedSIXAXISListener::Attach(&m_listener, 0, 7);
}

CMsgPlay::~CMsgPlay() {
    for (int32_t id : msg_play::kTalkScreens)
        if (CActionBase* a = GetActionById(id)) a->DestroyNow();
    // Only a bound talk was prepared.
    if (talk != nullptr) ReleaseTalkEvents(talk);
    // Closes the speaker's mouth, which would otherwise be left as the last typed character had
    // it.
    SetMouth(this, 0);
    CCCC* c = GetMsgConversation();
    if (c != nullptr) c->StopTalkVoice();
    if (msg_play::Window() != nullptr && eventMode == 0)
        msg_play::WindowCommand(IsCoinLockerHuntActive() == 0 && keepWindow == 0 ? eMessageReset : eMessageClose);
    FinishMoneyBoardRolls(0);
    // Either hold flag, set by RunStepEvent for certain talk events, keeps the queued scenario
    // flags from being flushed when the talk ends.
    if (holdFlagsA == 0 && holdFlagsB == 0) CScenarioState::FlushQueuedFlags();
    if (c != nullptr) {
        c->OnTalkEnd();
        // Cleared only if it still points here: a newer talk may already have registered itself,
        // and its pointer must survive the deletion of the old one. The same holds for msgPlay
        // below.
        if (c->talkPlayer == this) c->talkPlayer = nullptr;
    }
    if (GetTalkState().msgPlay == this) GetTalkState().msgPlay = nullptr;
    COwnedSIXAXISListener::Release(&m_listener);
    delete snitchLoader;
    // Image and talk were obtained through the loader, so it is deleted last, after
    // ReleaseTalkEvents and OnTalkEnd have run.
    delete loader;
}

// A target of 8 stands for the following state. The exit function of the state being left runs
// first, while state still has its old value, and may redirect the change by returning another
// number; 8 keeps the target. For example, leaving state 1 asks for 2, but BindTalk returns 7 when
// the talk does not exist, and the play ends there. Asking for the current state does nothing and
// keeps its counters running.
void CMsgPlay::ChangeState(int32_t n) {
    if (n == 8) n = state + 1;
    if (n == state) return;
    if (state >= 0 && state < 7) {
        const int32_t r = (this->*kRows[state].exit)(n);
        if (r != 8) n = r;
    }
    state = n;
    // Both counters start again for the new state. Since Update raises stateFrames only once per
    // frame but stateCalls on each pass, a state entered in the middle of a frame sees stateFrames
    // 0 and stateCalls 1 on its first pass.
    stateFrames = 0;
    stateCalls = 0;
}

void CMsgPlay::Update() {
    using namespace msg_play;
    if (IsLetterboxMsgUid(uid)) Brix::set_letterbox_request();
    else Brix::clear_letterbox_request();
    if (uid == kUidFlagBSet) g_flagB = 1;
    if (uid == kUidFlagBClear) g_flagB = 0;
    ++stateFrames;
    // Counts only from state 4 on, when the steps have begun, so loading and waiting are left out.
    // The next counter runs in all states, and ApplySpeaker sets it back to 0 for each step.
    if (state >= 4) activeFrames += speed * timeScale;
    talkFrames += speed * timeScale;
    // Several states may pass in one frame; a state that goes on returns non-zero.
    for (int32_t guard = 0; guard < 16 && state >= 0 && state < 7; ++guard) {
        ++stateCalls;
        if ((this->*kRows[state].update)() == 0) break;
    }
    PostUpdate();
}

void CMsgPlay::DrawFrame() {
    if (state >= 0 && state < 7 && kRows[state].draws) Draw();
}

void CMsgPlay::SetSuspended(int32_t value) {
    // Both the shown and the waiting name are dropped; with only namePlate cleared, ApplySpeaker
    // would bring the pending one back.
    visible = value;
    namePlate = nullptr;
    pendingName = nullptr;
}

// ---- states

int32_t CMsgPlay::Start() {
    ChangeState(8);
    return 1;
}

void CMsgPlay::BuildPath(char* out, size_t capacity) { BuildMsgScriptPath(out, capacity, uid); }

// Runs on leaving state 0. A loader that could not be allocated is left null, and WaitLoaded then
// ends the talk.
int32_t CMsgPlay::LoadScript(int32_t next) {
    char path[256];
    BuildPath(path, sizeof path);
    delete loader;
    loader = new (std::nothrow) CFileMsgPlay(path);
    return next;
}

int32_t CMsgPlay::WaitLoaded() {
    if (loader == nullptr) {
        ChangeState(7);
        return 0;
    }
    // A result of -1 means the load is still under way, 1 that it delivered; every other value
    // counts as a failure.
    if (loader->result == -1) return 0;
    // A load that finished without delivering ends the talk instead of waiting for ever.
    if (loader->result != 1) {
        ChangeState(7);
        return 0;
    }
    ChangeState(8);
    // BindTalk ran inside ChangeState and may have sent the talk to state 7 instead of 2. Only
    // with the talk bound does the same frame carry on to WaitReady.
    return state == 2 ? 1 : 0;
}

int32_t CMsgPlay::BindTalk(int32_t next) {
    image = loader != nullptr ? loader->image : nullptr;
    const SMsgEntry* first = image != nullptr ? image->Message(0) : nullptr;
    // The index comes from the caller, so it is checked against the message's talk count before
    // Talk is asked. Returning 7 ends the play with talk still unbound.
    if (first == nullptr || first->talkCount <= talkIndex) return 7;
    talk = first->Talk(talkIndex);
    if (talk == nullptr) return 7;
    CCCC* c = GetMsgConversation();
    if (c != nullptr) c->OnTalkStart(talk);
    // Its sound sheets, motion sets and voices are asked for now, and the scenario its flags lead to is chosen.
    PrepareTalkEvents(talk);
    // Latched once for the whole talk. Play compares the live game mode with it, so the two can
    // differ if the mode changes while the talk is running.
    eventMode = msg_play::GameMode() == msg_play::kGameModeEvent ? 1 : 0;
    if (eventMode != 0) autoShown = autoPlay = 1;
    // The constructor's call had no talk to read; this one prepares the first step of the talk
    // just bound.
    SetUpStep();
    return next;
}

int32_t CMsgPlay::WaitReady() {
    CCCC* c = GetMsgConversation();
    const bool conversationReady = c == nullptr || (c->state == 7 && c->m_participantsReady != 0);
    const bool snitchReady = snitchLoader == nullptr || snitchTable != nullptr || snitchLoader->result == 0;
    // The snitch table may be there, be absent by design or have finished loading with result 0.
    // The call count keeps the state for a second pass, and as a zero return ends the frame's
    // loop, that pass comes in the next frame at the earliest.
    if (!conversationReady || !snitchReady || stateCalls < 2) return 0;
    ChangeState(8);
    return 1;
}

int32_t CMsgPlay::FadeIn(int32_t next) {
    if (IsScreenFadeRunning() != 0) ScreenFadeStart(60, 0.0f, 0xFFFF);
    return next;
}

int32_t CMsgPlay::WaitScene() {
    CCCC* c = GetMsgConversation();
    // A running fade normally holds the talk back, but a conversation with fadeBlock set lets it
    // start behind the fade. OpenWindow clears fadeBlock again on leaving this state.
    const bool fadeOk = IsScreenFadeRunning() == 0 || (c != nullptr && c->fadeBlock != 0);
    const bool placed = c == nullptr || c->m_participantsReady != 0;
    // Missing sounds delay the start by at most 300 frames; the other conditions have no such
    // limit. All of them must hold in the same pass, as none is remembered from one pass to the
    // next.
    const bool sounds = c == nullptr || c->AreTalkCuesLoaded() || stateFrames >= 300;
    if (!fadeOk || !placed || !sounds) return 0;
    // The motion manager has no motion loads pending.
    if (const auto* motions = dynamic_cast<const MotionManager*>(GetActionById(kMotionManagerActionId)); motions != nullptr && !motions->IsIdle())
        return 0;
    ChangeState(8);
    return 1;
}

void CMsgPlay::FirstWindowOpen() {
    // Happens once per talk. Automatic play is switched off for the first window unless the talk
    // was bound in event mode, where it stays on.
    if (windowOpened != 0) return;
    autoShown = 0;
    if (eventMode == 0) autoPlay = 0;
    windowOpened = 1;
}

int32_t CMsgPlay::OpenWindow(int32_t next) {
    if (CCCC* c = GetMsgConversation()) c->fadeBlock = 0;
    if (windowStyle != 0) {
        if (CActionMessage* w = msg_play::Window()) w->SetStyle(windowStyle - 1);
        ShowWindow(1, 0);
        FirstWindowOpen();
        if (namePlate != nullptr) msg_play::WindowCommand(eMessageNamePlateOn);
    }
    return next;
}

int32_t CMsgPlay::WaitVoice() {
    CCCC* c = GetMsgConversation();
    if (eventMode != 0 && voicePath[0] != '\0' && c != nullptr && c->m_voicePlaying == 0 && c->m_voiceDone == 0) return 0;
    ChangeState(8);
    return 1;
}

// Runs on leaving state 4, and directly from NextStep when two steps join without a pause. It
// handles what must be in place before the first character: early events, window, speaker, voice
// and camera. Whatever it marks done is skipped by the event loop in Play.
int32_t CMsgPlay::BeginStep(int32_t next) {
    if (currentStep == nullptr) return next;
    SMsgInstr* events = currentStep->Events();
    SMsgInstr* style = nullptr;
    SMsgInstr* speaker = nullptr;
    for (int32_t i = 0; events != nullptr && i < currentStep->eventCount; ++i) {
        SMsgInstr* e = &events[i];
        if (e->kind == 2 && e->code == 8) style = e;
        if (e->kind == 2 && e->code == 7) speaker = e;
        if (e->kind != 3) continue;
        // These talk events run before the text only if they sit at position 0. Code 23 also needs
        // 3 in the low four bits of its parameter: 0x13 qualifies, 0x12 does not. Later ones wait
        // for the reveal in Play.
        const bool early = e->at == 0 && (e->code == 12 || e->code == 19 || e->code == 29 || e->code == 30 ||
                                          e->code == 31 || e->code == 45 || (e->code == 23 && (e->a & 15) == 3));
        if (early && !e->Done()) {
            RunTalkEvent(e);
            e->SetDone(true);
        } else if ((e->code == 34 || e->code == 35) && !e->Done()) {
            // Only the first free slot is taken. RunQueuedEvents dispatches the entries later, so
            // the step must not change before that: SetUpStep empties the queue.
            for (SMsgInstr*& slot : eventQueue)
                if (slot == nullptr) {
                    slot = e;
                    break;
                }
            e->SetDone(true);  // dropped when the queue is full
        }
    }
    CActionMessage* w = msg_play::Window();
    if (style != nullptr) {
        // Opening comes before the speaker is set and closing after it, further down. A window
        // that is already open is left as it is, and the style event then stays undone for Play to
        // run.
        if ((style->a == 1 || style->a == 2) && w != nullptr && w->IsOpen() == 0) {
            ShowWindow(1, 0);
            FirstWindowOpen();
            style->SetDone(true);
        }
        windowStyle = style->a;
    }
    if (speaker != nullptr) {
        SetSpeaker(this, speaker);
        speaker->SetDone(true);
    }
    if (style != nullptr && style->a == 0 && w != nullptr) {
        ShowWindow(0, 1);
        style->SetDone(true);
    }
    if (msg_play::GameMode() == msg_play::kGameModeEvent) {
        CCCC* c = GetMsgConversation();
        if (voicePath[0] != '\0' && c != nullptr) {
            c->StartTalkVoice(voicePath);
            textDone = 0;
        } else {
            // Without a voice there is nothing to pace the text against, so it appears whole and
            // the end condition can be tested straight away.
            revealed = total;
            skipLock = 0.0f;
        }
    }
    if (CCCC* c = GetMsgConversation()) {
        c->m_cameraSpeaker = speakerId;
        // The talk camera turns to whoever speaks this step.
        if (c->talkCamera != nullptr) c->talkCamera->PickShot(speakerId, 0);
    }
    return next;
}

int32_t CMsgPlay::WaitOneFrame() {
    if (stateCalls < 2 && stateFrames < 1) return 0;
    // BeginStep ran in the frame that entered this state, where stateFrames is 0, so at least one
    // more Update is needed. Returning 0 after the change also puts the first Play pass in the
    // following frame.
    if (stateFrames < 1) return 0;
    ChangeState(8);
    return 0;
}

int32_t CMsgPlay::ApplySpeaker(int32_t next) {
    // The name and colour of the new speaker take effect only here, one state after BeginStep, so
    // the old plate is not relabelled while the window is still changing.
    namePlate = pendingName;
    textColour = speakerColour;
    SetColour(textColour);
    // Restarted for each step because automatic play measures from here how long an unvoiced line
    // has been on screen.
    talkFrames = 0.0f;
    if (windowStyle != 0) msg_play::WindowCommand(namePlate != nullptr ? eMessageNamePlateOn : eMessageNamePlateOff);
    return next;
}

int32_t CMsgPlay::Finish(int32_t) { return 8; }

// ---- steps

int32_t CMsgPlay::SetUpStep() {
    currentStep = nullptr;
    std::memset(text, 0, sizeof text);
    std::memset(lastChar, 0, sizeof lastChar);
    revealed = total = revealPause = skipLock = endTimer = 0.0f;
    endCondition = nullptr;
    closeDelay = 0.0f;
    releaseFlag = 0;
    skipCooldown = 0.0f;
    for (SMsgInstr*& e : eventQueue) e = nullptr;
    nextStep = kMsgNoStep;
    textLayout = 255;
    lastTypingPos = -2.0f;
    pendingChoice = pendingEvent = nullptr;
    wideStep12 = wideStep13 = 0;
    if (talk == nullptr || stepIndex < 0 || stepIndex >= talk->stepCount) return 0;
    currentStep = talk->Step(stepIndex);
    if (currentStep == nullptr) return 0;
    voicePath[0] = '\0';
    CCCC* c = GetMsgConversation();
    const bool param = GetTalkParamA() != 0 || GetTalkParamB() != 0;
    int32_t storedNames = 0;
    SMsgInstr* events = currentStep->Events();
    const int32_t count = events != nullptr ? currentStep->eventCount : 0;
    for (int32_t i = 0; i < count; ++i) {
        SMsgInstr* e = &events[i];
        // The done marks live in the script data, so they are cleared on entry; a step visited a
        // second time would otherwise skip its events.
        e->SetDone(false);
        if (e->kind == 1 && e->code == 1) {
            endCondition = e;
        } else if (e->kind == 2 && e->code == 8) {
            windowStyle = e->a;
            if (e->a != 0) {
                if (CActionMessage* w = msg_play::Window()) w->SetStyle(e->a - 1);
                namePlate = nullptr;
            }
        } else if (e->kind == 2 && e->code == 15) {
            noSkip = 1;
            e->SetDone(true);
        } else if (e->kind == 3 && e->code == 52) {
            const char* name = image != nullptr ? image->Name(e->x) : nullptr;
            if (name != nullptr) std::snprintf(voicePath, sizeof voicePath, "bin/sound/voice_adv/%s.ahx", name);
        } else if (e->kind == 3 && e->code == 1 && e->z == 34) {
            if (c != nullptr) c->DispatchTalkEvent(this, e);
            e->SetDone(true);
        } else if (e->kind == 2 && e->code == 18) {
            // Parameter text j (j counting these events) takes a stored name of the game data.
            if (c != nullptr && storedNames < CCCC::kParamTexts)
                std::snprintf(c->paramTexts[storedNames], CCCC::kParamTextBytes, "%s", GetStoredName(e->a));
            ++storedNames;
            e->SetDone(true);
        } else if (e->kind == 3 && e->code == 1 && (e->z == 12 || e->z == 13)) {
            if (e->at == 0) (e->z == 12 ? wideStep12 : wideStep13) = 1;
        } else if (e->kind == 2 && e->code == 0 && param) {
            // This position refers to the script's own text, which the device prompt below
            // replaces. Moving the event to 0 makes it run at the start; the change is written
            // into the loaded script itself.
            e->at = 0;
        }
    }
    const char* source = currentStep->Text();
    // The end condition's position, if there is one, decides how far the reveal runs, not the
    // length of the text.
    if (endCondition != nullptr) total = float(endCondition->at);
    else total = float(currentStep->textLength);
    if (param) {
        // A two-player minigame asks player 1 (talk parameter A set) or player 2 for the device to use.
        const char* prompt = GetTalkParamA() != 0 ? PlayerOneDeviceSelectText : PlayerTwoDeviceSelectText;
        source = prompt;
        total = float(CountChars(prompt != nullptr ? prompt : ""));
    }
    if (windowStyle != 1) {
        revealed = total;
        skipLock = msg_play::kSkipLock;
    }
    SetColour(textColour);
    total += float(PrepareStepText(this, text, sizeof text, source != nullptr ? source : "", count, events));
    // PrepareStepText may have raised total after the assignment above. With 20 characters and 3
    // more reported, total is 23 while revealed would still be 20, and the last part would be
    // typed out in a window style that shows its text at once.
    if (windowStyle != 1) revealed = total;
    CopyChar(lastChar, text);
    return 1;
}

// Sends an event to the handler for its kind and marks it done, also when RunTalkEvent merely
// parked it. A non-zero result makes Play stop its event loop for this frame, leaving the
// following events to the next one; NextStep ignores the result.
int32_t CMsgPlay::RunStepEvent(SMsgInstr* e) {
    int32_t stop = 0;
    if (e->kind == 1) {
        RunMsgInstruction(this, e);
    } else if (e->kind == 2) {
        RunPresentation(e);
    } else if (e->kind == 3) {
        RunTalkEvent(e);
        if (e->code == 3 || (e->code == 58 && e->x >= 1 && e->x <= 6)) holdFlagsA = 1;
        if (e->code == 4 || e->code == 5 || (e->code == 1 && e->z == 39)) holdFlagsB = 1;
        const uint32_t z = e->z;
        stop = (e->code >= 54 && e->code <= 56) ||
               (e->code == 1 && ((z >= 16 && z <= 20) || z == 96 || z == 109 || z == 110 || z == 135));
    }
    e->SetDone(true);
    return stop;
}

int32_t CMsgPlay::NextStep() {
    // Events the reveal did not reach still run before the step is left, so flags or scene changes
    // are not lost when the reader moves on early.
    if (currentStep != nullptr) {
        SMsgInstr* events = currentStep->Events();
        for (int32_t i = 0; events != nullptr && i < currentStep->eventCount; ++i)
            if (!events[i].Done()) RunStepEvent(&events[i]);
    }
    const int32_t count = talk != nullptr ? talk->stepCount : 0;
    if (nextStep == kMsgNoStep) {
        ++stepIndex;
        if (uid == msg_play::kUidSkipsStep1 && stepIndex == 1) stepIndex = 2;
    } else if (nextStep == kMsgEndStep) {
        // The count is one past the last step, so SetUpStep returns 0 and the talk leaves state 6
        // for state 7.
        stepIndex = count;
    } else {
        stepIndex = nextStep;
    }
    if (SetUpStep() == 0) {
        ChangeState(8);
        return 1;
    }
    // Comes after SetUpStep, which resets nextStep and the pending events; whatever is meant for
    // the new step has to be set after it.
    if (resumeStep != 0) {
        Propose(resumeStep);
        resumeStep = 0;
    }
    bool staging = false;
    SMsgInstr* events = currentStep->Events();
    for (int32_t i = 0; events != nullptr && i < currentStep->eventCount; ++i)
        staging = staging || (events[i].kind == 3 && (events[i].code == 29 || events[i].code == 30 || events[i].code == 31));
    // Steps that follow on without a real pause skip states 4 and 5 and stay in Play, so no frame
    // is lost between them. Events 29 to 31 rule this out and take the full route through state 4.
    if (endCondition != nullptr && endCondition->a == 0 && endCondition->x == 1 && !staging) {
        BeginStep(8);
        ApplySpeaker(8);
        // Blocks skipping for about one unit, so the press that ended the last step does not
        // reveal this one whole as well.
        skipCooldown = 1.0f;
        return 0;
    }
    ChangeState(4);
    return 0;
}

// Returns 0 to keep waiting, 1 to wait for the reader, 2 to go on once endTimer reaches x, and 3
// to go on now. Most waits finish with def: 2 if a time is given, otherwise 1. Take a motion wait
// with x = 30: it gives 0 while the person moves, then 2. If the motion took 45 units, the timer
// has already passed 30 and the step ends at once.
int32_t CMsgPlay::EvaluateEndCondition() {
    const SMsgInstr* e = endCondition;
    if (e == nullptr) return 1;
    const int32_t def = e->x != 0 ? 2 : 1;
    const bool timerReached = endTimer >= float(e->x);
    // The waits on motions, talk modules and the stage's areas give up after 900 units.
    const bool withinLimit = endTimer <= float(msg_play::kEndWaitLimit);
    switch (e->a) {
    case 0: return def;
    case 1: return timerReached ? 1 : 0;
    case 2:
        if (timerReached) return 3;
        if (CheckAdvance() != 0) {
            msg_play::Cue(kMsgCueAdvance);
            return 3;
        }
        return 0;
    case 3: return withinLimit && msg_play::PlaysMotion(FindTalkEntity(int32_t(e->z))) ? 0 : def;
    // The reverse of case 3: the reader may advance while the motion is playing, and once it has
    // stopped the timer decides.
    case 4: return msg_play::PlaysMotion(FindTalkEntity(int32_t(e->z))) ? 1 : 2;
    case 5: return withinLimit && msg_play::AnyParticipantPlaysMotion() ? 0 : def;
    case 6: {
        auto* module = FindEntityModule<TalkModule>(FindTalkEntity(int32_t(e->z)), kTalkModuleName);
        return withinLimit && module != nullptr && module->IsIdle() == 0 ? 0 : def;
    }
    case 7: {
        CCCC* c = GetMsgConversation();
        return c != nullptr && c->m_participantsReady == 0 ? 0 : def;
    }
    case 8: return IsHActActive() ? 0 : def;
    case 9: {
        const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(msg_play::kStageAction));
        return withinLimit && stage != nullptr && stage->AreAllAreasReady() == 0 ? 0 : def;
    }
    case 10: return 3;
    case 11: return EndModeHook();
    case 12: return releaseFlag != 0 ? def : 0;
    default: return 3;
    }
}

int32_t CMsgPlay::Play() {
    using namespace msg_play;
    if (active == 0) {
        SetMouth(this, 0);
        return 0;
    }
    const float k = FrameFactor();
    // One unit is one character of reveal. At speed 1 and time scale 1 a frame factor of 0.5
    // reveals a character every second call.
    const float u = speed * timeScale * k;
    const bool eventGame = GameMode() == kGameModeEvent;
    CCCC* c = GetMsgConversation();
    const float before = revealed;
    if (closeDelay > 0.0f) {
        closeDelay -= u;
        if (closeDelay <= 0.0f) {
            closeDelay = 0.0f;
            NextStep();
        }
        // While the delay runs, neither reveal nor events move on; events still undone are run by
        // NextStep when it expires.
        return 0;
    }
    if (eventGame && eventMode == 0) {
        const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
        // The else keeps the press that switches automatic play on from switching it off in the
        // same call. Once it is on, a press of whichever button ends it.
        if (autoPlay == 0) {
            if (PadTestButtons(pad, kAutoPlayButton) != 0) {
                autoShown = autoPlay = 1;
                ShowPageEndIcon(0);
                SetParticipantEmotions(c, true);
            }
        } else if (PadTestButtons(pad, 0xFFFFFFFFu) != 0) {
            autoPlay = 0;
            SetParticipantEmotions(c, false);
        }
    }
    // A parked choice or event stops the reveal, the end timer and the other events until the
    // reader advances, because this branch returns early.
    if (pendingChoice != nullptr || pendingEvent != nullptr) {
        if (CheckAdvance() != 0) {
            ShowPageEndIcon(0);
            Cue(kMsgCueAdvance);
            if (pendingChoice != nullptr) RunMsgInstruction(this, pendingChoice);
            else RunPendingEvent();
        } else {
            ShowPageEndIcon(1);
        }
        SetMouth(this, 0);
        return 0;
    }
    bool reveal = true;
    if (skipLock > 0.0f) {
        // Nothing else is tested while the lock runs, so text that was just completed stays up for
        // a moment even with fast-forward held.
        skipLock -= u;
    } else if (eventGame && c != nullptr && c->m_voiceDone == 0) {
        if (CheckAdvance() != 0 && !(uid == kUidVoiceNoSkip && talkIndex == 0) && c->m_voicePlaying != 0) {
            c->StopTalkVoice();
            revealed = total;
            skipLock = 0.0f;
        }
        if (c->m_voicePlaying == 0) {
            revealed = total;
            textDone = 1;
            if (autoPlay == 0 && endCondition != nullptr && endCondition->x == 0) ShowPageEndIcon(1);
        }
    } else if (revealed >= total) {
        bool allDone = true;
        if (currentStep != nullptr) {
            SMsgInstr* events = currentStep->Events();
            // Presentation events are not waited for, but an undone instruction or talk event
            // holds the end back. Events run further down in this function, so one that is due now
            // delays the test to the next call.
            for (int32_t i = 0; events != nullptr && i < currentStep->eventCount; ++i)
                if ((events[i].kind == 1 || events[i].kind == 3) && !events[i].Done()) allDone = false;
        }
        if (allDone && TalkCameraMoving(c)) {
            // The step ends only once the camera has arrived; the time still counts towards the end timer.
            endTimer += k * timeScale;
        } else if (allDone) {
            const int32_t result = EvaluateEndCondition();
            if (result == 1) {
                if (autoPlay != 0 && eventGame) {
                    if (voicePath[0] != '\0') closeDelay = kCloseDelay;
                    else if (talkFrames >= 2.5f * Fps() || CheckAdvance() != 0) closeDelay = kCloseDelay;
                } else if (CheckAdvance() != 0) {
                    ShowPageEndIcon(0);
                    if (eventGame) {
                        closeDelay = kCloseDelay;
                    } else {
                        if (endCondition != nullptr && endCondition->a != 11) Cue(kMsgCueAdvance);
                        NextStep();
                        // NextStep has replaced the step, its text and its positions, so nothing
                        // below may go on with values read before the call.
                        return 0;
                    }
                } else {
                    ShowPageEndIcon(1);
                }
            } else if (result == 2) {
                // The timer is cut to whole units: with x = 30 a timer of 29.9 still waits.
                if (uint16_t(endCondition != nullptr ? endCondition->x : 0) <= uint16_t(int32_t(endTimer))) {
                    NextStep();
                    return 0;
                }
            } else if (result == 3) {
                NextStep();
                return 0;
            }
            endTimer += k * timeScale;
        }
    } else {
        int32_t fast = 0;
        if (CheckAdvance(&fast) != 0 && noSkip == 0 && skipCooldown <= 0.0f) {
            if (fast == 0) Cue(kMsgCueSkip);
            revealed = total;
            skipLock = kSkipLock;
        }
        // Speed counts twice here and for revealPause below. A pause of 10 at speed 2 and full
        // frame factor runs 10, 6, 2, 0 and takes 3 calls, against 10 calls at speed 1.
        skipCooldown -= speed * speed * timeScale * k;
        if (skipCooldown < 0.0f) skipCooldown = 0.0f;
    }
    if (reveal) {
        if (revealPause <= 0.0f) {
            revealed += u;
            if (revealed > total) revealed = total;
        } else {
            revealPause -= speed * speed * timeScale * k;
            if (revealPause < 0.0f) revealPause = 0.0f;
        }
    }
    if (currentStep != nullptr && state == 6) {
        SMsgInstr* events = currentStep->Events();
        for (int32_t i = 0; events != nullptr && i < currentStep->eventCount; ++i) {
            SMsgInstr* e = &events[i];
            if (e->Done() || float(e->at) > revealed) continue;
            // A stopping event leaves the rest for the next call, still undone. The state is
            // tested again after each event because running one may have ended or changed the
            // step.
            if (RunStepEvent(e) != 0) break;
            if (state != 6 || currentStep == nullptr) break;
        }
    }
    UpdateTypingAndMouth(this, before);
    return 0;
}

void CMsgPlay::RunPresentation(SMsgInstr* e) {
    CCCC* c = GetMsgConversation();
    switch (e->code) {
    case 0: revealPause = float(e->a); break;
    // Applies to all later text until another such event changes it, since SetUpStep does not
    // reset it.
    case 1: speed = e->ZFloat(); break;
    case 3:
    case 4:
        if (e->code == 4) savedColour = textColour;
        // A parameter of 255 takes the colour from the event with its lowest and third bytes
        // swapped: 0xFF112233 becomes 0xFF332211. Other values pick an entry of the interface
        // colours. Code 4 saves the old colour first, one level deep, for code 5 to restore.
        textColour = e->a == 255 ? ((e->z & 0xFF00FF00u) | (e->z & 0xFFu) << 16 | (e->z >> 16 & 0xFFu)) : GetUiColor(e->a);
        break;
    case 5: textColour = savedColour; break;
    case 7: SetSpeaker(this, e); break;
    case 10:
        emotionEnabled = e->a;
        if (e->a == 0) SetMouth(this, 0);
        break;
    case 11: ShowMoneyBoard(e->a != 0 ? 1 : 0, e->t); break;
    case 12: textLayout = e->a; break;
    case 14:
        if (c != nullptr && e->t < CCCC::kParamTexts && e->a < kSaveRecordValues)
            FormatLargeNumber(c->paramTexts[e->t], CCCC::kParamTextBytes, GetRecordValue(e->a), 0, false);
        break;
    case 19:
        // The index is checked before the counter is read, and the value is shown as signed 16
        // bits: a stored 65535 prints as -1.
        if (c != nullptr && e->x < 512)
            std::snprintf(c->paramTexts[0], CCCC::kParamTextBytes, "%d", int32_t(int16_t(CScenarioState::GetCounter(e->x))));
        break;
    default: break;
    }
}

void CMsgPlay::RunTalkEvent(SMsgInstr* e) {
    CCCC* c = GetMsgConversation();
    if (msg_play::IsDeferredSystemEvent(e)) {
        if (pendingEvent == nullptr) {
            pendingEvent = e;
            // With no text there is nothing for the reader to finish first, so the event runs at
            // once instead of waiting for a press in Play.
            if (currentStep == nullptr || currentStep->textLength == 0) RunPendingEvent();
        } else {
            RunPendingEvent();
        }
        return;
    }
    if (c != nullptr) c->DispatchTalkEvent(this, e);
}

void CMsgPlay::RunPendingEvent() {
    SMsgInstr* e = pendingEvent;
    // Emptied before the dispatch, so a handler that comes back here does not run the same event
    // twice. The queue below clears its slots first for the same reason.
    pendingEvent = nullptr;
    CCCC* c = GetMsgConversation();
    if (e != nullptr && c != nullptr) c->DispatchTalkEvent(this, e);
}

int32_t CMsgPlay::RunQueuedEvents() {
    int32_t ran = 0;
    for (SMsgInstr*& e : eventQueue) {
        if (e == nullptr) continue;
        SMsgInstr* event = e;
        e = nullptr;
        // A deferred event waits for the reader only on a step with text, as it does when the step runs it.
        RunTalkEvent(event);
        ran = 1;
    }
    return ran;
}

// Reports a fresh press or click, or fast-forward while it is held. The fast output is set only in
// the second case, which lets Play leave out the skip sound that would otherwise repeat. Without
// pad state the result is 0 and mouse and keyboard are not looked at either.
int32_t CMsgPlay::CheckAdvance(int32_t* fast) {
    if (fast != nullptr) *fast = 0;
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    if (pad == nullptr) return 0;
    // An index outside 0 to 31 would make the shift below undefined, so it falls back to button 0,
    // and to 1 for cancel.
    const int32_t confirm = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 0;
    const int32_t cancel = CancelButtonIndex >= 0 && CancelButtonIndex < 32 ? CancelButtonIndex : 1;
    if (PadTestButtons(pad, 1u << confirm | 1u << cancel) != 0) return 1;
    // A mouse click is the confirm command (the right button the cancel one): either advances.
    if (const InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && (mouse->GetButtonTrigger(0) != 0 || mouse->GetButtonTrigger(1) != 0))
        return 1;
    const uint32_t both = 1u << confirm | msg_play::kFastButton;
    // The top bit of the key state means the key is down at this moment, so holding left Ctrl
    // advances on every call.
    const bool ctrl = IsKeyboardMouseActive() && (plat::window::get_async_key_state(plat::window::kVkLControl) & 0x8000) != 0;
    if ((pad->held & both) == both || ctrl) {
        if (fast != nullptr) *fast = 1;
        return 1;
    }
    return 0;
}

int32_t CMsgPlay::IsWindowOpen() {
    CActionMessage* w = msg_play::Window();
    return w != nullptr ? w->IsOpen() : 0;
}

void CMsgPlay::ShowWindow(int32_t open, int32_t reset) {
    // A talk bound in event mode shows no message window, so opening and closing are both ignored
    // there.
    if (eventMode != 0 || msg_play::Window() == nullptr) return;
    if (open != 0) {
        msg_play::WindowCommand(eMessageOpen);
        if (namePlate != nullptr) msg_play::WindowCommand(eMessageNamePlateOn);
    } else {
        msg_play::WindowCommand(reset != 0 ? eMessageReset : eMessageClose);
    }
}

void CMsgPlay::ShowPageEndIcon(int32_t on) { msg_play::WindowCommand(on != 0 ? eMessagePageEndOn : eMessagePageEndOff); }

// ---- choices

namespace {
void MsgPlayChoiceResult(int32_t index, int32_t, void* user) {
    // The player is looked up again when the answer arrives instead of travelling with the
    // request; if the talk has ended meanwhile, the answer is dropped.
    CMsgPlay* p = GetCurrentMsgPlay();
    if (p != nullptr && user != nullptr) p->ApplyChoiceResult(index, static_cast<const SMsgEntry*>(user));
}
}  // namespace

void CMsgPlay::OpenChoice() {
    SMsgInstr* p = pendingChoice;
    // Cleared before the early returns, so a choice that cannot be found does not leave Play
    // waiting for it for ever.
    pendingChoice = nullptr;
    if (p == nullptr || image == nullptr) return;
    const SMsgEntry* choice = nullptr;
    for (int32_t m = 0; m < image->msgCount && choice == nullptr; ++m) {
        const SMsgEntry* e = image->Message(m);
        if (e != nullptr && e->Kind() == 1 && e->id == p->y) choice = e;
    }
    if (choice == nullptr) return;
    SMsgChoiceRequest request;
    InitChoiceRequest(&request);
    int32_t n = 0;
    // Both counters advance together, so option n is always talk n of the choice message.
    // ApplyChoiceResult relies on this when it uses the chosen index to find the talk.
    for (int32_t t = 0; t < choice->talkCount && n < kMsgChoiceOptions; ++t, ++n) {
        const SMsgTalk* option = choice->Talk(t);
        SMsgChoiceOption& o = request.options[n];
        const SMsgStep* first = option != nullptr ? option->Step(0) : nullptr;
        // A text put in by SetOptionText takes precedence over the first step of the option's own
        // talk.
        o.text = optionTexts[n][0] != '\0' ? optionTexts[n] : first != nullptr ? first->Text() : nullptr;
        for (int32_t s = 0; option != nullptr && s < option->stepCount; ++s) {
            const SMsgStep* step = option->Step(s);
            const SMsgInstr* events = step != nullptr ? step->Events() : nullptr;
            for (int32_t i = 0; events != nullptr && i < step->eventCount; ++i) {
                const SMsgInstr& e = events[i];
                if (e.kind != 1) continue;
                if (e.code == 18) {
                    o.flagGroup = e.x;
                    // Codes 18 and 19 both write expected, so if an option carries both, the later
                    // one in the script decides its value.
                    o.flagBit = e.y;
                    o.expected = e.t;
                } else if (e.code == 19) {
                    o.condition = e.x;
                    o.expected = e.t;
                } else if (e.code == 20) {
                    // The parameter is a step number in the talk being played, not in the option,
                    // so the description text comes from there.
                    const SMsgStep* described = talk != nullptr ? talk->Step(e.a) : nullptr;
                    o.description = described != nullptr ? described->Text() : nullptr;
                } else if (e.code == 21) {
                    o.colour = CScenarioState::TestFlag(e.x, e.y, 0) != 0 ? e.a : e.t;
                }
            }
        }
    }
    request.count = n;
    request.timeLimit = float(p->x);
    request.shuffle = p->a;
    request.cancelMode = p->t;
    request.user = const_cast<SMsgEntry*>(choice);
    request.choiceMessage = choice;
    request.bindToTalk = p->f != 0 ? 1 : 0;
    request.callback = &MsgPlayChoiceResult;
    if (CCCC* c = GetMsgConversation()) c->OpenChoice(request);
}

void CMsgPlay::ApplyChoiceResult(int32_t index, const SMsgEntry* choice) {
    // The index is checked again here because it comes back from outside through the callback.
    if (choice == nullptr || index < 0 || index >= choice->talkCount) return;
    const SMsgTalk* option = choice->Talk(index);
    for (int32_t s = 0; option != nullptr && s < option->stepCount; ++s) {
        const SMsgStep* step = option->Step(s);
        const SMsgInstr* events = step != nullptr ? step->Events() : nullptr;
        for (int32_t i = 0; events != nullptr && i < step->eventCount; ++i)
            if (events[i].kind == 1 && events[i].code >= 17 && events[i].code <= 19) Propose(events[i].a);
    }
}

void CMsgPlay::SetOptionText(int32_t n, const char* textArg) {
    // Works only while a choice is pending, since that instruction names the message whose options
    // are checked. The text is copied and cut to the slot's size, so the caller's string need not
    // stay alive.
    if (pendingChoice == nullptr || image == nullptr || n < 0 || n >= kMsgOptionTexts || textArg == nullptr) return;
    for (int32_t m = 0; m < image->msgCount; ++m) {
        const SMsgEntry* e = image->Message(m);
        if (e != nullptr && e->Kind() == 1 && e->id == pendingChoice->y && e->talkCount > n) {
            std::snprintf(optionTexts[n], sizeof optionTexts[n], "%s", textArg);
            return;
        }
    }
}

// ---- encounters

CMsgPlayEncount::CMsgPlayEncount(int32_t a, int32_t b, uint32_t uidArg, uint16_t talkIndexArg)
    : CMsgPlay(uidArg, talkIndexArg), encountA(a), encountB(b) {}

// Called from LoadScript during the first Update, not from the base constructor, so both encounter
// numbers are already set.
void CMsgPlayEncount::BuildPath(char* out, size_t capacity) { BuildEncountScriptPath(out, capacity, encountA, encountB, uid); }

int32_t CMsgPlayEncount::WaitScene() {
    // In its first frames the encounter has the conversation prepare its talk camera.
    if (stateFrames < 2)
        if (CCCC* c = GetMsgConversation(); c != nullptr && c->talkKind == kTalkKindEncount && c->GetTalkCamera() == nullptr)
            c->CreateTalkCamera();
    return CMsgPlay::WaitScene();
}

