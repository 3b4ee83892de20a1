/*
 * Turns requests from the rest of the game into button glyphs, guide texts, timed notices, arrows
 * and a cursor. The prompt, the notice and the arrow each publish a live pointer, and the free
 * functions forward to it or do nothing when it is null. Calls only store state or queue requests;
 * updates then set which layout objects are visible, and draws put sprites at their text nodes.
 * Layouts are opened on demand and may still be loading, so state is kept apart from them and
 * applied once they are built.
 */
#include "src/hud/press_notice.h"

#include <cmath>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/hud/hud_layouts.h"
#include "src/util/debug_draw_helper.h"

namespace {
namespace hud_prompt {

constexpr uint16_t kGlyphPriority = 0x3800;
constexpr float kGlyphSize = 32.0f;
constexpr int32_t kGuideTextSize = 24;
constexpr int32_t kGuideTextAlign = 1 | 16;  // left, centred on y: the text starts right of its glyph
constexpr int32_t kCursorShowAnim = 0;
constexpr int32_t kCursorHideAnim = 2;
constexpr uint16_t kArrowPriority = 0x3C00;
constexpr float kArrowLift = 24.0f;  // drawn above its point

// The screen position of an object's text node, or false when the object is not drawn.
bool NodeAt(CSEObj* o, float* at) {
    // The output is written only when the answer is true. Callers pass an uninitialised array, so
    // they must test the answer before reading it.
    if (o == nullptr || o->IsHidden()) return false;
    at[0] = at[1] = 0.0f;
    o->AttachNodePosition(kHudTextNode, at, 1);
    o->Evaluate();
    return true;
}

// The button glyph of the active input device at a place; the sprite keeps a plain square without one.
void DrawGlyph(int32_t button, float x, float y) {
    CSprite glyph;
    glyph.SetPosition(x, y, kGlyphPriority);
    glyph.SetSize(kGlyphSize, kGlyphSize);
    glyph.SetGlyph(button);
    glyph.Draw();
}

}  // namespace hud_prompt
}  // namespace

// ---- the action-button prompt

const char* GetButtonGuideText(int32_t number) {
    struct GuideText {
        int32_t number;
        const char* text;
    };
    static constexpr GuideText kGuideTexts[] = {
        {kGuideTextBack, "戻る"},  {kGuideTextDecide, "決定"},  {kGuideTextRemove, "外す"},
        {kGuideTextEquip, "装備"}, {kGuideTextArrange, "整理"}, {kGuideTextSelect, "選択"},
    };
    // A plain search: 22 finds the entry of kGuideTextDecide, while 16 matches nothing and falls
    // through to null, which callers have to test for.
    for (const GuideText& g : kGuideTexts)
        if (g.number == number) return g.text;
    return nullptr;
}

CActionButton::CActionButton(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    s_live = this;
    // The handler is a plain static function without an instance, so it reaches the prompt through
    // s_live, set just before.
    SetSpriteCommandHandler(&CActionButton::HandleCommands);
}

CActionButton::~CActionButton() {
    // When a newer prompt has already taken over s_live, destroying the older one must leave both
    // the pointer and the handler alone.
    if (s_live == this) {
        s_live = nullptr;
        // A handler installed by someone else in the meantime stays in place.
        if (GetSpriteCommandHandler() == &CActionButton::HandleCommands) SetSpriteCommandHandler(nullptr);
    }
    delete m_layout;
}

void CActionButton::HandleCommands(const std::vector<SpriteCommandRecord>& commands) {
    if (s_live != nullptr) s_live->ShowCommands(commands);
}

void CActionButton::ShowActionButton(int32_t kind, int32_t parameter) {
    m_kind = kind;
    // Kind 0 also zeroes the button, so a hidden prompt keeps no stale parameter.
    m_parameter = kind != 0 ? parameter : 0;
}

void CActionButton::Reset() {
    m_kind = 0;
    m_parameter = 0;
    // A default record has zero words and a width and height of 5.
    for (ButtonRecord& r : m_records) r = ButtonRecord{};
    m_framePrompts.clear();
    // The state above is cleared first, so a reset also works while the layout is still loading.
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    for (int32_t i = 0; i < kButtonResetObjects && i < m_layout->GetObjCount(); ++i) {
        CSEObj* o = m_layout->GetObj(i);
        o->Stop();
        o->m_time = 0.0f;
        o->SetHidden(1);
    }
}

// Unlike Reset this leaves the records and layout objects alone. Draw tests the kind, so the glyph
// goes at once; object 0 itself is hidden by the next update.
void CActionButton::Stop() {
    m_kind = 0;
    m_parameter = 0;
    m_framePrompts.clear();
}

