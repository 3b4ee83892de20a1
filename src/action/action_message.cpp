/*
 * Drives the talk window from counters: callers send commands to Control, which mostly raises or
 * lowers counts, and PostUpdate turns the counts and the current style into opening and closing
 * animations of the layout's objects. PostUpdate also builds the window once the layout's set-up
 * succeeds; until then Draw returns at once and the area getters give a fallback width. The style
 * picks the frame object, the arrow and the nodes that text and name are placed on. Text code asks
 * the area getters where to write, and IsTalkWindowSteady tells when the frame has finished
 * opening.
 */
#include "src/action/action_message.h"

#include "src/action/action_manager.h"
#include "src/app_info.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/light_manager/light_manager.h"
#include "src/file/file_texture.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/scene/draw_node.h"

namespace {

constexpr uint32_t kTalkDrawPass = 0x400000;

// While a talk or a shop window is up, the scene keeps the lighting it was entered with: the directional light
// areas the camera passes switch nothing.
void HoldDirLightAreas(bool hold) {
    if (CActLightManager* lights = GetLightManager()) lights->dirAreaSwitchOff = hold ? 1 : 0;
}
// The modes the talk window goes on stepping in: the ones the screens it talks beside hold (4, the menu
// windows' 12, the arena screens' 14 and the chase explanation's 18).
constexpr uint32_t kTalkRunModes = 0x45010;
constexpr int32_t kTalkArrowObject = 6;
constexpr uint32_t kTalkArrowPlay = 0x40;
constexpr uint32_t kTalkArrowLast = 0x50;
constexpr uint32_t kTalkFrameOpen = 0x240;
constexpr uint32_t kTalkFrameClose = 0x250;
constexpr int32_t kTalkAnimOpening = 0;
constexpr int32_t kTalkAnimSteady = 1;
constexpr int32_t kTalkAnimClosing = 2;
constexpr int32_t kTalkArrowLeaving = 3;
constexpr float kTalkPortraitSize = 128.0f;
constexpr float kTalkGlyphSize = 32.0f;

// Where each arrow sits: object and node.
struct TalkArrowPlace {
    int32_t object;
    uint32_t node;
};
// Arrow 0 sits on the standard frame, arrow 1 on the phone panel, and 2 to 4 on frames 3 to 5. The
// objects must agree with what TalkArrowOfStyle and FrameObjectOfStyle pair up: style 2 has frame
// 4 and arrow 3, whose object is 4.
constexpr TalkArrowPlace kTalkArrowPlaces[kMessageArrows] = {{0, 11}, {2, 9}, {3, 18}, {4, 18}, {5, 18}};

// Button glyph 1 when confirm and cancel are shown swapped (nothing is known before the application
// information exists).
int32_t ConfirmGlyph() { return !IsAppInfoMissing() && IsConfirmButtonSwapped() ? 1 : 0; }

uint32_t TalkNode(uint32_t number) { return CseNodeId(0, 0, number); }

int16_t TalkCountUp(int16_t v) { return int16_t(v + 1 > 0 ? v + 1 : 0); }
// Stops at 0, so a surplus close leaves no debt that would swallow the next open: 2 gives 1, 0
// gives 0.
int16_t TalkCountDown(int16_t v) { return int16_t(v - 1 > 0 ? v - 1 : 0); }

// The window frame shows in style 0 only while the mission's attribute word allows the standard window.
bool TalkStandardWindowAllowed() {
    return IsMissionFlagBit27() != 0 || IsMissionFlagBit29() != 0 || IsMissionFlagBit30() != 0 ||
           IsMissionFlagBit31() != 0;
}

// The arrow of a style: 3 in styles 2 and 4, 2 in style 1, 4 in style 3, 0 otherwise.
int32_t TalkArrowOfStyle(int32_t style) {
    switch (style) {
    case 1: return 2;
    case 2: case 4: return 3;
    case 3: return 4;
    default: return 0;
    }
}

}  // namespace

// The answer -1 means that the style has no frame, and callers must test for it before fetching an
// object. An unknown style gets the standard frame 0.
int32_t CActionMessage::FrameObjectOfStyle(int32_t style) {
    switch (style) {
    case 1: return 3;
    case 2: case 4: return 4;
    case 3: return 5;
    case 5: return -1;
    default: return 0;
    }
}

