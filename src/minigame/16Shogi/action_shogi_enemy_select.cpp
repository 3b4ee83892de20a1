/*
 * Lets the player pick a shogi opponent or puzzle from a list file and records the pick as a
 * scenario flag. Creating the action halts the running talk and starts the file load; StepLoad
 * then builds the lines and opens a choice window, whose callback reaches OnChoice. A puzzle goes
 * straight to StepApply, while an opponent first gets a card with yes and no, from which
 * cancelling leads back to StepLoad. The steps are member pointers and are null while the choice
 * window is waiting. Lines run opposite to records, so selected holds a record index and not a
 * line number.
 */
#include "src/minigame/16Shogi/action_shogi_enemy_select.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap_category.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/cse/font.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_base.h"
#include "src/minigame/16Shogi/action_shogi_manager.h"
#include "src/minigame/16Shogi/mini16_shogi.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"

using namespace mng_shogi;

namespace {

constexpr uint32_t kSelectModeMask = 0x1FD7EF;
constexpr uint32_t kSelectPassMask = 0x400000;
constexpr uint32_t kSelectListenerRow = 7;
constexpr uint32_t kSelectListHeap = 12;
// (new line) どの詰将棋に挑戦しますか？
constexpr const char* kSelectPuzzlePrompt =
    "\n\xe3\x81\xa9\xe3\x81\xae\xe8\xa9\xb0\xe5\xb0\x86\xe6\xa3\x8b\xe3\x81\xab\xe6\x8c\x91\xe6\x88\xa6"
    "\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\xe3\x81\x8b\xef\xbc\x9f";
// この相手と対局しますか？
constexpr const char* kSelectCardPrompt =
    "\xe3\x81\x93\xe3\x81\xae\xe7\x9b\xb8\xe6\x89\x8b\xe3\x81\xa8\xe5\xaf\xbe\xe5\xb1\x80\xe3\x81\x97\xe3"
    "\x81\xbe\xe3\x81\x99\xe3\x81\x8b\xef\xbc\x9f";
// The opponent card's labels and the opponent prompt are rows of the opponent set-up table, and the card's
// yes/no pair is the system's: the string table replaces them.
enum SelectSetupRow : int32_t { kSelectStyleLabel, kSelectHandicapLabel, kSelectUndoLabel, kSelectOpponentPrompt };
const char* SelectSetupText(SelectSetupRow row) { return ShogiOpponentSetupTexts[row]; }
constexpr uint32_t kSelectCueCursor = 0x10001, kSelectCueConfirm = 0x10003, kSelectCueCancel = 0x10000;
constexpr uint32_t kSelectConfirmFrames = 20;
constexpr uint32_t kSelectBlinkFrames = 30;
constexpr uint32_t kSelectWaitFrames = 31;
constexpr int32_t kSelectTalkCommand = 1;
constexpr uint32_t kSelectLabelColour = 0xFFF5EB95u;

// Gives the table lookup the two-argument form that LocaliseShogiList takes as its callback.
const char* SelectLocalise(int32_t group, const char* name) { return FindStrTbl4Text(group, name, 0); }

// The window knows this action only as the user pointer set in OpenList. The flag around OnChoice
// tells it not to close the window itself.
void SelectChoiceCallback(int32_t index, int32_t /*timedOut*/, void* user) {
    auto* select = static_cast<CActionShogiEnemySelect*>(user);
    // The window reads its request after the callback returns: it closes itself then, not from inside.
    select->inChoiceCallback = 1;
    select->OnChoice(index);
    select->inChoiceCallback = 0;
}

// Despite the name, 0 halts and hides the talk and 1 brings it back. The constructor and
// destructor call it as a pair; with no talk playing it does nothing.
void SuspendTalk(int32_t on) {
    if (CMsgPlay* play = GetTalkState().msgPlay) {
        play->active = on;
        play->SetTextShown(on);
    }
}

// Size and alpha are not set here, so they carry over from the caller. Coordinates lose their
// fraction. The text goes through "%s", so a percent sign in it prints as itself. The caller must
// have checked g_pFont.
void SelectText(float x, float y, int32_t align, uint32_t colour, const char* text) {
    g_pFont->m_colour = colour;
    g_pFont->m_edgeColour = 0xFFFFFFFFu;
    g_pFont->m_x = int32_t(x);
    g_pFont->m_y = int32_t(y);
    g_pFont->m_z = 16384.0f;
    g_pFont->m_align = align;
    g_pFont->Printf("%s", text);
}

}  // namespace

