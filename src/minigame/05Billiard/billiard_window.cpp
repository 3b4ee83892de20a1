// Message and choice windows of the billiards hall.
#include "src/minigame/05Billiard/billiard_window.h"

#include "src/cse/layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/msg/ccc.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace mng_billiard {

namespace {
namespace billiard_window {

// The lock, automatic and blink times are frames at normal speed and go through
// BilliardScaledFrames before use.
constexpr int32_t kLockFrames = 30;
constexpr int32_t kAutomaticFrames = 30;
constexpr int32_t kBlinkFrames = 44;
constexpr int32_t kQuestionGap = 20;
// ShowQuestion computes the list's height with its own 40 and 64, so both places have to change
// together.
constexpr int32_t kItemPitch = 40;
constexpr int32_t kSelectFrame = 64;

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

bool TalkRunning() {
    const CCCC* talk = GetCCCC();
    return talk != nullptr && talk->talkPlayer != nullptr;
}

bool MouseInUse() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    const InputMouse* mouse = g_pInputMouse.load();
    return keyboard != nullptr && mouse != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse &&
           mouse->m_pointerMode.load() != 0;
}

CBilliardCSEManager::CHitokotoWindow* HitokotoScreen() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_screens != nullptr ? &scene->m_screens->m_hitokoto : nullptr;
}

}  // namespace billiard_window
}  // namespace

// A higher game speed shortens waits by whole division: 44 frames at speed 2 become 22, 30 at
// speed 4 become 7. A missing manager or a speed of 0 counts as 1.
int32_t BilliardScaledFrames(int32_t frames) {
    const uint32_t step = g_pActionManager != nullptr && g_pActionManager->m_gameSpeed != 0 ? g_pActionManager->m_gameSpeed : 1;
    return frames / static_cast<int32_t>(step);
}

// Built on each call, so a changed button assignment takes effect at once; & 31 keeps the shift
// within 32 bits.
uint32_t BilliardDecideMask() { return 1u << (ConfirmButtonIndex & 31); }
uint32_t BilliardCancelMask() { return 1u << (CancelButtonIndex & 31); }

// ---- message windows

CBilliardTaskMsgWindow::CBilliardTaskMsgWindow() : CBilliardTask(kBilliardMsgWindowId, 3) {}

int32_t CBilliardTaskMsgWindow::GetHeight() { return heightMargin; }

void CBilliardTaskMsgWindow::SetText(const char* t) {
    std::snprintf(text, sizeof text, "%s", t != nullptr ? t : "");
}

// Does nothing while the window is open, so OnOpen, which hands the text to the one-line screen,
// does not run again. During Closing open is already 0, and a new Open replaces that state with
// Step.
void CBilliardTaskMsgWindow::Open() {
    if (open != 0) return;
    ResetHandlers();
    m_idle = 0;
    open = 1;
    OnOpen();
    SetState(&CBilliardTaskMsgWindow::Step);
    Bind(kBindDraw22, &CBilliardTaskMsgWindow::DrawHook);
}

// The first call starts the closing phase, and m_idle follows when Closing has finished. A second
// call finds open at 0 and ends the phase at once.
void CBilliardTaskMsgWindow::Close() {
    if (open != 0) {
        OnClose();
        SetState(&CBilliardTaskMsgWindow::Closing);
        open = 0;
        return;
    }
    Unbind(kBindState);
    m_idle = 1;
}

void CBilliardTaskMsgWindow::Closing() {
    if (IsClosing()) return;
    Unbind(kBindState);
    open = 0;
    m_idle = 1;
}

// lifetime counts steps: 0 closes the window, while a negative value is not counted down and
// leaves it open until it is closed or dismissed.
void CBilliardTaskMsgWindow::Step() {
    if (dismissable != 0) {
        if (delayPhase == 0) {
            // An automatic player dismisses after half the lifetime. With 60 at speed 1 the first
            // step sets delay to 30, and step 31 brings it to 0 and closes the window. With -1 the
            // delay is 0 and the second step closes it.
            delay = BilliardScaledFrames(lifetime / 2);
            delayPhase = 1;
        } else {
            if (delay > 0) --delay;
            if (delay <= 0) delayOver = 1;
        }
        // One listed player is enough to dismiss. Players outside automaticMask read the same
        // input.
        for (uint32_t player = 0; player < 2; ++player) {
            const uint32_t bit = 1u << player;
            if ((playersMask & bit) == 0) continue;
            if ((automaticMask & bit) != 0) {
                if (delayOver != 0) lifetime = 0;
            } else if (input != nullptr && input->IsDecided(BilliardDecideMask()) != 0) {
                lifetime = 0;
            }
        }
    }
    if (lifetime > 0) --lifetime;
    if (lifetime == 0) Close();
}