CActionMessage::CActionMessage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    m_modeMask |= kTalkRunModes;
    layout = new CCSEObjAll("pjs_window_talk", 1);
    // The glyphs exist from here on, while the arrows are made in Build because they need the
    // layout's slot. That is why the arrow helpers test for null and the glyph code does not.
    for (CSprite*& g : glyphs) g = new CSprite();
}

// Lets go of the light areas first, in case the window is destroyed while it holds them. The
// arrows go before the layout whose slot they were made from.
CActionMessage::~CActionMessage() {
    HoldDirLightAreas(false);
    for (CSEObj*& a : arrows) {
        delete a;
        a = nullptr;
    }
    for (CSprite*& g : glyphs) {
        delete g;
        g = nullptr;
    }
    delete layout;
    layout = nullptr;
}

int32_t CActionMessage::GetKind() { return openCount > 0 ? kPauseBlocked : kPauseNoOpinion; }

void CActionMessage::CreateDrawNode() { new CDrawBase(this, nullptr, kTalkDrawPass, 1); }

void CActionMessage::ReloadCse(int32_t texture) {
    SetCseLayoutValue(this, layout, texture);
    for (CSEObj* a : arrows) SetCseObjValue(this, a, texture);
}

// Gives null until the layout has built, so the helpers that go through it do nothing when called
// early.
CSEObj* CActionMessage::Obj(int32_t n) const { return layout != nullptr && layout->IsBuilt() ? layout->GetObj(n) : nullptr; }

void CActionMessage::StopObj(int32_t n) {
    if (CSEObj* o = Obj(n)) o->Stop();
}
void CActionMessage::HideObj(int32_t n, int32_t hidden) {
    if (CSEObj* o = Obj(n)) o->SetHidden(hidden);
}
void CActionMessage::StopArrow(int32_t arrow) {
    if (arrows[arrow] != nullptr) arrows[arrow]->Stop();
}
void CActionMessage::HideArrow(int32_t arrow, int32_t hidden) {
    if (arrows[arrow] != nullptr) arrows[arrow]->SetHidden(hidden);
}

void CActionMessage::OpenArrow(int32_t arrow) {
    CSEObj* a = arrows[arrow];
    if (a == nullptr) return;
    if (a->m_active && a->m_animIndex < 2) return;  // appearing or steady already
    a->SetTextureOverride(CseGetCommonTextureId());
    a->SetAnim(kTalkAnimOpening, kTalkArrowPlay);
    a->SetNextAnim(kTalkAnimSteady, kTalkArrowPlay);
}

// Leaving is animation 3 followed by 2. An arrow already in either is left alone, so repeated
// closes do not restart the animation.
void CActionMessage::CloseArrow(int32_t arrow) {
    CSEObj* a = arrows[arrow];
    if (a == nullptr || !a->m_active || a->m_animIndex == 2 || a->m_animIndex == 3) return;
    a->SetAnim(kTalkArrowLeaving, kTalkArrowPlay);
    a->SetNextAnim(kTalkAnimClosing, kTalkArrowLast);
}

void CActionMessage::ShowStyleArrow() {
    const int32_t shown = TalkArrowOfStyle(style);
    for (int32_t a : {4, 3, 2, 1, 0}) {
        if (a == shown || (a == 1 && shown == 0)) continue;  // the standard style leaves the phone arrow alone
        HideArrow(a, 1);
    }
    HideArrow(shown, 0);
    OpenArrow(shown);
}

void CActionMessage::TakeStyleArrow() { CloseArrow(TalkArrowOfStyle(style)); }

void CActionMessage::HideWindow(int32_t hidden) {
    switch (style) {
    case 0: HideObj(0, hidden), HideObj(3, 1), HideObj(4, 1); break;
    case 1: HideObj(0, 1), HideObj(4, 1), HideObj(3, hidden); break;
    case 2: HideObj(0, 1), HideObj(3, 1), HideObj(4, hidden); break;
    case 3: HideObj(0, 1), HideObj(3, 1), HideObj(4, 1), HideObj(5, hidden); break;
    case 5: HideObj(0, 1), HideObj(3, 1); break;
    default: break;  // style 4 and styles above 5 touch no frame
    }
    HideObj(1, hidden);
    HideObj(kTalkArrowObject, hidden);
    // Kept for Draw, which in style 0 unhides objects 0 and 1 again on each call unless this is
    // set.
    callerHidden = hidden;
}

