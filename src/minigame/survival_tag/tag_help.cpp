/*
 * Opens a help screen during the game and closes it again on the cancel button. The protagonist's
 * action polls the pad and creates the help action when CanOpenHelp allows it. Constructing the
 * help action pushes a request and mode 16, and destroying it pushes the clear request and the
 * mode pop, so the two halves stay paired through the object's lifetime. Both actions look the
 * game's manager up afresh instead of keeping a pointer, because the game can end while they still
 * exist.
 */
#include "src/minigame/survival_tag/tag_help.h"

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/sprite.h"
#include "src/minigame/survival_tag/tag_hud.h"
#include "src/minigame/survival_tag/tag_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
namespace tag_help {

constexpr uint32_t kOpenCue = 0x1000F;
constexpr uint32_t kCloseCue = 0x10000;
constexpr uint32_t kHelpGameMode = 16;

constexpr uint32_t kDrawPassMask = 0x400000;
constexpr int32_t kHudPass = 22;
constexpr int32_t kScreenTarget = 2;
constexpr int32_t kConversationActionId = 37;
// ONIGOKKO_ + the game master's opening greeting.
constexpr const char kGreetingFlag[] =
    "ONIGOKKO_\x83\x51\x81\x5B\x83\x80\x83\x7D\x83\x58\x83\x5E\x81\x5B\x8A\x4A\x8E\x6E\x88\xA5\x8E\x41";

survival_tag::CSurvivalTagManager* TagManager() {
    auto* a = dynamic_cast<CActionSurvivalTagManager*>(GetActionById(survival_tag::kTagActionId));
    return a != nullptr ? a->GetManager() : nullptr;
}

// A missing game, listener or input state counts as not pressed, so callers need no checks of
// their own.
bool Pressed(uint32_t mask) {
    CSIXAXISListener* listener = survival_tag::GameListener();
    const PadButtonState* state = listener != nullptr ? listener->GetInputState() : nullptr;
    return state != nullptr && PadTestButtons(state, mask) != 0;
}

// A texture of -1 leaves the sprite untextured, and the colour is ignored unless tinted is set.
void DrawQuad(float x, float y, uint32_t order, float w, float h, int32_t texture, uint32_t colour, bool tinted) {
    CSprite sprite;
    sprite.Reset();
    sprite.SetUvMode(kSpriteUvCentred);
    sprite.SetPosition(x, y, order);
    sprite.SetSize(w, h);
    if (texture != -1) sprite.SetTextureHandle(texture);
    if (tinted) sprite.SetColor(colour);
    sprite.Draw();
}

}  // namespace tag_help
}  // namespace

namespace survival_tag {
CSIXAXISListener* GameListener() {
    CSurvivalTagManager* m = tag_help::TagManager();
    return m != nullptr && m->resources != nullptr ? m->resources->listener : nullptr;
}
}  // namespace survival_tag

CActionSurvivalTagHelp::CActionSurvivalTagHelp(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace tag_help;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
    snd_cue::Play(kOpenCue, nullptr, 0, 18);
    active = 1;
    // The pending flag is used up here: the first opening gets the opaque backdrop (0xFF000000),
    // later ones the dim one (0xC0000000) until the flag is set again.
    if (survival_tag::CSurvivalTagManager* m = TagManager()) {
        opaque = m->firstHelpPending != 0 ? 1 : 0;
        m->firstHelpPending = 0;
    }
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kHelpGameMode);
    // It holds its own mode, and steps in it: its update is where a cancel closes it.
    m_modeMask |= 1u << kHelpGameMode;
}

CActionSurvivalTagHelp::~CActionSurvivalTagHelp() {
    if (g_pActionManager != nullptr) {
        g_pActionManager->PushClearRequest();
        g_pActionManager->PushModeRequest(kModePop);
    }
    snd_cue::Play(tag_help::kCloseCue, nullptr, 0, 18);
}

void CActionSurvivalTagHelp::CreateDrawNode() { new CDrawBase(this, nullptr, tag_help::kDrawPassMask, 1); }

void CActionSurvivalTagHelp::Update() {
    if (active == 0) return;
    survival_tag::CSurvivalTagManager* m = tag_help::TagManager();
    if (m == nullptr) {
        // Opened under the root action, the help can outlive the game: it closes itself then, so the mode
        // it pushed is popped rather than left for ever.
        active = 0;
        // Update and Draw both return at once when active is 0, so clearing it before Kill keeps a
        // dying action idle.
        Kill();
        return;
    }
    // Repeated on every update, so a hunter counter or timer that enters while the help is open is
    // sent away again.
    if (m->resources != nullptr && m->resources->hud != nullptr) m->resources->hud->HideForHelp();
    // The mask keeps the shift count within 0-31; shifting a 32-bit value further is undefined.
    if (tag_help::Pressed(1u << (CancelButtonIndex & 31))) {
        active = 0;
        Kill();
    }
}

void CActionSurvivalTagHelp::Draw() {
    using namespace tag_help;
    survival_tag::CSurvivalTagManager* m = TagManager();
    if (active == 0 || m == nullptr || SceneCameras.currentPass != kHudPass) return;
    const float w = CRenderTarget::GetWidth(kScreenTarget);
    const float h = CRenderTarget::GetHeight(kScreenTarget);
    const int32_t texture = m->resources != nullptr ? m->resources->HelpTexture() : -1;
    // The height follows from the width to keep the picture's 4:1 shape: a target 1280 wide gives
    // 1280 x 320. Until the texture has loaded, only the backdrop is drawn.
    if (texture != -1) DrawQuad(w / 2, h / 2, 0x2000, w, w * 512.0f / 2048.0f, texture, 0, false);
    DrawQuad(w / 2, h / 2, 0x3000, w, h, -1,
             opaque != 0 ? survival_tag::kHelpBackdropOpaque : survival_tag::kHelpBackdropDim, true);
}

// ---- protagonist action

void CActionSurvivalTagHodan::CreateDrawNode() { new CDrawBase(this, nullptr, tag_help::kDrawPassMask, 1); }

// Refuses while a conversation is running, before the greeting flag is set and once the game is
// finished. A missing game or conversation action also refuses, since the state cannot then be
// known.
int32_t CActionSurvivalTagHodan::CanOpenHelp() {
    using namespace tag_help;
    survival_tag::CSurvivalTagManager* m = TagManager();
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kConversationActionId));
    if (m == nullptr || talk == nullptr || talk->talkPlayer != nullptr) return 0;
    if (CScenarioState::IsFlagSetByName(kGreetingFlag) == 0) return 0;
    return m->IsFinished() == 0 ? 1 : 0;
}

void CActionSurvivalTagHodan::Update() {
    if (tag_help::TagManager() == nullptr) return;
    if (CanOpenHelp() != 0 && tag_help::Pressed(survival_tag::kHelpButton)) CreateAction(survival_tag::kHelpActionId, this);
}
