/*
 * Runs a challenge's overlay as a set of state bits that the missions set and Update works off.
 * The free functions look up the live overlay, raise a bit and start a banner or clock animation;
 * they return at once. Each Update first finishes loading the layouts, then advances the clock,
 * clears the bits of ended banners and carries out a close request. PostUpdate places the banners
 * and gathers the counter panel's tally, and Draw prints the texts. The stored result passes
 * through GetUltimateCurrentValue, or is -1 after a failure.
 */
#include "src/action/action_ultimate_result.h"

#include <bit>
#include <cstdio>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/action_ultimate.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/fighter/fighter.h"
#include "src/file/file_ultimate.h"
#include "src/hact/hact_manager.h"
#include "src/hud/start_caption.h"
#include "src/input_device_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace ultimate_result {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kCueSuccess = 0x1002E, kCueFailure = 0x1002F;
constexpr uint32_t kBannerPriority = 0xC000, kBannerPriorityLow = 0x2000;
constexpr uint32_t kClockPriority = 0xC000;
constexpr float kCounterTextPriority = 32768.0f;
constexpr float kValueTextPriority = 20480.0f;
constexpr uint32_t kTextBytes = 260;
constexpr uint32_t kPauseModeWord = 3;
// "CHASE_失敗" and "CHASE_成功".
constexpr const char kChaseFailedName[] = "CHASE_\xE5\xA4\xB1\xE6\x95\x97";
constexpr const char kChaseSucceededName[] = "CHASE_\xE6\x88\x90\xE5\x8A\x9F";

// The overlay is looked up by id on each call and no pointer is kept, so a mission may call after
// the overlay has ended. An absent action or one of another type gives null.
CActionUltimateResult* Live() { return dynamic_cast<CActionUltimateResult*>(GetActionById(kUltimateResultActionId)); }

// A missing layout or object gives null, and the helpers below then do nothing, so callers need no
// checks of their own.
CSEObj* Obj(CCSEObjAll* layout, int32_t n) { return layout != nullptr ? layout->GetObj(n) : nullptr; }

void Anim(CCSEObjAll* layout, int32_t n, int32_t anim, uint32_t options = 0) {
    if (CSEObj* o = Obj(layout, n)) o->SetAnim(anim, options);
}
void Hide(CCSEObjAll* layout, int32_t n, int32_t hidden) {
    if (CSEObj* o = Obj(layout, n)) o->SetHidden(hidden);
}
void Stop(CCSEObjAll* layout, int32_t n) {
    if (CSEObj* o = Obj(layout, n)) o->Stop();
}
// A missing object counts as ended. Otherwise a banner without its object would keep its playing
// bit for good, and a mission waiting for the banner would never go on.
bool AtEnd(CCSEObjAll* layout, int32_t n) {
    CSEObj* o = Obj(layout, n);
    return o == nullptr || o->HasReachedEnd();
}

bool RunningChallenge(int32_t group, int32_t index) {
    return GetUltimateChallengeGroup() == group && GetUltimateChallengeIndex() == index;
}

const UltimateRecord* CurrentRecord() {
    const CFileUltimate* table = GetUltimateTable();
    return table != nullptr ? &table->GetCurrentRecord() : nullptr;
}

// Without a fighter manager the counter reads -1, which no real count of zero can be mistaken for.
int32_t Counter(int32_t n) {
    const CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? int32_t(m->challengeCounters[n]) : -1;
}

uint32_t BannerPriority() { return RunningChallenge(3, 3) ? kBannerPriorityLow : kBannerPriority; }

// A table text with its parameters filled, bounded to the buffer.
void FillText(char* out, uint32_t size, int32_t column, const char* const* names, const char* const* values, int32_t n) {
    MsgParamList list;
    for (int32_t i = 0; i < n; ++i) list.Set(names[i], values[i]);
    // The text comes from row 1 of table 14; the column picks the sentence, and the names must
    // match the parameters used in it.
    FormatMsgParams(out, size, GetStrTbl14Text(1, column), list);
}

bool InPlay() { return IsMissionNotFinishing() == 0; }
bool PauseModeWord() { return g_pActionManager != nullptr && g_pActionManager->m_gameMode == kPauseModeWord; }

}  // namespace ultimate_result