// The file is chosen once, from the mode at creation: the puzzle list for puzzles and the opponent
// list for anything else. The load is not waited for here; StepLoad polls it.
CActionShogiEnemySelect::CActionShogiEnemySelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_modeMask = kSelectModeMask;
    SuspendTalk(0);
    COwnedSIXAXISListener::Attach(&listener, 0, kSelectListenerRow);
    window = new CSpriteSelectWindow;
    cardFrame = new CSprPopupWindow(0, 1);
    const char* path = CurrentShogiListMode() == ShogiListMode::kPuzzles ? kShogiPuzzleList : kShogiOpponentList;
    listFile = new CFileBase(path, kSelectListHeap, kFileLoadAlloc, 0);
}

// The talk is brought back last, whichever way the action ends, so the halt from the constructor
// cannot outlive it.
CActionShogiEnemySelect::~CActionShogiEnemySelect() {
    // A loader still waiting for the file manager is left to its completion.
    if (listFile != nullptr && listFile->IsLoaded()) delete listFile;
    delete cardFrame;
    delete window;
    COwnedSIXAXISListener::Release(&listener);
    SuspendTalk(1);
}

void CActionShogiEnemySelect::CreateDrawNode() { new CDrawBase(this, nullptr, kSelectPassMask, 1); }

// A step changes the flow by replacing updateStep, and the new step first runs at the next
// PostUpdate.
void CActionShogiEnemySelect::PostUpdate() {
    if (updateStep != nullptr) (this->*updateStep)();
}

void CActionShogiEnemySelect::Draw() {
    if (drawStep != nullptr) (this->*drawStep)();
}

// Runs again whenever the card is cancelled, so it works on a buffer that is already loaded and
// keeps the earlier selection.
void CActionShogiEnemySelect::StepLoad() {
    if (listFile == nullptr || !listFile->IsLoaded()) return;
    records = static_cast<uint8_t*>(listFile->buffer);
    recordCount = records != nullptr ? ShogiListRecords(listFile->size) : 0;
    // The same buffer is used again after a cancel, so the flag makes sure its texts are localised
    // only once.
    if (localised == 0 && records != nullptr) {
        LocaliseShogiList(records, listFile->size, SelectLocalise);
        localised = 1;
    }
    const ShogiListMode mode = CurrentShogiListMode();
    ShogiAvailable available{};
    if (mode == ShogiListMode::kOpponents) available = AvailableOpponents();
    else if (mode == ShogiListMode::kPuzzles) available = AvailablePuzzles();
    if (mode != ShogiListMode::kNone) {
        // The story may list more than the file holds: only whole records are shown.
        count = available.count < recordCount ? available.count : recordCount;
        firstFlag = uint32_t(available.firstFlag);
        // The flags are consecutive, one per record: with firstFlag 100 and count 5, lastFlag is
        // 104.
        lastFlag = firstFlag + count - 1;
        if (reopened == 0 && count > 0) {
            const uint32_t line = uint32_t(available.initialLine) < count ? uint32_t(available.initialLine) : count - 1;
            selected = count - 1 - line;
        }
    } else {
        // With no mode set, the list counts as empty and the action ends just below.
        count = 0;
    }
    // Both steps are cleared before the window opens, so nothing more runs here until OnChoice
    // installs the next step.
    updateStep = nullptr;
    drawStep = nullptr;
    if (count == 0) {
        EndWithoutChoice();
        return;
    }
    for (uint32_t k = 0; k < count; ++k)
        BuildShogiListLine(lines[k], records + size_t(count - 1 - k) * kPositionRecordBytes, mode == ShogiListMode::kOpponents);
    OpenList();
}

// Control is sent to the talk just as after a real choice, but no flag is set. DestroyNow comes
// last, and StepLoad returns right after this call.
void CActionShogiEnemySelect::EndWithoutChoice() {
    // An empty list would open an empty choice window: the talk goes on and nothing is chosen.
    if (auto* talk = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) talk->Control(kSelectTalkCommand);
    DestroyNow();
}