void CBilliardTaskMsgWindow::DrawHook() {
    // A running talk only hides the window; Step goes on counting its lifetime.
    if (open != 0 && !billiard_window::TalkRunning()) DrawWindow();
}

void CBilliardTaskSystemMsgWindow::DrawWindow() {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    font->ResetDrawState();
    font->m_colour = 0xFFFFFFFFu;
    font->m_edgeColour = 0xFFFFFFFFu;
    font->SetSize(fontSize);
    font->m_x = 640 + x;
    font->m_y = 360 + y;
    font->m_align = kFontAlignCentreX | kFontAlignCentreY;
    font->m_z = static_cast<float>(depth);
    font->m_style = kFontStyleShadow;
    font->Printf("%s", text);
    const float width = font->GetTextWidth(text) + static_cast<float>(widthMargin);
    popupFrame.SetPosition(static_cast<float>(640 + x), static_cast<float>(360 + y), static_cast<uint32_t>(depth + 1));
    popupFrame.SetSize(width, static_cast<float>(GetHeight()));
    popupFrame.SetStyle(5);
    popupFrame.SetAlpha(1.0f);
    popupFrame.Draw();
}

int32_t CBilliardTaskSystemMsgWindow::GetHeight() {
    CFont* font = g_pFont;
    if (font == nullptr) return fontSize + heightMargin;
    // Measuring needs this window's size, so the font's previous size is put back afterwards;
    // ShowQuestion calls this outside drawing.
    const int32_t saved = font->SetSize(fontSize);
    const int32_t height = font->GetTextHeight(text);
    font->SetSize(saved);
    return height + heightMargin;
}

// Releases and unhides the screen and restarts animation 0. The text is handed over here, not on
// each step.
void CBilliardTaskHitokotoMsgWindow::OnOpen() {
    if (CBilliardCSEManager::CHitokotoWindow* screen = billiard_window::HitokotoScreen()) {
        if (CSEObj* obj = screen->GetObj()) {
            obj->m_flags &= ~kCseHeld;
            obj->SetHidden(0);
            obj->SetAnim(0, kCseAnimRawIndex);
        }
        screen->SetText(text);
    }
}

// Starts the animation that IsClosing waits for; without it the opening animation, standing at its
// end, would end the wait at once.
void CBilliardTaskHitokotoMsgWindow::OnClose() {
    if (CBilliardCSEManager::CHitokotoWindow* screen = billiard_window::HitokotoScreen()) screen->PlayAnim(2);
}

// Closing until the screen's leave animation stands at its end (a screen whose project is not built has
// nothing to wait for).
bool CBilliardTaskHitokotoMsgWindow::IsClosing() {
    const CBilliardCSEManager::CHitokotoWindow* screen = billiard_window::HitokotoScreen();
    const CSEObj* obj = screen != nullptr ? screen->GetObj() : nullptr;
    return obj != nullptr && !obj->HasReachedEnd();
}

// ---- the choice window

CBilliardTaskSelectWindow::CBilliardTaskSelectWindow() : CBilliardTask(kBilliardSelectWindowId, 3) {
    selectWindow.m_kind = 4;
}

void CBilliardTaskSelectWindow::AddItem(const char* itemText) {
    if (count >= kItems) return;  // eight items at most
    std::snprintf(items[count], sizeof items[count], "%s", itemText != nullptr ? itemText : "");
    ++count;
}

// Also drops the cancel settings, so SetCancel has to come after it. A cancelItem of -1 leaves the
// cursor in place on cancelling.
void CBilliardTaskSelectWindow::Clear() {
    count = 0;
    cancellable = 0;
    cancelled = 0;
    cancelItem = -1;
}

void CBilliardTaskSelectWindow::SetCancel(int32_t item) {
    cancellable = 1;
    cancelItem = item;
}