void CActionButton::ShowCommands(const std::vector<SpriteCommandRecord>& commands) {
    // Word n of a command is the guide text of button n; a later command's word for a button wins.
    int32_t texts[CSpriteCommand::kWords] = {};
    // Zero words are skipped, so they never erase an earlier text. If one command has 22 in word 1
    // and a later one has 15 there, button 1 shows 15; had the later word been 0, it would still
    // show 22.
    for (const SpriteCommandRecord& c : commands)
        for (int32_t w = 0; w < CSpriteCommand::kWords; ++w)
            if (c.words[w] != 0) texts[w] = c.words[w];
    m_framePrompts.clear();
    for (int32_t w = 0; w < CSpriteCommand::kWords; ++w)
        if (texts[w] != 0) m_framePrompts.push_back(ButtonPrompt{w, texts[w]});
    // The prompts are stored before this test, so FramePrompts answers for the frame even without
    // a built layout.
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    CSEObj* row = m_layout->GetObj(1);
    if (row == nullptr) return;
    // The row is shown only in a frame that has prompts.
    row->SetHidden(m_framePrompts.empty() ? 1 : 0);
    float at[2];
    // NodeAt refuses hidden objects, so the row has to be unhidden before it is asked for its
    // position.
    if (m_framePrompts.empty() || !hud_prompt::NodeAt(row, at)) return;
    float x = at[0];
    for (const ButtonPrompt& p : m_framePrompts) {
        hud_prompt::DrawGlyph(p.button, x, at[1]);
        // The pen moves by the glyph, then the text, then half a glyph as a gap. From x = 100 with
        // a text 48 wide, the text starts at 132 and the next glyph at 196; without a text the
        // next glyph is at 148.
        x += hud_prompt::kGlyphSize;
        const char* text = GetButtonGuideText(p.text);
        if (text != nullptr && g_pFont != nullptr) {
            // The font object is shared, so its draw state is reset before this text's settings
            // are made; resetting later would lose them.
            g_pFont->ResetDrawState();
            g_pFont->m_z = static_cast<float>(hud_prompt::kGlyphPriority);
            g_pFont->SetSize(hud_prompt::kGuideTextSize);
            g_pFont->m_x = static_cast<int32_t>(x);
            g_pFont->m_y = static_cast<int32_t>(at[1]);
            g_pFont->m_align = hud_prompt::kGuideTextAlign;
            g_pFont->DrawText(text);
            x += g_pFont->GetTextWidth(text);
        }
        x += hud_prompt::kGlyphSize * 0.5f;
    }
}

void CActionButton::Update() {
    if (m_layout == nullptr) m_layout = OpenHudLayout(kHudButtonLayout);
    if (!HudLayoutReady(m_layout)) return;
    CSEObj* prompt = m_layout->GetObj(0);
    // Visibility is set anew from the kind in each update, which brings object 0 back after a
    // Reset once a kind is given.
    if (prompt != nullptr) prompt->SetHidden(m_kind != 0 ? 0 : 1);
}

void CActionButton::Draw() {
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    float at[2];
    if (m_kind != 0 && hud_prompt::NodeAt(m_layout->GetObj(0), at)) hud_prompt::DrawGlyph(m_parameter, at[0], at[1]);
}

void ShowActionButton(int32_t kind, int32_t parameter) {
    if (CActionButton* b = CActionButton::Live()) b->ShowActionButton(kind, parameter);
}

void ResetHudLayout() {
    if (CActionButton* b = CActionButton::Live()) b->ResetHudLayout();
}

// ---- the press-button notice

CActionPress::CActionPress(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    s_live = this;
}

CActionPress::~CActionPress() {
    if (s_live == this) s_live = nullptr;
    delete m_layout;
}

int32_t CActionPress::OpenSlotCount() const {
    int32_t n = 0;
    for (const PressSlot& s : m_slots) n += s.open ? 1 : 0;
    return n;
}

// Requests still waiting in the queue are not dropped; they open slots at the next TakeRequests.
void CActionPress::ClearSlots() {
    for (PressSlot& s : m_slots) s = PressSlot{};
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    for (int32_t i = 0; i < kPressSlotCount && i < m_layout->GetObjCount(); ++i) {
        m_layout->GetObj(i)->Stop();
        m_layout->GetObj(i)->SetHidden(1);
    }
}