bool IsUltimateTutorialChallenge(int32_t group, int32_t index) {
    return (group == 0 && index == 1) || (group == 2 && (index == 0 || index == 3));
}

int32_t GetUltimateRecordKind() {
    const UltimateRecord* r = ultimate_result::CurrentRecord();
    return r != nullptr ? r->kind : -1;
}

// A failure takes precedence over the kind, so once the failed bit is up the answer stays -1
// whatever the clock or counters say. Without a live overlay the elapsed time counts as 0.
int32_t GetUltimateCurrentValue() {
    const UltimateRecord* r = ultimate_result::CurrentRecord();
    const CActionUltimateResult* a = ultimate_result::Live();
    if (r == nullptr || (a != nullptr && (a->state & kUltimateFailed))) return -1;
    const int32_t elapsed = a != nullptr ? int32_t(a->elapsed) : 0;
    switch (r->kind) {
        case 0: return elapsed;
        // The time left is held at 0: with a limit of 3600, 3000 elapsed gives 600 and 3700 gives
        // 0, never a negative number that could pass for the failure value.
        case 1: return r->timeLimit - elapsed > 0 ? r->timeLimit - elapsed : 0;
        case 2: return ultimate_result::Counter(1);
        case 3: return ultimate_result::Counter(0);
        case 4: return 0;
        default: return -1;
    }
}

CActionUltimateResult::CActionUltimateResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    // Neither of the two cleared bits is part of the added mask, so both stay off after the OR.
    SetModeMask((GetModeMask() & ~0x80010u) | 0x17D7EFu);
    listener = new CSIXAXISListener();
    game = new CCSEObjAll("pjs_kyukyokutougi_game", 0);
    background = new CCSEObjAll("pjs_kyukyokutougi_bg", 1);
    CActInputDeviceManager::AttachListener(0, listener, ultimate_result::kListenerRow);
    // The running challenge is read once, here. It must be set before the overlay is created, or
    // the counter panel's layout is not made.
    if (IsUltimateTutorialChallenge(GetUltimateChallengeGroup(), GetUltimateChallengeIndex()))
        tutorial = new CCSEObjAll("pjs_tutorial", 0);
    // The flag pairs are resolved once by name; RunClock tests a pair only while its first number
    // is not negative.
    CScenarioState::FindGroupByName(ultimate_result::kChaseFailedName, &chaseFailedFlag[0], &chaseFailedFlag[1]);
    CScenarioState::FindGroupByName(ultimate_result::kChaseSucceededName, &chaseSucceededFlag[0], &chaseSucceededFlag[1]);
}

CActionUltimateResult::~CActionUltimateResult() {
    // The listener is detached before it is deleted, so the device manager is not left holding a
    // dead pointer.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    delete background;
    delete game;
    delete tutorial;
}

void CActionUltimateResult::CreateDrawNode() { new CDrawBase(this, nullptr, ultimate_result::kUiPassMask, 1); }

void CActionUltimateResult::ReloadCse(int32_t value) { SetCseLayoutValue(this, background, value); }

// Called at the start of each Update, since Setup may need several calls before it answers 1. Each
// layout has its own ready flag, so one that loads slowly does not hold up the others, and its
// objects are prepared just once.
void CActionUltimateResult::SetUpLayouts() {
    using namespace ultimate_result;
    if (!gameReady && game->Setup(0) == 1) {
        for (int32_t i = 0; i <= 2; ++i) {
            Stop(game, i);
            Hide(game, i, 0);
        }
        gameReady = true;
    }
    if (!backgroundReady && background->Setup(0) == 1) {
        for (int32_t i = 0; i <= 3; ++i)
            if (CSEObj* o = background->GetObj(i)) {
                o->Stop();
                o->SetHidden(0);
                o->m_priority = 0xFFFF;
                o->SetTextureOverride(CseGetCommonTextureId());
            }
        backgroundReady = true;
    }
    // For most challenges there is no counter panel, and the work ends here.
    if (tutorial == nullptr) return;
    if (!tutorialReady) {
        if (tutorial->Setup(0) != 1) return;
        for (int32_t i = 0; i <= 4; ++i) {
            Stop(tutorial, i);
            Hide(tutorial, i, 0);
        }
        Anim(tutorial, 2, 1);
        tutorialReady = true;
    } else if (InPlay()) {
        // Once the panel's animation has stopped it is started again, so it repeats for as long as
        // the mission is in play.
        CSEObj* o = tutorial->GetObj(2);
        if (o != nullptr && !o->IsPlaying()) o->SetAnim(1, 0);
    }
}