// The items have to be added first, since size and layout are fixed here.
void CBilliardTaskSelectWindow::Show(CBilliardInputBase* in, int32_t isAutomatic, int32_t choice, int32_t px,
                                     int32_t py, int32_t currentItem, int32_t lock) {
    using namespace billiard_window;
    input = in;
    ResetHandlers();
    m_idle = 0;
    cancelled = 0;
    size_t longest = 0;
    for (int32_t i = 0; i < count; ++i) longest = std::max(longest, std::strlen(items[i]));
    // Width follows the bytes of the longest item: 3 bytes give 24 * 3 + 96 = 168. Two items give
    // a height of 40 * 2 + 64 = 144.
    const int32_t width = 24 * static_cast<int32_t>(longest) + 96;
    const int32_t height = kItemPitch * count + kSelectFrame;
    // All slots are written, so texts of a longer earlier list do not remain. Two items stand at
    // -19 and 21.
    for (int32_t slot = 0; slot < kItems; ++slot) {
        const float itemY = static_cast<float>(53 - height / 2 + kItemPitch * slot);
        selectWindow.SetItem(slot, 0.0f, itemY, 4, slot < count ? items[slot] : "");
    }
    selectWindow.SetSize(static_cast<float>(width), static_cast<float>(height));
    selectWindow.SetCursor(0);
    current = currentItem;
    automatic = isAutomatic;
    automaticChoice = choice;
    automaticPhase = 0;
    automaticTimer = 0;
    x = px;
    y = py;
    shown = 1;
    inputLock = lock;
    lockTimer = lock != 0 ? BilliardScaledFrames(kLockFrames) : 0;
    // A button still held from before must not decide here, so Step first waits for its release.
    waitRelease = input != nullptr && input->IsHeld(BilliardDecideMask() | BilliardCancelMask()) != 0 ? 1 : 0;
    selectWindow.SetPosition(static_cast<float>(x + 640), static_cast<float>(y + 360));
    selectWindow.SetCursor(-1);
    selectWindow.StartBlink(0);
    PlayCue(kBilliardCueOpen);
    SetState(&CBilliardTaskSelectWindow::Step);
}

// current and cancelled are kept, so the answer can still be read after hiding.
void CBilliardTaskSelectWindow::Hide() {
    Unbind(kBindState);
    shown = 0;
}

void CBilliardTaskSelectWindow::Step() {
    using namespace billiard_window;
    const uint32_t decideMask = BilliardDecideMask();
    const uint32_t cancelMask = BilliardCancelMask();
    // Holds back automatic choices as well. The step that sees the release still returns, so input
    // is read one step later.
    if (waitRelease != 0) {
        if (input == nullptr || input->IsHeld(decideMask | cancelMask) == 0) waitRelease = 0;
        return;
    }
    if (MouseInUse() && count > 0) {
        InputMouse* mouse = g_pInputMouse.load();
        const int32_t height = kItemPitch * count + kSelectFrame;
        float rect[4];
        selectWindow.GetScreenRect(rect);
        int32_t hovered = current;
        // The first row starts half a row above the first item: for two items and y = 0 at 360 -
        // 72 + 33 = 321, the item being at 341.
        if (mouse->HitTestList(360 + y - height / 2 + 33, static_cast<int32_t>(rect[0]), static_cast<int32_t>(rect[2]),
                               kItemPitch, 0, count, &hovered) &&
            hovered >= 0 && hovered < count)
            current = hovered;
        mouse->UpdateClickCommand();
    }
    // Waits 30 scaled frames, moves to automaticChoice, waits 30 more and decides; at speed 1 that
    // is step 61. The lock and the player's buttons below are not consulted.
    if (automatic != 0) {
        if (automaticTimer > 0) --automaticTimer;
        if (automaticPhase == 0) {
            automaticTimer = BilliardScaledFrames(kAutomaticFrames);
            automaticPhase = 1;
        } else if (automaticPhase == 1 && automaticTimer <= 0) {
            current = automaticChoice;
            PlayCue(kBilliardCueCursor);
            automaticTimer = BilliardScaledFrames(kAutomaticFrames);
            automaticPhase = 2;
        } else if (automaticPhase == 2 && automaticTimer <= 0) {
            Decide();
        }
        selectWindow.SetCursor(current);
        return;
    }
    if (input == nullptr) return;
    // While locked, a press only plays a cue, so a hasty button cannot answer the question.
    if (lockTimer > 0) {
        if (input->IsPressed(decideMask | cancelMask) != 0) PlayCue(kBilliardCueOpen);
        --lockTimer;
        return;
    }
    // Deciding on the cancel item chooses it like any item; only the cancel button counts as cancelling.
    if (input->IsDecided(decideMask) != 0) {
        Decide();
        return;
    }
    if (cancellable != 0 && input->IsDecided(cancelMask) != 0) {
        Cancel();
        return;
    }
    // Repeat stops at the ends of the list, while a fresh press wraps: holding up halts at item 0,
    // pressing up again goes to the last item.
    if ((current != 0 && input->IsRepeat(kPadMenuUp) != 0) || input->IsPressed(kPadMenuUp) != 0) {
        MoveCursor(-1);
    } else if ((current != count - 1 && input->IsRepeat(kPadMenuDown) != 0) || input->IsPressed(kPadMenuDown) != 0) {
        MoveCursor(1);
    }
    selectWindow.SetCursor(current);
}