void CActionPress::Apply(const PressNoticeRequest& r) {
    // Requests are applied in the order they were queued, so a removal hides a prompt asked for
    // earlier in the same frame but not one asked for after it.
    if (r.kind == kPressRemovePrompt) {
        // Hides the current button prompt, whichever button it shows (its callers pass no button).
        for (int32_t i = 0; i < kPressSlotCount; ++i)
            if (m_slots[i].open && m_slots[i].kind == kPressShowPrompt) HideSlot(i);
        return;
    }
    // A button shows one notice at a time: a new request for it replaces the old one.
    PressSlot* slot = nullptr;
    // Because this search comes before any slot is opened, at most one open slot holds a given
    // button.
    for (PressSlot& s : m_slots)
        if (s.open && s.button == r.button) slot = &s;
    // Runs to effect only when no slot had the button, and takes the lowest free one. With slot 0
    // open for button 3, a request for button 5 goes to slot 1, and another for button 3 reuses
    // slot 0.
    for (PressSlot& s : m_slots)
        if (slot == nullptr && !s.open) slot = &s;
    if (slot == nullptr) return;  // all ten are showing
    slot->open = true;
    slot->kind = r.kind;
    slot->value = r.value;
    slot->button = r.button;
    // A replaced notice starts its count again and gets its full time.
    slot->frames = 0;
    // The slot's index is also the index of its layout object. Before the layout is built this
    // does nothing, and Update starts the animation later.
    StartSlot(static_cast<int32_t>(slot - m_slots));
}

void CActionPress::HideSlot(int32_t index) {
    m_slots[index] = PressSlot{};
    if (m_layout != nullptr && m_layout->IsBuilt() && index < m_layout->GetObjCount()) {
        m_layout->GetObj(index)->Stop();
        m_layout->GetObj(index)->SetHidden(1);
    }
}

void CActionPress::StartSlot(int32_t index) {
    if (m_layout == nullptr || !m_layout->IsBuilt() || index >= m_layout->GetObjCount()) return;
    CSEObj* o = m_layout->GetObj(index);
    o->Restart(0);
    // The notice's animation is the one of its kind's id, the first one when the object has none of that id.
    if (o->SetAnim(m_slots[index].kind, kCseAnimStopAtEnd) == kCseNoSuchAnim) o->SetAnim(0, kCseAnimRawIndex | kCseAnimStopAtEnd);
}

void CActionPress::TakeRequests() {
    for (const PressNoticeRequest& r : m_requests) Apply(r);
    m_requests.clear();
    for (PressSlot& s : m_slots) {
        if (!s.open) continue;
        // A notice opened just above is counted in this same call. With a value of 3 it stays open
        // at counts 1, 2 and 3 and closes at 4. Frames spent while the layout loads count too.
        ++s.frames;
        // A notice with a frame count shows for that long; the others until they are removed.
        if (s.value > 0.0f && static_cast<float>(s.frames) > s.value) s = PressSlot{};
    }
}

void CActionPress::Update() {
    if (m_layout == nullptr) m_layout = OpenHudLayout(kHudPressLayout);
    // Has to be read before HudLayoutReady: with the layout already built, Apply has started the
    // new notices itself, and the loop below must not restart them.
    const bool wasBuilt = m_layout != nullptr && m_layout->IsBuilt();
    TakeRequests();
    if (!HudLayoutReady(m_layout)) return;
    for (int32_t i = 0; i < kPressSlotCount && i < m_layout->GetObjCount(); ++i) {
        CSEObj* o = m_layout->GetObj(i);
        // Notices opened while the layout loaded start their animation now.
        if (!wasBuilt && m_slots[i].open) StartSlot(i);
        // An expired notice only had its slot cleared, so this is where its object disappears.
        o->SetHidden(m_slots[i].open ? 0 : 1);
    }
}

void CActionPress::Draw() {
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    float at[2];
    for (int32_t i = 0; i < kPressSlotCount && i < m_layout->GetObjCount(); ++i)
        if (m_slots[i].open && hud_prompt::NodeAt(m_layout->GetObj(i), at)) hud_prompt::DrawGlyph(m_slots[i].button, at[0], at[1]);
}

void AddPressRequest(int32_t kind, float value, int32_t button) {
    if (CActionPress* p = CActionPress::Live()) p->AddRequest(kind, value, button);
}

void ClearPressSlots() {
    if (CActionPress* p = CActionPress::Live()) p->ClearSlots();
}

// ---- the guide arrow

CActionArrow::CActionArrow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    s_live = this;
}

CActionArrow::~CActionArrow() {
    if (s_live == this) s_live = nullptr;
}

