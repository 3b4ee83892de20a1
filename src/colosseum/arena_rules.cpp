/*
 * Puts a rules picture or a set of turnable pages over the running game until the player dismisses
 * it. OpenArenaRules creates the action and Setup then picks its content; the constructor prepares
 * the mode request, the pad listener and the prompt. Update turns the pad into an ArenaRulesInput,
 * and Step makes the decisions from it. Step also depends on Draw, which sets drawnOnce, so the
 * screen cannot close before it has been drawn once.
 */
#include "src/colosseum/arena_rules.h"

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/action_turn_page.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace arena_rules {

constexpr uint32_t kRulesPassMask = 0x400000;
constexpr uint32_t kRulesListenerRow = 7;
constexpr uint32_t kRulesOverlayMode = 14;
constexpr int32_t kTurnPageActionId = 97;
constexpr uint32_t kRulesCueDecide = 0x10003;
constexpr int32_t kRulesSoundCategory = 18;
constexpr int32_t kTalkHold = 4, kTalkRelease = 5;
constexpr int32_t kPromptStep = 20;

void TellTalkWindow(int32_t command) {
    if (auto* message = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) message->Control(command);
}

}  // namespace arena_rules
}  // namespace

void OpenArenaRules(int32_t command) {
    auto* rules = dynamic_cast<CActionTougijyoInfomation*>(CreateAction(kTougijyoInfomationActionId, GetActionById(1)));
    if (rules == nullptr) return;
    switch (command) {
        case 51: rules->Setup(0, 0); break;
        case 58: rules->Setup(1, 0); break;
        case 59: rules->Setup(2, 0); break;
        case 61: rules->Setup(0, 180); break;
        default: break;
    }
}

CActionTougijyoInfomation::CActionTougijyoInfomation(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(arena_rules::kRulesOverlayMode);
    m_modeMask |= 1u << arena_rules::kRulesOverlayMode;  // it steps in the mode it holds
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, arena_rules::kRulesListenerRow);
    prompt = new CSprite();
    prompt->Reset();
    prompt->SetGlyph(0);
}

// The page action lives on its own and may be gone before this one, so its stored address is
// compared with the action now registered under that id before Kill is called on it. The mode pop
// at the end balances the push in the constructor.
CActionTougijyoInfomation::~CActionTougijyoInfomation() {
    delete picture;
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    delete prompt;
    if (pages != nullptr && GetActionById(arena_rules::kTurnPageActionId) == pages) pages->Kill();
    pages = nullptr;
    if (CCCC* c = GetMsgConversation()) c->resumeWord = 1;
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
}

void CActionTougijyoInfomation::CreateDrawNode() { new CDrawBase(this, nullptr, arena_rules::kRulesPassMask, 1); }

// Creates either picture or pages and leaves the other null, which is why Step can test pages
// alone. Call it once per action, as picture is assigned without deleting an earlier one.
void CActionTougijyoInfomation::Setup(int32_t k, int32_t minimum) {
    kind = k;
    minimumFrames = minimum;
    if (k == 0) {
        picture = new CFileTexture("data/2d/picture/2d_vr_tougi_okite.dds", 10, 7, true, 0, 0, 1, false);
    } else if (k == 1 || k == 2) {
        pages = dynamic_cast<CActionTurnPage*>(CreateAction(arena_rules::kTurnPageActionId, GetActionById(0)));
        if (pages != nullptr)
            pages->Setup(1, 0, 640.0f, 305.0f, 1024.0f, 512.0f,
                         k == 1 ? "data/2d/picture/rule_tougi_ninki" : "data/2d/picture/rule_tougi_tagmatch", k == 1 ? 2 : 3, 0, 0, 0);
    }
}

bool CActionTougijyoInfomation::ContentReady() const {
    if (kind == 0) return picture != nullptr && picture->IsLoaded() && picture->result == 1;
    if (kind == 1 || kind == 2) return pages != nullptr && pages->IsLoaded();
    return false;
}

void CActionTougijyoInfomation::Update() {
    ArenaRulesInput in;
    if (const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr) {
        // Repeats of a held left or right are merged with fresh presses, so holding a direction
        // keeps turning pages.
        const uint32_t turn = pad->pressed | pad->GetRepeat(kPadMenuLeft | kPadMenuRight, 30, 2);
        in.back = (turn & kPadMenuLeft) != 0;
        in.forward = (turn & kPadMenuRight) != 0;
        in.close = PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0 || PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    }
    Step(in);
}

// The frame count runs while the content still loads, so the minimum time starts with the first
// Step and not with the first view. With a minimum of 180 a press counts from the 181st Step; with
// 0 the count passes at once, and readiness and drawnOnce decide.
void CActionTougijyoInfomation::Step(const ArenaRulesInput& in) {
    ++frames;
    if (closed || !ContentReady()) return;
    if (pages != nullptr) {
        if (in.back) pages->TurnBack();
        else if (in.forward) pages->TurnForward();
    }
    arena_rules::TellTalkWindow(arena_rules::kTalkHold);
    if (in.close && drawnOnce != 0 && frames > minimumFrames) {
        snd_cue::Play(arena_rules::kRulesCueDecide, nullptr, 0, arena_rules::kRulesSoundCategory);
        // Hold was sent earlier in this same Step, so release has to come after it; closed then
        // keeps a later Step from sending hold again.
        arena_rules::TellTalkWindow(arena_rules::kTalkRelease);
        closed = true;
        Kill();
    }
}

void CActionTougijyoInfomation::Draw() {
    if (g_pFont != nullptr) g_pFont->ResetDrawState();
    drawnOnce = 1;
    if (kind == 0 && picture != nullptr && picture->IsLoaded() && picture->result == 1) {
        CSprite s;
        s.SetPosition(640.0f, 305.0f, 0xB000);
        s.SetSize(1024.0f, 512.0f);
        s.SetUv(0.0f, 0.0f, 1.0f, 1.0f);
        s.SetTextureHandle(picture->texture);
        s.Draw();
    }
    if (frames > minimumFrames && prompt != nullptr) {
        promptAlpha += arena_rules::kPromptStep;
        // Alpha grows by 20 per draw, so the 13th draw reaches 260 and is cut to 255. Without the
        // cut the uint8_t cast would wrap 260 to 4.
        if (promptAlpha > 255) promptAlpha = 255;
        prompt->SetPosition(1020.0f, 510.0f, 0x4000);
        prompt->SetSize(42.0f, 42.0f);
        prompt->SetAlpha(uint8_t(promptAlpha));
        prompt->Draw();
    }
}