void CBilliardTaskSelectWindow::MoveCursor(int32_t delta) {
    if (count <= 0) return;
    // The remainder of a negative number is negative in C++, so count is added: from 0 with delta
    // -1 and count 3, -1 + 3 = 2.
    current = ((current + delta) % count + count) % count;
    billiard_window::PlayCue(kBilliardCueCursor);
}

// Ends at once without a blink. GetChoice then returns cancelItem if one is set, and cancelled
// tells this apart from a deliberate choice.
void CBilliardTaskSelectWindow::Cancel() {
    cancelled = 1;
    if (cancelItem != -1) current = cancelItem;
    billiard_window::PlayCue(kBilliardCueOpen);
    m_idle = 1;
    Unbind(kBindState);
    selectWindow.SetCursor(current);
}

// Leaving Step fixes current for the length of the blink; m_idle is set only when WaitBlink sees
// the blink end.
void CBilliardTaskSelectWindow::Decide() {
    selectWindow.SetCursor(current);
    selectWindow.StartBlink(BilliardScaledFrames(billiard_window::kBlinkFrames));
    billiard_window::PlayCue(kBilliardCueDecide);
    SetState(&CBilliardTaskSelectWindow::WaitBlink);
}

void CBilliardTaskSelectWindow::WaitBlink() {
    if (selectWindow.IsBlinking()) return;
    Unbind(kBindState);
    m_idle = 1;
}

// Drawing depends on shown and not on the state, so the list stays visible after a decision until
// Hide.
void CBilliardTaskSelectWindow::InvokeHandler(int32_t binding) {
    if (binding == kBindDraw22) {
        if (shown != 0) selectWindow.DrawBlink();
        return;
    }
    CBilliardTask::InvokeHandler(binding);
}

}  // namespace mng_billiard

// ---- the window set

using mng_billiard::CBilliardTaskMsgWindow;

// On success the list holds the task; otherwise it is deleted here and null is returned, which is
// why the methods below test their windows.
template <class T>
T* CBilliardWindowSet::AddTask(T* task) {
    if (m_tasks != nullptr && m_tasks->Add(task)) return task;
    delete task;
    return nullptr;
}

CBilliardWindowSet::CBilliardWindowSet(CBilliardTaskList* tasks) : m_tasks(tasks) {
    m_oneLine = AddTask(new mng_billiard::CBilliardTaskHitokotoMsgWindow);
    m_system = AddTask(new mng_billiard::CBilliardTaskSystemMsgWindow);
    m_select = AddTask(new mng_billiard::CBilliardTaskSelectWindow);
}

CBilliardWindowSet::~CBilliardWindowSet() {
    if (m_tasks == nullptr) return;
    m_tasks->Remove(m_select);
    m_tasks->Remove(m_system);
    m_tasks->Remove(m_oneLine);
}

// The casts give both branches one type, as ?: does not look for a common base class. Texts and
// messages with the same oneLine share a window, so a later call overwrites the earlier settings.
CBilliardTaskMsgWindow* CBilliardWindowSet::Take(int32_t oneLine) const {
    return oneLine != 0 ? static_cast<CBilliardTaskMsgWindow*>(m_oneLine) : static_cast<CBilliardTaskMsgWindow*>(m_system);
}

CBilliardTaskMsgWindow* CBilliardWindowSet::GetWindow(int32_t oneLine) const { return Take(oneLine); }

// Stays until CloseText: lifetime -1 does not run out and dismissable 0 ignores the buttons. y 272
// puts it at 632 on the screen.
void CBilliardWindowSet::ShowText(mng_billiard::CBilliardInputBase* input, int32_t oneLine, const char* text) {
    CBilliardTaskMsgWindow* w = Take(oneLine);
    m_currentText = w;
    if (w == nullptr) return;
    w->SetText(text);
    w->input = input;
    w->dismissable = 0;
    w->lifetime = -1;
    w->x = 0;
    w->y = 272;
    w->playersMask = 0;
    w->automaticMask = 0;
    w->fontSize = 32;
    w->widthMargin = 80;
    w->heightMargin = 48;
    w->depth = mng_billiard::kBilliardPlainDepth;
    w->Open();
}

void CBilliardWindowSet::CloseText() {
    if (m_currentText != nullptr) m_currentText->Close();
}