void CActionArrow::Draw() {
    // Further draws in the same frame do nothing until Update clears the flag.
    if (m_drawn) return;
    for (const ArrowRequest& r : m_requests) {
        float x = 0.0f, y = 0.0f;
        // A point that cannot be projected loses only its own arrow; its request is still used up
        // by the clear below.
        if (!Brix::project_to_layout(Brix::vec4{r.position[0], r.position[1], r.position[2], 1.0f}, &x, &y)) continue;
        CSprite arrow;
        // Lift and size both follow the scale: at 1.0 the arrow is 32 across and 24 above its
        // point, at 0.5 it is 16 across and 12 above.
        arrow.SetPosition(x, y - hud_prompt::kArrowLift * r.scale, hud_prompt::kArrowPriority);
        arrow.SetSize(hud_prompt::kGlyphSize * r.scale, hud_prompt::kGlyphSize * r.scale);
        // The strong style is opaque; a talk indicator shows as strong as the talk is.
        const float alpha = r.strong ? 1.0f : r.strength;
        // Alpha goes in the top byte over white: a strength of 0.5 gives 127.5, rounded to 128, so
        // 0x80FFFFFF. The strength must lie in 0 to 1 to fit the byte.
        arrow.SetColor(static_cast<uint32_t>(std::lround(alpha * 255.0f)) << 24 | 0xFFFFFFu);
        arrow.Draw();
        m_drawn = true;
    }
    m_requests.clear();
}

namespace {
namespace hud_arrow {
// Without a manager every request is stamped 0 and matches the current frame, so Update drops none
// and Draw uses them up.
uint32_t CurrentFrame() { return g_pActionManager != nullptr ? g_pActionManager->m_totalFrameCounter : 0; }
}  // namespace hud_arrow
}  // namespace

void CActionArrow::Update() {
    // The arrow updates after the talk trigger and the fighters that ask for arrows, so only what an earlier
    // frame left undrawn goes.
    const uint32_t frame = hud_arrow::CurrentFrame();
    std::erase_if(m_requests, [frame](const ArrowRequest& r) { return r.frame != frame; });
    m_drawn = false;
    m_talkServed = false;
    m_guideShown = false;
}

void CActionArrow::ShowArrow(int32_t kind, const float* position, bool strong, float scale) {
    ArrowRequest r;
    r.kind = kind;
    // A null position stands for the origin.
    for (int i = 0; i < 3; ++i) r.position[i] = position != nullptr ? position[i] : 0.0f;
    r.strong = strong;
    r.scale = scale;
    r.frame = hud_arrow::CurrentFrame();
    m_requests.push_back(r);
}

void ShowTalkIndicator(int32_t kind, const float* personPosition, float strength, int32_t value) {
    CActionArrow* a = CActionArrow::Live();
    if (a == nullptr) return;
    a->ShowArrow(kind, personPosition, false, 1.0f);
    // ShowArrow has just appended this request, so the list is not empty and its last entry is the
    // right one. The reference holds only until the list changes again.
    ArrowRequest& r = const_cast<ArrowRequest&>(a->FrameRequests().back());
    // Clamped because Draw turns it into an alpha byte; 1.4 becomes 1.
    r.strength = strength < 0.0f ? 0.0f : (strength > 1.0f ? 1.0f : strength);
    r.value = value;
}

// ---- the first-person cursor

CActionFirstPersonCursor::CActionFirstPersonCursor(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {}

CActionFirstPersonCursor::~CActionFirstPersonCursor() { delete m_layout; }

void CActionFirstPersonCursor::Apply() {
    // The change stays pending until the layout is ready, and Update tries again. A Show followed
    // by a Hide during loading therefore plays only the hide animation.
    if (!m_dirty || !HudLayoutReady(m_layout)) return;
    m_dirty = false;
    for (int32_t i = 0; i < m_layout->GetObjCount(); ++i) {
        CSEObj* o = m_layout->GetObj(i);
        if (m_shown) {
            o->Restart(0);
            o->SetAnim(hud_prompt::kCursorShowAnim, 0);
        } else {
            // Hiding switches the animation without a Restart and stops at its end.
            o->SetAnim(hud_prompt::kCursorHideAnim, kCseAnimStopAtEnd);
        }
    }
}

void CActionFirstPersonCursor::Show() {
    if (m_layout == nullptr) m_layout = OpenHudLayout(kHudCursorLayout);
    m_shown = true;
    m_dirty = true;
    Apply();
}

void CActionFirstPersonCursor::Hide() {
    m_shown = false;
    m_dirty = true;
    Apply();
}

// Clearing the pending flag leaves Update nothing to apply; the next Show opens a new layout.
void CActionFirstPersonCursor::Close() {
    delete m_layout;
    m_layout = nullptr;
    m_shown = false;
    m_dirty = false;
}

void CActionFirstPersonCursor::Update() { Apply(); }