void CActionMessage::Control(int32_t command, int32_t argument) {
    if (command < 0 || command >= eMessageCommandCount) return;
    ++m_commandCounts[command];
    switch (command) {
    // The window is held by a count, so two opens need two closes. Nothing is animated here:
    // PostUpdate sees the count at 0 and starts the closing animation.
    case eMessageOpen: openCount = TalkCountUp(openCount); break;
    case eMessageClose: openCount = TalkCountDown(openCount); break;
    case eMessageNamePlateOn: nameCount = TalkCountUp(nameCount); break;
    case eMessageNameCountDown: nameCount = TalkCountDown(nameCount); break;
    case eMessagePageEndOn:
        // Before Build has run there are no arrows, so the arrow commands are dropped, not
        // remembered.
        if (built != 0) ShowStyleArrow();
        break;
    case eMessagePageEndOff:
        if (built != 0) TakeStyleArrow();
        break;
    case eMessageReset: {
        openCount = nameCount = 0;
        // The current style's frame is spared so that PostUpdate can still play its closing
        // animation. In style 5 frame is -1, matches none of the four, and all of them are
        // stopped.
        const int32_t frame = FrameObjectOfStyle(style);
        for (int32_t n : {0, 3, 4, 5})
            if (n != frame) StopObj(n);
        break;
    }
    case eMessageNamePlateOff: nameCount = 0; break;
    case eMessagePhoneOn: phoneCount = TalkCountUp(phoneCount); break;
    case eMessagePhoneOff: phoneCount = TalkCountDown(phoneCount); break;
    case eMessagePhoneArrowOn:
        if (built != 0) OpenArrow(1);
        break;
    case eMessagePhoneArrowOff:
        if (built != 0) CloseArrow(1);
        break;
    case eMessageHide:
        if (layout != nullptr && layout->IsBuilt()) HideWindow(argument != 0 ? 1 : 0);
        break;
    default: break;
    }
}

bool CActionMessage::IsArrowShown() const {
    return arrows[0] != nullptr && arrows[0]->m_active && !arrows[0]->IsHidden();
}

void CActionMessage::SetStyle(int32_t newStyle) {
    // Arrow 2 belongs to style 1 alone. Entering style 1 stops the standard arrow instead, and any
    // other style stops arrow 2.
    StopArrow(newStyle == 1 ? 0 : 2);
    // A style byte from message data outside the six styles would pick no frame: it is the standard one.
    style = newStyle >= 0 && newStyle <= 5 ? newStyle : 0;
}

// Goes further than the reset command: the style's own frame and the arrows stop at once too, and
// the style returns to 0 with no closing animation.
void CActionMessage::Reset() {
    if (layout != nullptr && layout->IsBuilt()) {
        for (int32_t n = 0; n < kMessageObjects; ++n) StopObj(n);
        for (int32_t a = 0; a < kMessageArrows; ++a) StopArrow(a);
    }
    openCount = nameCount = 0;
    style = 0;
}

void CActionMessage::PlaceArrow(int32_t object, uint32_t node, int32_t arrow) {
    CSEObj* o = Obj(object);
    float pos[2] = {0.0f, 0.0f};
    if (o != nullptr) {
        // The position is read only after Evaluate has run; without the object it stays at 0, 0
        // and the arrow is placed there.
        o->AttachNodePosition(TalkNode(node), pos, 1);
        o->Evaluate();
    }
    if (CSEObj* a = arrows[arrow]) {
        a->SetTransform(pos[0], pos[1], 1.0f, 1.0f);
        a->ApplyTransform();
        a->SetHidden(0);
        a->Stop();
    }
    CSprite* g = glyphs[arrow];
    g->Reset();
    g->SetPosition(pos[0], pos[1], kMessageTextPriority);
    g->SetSize(kTalkGlyphSize, kTalkGlyphSize);
    g->SetGlyph(ConfirmGlyph());
}

void CActionMessage::Build() {
    const int32_t common = CseGetCommonTextureId();
    for (int32_t n = 0; n < kMessageObjects; ++n) {
        if (CSEObj* o = layout->GetObj(n)) {
            o->Stop();
            o->SetHidden(0);
            o->SetTextureOverride(common);
        }
    }
    if (CSEObj* arrow = layout->GetObj(kTalkArrowObject)) arrow->SetManualUpdate(1);
    for (int32_t a = 0; a < kMessageArrows; ++a) arrows[a] = new CSEObj(layout->GetSlot(), kTalkArrowObject, 0);
    for (int32_t a = 0; a < kMessageArrows; ++a) PlaceArrow(kTalkArrowPlaces[a].object, kTalkArrowPlaces[a].node, a);
    built = 1;
}