uint32_t CActionUltimateResult::ShownTime() const {
    const UltimateRecord* r = ultimate_result::CurrentRecord();
    // The comparison comes before the subtraction because elapsed is unsigned: a limit of 1800
    // with 1900 elapsed would otherwise wrap to a huge time instead of showing 0.
    if (r != nullptr && r->kind == 1) return r->timeLimit > int32_t(elapsed) ? uint32_t(r->timeLimit) - elapsed : 0;
    return elapsed;
}

void CActionUltimateResult::ClockDigits(uint32_t time, int32_t digits[6]) {
    // Time counts in sixtieths of a second. For 3725: 1 minute, 62 % 60 = 2 seconds, and the
    // remaining 5 give 500 / 60 = 8 hundredths, so the digits are 0 1, 0 2, 0 8.
    const uint32_t minutes = time / 3600, seconds = time / 60 % 60, hundredths = time % 60 * 100 / 60;
    // From 360000 on, the minutes no longer fit two digits. All digits become 9 except the tens of
    // seconds, which is 5 so that the clock still reads as a valid time.
    if (minutes >= 100) {
        for (int32_t i = 0; i < 6; ++i) digits[i] = 9;
        digits[2] = 5;
        return;
    }
    digits[0] = int32_t(minutes / 10), digits[1] = int32_t(minutes % 10);
    digits[2] = int32_t(seconds / 10), digits[3] = int32_t(seconds % 10);
    digits[4] = int32_t(hundredths / 10), digits[5] = int32_t(hundredths % 10);
}

// Advances the elapsed time and shows it. The time stands still while the clock bit is down,
// outside play, during a hact, and once the challenge is decided.
void CActionUltimateResult::RunClock() {
    using namespace ultimate_result;
    if (!InPlay() || !(state & kUltimateClockRunning)) return;
    // Just missions with this flag take their outcome from the chase flags. The decided bit also
    // keeps this block from running again, so the clock's animation 3 is started once.
    if (IsMissionFlagBit31() && !(state & kUltimateDecided)) {
        const bool failed = chaseFailedFlag[0] >= 0 && CScenarioState::TestFlag(chaseFailedFlag[0], chaseFailedFlag[1], 1);
        const bool won = chaseSucceededFlag[0] >= 0 && CScenarioState::TestFlag(chaseSucceededFlag[0], chaseSucceededFlag[1], 1);
        if (failed || won) {
            // A decided chase stops the clock for good.
            state |= kUltimateDecided;
            Anim(game, 0, 3, 0x10);
        }
    }
    if (!(state & kUltimateDecided) && !IsHActActive()) {
        // The time grows by the game speed, so at speed 2 one update counts as two units. A speed
        // of 0 or a missing manager counts as 1.
        const uint32_t step = g_pActionManager != nullptr && g_pActionManager->m_gameSpeed != 0 ? g_pActionManager->m_gameSpeed : 1;
        elapsed += step;
    }
    int32_t digits[6];
    ClockDigits(ShownTime(), digits);
    if (CSEObj* o = Obj(game, 0))
        for (int32_t i = 0; i < 6; ++i) o->SetNodeTime(uint32_t(7 + i), float(digits[i]));
}