// Fills one option per line, all with the same prompt and conditions, and passes this action as
// the user pointer. choiceOpened becomes 1 only when a window was really created.
void CActionShogiEnemySelect::OpenList() {
    choiceOpened = 0;
    CCCC* ccc = GetCCCC();
    if (ccc == nullptr) return;
    SMsgChoiceRequest request;
    InitChoiceRequest(&request);
    const bool puzzles = CurrentShogiListMode() == ShogiListMode::kPuzzles;
    request.count = int32_t(count);
    for (uint32_t k = 0; k < count && k < uint32_t(kMsgChoiceOptions); ++k) {
        SMsgChoiceOption& o = request.options[k];
        o.text = lines[k];
        o.description = puzzles ? kSelectPuzzlePrompt : SelectSetupText(kSelectOpponentPrompt);
        o.flagGroup = 65535;
        o.flagBit = 0;
        o.expected = 0;
        o.condition = -1;
        o.colour = -1;
    }
    request.callback = SelectChoiceCallback;
    request.user = this;
    request.closeOnResult = 1;
    CMsgChoice* choice = ccc->OpenChoice(request, kMsgChoicePlain);
    if (choice == nullptr) return;
    choiceOpened = 1;
    // The first opening stands on the table's line; a reopening on the opponent chosen before.
    int32_t line = int32_t(count) - int32_t(selected) - 1;
    if (line < 0) line = 0;
    if (line > int32_t(count) - 1) line = int32_t(count) - 1;
    choice->SetCursor(line, -1);
}

void CActionShogiEnemySelect::OnChoice(int32_t line) {
    reopened = 1;
    if (line < 0 || uint32_t(line) >= count) line = 0;
    selected = count - uint32_t(line) - 1;
    if (CurrentShogiListMode() == ShogiListMode::kPuzzles) {
        updateStep = &CActionShogiEnemySelect::StepApply;
    } else {
        updateStep = &CActionShogiEnemySelect::StepConfirm;
        drawStep = &CActionShogiEnemySelect::DrawConfirm;
    }
    // Inside the callback the window closes itself through closeOnResult; it is closed from here
    // only on a call from elsewhere.
    if (inChoiceCallback == 0)
        if (CCCC* ccc = GetCCCC()) ccc->CloseChoice();
}

void CActionShogiEnemySelect::MoveYesNo(int32_t to) {
    if (to == yesNoCursor) return;
    yesNoCursor = to;
    ShogiPlayCue(kSelectCueCursor);
}

// Handles the opponent card's yes and no. The items are numbered 0 and 1 here, so yesNoCursor goes
// to the window without an offset.
void CActionShogiEnemySelect::StepConfirm() {
    ++frameCounter;
    if (InputMouse* mouse = ActiveMouse()) {
        int32_t row = yesNoCursor;
        if ((mouse->GetMoveX() != 0.0f || mouse->GetMoveY() != 0.0f) && mouse->HitTestList(409, 387, 500, 42, 0, 2, &row) &&
            row >= 0 && row <= 1)
            MoveYesNo(row);
        mouse->UpdateClickCommand();
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad != nullptr) {
        const uint32_t repeat = pad->GetRepeat(kPadMenuUp | kPadMenuDown, 30, 2);
        if ((repeat & kPadMenuUp) != 0) {
            if (yesNoCursor == 1) MoveYesNo(0);
            else if ((pad->pressed & kPadMenuUp) != 0) MoveYesNo(1);
        } else if ((repeat & kPadMenuDown) != 0) {
            if (yesNoCursor == 0) MoveYesNo(1);
            else if ((pad->pressed & kPadMenuDown) != 0) MoveYesNo(0);
        }
    }
    if (window != nullptr) window->SetCursor(yesNoCursor);
    const bool decided = ShogiDecidePressed(listener);
    // Deciding on no is the same as pressing cancel, so both leave by the path at the end.
    const bool cancelled = ListenerButton(listener, CancelButtonIndex) != 0 || (decided && yesNoCursor == 1);
    if (decided && yesNoCursor == 0) {
        // A yes in the first 20 frames is ignored and has to be pressed again. Cancelling has no
        // such wait.
        if (frameCounter <= kSelectConfirmFrames) return;
        frameCounter = 0;
        ShogiPlayCue(kSelectCueConfirm);
        if (window != nullptr) window->StartBlink(int32_t(kSelectBlinkFrames));
        updateStep = &CActionShogiEnemySelect::StepWaitBlink;
        return;
    }
    if (!cancelled) return;
    frameCounter = 0;
    // Going back through StepLoad builds and opens the list again, with the cursor on the opponent
    // just looked at. The card stops drawing at once.
    updateStep = &CActionShogiEnemySelect::StepLoad;
    drawStep = nullptr;
    ShogiPlayCue(kSelectCueCancel);
}

