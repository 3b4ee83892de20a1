/*
 * Runs the set-up before a match as a chain of phases, one call per Update through the phase
 * pointer. LoadPosition starts it at ParsePhase; BoardWaitPhase then leads to the options, or
 * straight to DecidePhase when the moves are limited. Confirming the options passes through
 * WaitPhase to DecidePhase, and BookPhase ends the chain by clearing the pointer and starting the
 * match. The phases share the position record, which lies in the loaded file's buffer: the options
 * edit it there and StoreRecord copies it to the match.
 */
#include "src/minigame/16Shogi/action_shogi_set_cpu_data.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_base.h"
#include "src/minigame/16Shogi/action_shogi_manager.h"
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"
#include "src/minigame/16Shogi/shogi_position_file.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/scenario_state.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_shogi {

namespace {

constexpr uint32_t kPositionHeapCategory = 5;
constexpr int32_t kPauseManagerActionId = 42;
constexpr int32_t kGameEndedFlag = 612;
constexpr uint32_t kCpuPauseFlags = 6;
constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
constexpr int32_t kNoClockThinkLimit = 300;
// The option names are rows of the set-up label table ("待った", "持ち時間"): the string table replaces them.
enum SetupLabelRow : int32_t { kTakeBackItem, kClockItem };

void PlaySetupCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

const char* LocaliseName(int32_t group, const char* name) { return FindStrTbl4Text(group, name, 0); }

CActionSelectPause* SetupSelectPause() { return dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)); }

}  // namespace

// Numbers without a case of their own, such as 1 and 3, share joseki.bin.
const char* BookFileOfPattern(int32_t pattern) {
    switch (pattern) {
        case 2: return "3ken.bin";
        case 4: return "5ken.bin";
        case 5: return "4ken.bin";
        case 6: case 7: case 8: return "";
        case 9: return "anaguma.bin";
        case 11: return "furiana.bin";
        default: return "joseki.bin";
    }
}

CActionShogiSetCpuData::CActionShogiSetCpuData() : window(new CSpriteSelectWindow) {}

// Frees only what this class created, the window and the loader; the manager, listener and layout
// are borrowed. A result of -1 marks a load still under way, which is cancelled before its loader
// is deleted.
CActionShogiSetCpuData::~CActionShogiSetCpuData() {
    delete window;
    if (loader != nullptr) {
        if (loader->result == -1) loader->CancelLoad();
        delete loader;
    }
}

void CActionShogiSetCpuData::LoadPosition(const char* path) {
    SetActionPauseMenu(SetupSelectPause(), 0);
    // The loader must live as long as this object, because record points into its buffer from
    // ParsePhase on.
    if (loader == nullptr) loader = new CFileBase(path, kPositionHeapCategory, kFileLoadAlloc, 0);
    phase = &CActionShogiSetCpuData::ParsePhase;
}

void CActionShogiSetCpuData::Update() {
    if (phase != nullptr) (this->*phase)();
}

// Pausing is blocked from the confirm until the first mover is being decided; in the other phases
// this step leaves the answer open.
int32_t CActionShogiSetCpuData::QueryPauseMode() {
    return phase == &CActionShogiSetCpuData::DecidePhase || phase == &CActionShogiSetCpuData::WaitPhase
               ? kShogiPauseBlocked
               : kShogiPauseNoOpinion;
}

void CActionShogiSetCpuData::StoreRecord() {
    if (manager != nullptr && manager->match != nullptr && record != nullptr)
        std::memcpy(manager->match->record, record, kPositionRecordBytes);
}

// Polled on each Update until the file has arrived with content. On success it takes the starting
// values from the record and moves on; a rejected file leaves the chain in this phase.
void CActionShogiSetCpuData::ParsePhase() {
    if (loader == nullptr || !loader->IsLoaded() || loader->size == 0 || loader->buffer == nullptr) return;
    // A file that is no whole, sound record is told once and never becomes the game's position.
    if (parseFailed != 0) return;
    auto* data = static_cast<uint8_t*>(loader->buffer);
    if (!ParsePositionRecord(data, loader->size, LocaliseName)) {
        vqd::debug_print("shogi: %s is no position record (%u bytes)\n", loader->path, loader->size);
        parseFailed = 1;
        return;
    }
    record = data;
    // The starting time is one less than the record's number: a record holding 600 gives 599.
    timeValue = float(RecordInt(record, kRecordTime)) - 1.0f;
    // Choice 1 means no take-backs. The lock makes ChooseValue and PointWithMouse leave that
    // choice alone, so the file's ban holds through to Confirm.
    if (RecordForbidsTakeBacks(record)) {
        takeBackLock = 1;
        takeBackChoice = 1;
    }
    // The match needs this copy even though WaitPhase makes another: a move-limited game skips the
    // options and WaitPhase, so this is the one it plays with.
    StoreRecord();
    phase = &CActionShogiSetCpuData::BoardWaitPhase;
}