void CActionUltimateResult::Update() {
    using namespace ultimate_result;
    SetUpLayouts();
    if (!gameReady) return;
    // While the overlay is covered the update ends before the clock and the bits are handled: no
    // time passes, and a close request waits until the overlay is uncovered. The hidden bit stops
    // the update at the same place.
    const bool covered = PauseModeWord() || IsMissionNotInState3() != 0;
    for (int32_t i = 0; i <= 2; ++i) Hide(game, i, covered ? 1 : 0);
    if (covered || (state & kUltimateHidden)) return;
    RunClock();
    // Clearing the playing bit is what lets IsUltimateSuccessDone answer 1. The success banner is
    // stopped later, by the close request, while the failure banner is stopped as soon as it ends.
    if ((state & kUltimateSuccessPlaying) && AtEnd(game, 1)) state &= ~kUltimateSuccessPlaying;
    if ((state & kUltimateFailurePlaying) && AtEnd(game, 2)) {
        Stop(background, 0);
        Stop(game, 2);
        Hide(game, 2, 1);
        state &= ~kUltimateFailurePlaying;
    }
    // Closing runs through three bits, request, closing step and finished, in one pass down this
    // method, and ends in Kill. The order of the blocks matters: each sets the bit that the next
    // one tests.
    if (state & kUltimateCloseRequested) {
        Stop(background, 0);
        Stop(game, 1);
        Hide(game, 1, 1);
        state = (state & ~kUltimateCloseRequested) | kUltimateClosingStep;
    }
    // The closing step follows the request in the same update.
    if (state & kUltimateClosingStep) {
        Anim(background, 0, 1);
        Anim(game, 0, 0);
        state = (state & ~kUltimateClosingStep) | kUltimateFinished;
    }
    // These two challenges store their value at each update and not just on success, so a current
    // value is on record whenever they end. After a failure this writes -1 again, so the failure
    // is kept.
    if (RunningChallenge(2, 2) || RunningChallenge(2, 7)) SetUltimateResultValue(GetUltimateCurrentValue());
    if (state & kUltimateFinished) Kill();
}

void CActionUltimateResult::PostUpdate() {
    using namespace ultimate_result;
    if (tutorial != nullptr && tutorialReady) {
        Hide(tutorial, 2, PauseModeWord() || IsStartCaptionPlaying() != 0 || !InPlay() ? 1 : 0);
        if (Fighter* player = GetPlayerFighter()) {
            // The player's byte is added once per call and the sum is capped at 100 right away, so
            // CounterText can subtract it from 100 without going below 0.
            tally += player->GetTallyByte();
            if (tally > kUltimateTallyCap) tally = kUltimateTallyCap;
        }
    }
    if (backgroundReady && gameReady)
        if (CSEObj* anchor = Obj(background, 0)) {
            // The banners sit where node 4 of the background's first object stands.
            float at[2] = {0.0f, 0.0f};
            // The position is read from the array after Evaluate, so the attach, evaluate, read
            // order must be kept; Draw does the same with the node's size.
            anchor->AttachNodePosition(CseNodeId(0, 0, 4), at, 1);
            anchor->Evaluate();
            for (int32_t i = 1; i <= 2; ++i)
                if (CSEObj* o = Obj(game, i)) o->SetPosition(at[0], at[1]);
        }
}

// Chooses the panel's sentence by challenge. The buffer is emptied first, because an empty buffer
// is how the last step knows that no special text was written.
void CActionUltimateResult::CounterText(char* out, uint32_t size) const {
    if (size == 0) return;
    out[0] = '\0';
    const int32_t counter = ultimate_result::Counter(0);
    char a[16], b[16];
    if (ultimate_result::RunningChallenge(2, 3)) {
        // A countdown from 10: counter 3 shows 7 and counter 10 shows 0. Counter 0, or -1 without
        // a manager, shows 10.
        std::snprintf(a, sizeof a, "%3d", counter >= 0 && 10 - counter >= 0 && 10 - counter <= 9 ? 10 - counter : 10);
        const char* names[] = {"value"};
        const char* values[] = {a};
        ultimate_result::FillText(out, size, 87, names, values, 1);
    } else if (ultimate_result::RunningChallenge(2, 0)) {
        const CActionFighterManager* m = GetFighterManager();
        const int32_t grouped = m != nullptr ? std::popcount(m->challengeGroupMask) : 0;
        std::snprintf(a, sizeof a, "%2d", counter);
        // What is left of seven after the counter and the fighters marked in the group mask: a
        // counter of 2 and a mask with two bits set leave 3.
        std::snprintf(b, sizeof b, "%2d", 7 - counter - grouped);
        const char* names[] = {"value1", "value2"};
        const char* values[] = {a, b};
        ultimate_result::FillText(out, size, 88, names, values, 2);
    }
    // The general text, which shows 100 minus the tally: a tally of 35 gives 65. It also steps in
    // if one of the texts above came out empty.
    if (out[0] == '\0') {
        std::snprintf(a, sizeof a, "%3d", int32_t(kUltimateTallyCap) - int32_t(tally));
        const char* names[] = {"value"};
        const char* values[] = {a};
        ultimate_result::FillText(out, size, 86, names, values, 1);
    }
}