void CActionMessage::PostUpdate() {
    const auto* talk = dynamic_cast<const CCCC*>(GetActionById(kCCCCActionId));
    // Done before the layout tests, so the lights are held even while the layout is still being
    // set up. An open shop window holds them too, with no talk window up.
    HoldDirLightAreas(openCount > 0 || (talk != nullptr && talk->shopWindow != nullptr));
    if (layout == nullptr) return;
    if (built == 0) {
        // Set-up is tried again on each call until it returns 1. Commands sent meanwhile still
        // move the counts, which take effect in the call that runs Build.
        if (layout->Setup(0) != 1) return;
        Build();
    }
    // Base visibility of the frames and the name plate.
    const int32_t baseHidden = style == 0 && TalkStandardWindowAllowed() ? 0 : 1;
    // Sets the frames and the plate afresh each time. Outside style 0 they all start hidden, and
    // the open branch below shows the style's frame again.
    for (int32_t n : {0, 3, 4, 5, 1}) HideObj(n, baseHidden);
    // The frame of the style, and the frames hidden beside it.
    const int32_t frameIndex = FrameObjectOfStyle(style);
    switch (style) {
    case 1: HideObj(0, 1), HideObj(4, 1); break;
    case 2: case 4: HideObj(0, 1), HideObj(3, 1); break;
    case 3: HideObj(0, 1), HideObj(3, 1); break;
    case 5: HideObj(3, 1), HideObj(4, 1), HideObj(0, 1); break;
    default: HideObj(3, 1), HideObj(4, 1), HideObj(5, 1); break;
    }
    CSEObj* frame = frameIndex >= 0 ? Obj(frameIndex) : nullptr;
    if (frame != nullptr)
        frame->m_priority = frameIndex == 0 && priorityOverride != 0 ? uint16_t(priorityOverride) : kMessageFramePriority;
    const int32_t common = CseGetCommonTextureId();
    // The frame opens while the window is held and closes when it is let go. Style 5 has no frame.
    if (openCount > 0) {
        if (frame != nullptr) {
            frame->SetHidden(0);
            // The opening animation starts only from an inactive frame, so a held window does not
            // restart it on each call.
            if (!frame->m_active) {
                frame->SetTextureOverride(common);
                frame->SetAnim(kTalkAnimOpening, kTalkFrameOpen);
            }
        }
    } else {
        // The id test keeps the closing animation from being restarted. While it plays, or with no
        // active frame, the arrows are stopped instead; the phone arrow is spared in style 0.
        if (frame != nullptr && frame->m_active && (frame->m_record == nullptr || frame->m_animId != kTalkAnimClosing)) {
            frame->SetAnim(kTalkAnimClosing, kTalkFrameClose);
        } else {
            for (int32_t a : {0, 2, 3, 4}) StopArrow(a);
            if (style != 0) StopArrow(1);
            if (frame != nullptr && !frame->m_active) frame->Stop();
        }
        // Has to come before the plate is handled below, so that a plate left on closes in this
        // same call.
        if (nameCount > 0) nameCount = 0;
    }
    // Name plate: closes together with the frame.
    if (CSEObj* plate = Obj(1)) {
        if (nameCount > 0 && !plate->m_active) {
            plate->SetTextureOverride(common);
            plate->SetAnim(kTalkAnimOpening, kTalkFrameOpen);
        } else if (nameCount <= 0 && plate->m_active && (plate->m_record == nullptr || plate->m_animId != kTalkAnimClosing)) {
            plate->SetAnim(kTalkAnimClosing, kTalkFrameClose);
            // Copying the frame's time keeps the two closing animations in step.
            if (frame != nullptr) plate->m_time = frame->m_time;
        }
    }
    // Phone panel.
    if (CSEObj* phone = Obj(2)) {
        // The panel follows phoneCount alone, so it can stay up after the window has closed. Its
        // arrow stops as soon as the panel begins to close.
        if (phoneCount > 0 && !phone->m_active) {
            phone->SetTextureOverride(common);
            phone->SetAnim(kTalkAnimOpening, kTalkArrowPlay);
        } else if (phoneCount <= 0 && phone->m_active && phone->m_animIndex != kTalkAnimClosing) {
            phone->SetAnim(kTalkAnimClosing, kTalkArrowLast);
            StopArrow(1);
        }
    }
    // A style left over from a talk that has ended closes at once.
    if (style != 0 && openCount > 0) {
        const auto* conversation = dynamic_cast<const CCCC*>(GetActionById(kCCCCActionId));
        // Here everything stops without a closing animation. If the conversation action does not
        // exist at all, the window is left as it is.
        if (conversation != nullptr && conversation->talkPlayer == nullptr) {
            openCount = nameCount = 0;
            for (int32_t n : {3, 4, 5, 0, 1}) StopObj(n);
            StopArrow(2);
            style = 0;
        }
    }
}

