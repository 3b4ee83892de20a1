/*
 * Steps and draws the windows over the chohan table: the counting point totals, the payout text,
 * the board of bets, the throw history and the choice lists. They find their pictures by number in
 * a layout through ObjOf, which may give null, so a window's state moves on even without its
 * picture. The history takes the stake window's input away while it is open and gives it back from
 * its Step. The choice window is polled: Fill or StartNumbers opens it, Step turns input into a
 * decision, and TakeDecision hands that over once and closes the window.
 */
#include "src/minigame/09chohan/chohan_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/mission/mission_flags.h"
#include "src/minigame/minigame_bet.h"
#include "src/msg/language_index.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/number_text.h"


namespace NameChohan {

namespace {

constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueDecide = 0x10003;
constexpr float kTextPriority = 20480.0f;
constexpr int32_t kListenerRow = 7;
// These five are object numbers for ObjOf. The dice stamp serves both the history and the number
// pick, so each of them sets the stamp's priority again when it opens; DrawFace draws at whatever
// priority stands there.
constexpr int32_t kHistoryFrame = 11;
constexpr int32_t kDiceStamp = 6;
constexpr int32_t kNumberCursor = 9;
constexpr int32_t kNumberFrame = 2;
constexpr int32_t kBoardIcons = 5;
// The number pick's faces and cursor stand in front of its frame; the open history covers the table.
constexpr uint16_t kNumberOrder = 0x4000;
constexpr uint16_t kNumberFrameOrder = 20480;
constexpr uint16_t kHistoryOrder = 20480;

// Gives null until the layout is built, so callers test the result before each use.
CSEObj* ObjOf(CCSEObjAll* layout, int32_t n) {
    return layout != nullptr && layout->IsBuilt() ? layout->GetObj(n) : nullptr;
}

constexpr uint32_t kFaceNode = 1;  // the dice stamp's face picture, one pattern frame per face
constexpr uint32_t kMoodNode = 1;  // the board icon's picture, one pattern frame per mood

// A stamp object is shown for its pictures but drawn only by its owner: the layout's own pass would draw it
// once more where the layout file puts it.
void StampByHand(CSEObj* stamp) {
    if (stamp == nullptr) return;
    stamp->SetHidden(0);
    stamp->SetManualUpdate(1);
}

// Draws a pattern frame of a stamp object's picture node at a point. The layout draws an object once a
// frame, so a picture shown many times in one frame is drawn as a sprite of the node's picture.
void DrawPicture(CSEObj* stamp, uint32_t node, int32_t frame, float x, float y, float scale, uint32_t argb,
                 uint32_t order) {
    if (stamp == nullptr) return;
    float size[2] = {0.0f, 0.0f};
    stamp->SetScale(1.0f, 1.0f);
    // The pattern frame is chosen and the size array attached before Evaluate, because the size
    // and the picture read below belong to the evaluated node.
    stamp->SetNodePattern(node, float(frame));
    stamp->AttachNodeSize(node, size, 1);
    stamp->Evaluate();
    float uv[4];
    const int32_t texture = stamp->GetNodePicture(uv, node);
    // A negative handle means the node has no picture to draw.
    if (texture < 0) return;
    CSprite sprite;
    sprite.SetPosition(x, y, order);
    sprite.SetSize(size[0] * scale, size[1] * scale);
    sprite.SetTextureHandle(texture);
    sprite.SetUvFrom(uv);
    sprite.SetColor(argb);
    sprite.Draw();
}

// A face (1-6) of the dice stamp, at the stamp's own draw order.
void DrawFace(CSEObj* stamp, int32_t face, float x, float y, float scale, uint32_t argb) {
    // Faces count from 1 and pattern frames from 0, so face 6 is frame 5. A face outside 1 to 6,
    // such as the 0 of an empty slot, draws nothing.
    if (stamp != nullptr && face >= 1 && face <= 6)
        DrawPicture(stamp, kFaceNode, face - 1, x, y, scale, argb, stamp->m_priority);
}

// A number as the language shows it: with thousands separators for language 3, else plain.
constexpr int32_t kNoUnitWord = 7;  // an amount kind the western format writes without a unit word

std::string NumberText(int32_t v) {
    if (GetLanguageIndex() != 3) return std::to_string(v);
    // The separators only: the unit is the window's own text.
    char buffer[32];
    FormatLargeNumberWestern(buffer, sizeof buffer, v, kNoUnitWord, false);
    return buffer;
}

void Play(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

// Steps a window's object by hand; true when there is something to draw.
bool StepByHand(CSEObj* o) {
    if (o == nullptr) return false;
    // The manual flag is lifted for this one Update and set again after it, so that the object
    // moves once a frame, by its window's hand. Hidden is asked last, to see the state the update
    // left.
    o->SetManualUpdate(0);
    o->Update();
    o->SetManualUpdate(1);
    return !o->IsHidden();
}

void PrintAt(CSEObj* o, uint32_t node, int32_t size, int32_t align, const char* text) {
    if (g_pFont == nullptr) return;
    // With an object the node sets the pen; without one the text goes where the caller has put it.
    // Size and alignment come after the node's set-up, so that the arguments win over what the
    // node gives.
    if (o != nullptr) o->SetupFontFromNode(node, 0);
    g_pFont->SetSize(size);
    g_pFont->m_align = align;
    g_pFont->m_z = kTextPriority;
    g_pFont->Printf("%s", text);
}

void PrintAtPoint(int32_t x, int32_t y, int32_t size, int32_t align, const char* text) {
    if (g_pFont == nullptr) return;
    // The reset comes before the position, which it would otherwise undo; the null object then
    // makes PrintAt keep this pen.
    g_pFont->ResetDrawState();
    g_pFont->m_x = x;
    g_pFont->m_y = y;
    PrintAt(nullptr, 0, size, align, text);
}

// The mouse while it drives the pointer, else null.
InputMouse* PointerMouse() {
    InputMouse* mouse = g_pInputMouse.load();
    return mouse != nullptr && mouse->m_pointerMode.load() != 0 ? mouse : nullptr;
}

// Without a listener or a pad state no button counts as pressed.
uint32_t Repeat(CSIXAXISListener* l, uint32_t mask) {
    const PadButtonState* pad = l != nullptr ? l->GetInputState() : nullptr;
    return pad != nullptr ? pad->GetRepeat(mask, 30, 2) : 0;
}

}  // namespace

// ---- point windows

CSEObj* CPointWindow::Obj(int32_t n) const { return ObjOf(layout, n); }

void CPointWindow::CountTo(int32_t v) {
    if (!open) return;
    const int32_t diff = v - value;
    direction = diff > 0 ? 1 : diff < 0 ? -1 : 0;
    // The division drops the remainder, so a count may need a few steps more than kCountSteps. A
    // difference smaller than kCountSteps would give a step of 0 and never arrive; it moves by 1
    // instead, from 100 to 98 as 99, 98. Equal values leave direction at 0 and nothing moves.
    step = diff / kCountSteps;
    if (step == 0) step = direction;
    target = v;
}

void CPointWindow::Step() {
    if (direction == 1) {
        value += step;
        // The last step may pass the target, so the value is set to it exactly. Direction 0 is the
        // sign that the count is over, which the money window waits for to stop its sound.
        if (value >= target) {
            value = target;
            direction = 0;
        }
    } else if (direction == -1) {
        value += step;
        if (value <= target) {
            value = target;
            direction = 0;
        }
    }
}

void CPointWindow::Open(int32_t v) {
    // A window already open keeps its value and any running count; a new value reaches it through
    // CountTo.
    if (open) return;
    if (CSEObj* o = Obj(4)) {
        o->SetPosition(0.0f, -43.0f);
        o->Restart(0);
        o->SetAnim(0, 0);
        o->SetNextAnim(0, 0);
    }
    open = true;
    value = v;
    direction = 0;
}

void CPointWindow::Close() {
    if (!open) return;
    // Only starts the closing animation: DrawTexts hides the object once that has finished, so
    // Draw has to go on being called after the close.
    if (CSEObj* o = Obj(4)) o->SetAnim(2, 0);
    open = false;
}

void CPointWindow::DrawTexts(int32_t object, uint32_t labelNode, const char* label, int32_t labelAlign,
                             uint32_t valueNode) {
    CSEObj* o = Obj(object);
    if (!StepByHand(o)) return;
    // Checked after the step, so the texts are still printed through the closing animation and go
    // in the frame in which it ends.
    if (!open && o->IsFinished()) {
        o->SetHidden(1);
        return;
    }
    if (g_pFont != nullptr) g_pFont->ResetDrawState();
    PrintAt(o, labelNode, 26, labelAlign, label);
    char text[64];
    std::snprintf(text, sizeof text, "%s点", NumberText(value).c_str());
    PrintAt(o, valueNode, 26, 20, text);
}

void CPointWindow::Draw() { DrawTexts(4, 257, "現在の勝ち点", 18, 258); }

CMoneyWindow::~CMoneyWindow() {
    // The counting cue is otherwise stopped only by Step, which no longer runs once the window is
    // gone.
    if (countingSound != 0) snd_cue::Stop(countingSound, 1);
}

// Unlike the point window this takes a new value even while open, and drops a running count. A
// counting sound still playing is then stopped by the next Step, which finds direction at 0.
void CMoneyWindow::Open(int32_t v) {
    if (CSEObj* o = Obj(8)) o->SetHidden(0);
    value = v;
    direction = 0;
    open = true;
}

void CMoneyWindow::CountTo(int32_t v) {
    if (!open) return;
    CPointWindow::CountTo(v);
    // Only a rising count sounds. The handle doubles as the mark that the cue is playing, so a new
    // target set during a count does not start a second one, and a failed play leaves it at 0.
    if (countingSound == 0 && direction == 1) {
        uint32_t handle = 0;
        if (snd_cue::Play(kCueCounting, &handle, 0, 0) != 0) countingSound = handle;
    }
}

void CMoneyWindow::Step() {
    // The base step comes first, so that the sound ends in the same frame in which the value
    // reaches its target.
    CPointWindow::Step();
    if (direction == 0 && countingSound != 0) {
        snd_cue::Stop(countingSound, 0);
        Play(kCueCounted);
        countingSound = 0;
    }
}

void CMoneyWindow::Draw() {
    // The money window never closes: it has no end to wait for.
    CSEObj* o = Obj(8);
    if (!StepByHand(o)) return;
    if (g_pFont != nullptr) g_pFont->ResetDrawState();
    PrintAt(o, 4, 26, 17, "持ち点");
    char text[64];
    std::snprintf(text, sizeof text, "%s点", NumberText(value).c_str());
    PrintAt(o, 5, 26, 20, text);
}

// ---- bet window

void CBetWindow::Open() {
    // Without this test a repeated call would start the opening animation over.
    if (open) return;
    if (CSEObj* o = ObjOf(layout, 10)) {
        o->Restart(0);
        o->SetNextAnim(0, 0);
    }
    open = true;
}

void CBetWindow::Close() {
    if (!open) return;
    if (CSEObj* o = ObjOf(layout, 10)) o->SetHidden(1);
    open = false;
}

void CBetWindow::SetText(const char* t) {
    text = t != nullptr ? t : "";
    // The capacity counts bytes and keeps one for the terminator. A null text becomes an empty
    // one.
    if (text.size() >= kTextCapacity) text.resize(kTextCapacity - 1);
}

void CBetWindow::Draw() {
    CSEObj* o = ObjOf(layout, 10);
    if (!StepByHand(o)) return;
    if (!open && o->IsFinished()) {
        o->SetHidden(1);
        return;
    }
    PrintAtPoint(552, 366, 28, 36, "配当点");
    PrintAtPoint(812, 366, 28, 36, text.c_str());
}

// ---- bet board

void CBetBoard::Show() {
    shown = true;
    // Each throw's board lists only the bets made on it.
    counts[0] = counts[1] = 0;
    for (int32_t n : {3, kBoardIcons})
        if (CSEObj* o = ObjOf(layout, n)) {
            o->Restart(0);
            o->SetNextAnim(0, 0);
        }
    StampByHand(ObjOf(layout, kBoardIcons));
    // With no side taken, the next AddPlayerEntry makes a new entry instead of changing the amount
    // of an old one.
    playerSide = -1;
}

void CBetBoard::Hide() {
    if (!shown) return;
    for (int32_t n : {kBoardIcons, 3})
        if (CSEObj* o = ObjOf(layout, n)) o->SetAnim(2, 0);
    shown = false;
}

void CBetBoard::AddEntry(int32_t side, const char* name, int32_t amount, int32_t wins) {
    // A full side drops the entry. The row keeps the name as a pointer, so the caller's text must
    // live as long as the board shows it.
    if ((side != 0 && side != 1) || counts[side] >= kEntriesPerSide) return;
    Entry& e = entries[side][counts[side]++];
    // Turns the wins in the last ten into a mood frame, 0 for the best: 5 wins give 2, 10 give 2 -
    // 2 = 0, and 0 wins give 2 + 2 = 4. The division cuts toward zero, so 4 and 6 wins also stay
    // at 2.
    e = Entry{side, name, amount, 2 - (wins - 5) / 2, 0};
}

void CBetBoard::AddPlayerEntry(int32_t side, int32_t amount, int32_t mood) {
    // The player's entry has to be the last on its side, since both the amount's update here and
    // the withdrawal reach it through the side's count. A call for the other side changes nothing
    // until the entry is withdrawn.
    if (playerSide != -1 || (side != 0 && side != 1)) {
        // An entry already stands: only its amount follows the stake window.
        if (playerSide == side && counts[side] > 0) entries[side][counts[side] - 1].amount = amount;
        if (playerSide == side) playerAmount = amount;
        return;
    }
    playerSide = side;
    playerAmount = amount;
    playerMood = mood;
    // Kept in a member because the row holds only a pointer to its characters.
    playerName = GetCurrentProtagonistName();
    if (counts[side] < kEntriesPerSide)
        entries[side][counts[side]++] = Entry{side, playerName.empty() ? nullptr : playerName.c_str(), amount, mood, 0};
}

void CBetBoard::WithdrawPlayerEntry() {
    if (playerSide == -1) return;
    // Shortening the count is enough to take the row away, as the player's is the last one.
    if (counts[playerSide] > 0) --counts[playerSide];
    playerSide = -1;
}

void CBetBoard::SetPreview(int32_t side, int32_t amount) {
    if (side < 0 || side >= 2) return;
    // A preview adds one person and its amount to the side's header in Draw, without a row of its
    // own. It stays until ClearPreview.
    previewAmount[side] = amount;
    previewFlag[side] = true;
}

void CBetBoard::ClearPreview() {
    for (int32_t s = 0; s < 2; ++s) {
        previewAmount[s] = 0;
        previewFlag[s] = false;
    }
}

void CBetBoard::Draw(int32_t onCho, int32_t onHan, uint32_t totalCho, uint32_t totalHan) {
    ++draws;
    CSEObj* frameObj = ObjOf(layout, 3);
    if (!StepByHand(frameObj)) return;
    if (!shown && frameObj->IsFinished()) {
        frameObj->SetHidden(1);
        // The icon stamp has no closing of its own to wait for here, so it goes together with the
        // frame.
        if (CSEObj* icons = ObjOf(layout, kBoardIcons)) icons->SetHidden(1);
        return;
    }
    if (g_pFont != nullptr) g_pFont->ResetDrawState();
    for (uint32_t node : {0x30101u, 0x30102u}) PrintAt(frameObj, node, 24, 0, "賭け状況");
    const int32_t bettors[2] = {onCho, onHan};
    const uint32_t totals[2] = {totalCho, totalHan};
    const uint32_t sideNodes[2] = {0x30201, 0x30209};
    CSEObj* icons = ObjOf(layout, kBoardIcons);
    for (int32_t side = 0; side < 2; ++side) {
        // With 3 bettors and a total of 600, a preview of 200 makes the header read 4 people and
        // 800; the totals passed in are not changed.
        const int32_t people = bettors[side] + (previewFlag[side] ? 1 : 0);
        const int32_t total = int32_t(totals[side]) + previewAmount[side];
        char header[128];
        if (GetLanguageIndex() == 3)
            std::snprintf(header, sizeof header, "          %s人   %5s点", NumberText(people).c_str(),
                          NumberText(total).c_str());
        else std::snprintf(header, sizeof header, "          %d人   %5d点", people, total);
        // The return value gives the rows' x, and the pen that the node has set gives their y.
        const float x = frameObj->SetupFontFromNode(sideNodes[side], 0);
        const int32_t y = g_pFont != nullptr ? g_pFont->m_y : 0;
        PrintAt(nullptr, 0, 24, 0, header);
        for (int32_t i = 0; i < counts[side]; ++i) {
            Entry& e = entries[side][i];
            // A new row slides in over its first draws: the shift is 50, then about 33, 17 and 0,
            // from the left for side 0 and from the right for side 1. The slide counter moves only
            // when the board is drawn.
            const float shift = float(3 - e.slide) * 50.0f / 3.0f * (side == 0 ? -1.0f : 1.0f);
            const int32_t rowY = y + 46 * (i + 1);
            DrawPicture(icons, kMoodNode, std::clamp(e.mood, 0, 4), x + shift, float(rowY), 1.0f, 0xFFFFFFFFu,
                        uint32_t(kTextPriority));
            if (g_pFont != nullptr && e.name != nullptr) {
                g_pFont->m_x = int32_t(x + shift) + 18;
                g_pFont->m_y = rowY;
                g_pFont->m_z = kTextPriority;
                g_pFont->Printf("%s", e.name);
            }
            if (e.slide < 3) ++e.slide;
        }
    }
}

// ---- result history

void CResultHistory::AddThrow(int32_t a, int32_t b) {
    // An even sum is cho and an odd one han: 2 and 4 count for cho, 3 and 4 for han.
    if (((a + b) & 1) == 0) ++cho;
    else ++han;
    ring[writeIndex] = Throw{a, b};
    writeIndex = (writeIndex + 1) % kRing;
    last = Throw{a, b};
    // Only the two counts start again from zero; the ring still holds the throws from before,
    // which is what wrapped records.
    if (cho + han == kCountWrap) {
        cho = han = 0;
        wrapped = true;
    }
}

int32_t CResultHistory::Listed() const { return std::min(Total(), kRing); }

namespace {

CActionMinigameBet* StakeWindow() {
    // Looked up on each use, not kept, so that a stake window that has gone or is of another type
    // gives null.
    return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
}

}  // namespace

void StepHistoryButton(CResultHistory& history, CSIXAXISListener* listener) {
    // One branch a frame, so the press that opens the history cannot close it in the same call.
    if (!history.open) {
        if (ListenerPressed(listener, kHistoryButton) != 0) history.Open();
    } else if (ListenerButton(listener, CancelButtonIndex) != 0) {
        history.Close();
    }
}

void CResultHistory::Open() {
    for (int32_t n : {kHistoryFrame, kDiceStamp})
        if (CSEObj* o = ObjOf(layout, n)) {
            o->Restart(0);
            o->SetAnim(0, 0);
            o->m_priority = kHistoryOrder;
        }
    StampByHand(ObjOf(layout, kDiceStamp));
    // Starting at 3 instead of 0 shows something at once: the first column has an alpha of 3 / 5 *
    // 255 = 153, the third 51, and the fourth still 0.
    appear = 3.0f;
    open = true;
    // The stake window stays where it is but takes no input while the history covers it.
    if (CActionMinigameBet* w = StakeWindow(); w != nullptr && (w->m_betFlags & kMinigameBetOpen) != 0) {
        // The flag is remembered only when it was set, so that closing the history does not open a
        // stake window that was closed before.
        suspendedStake = kMinigameBetOpen;
        w->m_betFlags &= ~kMinigameBetOpen;
    }
    Play(kCueDecide);
}

void CResultHistory::Close() {
    if (!open) return;
    if (CSEObj* o = ObjOf(layout, kHistoryFrame)) o->SetAnim(2, 0);
    open = false;
    // The stake window resumes with the next frame's input (Step), so that it does not take this press too.
    closing = true;
}

void CResultHistory::Step() {
    // The Step after a close only clears the mark, and the one after that gives the flag back. If
    // the history is opened again in between, suspendedStake keeps its value, since Open finds the
    // flag already cleared.
    if (closing) {
        closing = false;
    } else if (!open && suspendedStake != 0) {
        if (CActionMinigameBet* w = StakeWindow()) w->m_betFlags |= suspendedStake;
        suspendedStake = 0;
    }
    // Drives every fade in Draw. Column 24 is full at 29, which takes 65 steps from 3, so the cap
    // at 50 cuts nothing short.
    appear = std::min(appear + 0.4f, 50.0f);
    CSEObj* o = ObjOf(layout, kHistoryFrame);
    if (o != nullptr && !open && o->IsFinished()) o->SetHidden(1);
}

void CResultHistory::Draw() {
    ++draws;
    // The throws and the counts vanish at once on closing, while the frame plays its closing
    // animation until Step hides it.
    if (!open) return;
    CSEObj* o = ObjOf(layout, kHistoryFrame);
    if (o == nullptr || g_pFont == nullptr) return;
    CSEObj* stamp = ObjOf(layout, kDiceStamp);
    const int32_t listed = Listed();
    for (int32_t k = 0; k < listed; ++k) {
        // Newest first: k = 0 is the slot before writeIndex. Adding twice the ring's size keeps
        // the dividend from going negative; with writeIndex 0 and k 0 it gives the last slot.
        const Throw& t = ring[(writeIndex - 1 - k + kRing * 2) % kRing];
        // Both rows fade by column, so throw 30 stands in column 5 of the second row and appears
        // together with throw 5.
        const int32_t column = k % 25;
        const int32_t alpha = std::clamp(int32_t((appear - float(column)) / 5.0f * 255.0f), 0, 255);
        g_pFont->ResetDrawState();
        o->SetupFontFromNode(k < 25 ? 1 : 2, 0);
        g_pFont->m_x += 39 * column;
        // The two faces stand over the throw's sign, one above the other.
        const float x = float(g_pFont->m_x), y = float(g_pFont->m_y);
        const uint32_t argb = uint32_t(alpha) << 24 | 0xFFFFFFu;
        DrawFace(stamp, t.a, x, y - 78.0f, 1.5f, argb);
        DrawFace(stamp, t.b, x, y - 39.0f, 1.5f, argb);
        const int32_t number = ThrowNumber(k);
        g_pFont->SetSize(number >= 100 ? 19 : 20);
        g_pFont->m_alpha = alpha;
        g_pFont->m_z = kTextPriority;
        g_pFont->Printf("%s%d", ((t.a + t.b) & 1) == 0 ? "丁" : "半", number);
    }
    // The counts come after the first columns: nothing up to an appear value of 5, then full at
    // 25.
    const int32_t alpha = std::clamp(int32_t((appear - 5.0f) * 255.0f / 20.0f), 0, 255);
    // Each format must take exactly one integer, as the loop below passes a single value.
    struct Line { uint32_t node; const char* format; int32_t value; };
    const Line lines[3] = {{257, "%d回中", Total() % kCountWrap}, {258, "%d回", cho}, {259, "%d回", han}};
    for (const Line& l : lines) {
        g_pFont->ResetDrawState();
        o->SetupFontFromNode(l.node, 0);
        g_pFont->SetSize(24);
        g_pFont->m_alpha = alpha;
        g_pFont->m_z = kTextPriority;
        g_pFont->Printf(l.format, l.value);
    }
}

// ---- choice window

// The text of the item under the cursor.
constexpr uint32_t kChoiceCursorColour = 0xFF888888u;

CChoiceWindow::CChoiceWindow(CCSEObjAll* layout) : layout(layout) {
    select.SetPosition(640.0f, 325.0f);
    select.m_selectedColour = kChoiceCursorColour;
    COwnedSIXAXISListener::Attach(&listener, 0, kListenerRow);
}

CChoiceWindow::~CChoiceWindow() { COwnedSIXAXISListener::Release(&listener); }

CSEObj* CChoiceWindow::Obj(int32_t n) const { return ObjOf(layout, n); }

// Called every frame with the same question: the first call opens the list, and later ones ignore
// the texts and return -1 while waiting, the item's index once decided, or -2 on cancel. The
// result closes the window, so a further call opens it anew. A number pick in progress is replaced
// by the list.
int32_t CChoiceWindow::ChooseText(const char* const* texts, int32_t n, bool cancel, int32_t startCursor) {
    if (!active || picking) {
        Fill(texts, n, startCursor);
        cancelAllowed = cancel;
        return -1;
    }
    return TakeDecision();
}

int32_t CChoiceWindow::AskYesNo(const char* text1, const char* text2) {
    const char* const texts[2] = {text1, text2};
    // The 1 says that one of the two items has been decided, not which one; the cursor still holds
    // the row.
    return ChooseText(texts, 2, false, 0) >= 0 ? 1 : 0;
}

void CChoiceWindow::Fill(const char* const* list, int32_t n, int32_t start) {
    n = std::clamp(n, 0, 15);
    // The texts are copied, so the caller's need not outlive the call; the items below point into
    // these copies.
    entries.assign(list, list + n);
    count = n;
    // Remembered because Close hides the frame by this number.
    frame = n <= 2 ? 1 : n == 3 ? 7 : 0;
    if (CSEObj* o = Obj(frame)) o->SetHidden(0);
    // Clears every slot first, as an earlier list may have been longer than this one.
    for (int32_t i = 0; i < 15; ++i) select.ClearItem(i);
    select.SetSize(300.0f, float(n * 40 + 36));
    for (int32_t k = 0; k < n; ++k)
        select.SetItem(k, 0.0f, float(k * 40 - n * 20 + 20), 4, entries[size_t(k)].c_str(), -1);
    select.SetPosition(640.0f, 360.0f);
    select.SetTitle("                            ");
    // A negative start leaves no item chosen; StepList places the cursor later.
    cursor = start < 0 ? -1 : start;
    framesOpen = 0;
    blinkCountdown = 0;
    blinking = false;
    active = true;
    picking = false;
    decided = -1;
    cancelled = false;
}

void CChoiceWindow::StartNumbers(int32_t n, int32_t highlight1, int32_t highlight2) {
    // The pick stands in the two-item frame, which the window's close hides again.
    frame = 1;
    if (CSEObj* o = Obj(frame)) o->SetHidden(0);
    struct Part { int32_t object; uint16_t order; };
    for (const Part& p : {Part{kDiceStamp, kNumberOrder}, Part{kNumberCursor, kNumberOrder}, Part{kNumberFrame, kNumberFrameOrder}})
        if (CSEObj* o = Obj(p.object)) {
            o->SetHidden(0);
            o->m_priority = p.order;
            if (p.object != kDiceStamp) o->SetAnim(1, 0);
        }
    StampByHand(Obj(kDiceStamp));
    // The cursor follows its slot, so it is drawn where the window places it.
    if (CSEObj* o = Obj(kNumberCursor)) o->SetManualUpdate(1);
    // Any count but 2 means a single number. The numbers themselves are not cleared here, so the
    // pick opens with whatever they hold, 0 being an empty slot.
    numberCount = n == 2 ? 2 : 1;
    highlights[0] = highlight1;
    highlights[1] = highlight2;
    cursor = 0;
    blinkCountdown = 0;
    blinking = false;
    active = true;
    picking = true;
    // Cancel on the numbers goes back to the choice of bet.
    cancelAllowed = true;
    decided = -1;
    cancelled = false;
}

// The cursor and the numbers are left as they are, so the caller can still read them after the
// decision.
void CChoiceWindow::Close() {
    active = false;
    blinking = false;
    blinkCountdown = 0;
    // The number pick's frame goes with the window, also when the pick is cancelled.
    for (int32_t object : {frame, kDiceStamp, kNumberCursor, kNumberFrame})
        if (CSEObj* o = Obj(object)) o->SetHidden(1);
}

// Hands a result over once: -2 for a cancel, -1 for none yet, else the decided index. A number
// pick is polled here directly, because ChooseText would replace it with a list; its decision is
// 0, and the picked values stand in numbers.
int32_t CChoiceWindow::TakeDecision() {
    if (cancelled) {
        cancelled = false;
        Close();
        return -2;
    }
    const int32_t d = decided;
    if (d >= 0) {
        decided = -1;
        Close();
    }
    return d;
}

void CChoiceWindow::StartDecision() {
    Play(kCueDecide);
    if (picking) {
        for (int32_t object : {kNumberCursor, kNumberFrame})
            if (CSEObj* o = Obj(object)) o->SetAnim(2, 0);
    } else {
        select.StartBlink(kDecisionBlink);
    }
    // One more than the blink, so that the decision comes out only after the blink has run its
    // length.
    blinkCountdown = kDecisionBlink + 1;
    blinking = true;
}

void CChoiceWindow::Step() {
    // A decision waits untouched until TakeDecision fetches it.
    if (!active || decided >= 0) return;
    if (blinkCountdown > 0) {
        if (--blinkCountdown == 0) {
            blinking = false;
            decided = picking ? 0 : cursor;
        }
        // No input is read during the blink, so a confirmed choice can be neither cancelled nor
        // moved.
        return;
    }
    // Tested before the confirm button, so a cancel wins when both are pressed in one frame.
    if (cancelAllowed && ListenerButton(listener, CancelButtonIndex) != 0) {
        cancelled = true;
        return;
    }
    if (picking) StepNumbers();
    else StepList();
}

void CChoiceWindow::StepList() {
    const uint32_t moved = Repeat(listener, kPadMenuUp | kPadMenuDown);
    InputMouse* mouse = PointerMouse();
    bool clicked = false;
    // Only lists of two to four rows have a known top for the pointer; longer ones are driven by
    // the pad alone.
    if (mouse != nullptr && count >= 2 && count <= 4) {
        // The rows' top follows the frame of the list's size.
        const int32_t top = count == 2 ? 318 : count == 3 ? 298 : 280;
        int32_t hovered = -1;
        if (mouse->HitTestList(top, 417, 450, 41, 0, count, &hovered) && hovered >= 0 && hovered < count) {
            if (hovered != cursor) {
                cursor = hovered;
                select.SetCursor(cursor);
            }
            clicked = mouse->GetButtonTrigger(0) != 0;
        }
    }
    // The press that places the cursor does nothing else: it neither moves on from the first item
    // nor decides it.
    if (cursor < 0) {
        ++framesOpen;
        // Half a second without input places the cursor on the first item.
        const int32_t halfSecond = static_cast<int32_t>(60.0f * g_FrameRateRatio + 0.5f) / 2;
        if (moved != 0 || framesOpen >= halfSecond) cursor = 0;
        return;
    }
    if (count > 0 && (moved & kPadMenuUp) != 0) {
        cursor = cursor == 0 ? count - 1 : cursor - 1;
        Play(kCueCursor);
    } else if (count > 0 && (moved & kPadMenuDown) != 0) {
        cursor = cursor + 1 >= count ? 0 : cursor + 1;
        Play(kCueCursor);
    }
    // Passed on every frame, since Fill sets the start cursor without telling the list.
    select.SetCursor(cursor);
    if (clicked || ListenerButton(listener, ConfirmButtonIndex) != 0) StartDecision();
}

void CChoiceWindow::StepNumbers() {
    uint32_t pressed = Repeat(listener, kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight);
    bool clicked = false;
    if (InputMouse* mouse = PointerMouse()) {
        for (int32_t slot = 0; slot < numberCount; ++slot) {
            // The rectangles are centred on the slots that Draw falls back to: 600 + 40 = 640 for
            // one number, 600 and 684 for a pair.
            const int32_t left = numberCount == 1 ? 600 : (slot == 0 ? 560 : 644);
            if (!mouse->IsCursorInRect(312, left, 80, 96)) continue;
            if (cursor != slot) {
                cursor = slot;
                Play(kCueCursor);
            }
            // The wheel raises or lowers the number under the pointer.
            if (mouse->WheelUp() != 0.0f) pressed |= kPadMenuUp;
            else if (mouse->WheelDown() != 0.0f) pressed |= kPadMenuDown;
            clicked = mouse->GetButtonTrigger(0) != 0;
        }
    }
    if (numberCount == 2 && (pressed & (kPadMenuLeft | kPadMenuRight)) != 0) {
        // With two slots left and right both mean the other one.
        cursor = 1 - cursor;
        Play(kCueCursor);
    }
    int32_t& n = numbers[cursor < 0 || cursor >= numberCount ? 0 : cursor];
    if ((pressed & kPadMenuUp) != 0) {
        // Wraps from 6 to 1, and takes an empty slot from 0 to 1; going down, an empty slot starts
        // at 6.
        n = n >= 6 ? 1 : n + 1;
        Play(kCueCursor);
    } else if ((pressed & kPadMenuDown) != 0) {
        n = n <= 1 ? 6 : n - 1;
        Play(kCueCursor);
    }
    // A number must stand in every slot before the pick can be decided.
    const bool complete = numbers[0] != 0 && (numberCount == 1 || numbers[1] != 0);
    if (complete && (clicked || ListenerButton(listener, ConfirmButtonIndex) != 0)) StartDecision();
}

void CChoiceWindow::Draw() {
    ++draws;
    if (!active) return;
    if (!picking) {
        select.DrawBlink();
        return;
    }
    // The slots stand at nodes of the number frame: one for a single number, two for a pair.
    float slots[3][2] = {{640.0f, 360.0f}, {600.0f, 360.0f}, {684.0f, 360.0f}};
    if (CSEObj* frameObj = Obj(kNumberFrame)) {
        frameObj->AttachNodePosition(513, slots[0], 1);
        frameObj->AttachNodePosition(1, slots[1], 1);
        frameObj->AttachNodePosition(257, slots[2], 1);
        frameObj->Evaluate();
    }
    // Slot 0 is the single number's place, 1 and 2 are the pair's, so a pair's index is moved up
    // by one.
    auto slotOf = [&](int32_t i) { return slots[numberCount == 1 ? 0 : 1 + std::clamp(i, 0, 1)]; };
    if (CSEObj* o = Obj(kNumberCursor)) {
        o->SetPosition(slotOf(cursor)[0], slotOf(cursor)[1]);
        StepByHand(o);
    }
    CSEObj* stamp = Obj(kDiceStamp);
    for (int32_t i = 0; i < numberCount && stamp != nullptr; ++i) {
        // Empty slots are skipped before the comparison below, so a highlight of 0 never dims
        // anything.
        if (numbers[i] == 0) continue;
        const float* at = slotOf(i);
        const bool dim = numbers[i] == highlights[0] || numbers[i] == highlights[1];
        // Both numbers are drawn in one frame, so each face is a sprite of its own.
        DrawFace(stamp, numbers[i], at[0], at[1], 0.5f, dim ? 0xB4B4B4B4u : 0xFFFFFFFFu);
    }
}

}  // namespace NameChohan