// PrepareMatch is asked again on each Update until it returns non-zero, so the code below it runs
// once.
void CActionShogiSetCpuData::BoardWaitPhase() {
    if (manager == nullptr || manager->PrepareMatch() == 0) return;
    phase = manager->movesLimited != 0 ? &CActionShogiSetCpuData::DecidePhase : &CActionShogiSetCpuData::OptionsPhase;
    if (CActionSelectPause* pause = SetupSelectPause()) {
        pause->m_menuKind = 1;
        pause->m_menuFlag = 1;
    }
    if (CScenarioState::TestNamedFlag(kGameEndedFlag, 1) == 0)
        SetActionPauseFlags(GetActionById(kPauseManagerActionId), kCpuPauseFlags);
}

// Moves the cursor by one item and wraps at the ends only on a fresh press, so a held button stops
// at the first or last item. From the start item (2), a step of +1 gives 3: a fresh press goes to
// 0, a repeat changes nothing and plays no cue.
void CActionShogiSetCpuData::MoveCursor(int32_t delta, bool fresh) {
    const int32_t next = cursor + delta;
    if (next < kCursorTakeBack) {
        if (!fresh) return;
        cursor = kCursorStart;
    } else if (next > kCursorStart) {
        if (!fresh) return;
        cursor = kCursorTakeBack;
    } else {
        cursor = next;
    }
    PlaySetupCue(kCueCursor);
}

// Sets the option under the cursor to 0 (left) or 1 (right) and does nothing on the start item.
// The choice cue sounds only when the value changes.
void CActionShogiSetCpuData::ChooseValue(int32_t value) {
    if (cursor == kCursorTakeBack) {
        if (takeBackLock != 0) {
            PlaySetupCue(kCueLocked);
            return;
        }
        if (takeBackChoice != value) PlaySetupCue(kCueChoice);
        takeBackChoice = value;
    } else if (cursor == kCursorClock) {
        if (clockChoice != value) PlaySetupCue(kCueChoice);
        clockChoice = value;
    }
}

// Writes the choices into the record and starts the closing blink. It acts only with the cursor on
// the start item, which is why PointWithMouse moves the cursor there before calling it.
void CActionShogiSetCpuData::Confirm() {
    if (cursor != kCursorStart || record == nullptr) return;
    SetRecordText(record, kRecordTakeBackText, takeBackChoice == 1 ? kNoTakeBackText : kTakeBackText);
    // Clock choice 1 plays without a clock: the time becomes 0 and the CPU's think limit is
    // replaced by 300. With choice 0 the record's own limit and time stand.
    if (clockChoice == 1) {
        timeValue = 0.0f;
        SetRecordInt(record, kRecordThinkLimit, kNoClockThinkLimit);
    }
    PlaySetupCue(kCueConfirm);
    window->StartBlink(kOptionBlinkFrames);
    blinkCounter = 0;
    // WaitPhase counts up from this zero.
    frameCounter = 0;
    phase = &CActionShogiSetCpuData::WaitPhase;
}

void CActionShogiSetCpuData::PointWithMouse() {
    InputMouse* mouse = g_pInputMouse.load();
    if (mouse == nullptr || mouse->GetButtonHeld(0) == 0) return;
    struct Spot {
        int32_t top, left, item, value;
    };
    // The two choices of each option, then the start item (value -1: confirm).
    constexpr Spot kSpots[] = {
        {280, 660, kCursorTakeBack, 0}, {280, 780, kCursorTakeBack, 1}, {330, 660, kCursorClock, 0},
        {330, 780, kCursorClock, 1},    {390, 580, kCursorStart, -1},
    };
    // The first rectangle hit ends the search. The choices lie 120 apart across and the two option
    // rows 50 apart, matching the size given to the hit test.
    for (const Spot& s : kSpots) {
        if (!mouse->IsCursorInRect(s.top, s.left, 120, 50)) continue;
        // This runs on each Update while the button is held, so the old values are kept to avoid
        // repeating the cue when nothing has changed.
        const int32_t oldCursor = cursor, oldTakeBack = takeBackChoice;
        cursor = s.item;
        if (s.value < 0) {
            Confirm();
            return;
        }
        if (s.item == kCursorTakeBack && takeBackLock == 0) takeBackChoice = s.value;
        if (s.item == kCursorClock) clockChoice = s.value;
        if (takeBackChoice != oldTakeBack || cursor != oldCursor) PlaySetupCue(kCueCursor);
        return;
    }
}

void CActionShogiSetCpuData::OptionsPhase() {
    PointWithMouse();
    // A click on the start item has already confirmed and changed the phase; going on would let
    // the pad move the cursor or confirm a second time.
    if (phase != &CActionShogiSetCpuData::OptionsPhase) return;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad != nullptr) {
        // The repeat mask drives the cursor, while the pressed mask tells MoveCursor whether this
        // is a new press and may wrap.
        const uint32_t repeat = pad->GetRepeat(kPadMenuUp | kPadMenuDown, kRepeatDelay, kRepeatInterval);
        if ((repeat & kPadMenuUp) != 0) MoveCursor(-1, (pad->pressed & kPadMenuUp) != 0);
        else if ((repeat & kPadMenuDown) != 0) MoveCursor(1, (pad->pressed & kPadMenuDown) != 0);
        if ((pad->pressed & kPadMenuRight) != 0) ChooseValue(1);
        else if ((pad->pressed & kPadMenuLeft) != 0) ChooseValue(0);
        if (ListenerButton(listener, ConfirmButtonIndex) != 0) Confirm();
    }
    window->SetCursor(cursor);
}