// Waits for 31 updates, one more than the count given to the blink. The draw step is left in place
// so that the card stays visible meanwhile.
void CActionShogiEnemySelect::StepWaitBlink() {
    if (++frameCounter < kSelectWaitFrames) return;
    frameCounter = 0;
    updateStep = &CActionShogiEnemySelect::StepApply;
}

void CActionShogiEnemySelect::StepApply() {
    // This comes to firstFlag + selected. With flags 100 to 104, count 5 and selected 3, it is 104
    // + 3 - 5 + 1 = 103.
    const uint32_t flag = lastFlag + selected - count + 1;
    CScenarioState::SetNamedFlag(int32_t(flag), 1);
    // These three choices also raise flag 855, in addition to their own.
    if (flag == 384 || flag == 387 || flag == 390) CScenarioState::SetNamedFlag(855, 1);
    updateStep = nullptr;
    drawStep = nullptr;
    // The flags are set before the talk is told to continue, so it finds them in place.
    if (auto* talk = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) talk->Control(kSelectTalkCommand);
    DestroyNow();
}

// Gives null before the file is in or when the index is past the end, and DrawConfirm then draws
// nothing.
const uint8_t* CActionShogiEnemySelect::SelectedRecord() const {
    return records != nullptr && selected < recordCount ? records + size_t(selected) * kPositionRecordBytes : nullptr;
}

void CActionShogiEnemySelect::DrawConfirm() {
    const uint8_t* record = SelectedRecord();
    if (record == nullptr || g_pFont == nullptr) return;
    if (window != nullptr) {
        window->SetPosition(640.0f, 450.0f);
        window->SetSize(550.0f, 116.0f);
        window->SetItem(0, 0.0f, -20.0f, 4, YesNoTexts[0]);
        window->SetItem(1, 0.0f, 20.0f, 4, YesNoTexts[1]);
        window->m_selectedColour = 0xFF888888u;
        window->SetCursor(yesNoCursor);
        window->DrawBlink();
    }
    g_pFont->ResetDrawState();
    const char* undoLabel = SelectSetupText(kSelectUndoLabel);
    // The label is measured before the size is set to 32, so w and h follow the size left by the
    // reset. Moving SetSize up would shift the whole card.
    const float h = (float(g_pFont->GetTextHeight(undoLabel)) + 40.0f) * 5.0f;
    const float w = g_pFont->GetTextWidth(undoLabel) + 500.0f;
    g_pFont->SetSize(32);
    // Both columns sit 50 inside a width of w centred on 640. With a label 100 wide, w is 600,
    // left is 390 and right is 890.
    const float left = 690.0f - w / 2.0f, right = w / 2.0f + 590.0f;
    SelectText(left, 180.0f, 17, 0xFFFFFFFFu, RecordText(record, kRecordNameText));
    SelectText(left, 244.0f, 17, kSelectLabelColour, SelectSetupText(kSelectStyleLabel));
    SelectText(left, 276.0f, 17, kSelectLabelColour, SelectSetupText(kSelectHandicapLabel));
    SelectText(left, 308.0f, 17, kSelectLabelColour, undoLabel);
    SelectText(right, 180.0f, 20, 0xFFFFFFFFu, RecordText(record, kRecordRankText));
    SelectText(right, 244.0f, 20, 0xFFFFFFFFu, RecordText(record, kRecordStyleText));
    SelectText(right, 276.0f, 20, 0xFFFFFFFFu, RecordText(record, kRecordHandicapText));
    SelectText(right, 308.0f, 20, 0xFFFFFFFFu, RecordText(record, kRecordTakeBackText));
    if (cardFrame != nullptr) {
        // Position and height scale with h: a text height of 24 gives h = (24 + 40) * 5 = 320, so
        // y is 240.8 and the frame is 211.2 high.
        cardFrame->SetPosition(640.0f, 0.19f * h + 180.0f, 0x5000);
        cardFrame->SetSize(w, 0.66f * h);
        cardFrame->SetStyle(5);
        cardFrame->Draw();
    }
    if (auto* talk = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) {
        float x = 0.0f, y = 0.0f, width = 0.0f, ratio = 0.0f;
        talk->GetTextArea(&x, &y, &width, &ratio);
        g_pFont->SetSize(28);
        // The prompt takes its opacity from the talk's text area, so a ratio of 0.5 gives alpha
        // 127. It is set after the card's texts are drawn, so they are not affected.
        g_pFont->m_alpha = int32_t(255.0f * ratio);
        SelectText(x, y + 64.0f, 33, 0xFFFFFFFFu, kSelectCardPrompt);
    }
}