// Only fills in the window; OpenMessage shows it. players and automatic are masks with bit 0 and
// bit 1 for the two players.
void CBilliardWindowSet::SetMessage(mng_billiard::CBilliardInputBase* input, int32_t oneLine, uint32_t players,
                                    uint32_t automatic, const char* text, int32_t dismissable, int32_t lifetime,
                                    int32_t x, int32_t y, int32_t fontSize, int32_t widthMargin, int32_t heightMargin,
                                    int32_t depth) {
    CBilliardTaskMsgWindow* w = Take(oneLine);
    m_currentMessage = w;
    if (w == nullptr) return;
    w->input = input;
    w->playersMask = players;
    w->automaticMask = automatic;
    w->SetText(text);
    w->dismissable = dismissable;
    w->lifetime = lifetime;
    w->x = x;
    w->y = y;
    w->fontSize = fontSize;
    w->widthMargin = widthMargin;
    w->heightMargin = heightMargin;
    w->depth = depth == -1 ? mng_billiard::kBilliardPlainDepth : static_cast<uint16_t>(depth);
    // Both must be cleared, or the dismiss delay of the previous message would count as already
    // started or over.
    w->delayPhase = 0;
    w->delayOver = 0;
}

void CBilliardWindowSet::OpenMessage() {
    if (m_currentMessage != nullptr) m_currentMessage->Open();
}

void CBilliardWindowSet::CloseMessage() {
    if (m_currentMessage != nullptr) m_currentMessage->Close();
}

// A window that could not be added counts as idle, so a caller waiting for it is not held up.
bool CBilliardWindowSet::IsMessageIdle() const { return m_currentMessage == nullptr || m_currentMessage->IsIdle(); }

bool CBilliardWindowSet::IsTextIdle() const { return m_currentText == nullptr || m_currentText->IsIdle(); }

// The choices have to be added before the call, because their number decides the layout. Text,
// size and margin are set ahead of GetHeight for the same reason.
void CBilliardWindowSet::ShowQuestion(mng_billiard::CBilliardInputBase* input, int32_t oneLine, int32_t automatic,
                                      int32_t choice, const char* text, int32_t inputLock) {
    CBilliardTaskMsgWindow* w = Take(oneLine);
    m_currentMessage = w;
    if (w == nullptr) return;
    w->SetText(text);
    w->input = input;
    w->dismissable = 0;
    w->lifetime = -1;
    w->x = 0;
    w->playersMask = 0;
    w->automaticMask = 0;
    w->fontSize = 32;
    w->widthMargin = 80;
    w->heightMargin = 48;
    w->depth = mng_billiard::kBilliardPlainDepth;
    const int32_t h = w->GetHeight();
    const int32_t items = m_select != nullptr ? m_select->count : 0;
    const int32_t list = 40 * items + 64;
    // Centres message, gap and list as one block: h = 80 and two items give list = 144, a total of
    // 244 and y = -82. The list's centre is then -82 + 40 + 20 + 72 = 50.
    w->y = h / 2 - (h + 20 + list) / 2;
    w->Open();
    if (m_select != nullptr) m_select->Show(input, automatic, choice, 0, w->y + h / 2 + 20 + list / 2, 0, inputLock);
}

// The message still goes through its closing phase, while the list disappears at once.
void CBilliardWindowSet::CloseQuestion() {
    if (m_currentMessage != nullptr) m_currentMessage->Close();
    if (m_select != nullptr) m_select->Hide();
}

// cancellable is set after Clear, which would reset it. Cancelling answers with item 1, the second
// text.
void CBilliardWindowSet::SetYesNo(int32_t cancellable) {
    if (m_select == nullptr) return;
    m_select->Clear();
    m_select->AddItem(YesNoTexts[0]);
    m_select->AddItem(YesNoTexts[1]);
    m_select->cancellable = cancellable;
    m_select->cancelItem = 1;
}

// Follows the cursor while the choice is open, so the answer is final only once IsSelectIdle
// holds.
int32_t CBilliardWindowSet::GetChoice() const { return m_select != nullptr ? m_select->current : 0; }

bool CBilliardWindowSet::IsSelectIdle() const { return m_select == nullptr || m_select->IsIdle(); }

bool CBilliardWindowSet::IsCancelled() const { return m_select != nullptr && m_select->cancelled != 0; }

// Items add up across questions, so ClearChoices comes before the first item of a new list.
void CBilliardWindowSet::AddChoice(const char* text) {
    if (m_select != nullptr) m_select->AddItem(text);
}

void CBilliardWindowSet::ClearChoices() {
    if (m_select != nullptr) m_select->Clear();
}

void CBilliardWindowSet::SetSelectCancel(int32_t item) {
    if (m_select != nullptr) m_select->SetCancel(item);
}
