#include <cstring>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/minigame/08Tintiro/tintiro_entity.h"
#include "src/minigame/08Tintiro/tintiro_message.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/cse/font.h"

namespace {

constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueDecide = 0x10003;
constexpr int32_t kItemShopKind = 4;
constexpr int32_t kItemShop = 0x4A0001;
constexpr int32_t kItemWindowDrawOrder = 0x3000;
constexpr int32_t kTalkList = 17;
constexpr float kCursorDelay = 1.0f;
constexpr int32_t kTextSize = 28;
constexpr int32_t kLoadErrorX = 640;
constexpr int32_t kLoadErrorY = 360;
constexpr const char* kLoadErrorText = "賭場の準備ができませんでした";

// Frames one game update advances: 2 at the halved rate, never 0.
int32_t FramesPerUpdate() {
    const int32_t n = static_cast<int32_t>(g_FrameRateRatioInverse + 0.5f);
    return n <= 0 ? 1 : n;
}

void Play(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, 0); }

}  // namespace

CTintiroMessage::CTintiroMessage() { COwnedSIXAXISListener::Attach(&listener, 0, 7); }

CTintiroMessage::~CTintiroMessage() { COwnedSIXAXISListener::Release(&listener); }

int32_t CTintiroMessage::TalkVariant(int32_t kind) {
    switch (kind) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: case 7: return 4;
    case 6: case 8: return 5;
    case 10: return 6;
    case 11: return 7;
    case 12: return 8;
    case 13: case 17: return 9;
    case 14: return 10;
    case 15: return 11;
    case 18: return 12;
    default: return 0;
    }
}

int32_t CTintiroMessage::Say(const CTintiroEntity* speaker, int32_t kind) {
    CCCC* talk = GetCCCC();
    if (talk != nullptr && !talk->CanStartTalk()) return 0;
    mode = kind == kModeChoice ? kModeChoice : kModeTalk;
    if (kind == kModeChoice) {
        cursor = 0;
        confirmed = false;
        done = false;
        choice = 0;
        timer = 0.0f;
        cursorFrames = 0;
        blinkLeft = 0;
    }
    if (kind == 18) done = true;
    if (talk != nullptr && speaker != nullptr)
        talk->RequestTalk(speaker->talkId, static_cast<uint16_t>(TalkVariant(kind)), kTalkList, speaker->talkId, 1);
    return 1;
}

bool CTintiroMessage::IsTalkRunning() const {
    if (talkRunning) return true;
    const CCCC* talk = GetCCCC();
    return talk != nullptr && talk->talkPlayer != nullptr;
}

void CTintiroMessage::Close() {
    done = false;
    // The talk window the table's talks were shown in: the one given, else the game's talk window.
    CActionMessage* window =
        talkWindow != nullptr ? talkWindow : dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId));
    if (window != nullptr) {
        window->Control(eMessageClose);
        window->Control(eMessageNameCountDown);
    }
    Reset();
}

void CTintiroMessage::Reset() {
    mode = kModeTalk;
    for (auto& line : lines) line[0] = '\0';
}

void CTintiroMessage::OpenItemWindow() {
    mode = kModeItems;
    CCCC* talk = GetCCCC();
    if (talk == nullptr) return;
    // A result left by an earlier window must not read as this one's choice.
    talk->ResetShopResult();
    // The window draws at the table's item-window order; of the table's pair (0x3000, 8192) the window has only
    // the one order to take.
    if (CMsgShopBase* window = talk->OpenShop(kItemShopKind, kItemShop)) {
        window->drawOrder = kItemWindowDrawOrder;
        window->onLoaded = &SetItemUseTexts;
    }
}

void CTintiroMessage::Update() {
    if (mode == kModeChoice) UpdateChoice();
    else if (mode == kModeItems) UpdateItems();
}

void CTintiroMessage::UpdateChoice() {
    if (confirmed) {
        if (blinkLeft > 0) --blinkLeft;
        if (blinkLeft == 0 && !done) {
            done = true;
            choice = cursor;
        }
        return;
    }
    const uint32_t moved = ListenerPressed(listener, kPadMenuUp | kPadMenuDown);
    bool clicked = false;
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        int32_t line = -1;
        if (mouse->HitTestList(483, 284, 315, 43, 0, 2, &line) && (line == 0 || line == 1)) {
            if (cursor != line + 1) {
                cursor = line + 1;
                select.SetCursor(line);
                Play(kCueCursor);
            }
            clicked = mouse->GetButtonTrigger(0) != 0;
        }
    }
    if (cursor == 0) {
        // Counted in frames, so that a second is reached on its 60th frame.
        cursorFrames += FramesPerUpdate();
        timer = static_cast<float>(cursorFrames) / 60.0f;
        if (timer >= kCursorDelay || moved != 0) {
            cursor = kLineGoOn;
            select.SetCursor(cursor - 1);
        }
        return;
    }
    if (moved != 0) {
        cursor = cursor == kLineLeave ? kLineGoOn : kLineLeave;
        select.SetCursor(cursor - 1);
        Play(kCueCursor);
    }
    if (clicked || ListenerButton(listener, ConfirmButtonIndex) != 0) {
        confirmed = true;
        Play(kCueDecide);
        blinkLeft = (60 / FramesPerUpdate()) / 2;
        select.StartBlink(blinkLeft);
    }
}

void CTintiroMessage::UpdateItems() {
    const CCCC* talk = GetCCCC();
    if (talk == nullptr || talk->m_shopItemCount <= 0) return;
    const int32_t id = talk->m_shopItems[0] & 0xFFFF;
    if (id == 0) return;
    chosenItem = id;
    Play(kCueDecide);
    mode = kModeTalk;
}

void CTintiroMessage::Draw() {
    if (loadErrorShown && g_pFont != nullptr) {
        // Said in the middle of the screen while the visit fades out to its end.
        g_pFont->m_x = kLoadErrorX;
        g_pFont->m_y = kLoadErrorY;
        g_pFont->m_colour = 0xFFFFFFFFu;
        g_pFont->SetSize(kTextSize);
        g_pFont->Printf("%s", kLoadErrorText);
    }
    if (mode != kModeChoice) return;
    select.DrawBlink();
    DrawLines();
}

void CTintiroMessage::DrawLines() {
    // The lines are drawn in the talk window's text area with its opacity; the table never fills them.
    if (g_pFont == nullptr) return;
    CActionMessage* window =
        talkWindow != nullptr ? talkWindow : dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId));
    if (window == nullptr) return;
    float x = 0.0f, y = 0.0f, width = 0.0f, ratio = 0.0f;
    window->GetTextArea(&x, &y, &width, &ratio);
    for (int32_t i = 0; i < 3; ++i) {
        if (lines[i][0] == '\0') continue;
        g_pFont->m_x = int32_t(x);
        g_pFont->m_y = int32_t(y) + i * kTextSize;
        g_pFont->SetSize(kTextSize);
        g_pFont->m_alpha = int32_t(ratio * 255.0f);
        // The font lets its callers draw only in modes 1 and 2, not in the talk window's own mode 0x21:
        // the lines take the ordinary mode 2.
        g_pFont->Printf("%s", lines[i]);
    }
}