void CActionMessage::DrawArrow(int32_t object, uint32_t node, int32_t arrow) {
    CSEObj* a = arrows[arrow];
    CSEObj* o = Obj(object);
    if (a == nullptr || !a->m_active || a->IsHidden() || o == nullptr) return;
    float pos[2] = {0.0f, 0.0f};
    CSENodeState state{};
    state.alpha = state.red = state.green = state.blue = 255;
    o->AttachNodePosition(TalkNode(node), pos, 1);
    o->AttachNodeState(TalkNode(node), &state, 1);
    o->Evaluate();
    // Placed again on each draw, so arrow and glyph follow the node while the frame object
    // animates. The glyph takes the node's tint and alpha as well: alpha 128 with white gives
    // 0x80FFFFFF.
    a->SetTransform(pos[0], pos[1], 1.0f, 1.0f);
    a->ApplyTransform();
    CSprite* g = glyphs[arrow];
    g->SetGlyph(ConfirmGlyph());
    g->SetPosition(pos[0], pos[1], kMessageTextPriority);
    g->SetColor(uint32_t(state.alpha) << 24 | uint32_t(state.red) << 16 | uint32_t(state.green) << 8 | state.blue);
    g->Draw();
}

void CActionMessage::Draw() {
    if (built == 0) return;
    if (style != 0) {
        HideObj(0, 1), HideObj(1, 1);
        for (int32_t a = 0; a < kMessageArrows; ++a) HideArrow(a, 1);
        // In styles 1 to 4 one arrow is shown again after all were hidden; style 5 shows none.
        if (style >= 1 && style <= 4) HideArrow(TalkArrowOfStyle(style), 0);
    } else if (callerHidden == 0) {
        HideObj(0, 0), HideObj(1, 0);
        for (int32_t a = 0; a < kMessageArrows; ++a) HideArrow(a, 0);
        for (int32_t a : {2, 3, 4}) StopArrow(a);
    }
    // The caller's portrait, once its picture has loaded.
    if (portrait != nullptr && layout != nullptr && *portrait != nullptr && (*portrait)->IsLoaded() &&
        (*portrait)->texture >= 0) {
        // The portrait member points at the caller's own pointer, so both levels are tested before
        // use. The picture takes its place from node 10 of the phone panel and its alpha from node
        // 0, and so fades with the panel.
        CSEObj* phone = Obj(2);
        if (phone != nullptr && phone->m_active) {
            CSENodeState root{};
            float pos[2] = {0.0f, 0.0f};
            phone->AttachNodeState(TalkNode(0), &root, 1);
            phone->AttachNodePosition(TalkNode(10), pos, 1);
            phone->Evaluate();
            CSprite picture;
            picture.Reset();
            picture.SetPosition(pos[0], pos[1], kMessageTextPriority);
            picture.SetSize(kTalkPortraitSize, kTalkPortraitSize);
            picture.SetAlpha(root.alpha);
            picture.SetTextureHandle((*portrait)->texture);
            picture.Draw();
        }
    }
    for (int32_t a = 0; a < kMessageArrows; ++a) DrawArrow(kTalkArrowPlaces[a].object, kTalkArrowPlaces[a].node, a);
}

// Styles 2 and 4 share frame 4 but write their text on different nodes, 20 and 21; their names sit
// on the same node 19.
void CActionMessage::TextNode(int32_t* object, uint32_t* node) const {
    switch (style) {
    case 1: *object = 3, *node = 20; break;
    case 2: *object = 4, *node = 20; break;
    case 3: *object = 5, *node = 20; break;
    case 4: *object = 4, *node = 21; break;
    default: *object = 0, *node = 10; break;
    }
}