// Lets the blink finish: the 46th call passes, one more than the 45 blink frames. The edited
// record must reach the match before ApplyMatchOptions is called.
void CActionShogiSetCpuData::WaitPhase() {
    if (++frameCounter < kOptionWaitFrames) return;
    StoreRecord();
    if (manager != nullptr) manager->ApplyMatchOptions();
    phase = &CActionShogiSetCpuData::DecidePhase;
}

void CActionShogiSetCpuData::DecidePhase() {
    frameCounter = 0;
    const int32_t first = record != nullptr ? RecordInt(record, kRecordFirstMover) : 0;
    // The next phase is set before the manager is called, so the assignment cannot overwrite a
    // phase change made during that call.
    phase = &CActionShogiSetCpuData::BookPhase;
    PlaySetupCue(kCueDecide);
    if (manager == nullptr) return;
    // In the record 1 means the player moves first and 2 the CPU; another value, or no record,
    // leaves it to the toss.
    if (first == 1) manager->SetPlayerFirst();
    else if (first == 2) manager->SetCpuFirst();
    else manager->StartToss();
}

// Needs firstMoverSide to be settled, since the side picks the book folder. Without a record
// pattern 1 is used.
void CActionShogiSetCpuData::BookPhase() {
    const int32_t pattern = record != nullptr ? RecordInt(record, kRecordStrategy) : 1;
    std::snprintf(bookPath, sizeof(bookPath), "%s%s", firstMoverSide == kFirstMoverPlayer ? kSenteBookFolder : kGoteBookFolder,
                  BookFileOfPattern(pattern));
    phase = nullptr;
    if (manager != nullptr) manager->StartMatch();
}

void CActionShogiSetCpuData::Draw() {
    const bool shown = phase == &CActionShogiSetCpuData::OptionsPhase || phase == &CActionShogiSetCpuData::DecidePhase ||
                       phase == &CActionShogiSetCpuData::WaitPhase;
    if (!shown) return;
    const int32_t pass = SceneCameras.currentPass;
    if (pass == kShogiPass2D) {
        // The nodes are bound once, after the layout is built; the flag stops a new binding on
        // each drawn frame.
        if (nodesAttached == 0 && layout != nullptr && layout->IsBuilt()) {
            if (CSEObj* o = layout->GetObj(7)) {
                o->AttachNodePosition(0x500, takeBackNode, 0);
                o->AttachNodePosition(0x600, clockNode, 0);
            }
            if (CSEObj* o = layout->GetObj(9)) o->AttachNodePosition(1, startNode, 0);
            nodesAttached = 1;
        }
        window->SetPosition(0.0f, 0.0f);
        window->SetItem(0, takeBackNode[0] + 50.0f, takeBackNode[1] + 2.0f, 4, ShogiSetupLabelTexts[kTakeBackItem]);
        window->SetItem(1, clockNode[0] + 50.0f, clockNode[1] + 2.0f, 4, ShogiSetupLabelTexts[kClockItem]);
        window->SetItem(2, startNode[0], startNode[1], 4, " ");
        // Only the take-back item greys while the file forbids changing it; the clock and start stay white.
        if (takeBackLock != 0) window->SetItemColour(0, 0xff9b9b9bu);
        window->m_selectedColour = 0xff888888u;
        window->m_otherColour = 0xffffffffu;
        window->DrawBlink();
        if (layout != nullptr && layout->IsBuilt()) {
            if (CSEObj* o = layout->GetObj(7)) {
                o->SetHidden(0);
                o->SetNodeHidden(0x500, 0);
                // The two nodes of an option get opposite times, so one of its choices looks
                // picked and the other does not. With take-back choice 1, node 257 stands at 1 and
                // node 513 at 0.
                o->SetNodeTime(257, takeBackChoice == 1 ? 1.0f : 0.0f);
                o->SetNodeTime(513, takeBackChoice == 1 ? 0.0f : 1.0f);
                o->SetNodeHidden(0x600, 0);
                o->SetNodeTime(769, clockChoice == 1 ? 1.0f : 0.0f);
                o->SetNodeTime(1025, clockChoice == 1 ? 0.0f : 1.0f);
            }
            if (CSEObj* o = layout->GetObj(9)) o->SetHidden(0);
        }
    } else if (pass == kShogiPass3D && manager != nullptr && manager->match != nullptr) {
        // The match's board and veil are drawn from here in the 3D pass while one of the shown
        // phases is active.
        manager->match->DrawBoard3D();
        manager->match->DrawVeil();
    }
}

}  // namespace mng_shogi