// Kind 1 has no text: the buffer stays empty and Draw then prints nothing for it.
void CActionUltimateResult::ValueText(char* out, uint32_t size) const {
    if (size == 0) return;
    out[0] = '\0';
    const UltimateRecord* r = ultimate_result::CurrentRecord();
    if (r == nullptr) return;
    char a[16], b[16], c[16];
    switch (r->kind) {
        case 0: {
            // The same split as on the clock: 5430 elapsed gives "01", "30" and "50".
            std::snprintf(a, sizeof a, "%02u", elapsed / 3600);
            std::snprintf(b, sizeof b, "%02u", elapsed / 60 % 60);
            std::snprintf(c, sizeof c, "%02u", elapsed % 60 * 100 / 60);
            const char* names[] = {"min", "sec", "hmsec"};
            const char* values[] = {a, b, c};
            ultimate_result::FillText(out, size, 80, names, values, 3);
            break;
        }
        case 2:
        case 3:
        case 4: {
            std::snprintf(a, sizeof a, "%d", ultimate_result::Counter(r->kind == 3 ? 0 : 1));
            const char* names[] = {"value"};
            const char* values[] = {a};
            ultimate_result::FillText(out, size, r->kind == 2 ? 82 : (r->kind == 3 ? 83 : 84), names, values, 1);
            break;
        }
        default: break;
    }
}