void CActionMessage::NameNode(int32_t* object, uint32_t* node) const {
    switch (style) {
    case 1: *object = 3, *node = 19; break;
    case 2: case 4: *object = 4, *node = 19; break;
    case 3: *object = 5, *node = 19; break;
    default: *object = 1, *node = 4; break;
    }
}

// The x and y values are both input and output: they seed the position, and before Build they come
// back untouched with the wide width and ratio 0. Otherwise the ratio is 1 once the object is
// active and past its opening animation, closing included.
void CActionMessage::Area(int32_t object, uint32_t node, float wide, float* x, float* y, float* width, float* ratio) {
    CSEObj* o = built != 0 ? Obj(object) : nullptr;
    // Before the layout is in every area is the wide one: the narrow styles only narrow a built window.
    if (o == nullptr) {
        *width = kMessageWideTextWidth;
        *ratio = 0.0f;
        return;
    }
    *width = wide;
    float pos[2] = {*x, *y};
    o->AttachNodePosition(TalkNode(node), pos, 1);
    o->Evaluate();
    *x = pos[0];
    *y = pos[1];
    *ratio = o->m_active && o->m_animIndex != kTalkAnimOpening ? 1.0f : 0.0f;
}

void CActionMessage::GetTextArea(float* x, float* y, float* width, float* ratio) {
    int32_t object;
    uint32_t node;
    TextNode(&object, &node);
    const float wide = style >= 1 && style <= 4 ? kMessageNarrowTextWidth : kMessageWideTextWidth;
    if (CSEObj* o = built != 0 ? Obj(object) : nullptr) o->SetupFontFromNode(TalkNode(node), 0);
    Area(object, node, wide, x, y, width, ratio);
}

void CActionMessage::GetSubTextArea(float* x, float* y, float* width, float* ratio) {
    Area(0, 12, kMessageWideTextWidth, x, y, width, ratio);
}

void CActionMessage::GetNameArea(float* x, float* y, float* width, float* ratio) {
    int32_t object;
    uint32_t node;
    NameNode(&object, &node);
    const float wide = style >= 1 && style <= 4 ? kMessageNarrowTextWidth : kMessageWideTextWidth;
    if (CSEObj* o = built != 0 ? Obj(object) : nullptr) o->SetupFontFromNode(TalkNode(node), 0);
    Area(object, node, wide, x, y, width, ratio);
    *ratio = *ratio < 0.0f ? 0.0f : (*ratio > 1.0f ? 1.0f : *ratio);
}

// Returns 0 when there is no built object or no font, and then leaves the font as it was.
int32_t CActionMessage::SetupFontAt(int32_t object, uint32_t node, uint32_t colour) {
    CSEObj* o = built != 0 ? Obj(object) : nullptr;
    if (o == nullptr || g_pFont == nullptr) return 0;
    CSENodeState state{};
    o->AttachNodeState(TalkNode(node), &state, 1);
    o->Evaluate();
    o->SetupFontFromNode(TalkNode(node), 0);
    // The caller's alpha byte is replaced by the node's: colour 0xFF336699 with node alpha 128
    // becomes 0x80336699, so the text fades with the window.
    g_pFont->m_colour = (colour & 0x00FFFFFFu) | uint32_t(state.alpha) << 24;
    g_pFont->m_alpha = state.alpha;
    return 1;
}

int32_t CActionMessage::SetupTextFont(uint32_t colour) {
    int32_t object;
    uint32_t node;
    TextNode(&object, &node);
    return SetupFontAt(object, node, colour);
}

int32_t CActionMessage::SetupNameFont(uint32_t colour) {
    int32_t object;
    uint32_t node;
    NameNode(&object, &node);
    return SetupFontAt(object, node, colour);
}

bool IsTalkWindowSteady() {
    const auto* w = dynamic_cast<const CActionMessage*>(GetActionById(kMessageActionId));
    if (w == nullptr || w->openCount <= 0) return false;
    const int32_t n = CActionMessage::FrameObjectOfStyle(w->style);
    // A frameless window (style 5) has no opening to wait for: object 0 stays stopped there, so waiting for its
    // steady animation would keep a phone text hidden and a sentence's choice waiting for ever.
    if (n < 0) return true;
    const CSEObj* frame = w->layout != nullptr && w->layout->IsBuilt() ? w->layout->GetObj(n) : nullptr;
    // The opening animation must have handed over to the steady one; a frame that is missing,
    // opening or closing answers false.
    return frame != nullptr && frame->m_animId == kTalkAnimSteady;
}