void CActionUltimateResult::Draw() {
    using namespace ultimate_result;
    if (!gameReady || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    if (tutorial != nullptr && tutorialReady && IsStartCaptionPlaying() == 0 && !PauseModeWord())
        if (CSEObj* panel = tutorial->GetObj(2)) {
            char text[kTextBytes];
            CounterText(text, sizeof text);
            panel->SetupFontFromNode(0x20004, 0);
            g_pFont->m_z = kCounterTextPriority;
            // The panel stretches to the text: node 0x20002 scales, node 0x20003 follows its right edge.
            const float w = g_pFont->GetTextWidth(text) - 52.0f;
            float size[2] = {0.0f, 0.0f};
            panel->AttachNodeSize(0x20002, size, 1);
            panel->Evaluate();
            const float s = size[0];
            // The size is the divisor below, so a node without a width is left unscaled.
            if (s > 0.0f) {
                // With a text width of 252, w is 200; a node 100 wide is then scaled by 2 and its
                // neighbour moved by 100 - 200 = -100.
                panel->SetNodeScale(0x20002, w / s, 1.0f);
                panel->SetNodeOffset(0x20003, s - w, 0.0f);
            }
            // The text goes in as an argument, not as the format, so a percent sign in it is
            // printed as it is.
            g_pFont->Printf("%s", text);
        }
    if (GetUltimateTable() != nullptr && (state & kUltimateFinished)) {
        char text[kTextBytes];
        ValueText(text, sizeof text);
        if (text[0] != '\0') {
            g_pFont->m_z = kValueTextPriority;
            g_pFont->Printf("%s", text);
        }
    }
    if (state & kUltimateFinished)
        if (auto* talk = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) {
            float x = 0.0f, y = 0.0f, width = 0.0f, ratio = 0.0f;
            talk->GetTextArea(&x, &y, &width, &ratio);
            g_pFont->m_x = int32_t(x);
            g_pFont->m_y = int32_t(y);
            // White, with the message's ratio as alpha in the top byte: 1.0 gives 255 and 0.5
            // gives 127.
            g_pFont->m_colour = 0xFFFFFFu | (uint32_t(ratio * 255.0f) & 0xFFu) << 24;
            g_pFont->m_align = 9;
            g_pFont->m_option = 32;
            g_pFont->Printf("%s", ResultBlankTexts[1] != nullptr ? ResultBlankTexts[1] : "");
        }
}

// ---- what the missions ask

void StartUltimateClock() {
    CActionUltimateResult* a = ultimate_result::Live();
    const int32_t kind = GetUltimateRecordKind();
    if (a == nullptr || (kind != 0 && kind != 1)) return;
    a->state |= kUltimateClockRunning;
    if (CSEObj* o = ultimate_result::Obj(a->game, 0)) {
        o->m_priority = ultimate_result::kClockPriority;
        o->SetAnim(0, 0);
    }
}

void StopUltimateClock() {
    if (CActionUltimateResult* a = ultimate_result::Live()) a->state &= ~kUltimateClockRunning;
}

int32_t IsUltimateTimeUp() {
    const CActionUltimateResult* a = ultimate_result::Live();
    const UltimateRecord* r = ultimate_result::CurrentRecord();
    if (a == nullptr || r == nullptr || !(a->state & kUltimateClockRunning)) return 0;
    // A kind-0 challenge counts upwards and has its last threshold as the limit; otherwise the
    // record's time limit holds. Reaching the limit exactly counts as time up, but just while the
    // clock is running.
    const int32_t limit = r->kind == 0 ? r->thresholds[3] : r->timeLimit;
    return int32_t(a->elapsed) >= limit ? 1 : 0;
}

void SucceedUltimateChallenge() {
    CActionUltimateResult* a = ultimate_result::Live();
    if (a == nullptr) return;
    snd_cue::Play(ultimate_result::kCueSuccess, nullptr, 0, ultimate_result::kSoundCategory);
    // The decided bit freezes the elapsed time, so the value stored next is the one at the moment
    // of success.
    a->state |= kUltimateSuccessPlaying | kUltimateDecided | kUltimateSucceeded;
    SetUltimateResultValue(GetUltimateCurrentValue());
    if (CSEObj* o = ultimate_result::Obj(a->game, 1)) {
        o->m_priority = ultimate_result::BannerPriority();
        o->SetAnim(4, 0);
    }
    if (CSEObj* o = ultimate_result::Obj(a->background, 0)) {
        o->SetAnim(0, 0);
        o->SetHidden(0);
    }
}

void FailUltimateChallenge() {
    CActionUltimateResult* a = ultimate_result::Live();
    if (a == nullptr) return;
    snd_cue::Play(ultimate_result::kCueFailure, nullptr, 0, ultimate_result::kSoundCategory);
    a->state |= kUltimateFailurePlaying | kUltimateDecided | kUltimateFailed;
    // The result is stored as -1 directly, whatever the record's kind.
    SetUltimateResultValue(-1);
    if (CSEObj* o = ultimate_result::Obj(a->game, 2)) {
        o->m_priority = ultimate_result::BannerPriority();
        o->SetAnim(4, 0);
    }
    if (CSEObj* o = ultimate_result::Obj(a->background, 0)) {
        o->SetAnim(0, 0);
        o->SetHidden(0);
    }
}

// Two bits are needed: the succeeded bit stays up for good, while the playing bit falls when the
// banner ends. Before any outcome the answer is therefore 0, not 1.
int32_t IsUltimateSuccessDone() {
    const CActionUltimateResult* a = ultimate_result::Live();
    return a != nullptr && (a->state & kUltimateSucceeded) && !(a->state & kUltimateSuccessPlaying) ? 1 : 0;
}

int32_t IsUltimateFailureDone() {
    const CActionUltimateResult* a = ultimate_result::Live();
    return a != nullptr && (a->state & kUltimateFailed) && !(a->state & kUltimateFailurePlaying) ? 1 : 0;
}

// Raises the request and returns; the closing itself happens in the next Update that gets past the
// covered check.
void FinishUltimateChallenge() {
    CActionUltimateResult* a = ultimate_result::Live();
    if (a == nullptr) return;
    a->state |= kUltimateCloseRequested;
    if (CSEObj* o = ultimate_result::Obj(a->game, 0)) o->SetNextAnim(3, 0);
}

void HideUltimateDisplay() {
    if (CActionUltimateResult* a = ultimate_result::Live()) a->state |= kUltimateHidden;
}
