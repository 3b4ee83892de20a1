/*
 * Drives the title's logo, press-start prompt and menus as layout objects and prints their texts
 * through the global font. Update steps the current state; WaitLayouts polls both layouts until
 * they are set up, and methods that need layout objects return early before then. BuildMenu
 * creates the plates and cursor objects, AddCaption adds texts matched to them by index, and Draw
 * places them again each frame on the nodes of a frame object chosen by the plate count. ClearMenu
 * has to run between two menus because BuildMenu appends. Text pointers are stored, not copied, so
 * the strings must outlive their display.
 */
#include "src/action/action_title_cse.h"

#include "src/action/action_common_popup.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/render_target/render_target.h"

namespace {
namespace title_cse {

constexpr int32_t kLogoObject = 0;
constexpr int32_t kPressStartObject = 1;
constexpr uint32_t kLogoHiddenNode = 0x601;
constexpr int32_t kMenuFrame = 0;
constexpr int32_t kPopupFramePart = 1;
constexpr int32_t kMenuPanel = 2;
constexpr int32_t kDescriptionPanel = 3;
constexpr int32_t kSubMenuFrame = 4;
constexpr int32_t kSubRowTemplate = 5;
constexpr uint32_t kHelpNode = 0x30004;
constexpr uint32_t kHeadingNode = 0x4000C;
constexpr uint32_t kSubAlphaNode = 0x40000;
constexpr uint16_t kLogoPriority = 0xFFFF;
constexpr uint16_t kFramePriority = 0xF000;
constexpr uint32_t kPlatePriority = 0x9000;
constexpr uint32_t kCursorPriority = 0x7000;
constexpr float kTextPriority = 16384.0f;
constexpr int32_t kCaptionAlign = 18;
constexpr int32_t kCaptionSize = 36;
constexpr uint32_t kAnimOpenOptions = 0x40;
constexpr uint32_t kAnimStopAtEnd = 0x10;
// These are the cursor templates (14, 15, 16, 22) and plate templates (11, 12, 13) that
// TitleMenuTemplatesFor returns. A template added there needs an entry here to get the same manual
// update setting.
constexpr int32_t kManualTemplates[] = {14, 15, 16, 22, 11, 12, 13};
constexpr int32_t kFrameByCount[11] = {8, 8, 10, 8, 7, 17, 18, 6, 9, 20, 21};  // index n; 0 unused

// The sub-menu's row and caption nodes of object 4 for S rows (S = 1-4).
constexpr int32_t kSubRowNodes[5][4] = {{}, {18}, {13, 14}, {17, 18, 19}, {23, 24, 25, 26}};
// Indexed like kSubRowNodes, so row and caption pair up: with S = 3, entry 1 has its row on node
// 18 and its caption on node 21.
constexpr int32_t kSubCaptionNodes[5][4] = {{}, {21}, {15, 16}, {20, 21, 22}, {27, 28, 29, 30}};

// The object number goes in the high 16 bits and the node in the low 16, so Key(4, 18) is 0x40012.
uint32_t Key(int32_t object, int32_t node) { return static_cast<uint32_t>(object) << 16 | static_cast<uint32_t>(node); }

void Place(CSEObj* o, const float* at) {
    o->SetTransform(at[0], at[1], 1.0f, 1.0f);
    o->ApplyTransform();
}

}  // namespace title_cse
}  // namespace

// Attaches the output floats to the node, then evaluates the state so that they get filled in. An
// x still at the -1.0e30 marker means that nothing wrote to it. On a null state at is left
// untouched, so callers must not read it after a false result.
bool TitleNodePosition(CSEPlayState* s, uint32_t node, float* at) {
    if (s == nullptr) return false;
    at[0] = at[1] = -1.0e30f;
    s->AttachNodePosition(node, at, 1);
    s->Evaluate();
    return at[0] != -1.0e30f;
}

uint32_t TitleNodeAlpha(CSEPlayState* s, uint32_t node) {
    if (s == nullptr) return 0;
    // Zeroed first, so a node that writes nothing reads as alpha 0 and the text that uses it is
    // invisible.
    CSENodeState st{};
    s->AttachNodeState(node, &st, 1);
    s->Evaluate();
    return st.alpha;
}

void TitlePlayObj(CSEPlayState* s, int32_t anim, uint32_t options) {
    if (s == nullptr) return;
    s->m_flags &= ~kCseHeld;
    s->SetHidden(0);
    s->SetAnim(anim, options);
}

void TitleOpenObj(CSEPlayState* s) {
    // TitlePlayObj has its own null check, but the SetNextAnim call below needs this one.
    if (s == nullptr) return;
    TitlePlayObj(s, 0, title_cse::kAnimOpenOptions);
    s->SetNextAnim(1, title_cse::kAnimOpenOptions);
}

void TitleCloseObj(CSEPlayState* s) { TitlePlayObj(s, 2, title_cse::kAnimOpenOptions); }

// Draw calls this again with the plate count to find the caption alpha node, so the result must
// depend on n alone. For example, n = 8 gives plate 13, alpha node 0xD0000 (object 13, node 0) and
// cursor 16.
TitleMenuTemplates TitleMenuTemplatesFor(int32_t n) {
    if (n == 7) return {12, 0xC0000, 15};
    if (n == 8) return {13, 0xD0000, 16};
    if (n >= 9) return {13, 0xD0000, 22};
    return {11, 0xB0000, 14};  // 1 to 6, and any count outside the ranges
}

int32_t TitleMenuFrameObject(int32_t n) { return n >= 1 && n <= 10 ? title_cse::kFrameByCount[n] : -1; }

// Rows count from 1. Row 1 of a 4-entry menu is node 1 of object 7, or 0x70001. A single entry
// uses node 2 of object 8, the middle one of the three nodes that a 3-entry menu uses there. A
// count without a frame gives 0.
uint32_t TitleMenuRowNode(int32_t n, int32_t r) {
    if (n == 1) return title_cse::Key(8, 2);
    const int32_t frame = TitleMenuFrameObject(n);
    return frame < 0 ? 0 : title_cse::Key(frame, r);
}

CTitleCse::CTitleCse() {
    m_logo = new CCSEObjAll("pjs_title", 0);
    m_select = new CCSEObjAll("pjs_title_sel", 1);
    m_slot.owner = this;
    m_slot.Switch(&CTitleCse::WaitLayouts);
}

// The instances go first, while the m_select layout whose slot they were created with still
// exists.
CTitleCse::~CTitleCse() {
    DeleteObjects(m_subItems, m_subItemCount);
    DeleteObjects(m_cursors, m_cursorCount);
    DeleteObjects(m_plates, m_plateCount);
    delete m_logo;
    m_logo = nullptr;
    delete m_select;
    m_select = nullptr;
}

CSEPlayState* CTitleCse::SelectObj(int32_t n) const { return m_select != nullptr ? m_select->GetObj(n) : nullptr; }
CSEPlayState* CTitleCse::LogoObj(int32_t n) const { return m_logo != nullptr ? m_logo->GetObj(n) : nullptr; }

// Resets the caller's count as well, so deleting the same list twice is harmless and the next
// build starts at index 0.
void CTitleCse::DeleteObjects(CSEObj** list, int32_t& count) {
    for (int32_t i = 0; i < count; ++i) {
        delete list[i];
        list[i] = nullptr;
    }
    count = 0;
}

// Dereferences m_select without a check, so callers test IsReady first. The caller owns the new
// object and releases it through DeleteObjects.
CSEObj* CTitleCse::MakeInstance(int32_t templateObject, uint32_t priority) const {
    auto* o = new CSEObj(m_select->GetSlot(), templateObject, 1);
    o->SetTextureOverride(CseGetCommonTextureId());
    o->m_priority = static_cast<uint16_t>(priority);
    return o;
}

void CTitleCse::Update() {
    m_slot.Step();
    if (m_buttonGuide != 0) {
        CSpriteCommand guide;
        guide.SetParam(0, 22);
        guide.SetParam(1, 15);
        guide.Submit();
    }
}

// Runs on each Update until both layouts are set up. The one that finishes first has its block run
// again whenever its Setup returns 1 during the wait for the other, so these blocks must stay
// repeatable. One-time work belongs in PrepareLayouts.
void CTitleCse::WaitLayouts() {
    if (m_logo != nullptr && m_logo->Setup(0) == 1) {
        for (int32_t i = 0; i < m_logo->GetObjCount(); ++i) m_logo->GetObj(i)->SetHidden(0);
        if (CSEPlayState* logo = LogoObj(title_cse::kLogoObject)) logo->SetNodeHidden(title_cse::kLogoHiddenNode, 1);
        m_readiness |= kReadyLogo;
    }
    if (m_select != nullptr && m_select->Setup(0) == 1) {
        for (int32_t i = 0; i < m_select->GetObjCount(); ++i) m_select->GetObj(i)->SetHidden(0);
        if (CSEPlayState* frame = SelectObj(title_cse::kMenuFrame)) frame->Stop();
        m_readiness |= kReadySelect;
    }
    if (IsReady()) {
        PrepareLayouts();
        m_slot.Switch(nullptr);
    }
}

// Called once, after both ready bits are set, which is why neither layout pointer is tested here.
void CTitleCse::PrepareLayouts() {
    for (int32_t i = 0; i < m_logo->GetObjCount(); ++i) m_logo->GetObj(i)->m_priority = title_cse::kLogoPriority;
    if (CSEPlayState* frame = SelectObj(title_cse::kMenuFrame)) frame->m_priority = title_cse::kFramePriority;
    const int32_t common = CseGetCommonTextureId();
    for (int32_t i = 0; i < m_select->GetObjCount(); ++i) m_select->GetObj(i)->SetTextureOverride(common);
    for (int32_t t : title_cse::kManualTemplates)
        if (CSEPlayState* s = SelectObj(t)) s->SetManualUpdate(1);
}

// Waits for the logo's current animation to reach its end, then starts the prompt with animation 1
// and queues 2, the one IsPressStartLooping looks for. Switching to no state keeps the prompt from
// being restarted on the next Update.
void CTitleCse::WaitLogoEnd() {
    if (!IsReady()) return;
    CSEPlayState* logo = LogoObj(title_cse::kLogoObject);
    if (logo == nullptr || logo->m_record == nullptr) return;
    if (logo->m_time < static_cast<float>(logo->m_record->GetAnimEnd(logo->m_animIndex))) return;
    if (CSEPlayState* prompt = LogoObj(title_cse::kPressStartObject)) {
        TitlePlayObj(prompt, 1, 0);
        prompt->SetNextAnim(2, 0);
    }
    m_slot.Switch(nullptr);
}

bool CTitleCse::IsPressStartLooping() const {
    const CSEPlayState* prompt = LogoObj(title_cse::kPressStartObject);
    return prompt != nullptr && prompt->IsPlaying() && prompt->m_animId == 2;
}

// Returns 0 and changes nothing while the prompt is still in its opening animation 1, so a press
// that comes too early is not accepted. A return of 1 means that animation 3 has started.
int32_t CTitleCse::PlayPressStartDecide() {
    if (!IsReady() || !IsPressStartLooping()) return 0;
    TitlePlayObj(LogoObj(title_cse::kPressStartObject), 3, title_cse::kAnimStopAtEnd);
    return 1;
}

// Tests just the playing bit, not which animation ran, so the answer is meaningful after
// PlayPressStartDecide has returned 1.
bool CTitleCse::IsPressStartDone() const {
    const CSEPlayState* prompt = LogoObj(title_cse::kPressStartObject);
    return IsReady() && prompt != nullptr && (prompt->m_flags & kCsePlaying) == 0;
}

void CTitleCse::StopPressStart() {
    if (!IsReady()) return;
    if (CSEPlayState* prompt = LogoObj(title_cse::kPressStartObject)) prompt->Stop();
}

void CTitleCse::StartLogo() {
    if (!IsReady()) return;
    TitlePlayObj(LogoObj(title_cse::kLogoObject), 0, 0);
    m_slot.Switch(&CTitleCse::WaitLogoEnd);
}

// Starts animation 0 and moves its time straight to the end.
void CTitleCse::ShowLogoAtOnce() {
    if (!IsReady()) return;
    CSEPlayState* logo = LogoObj(title_cse::kLogoObject);
    TitlePlayObj(logo, 0, 0);
    if (logo != nullptr && logo->m_record != nullptr)
        logo->m_time = static_cast<float>(logo->m_record->GetAnimEnd(logo->m_animIndex));
    // Drops a pending WaitLogoEnd, so the prompt does not appear by itself. RestartPressStart
    // brings it in later, at once if the logo is already at its end.
    m_slot.Switch(nullptr);
}

void CTitleCse::RestartPressStart() { m_slot.Switch(&CTitleCse::WaitLogoEnd); }

// Adds n plates and n cursor objects to those already present. Without a ClearMenu in between, two
// calls with 4 would leave 8 plates, and Draw would then use the frame for 8 entries.
void CTitleCse::BuildMenu(int32_t n, int32_t cursor, int32_t /*unused*/) {
    if (!IsReady()) return;
    // Clamped before the templates are chosen, so that they match the number of plates that can be
    // created.
    if (n > kTitleMenuCapacity) n = kTitleMenuCapacity;
    const TitleMenuTemplates t = TitleMenuTemplatesFor(n);
    for (int32_t i = 0; i < n && m_plateCount < kTitleMenuCapacity; ++i)
        m_plates[m_plateCount++] = MakeInstance(t.plate, title_cse::kPlatePriority);
    for (int32_t i = 0; i < n && m_cursorCount < kTitleMenuCapacity; ++i)
        m_cursors[m_cursorCount++] = MakeInstance(t.cursor, title_cse::kCursorPriority);
    m_cursor = cursor;
    // An out-of-range cursor gives null here, and the menu then opens with no row highlighted.
    if (CSEObj* c = GetCursorObj(m_cursor)) {
        TitlePlayObj(c, 6, 0);
        c->SetNextAnim(7, 0);
    }
    for (int32_t i = 0; i < m_plateCount; ++i) TitleOpenObj(m_plates[i]);
}

// Plays 5 on the row being left, then 6 followed by 7 on the new one. An index outside the menu is
// stored too, which leaves no row highlighted until the next move.
void CTitleCse::MoveCursor(int32_t i) {
    if (m_cursorCount == 0) return;
    TitlePlayObj(GetCursorObj(m_cursor), 5, 0);
    m_cursor = i;
    if (CSEObj* c = GetCursorObj(m_cursor)) {
        TitlePlayObj(c, 6, 0);
        c->SetNextAnim(7, 0);
    }
}

void CTitleCse::PlayItemDecide() {
    if (!IsReady() || m_cursorCount == 0) return;
    if (CSEObj* c = GetCursorObj(m_cursor)) c->SetAnim(4, 0);
}

// Deletes the row objects but leaves m_cursor, the heading and the sub-menu lists alone, as those
// have their own calls.
void CTitleCse::ClearMenu() {
    if (!IsReady()) return;
    DeleteObjects(m_plates, m_plateCount);
    DeleteObjects(m_cursors, m_cursorCount);
    m_captionCount = 0;
    m_helpText = nullptr;
}

// The caption's index is its row, so captions must be added in row order. A null text still takes
// up a row, which Draw leaves blank. Captions past the tenth are dropped.
void CTitleCse::AddCaption(const char* text, uint32_t colour) {
    if (m_captionCount < kTitleMenuCapacity) m_captions[m_captionCount++] = {colour, text};
}

void CTitleCse::AddSubCaption(const char* text) {
    if (m_subCaptionCount < kTitleMenuCapacity) m_subCaptions[m_subCaptionCount++] = {0xFFFFFFFFu, text};
}

void CTitleCse::OpenMenuFrame() {
    if (!IsReady()) return;
    TitleOpenObj(SelectObj(title_cse::kMenuFrame));
    CSEPlayState* part = SelectObj(title_cse::kPopupFramePart);
    TitleOpenObj(part);
    // Has to follow TitleOpenObj, which shows the object and would undo the hiding.
    if (part != nullptr && g_blockingPopupFlag != 0) part->SetHidden(1);
}

void CTitleCse::StopMenuFrame() {
    if (!IsReady()) return;
    if (CSEPlayState* frame = SelectObj(title_cse::kMenuFrame)) frame->Stop();
    if (CSEPlayState* part = SelectObj(title_cse::kPopupFramePart)) {
        part->Stop();
        part->SetHidden(g_blockingPopupFlag != 0 ? 1 : 0);
    }
}

void CTitleCse::OpenMenuPanels() {
    if (!IsReady()) return;
    TitleOpenObj(SelectObj(title_cse::kMenuPanel));
    TitleOpenObj(SelectObj(title_cse::kDescriptionPanel));
}

void CTitleCse::CloseMenuPanels() {
    if (!IsReady()) return;
    TitleCloseObj(SelectObj(title_cse::kDescriptionPanel));
    CloseMenuPanel();
}

void CTitleCse::OpenMenuPanel() {
    if (IsReady()) TitleOpenObj(SelectObj(title_cse::kMenuPanel));
}

void CTitleCse::CloseMenuPanel() {
    if (IsReady()) TitleCloseObj(SelectObj(title_cse::kMenuPanel));
}

// Appends like BuildMenu, so DeleteSubItems comes before the next sub-menu. Draw places the rows
// for up to 4 items.
void CTitleCse::CreateSubItems(int32_t n) {
    if (!IsReady()) return;
    for (int32_t i = 0; i < n && m_subItemCount < kTitleMenuCapacity; ++i)
        m_subItems[m_subItemCount++] = MakeInstance(title_cse::kSubRowTemplate, title_cse::kCursorPriority);
}

void CTitleCse::DeleteSubItems() { DeleteObjects(m_subItems, m_subItemCount); }

void CTitleCse::SelectSubItem(int32_t i) {
    // The old index is range-checked because it can outlive the items it pointed to once
    // DeleteSubItems has run.
    if (m_subCursor >= 0 && m_subCursor < m_subItemCount) TitlePlayObj(m_subItems[m_subCursor], 5, 0);
    m_subCursor = i;
    TitleOpenObj(GetSubItem(m_subCursor));
}

void CTitleCse::PlaySubItemDecide() {
    CSEObj* item = GetSubItem(m_subCursor);
    if (item == nullptr) return;
    item->SetTextureOverride(CseGetCommonTextureId());
    TitlePlayObj(item, 4, title_cse::kAnimOpenOptions);
}

void CTitleCse::OpenSubMenu() {
    if (IsReady()) TitleOpenObj(SelectObj(title_cse::kSubMenuFrame));
    TitleOpenObj(GetSubItem(m_subCursor));
}

// Plays the closing animations but keeps the row objects, which stay until DeleteSubItems.
void CTitleCse::CloseSubMenu() {
    TitlePlayObj(GetSubItem(m_subCursor), 5, 0);
    if (IsReady()) TitleCloseObj(SelectObj(title_cse::kSubMenuFrame));
}

// Row instances are separate from the layout's own objects, so each list needs its own pass.
// Instances made afterwards start with the common texture again.
void CTitleCse::SetTextureOverrideAll(int32_t value) {
    if (!IsReady()) return;
    for (int32_t i = 0; i < m_select->GetObjCount(); ++i) m_select->GetObj(i)->SetTextureOverride(value);
    for (int32_t i = 0; i < m_plateCount; ++i) m_plates[i]->SetTextureOverride(value);
    for (int32_t i = 0; i < m_cursorCount; ++i) m_cursors[i]->SetTextureOverride(value);
    for (int32_t i = 0; i < m_subItemCount; ++i) m_subItems[i]->SetTextureOverride(value);
}

void CTitleCse::SetupHelpFont() {
    if (!IsReady()) return;
    if (CSEObj* panel = m_select->GetObj(title_cse::kDescriptionPanel)) panel->SetupFontFromNode(title_cse::kHelpNode, 0);
}

void CTitleCse::Draw() {
    using namespace title_cse;
    if (IsReady()) {
        if (CSEPlayState* part = SelectObj(kPopupFramePart)) part->SetHidden(g_blockingPopupFlag != 0 ? 1 : 0);
        const int32_t n = m_plateCount;
        const int32_t frameObject = TitleMenuFrameObject(n);
        CSEPlayState* frame = SelectObj(n == 1 ? 8 : frameObject);
        float rows[kTitleMenuCapacity][2] = {};
        bool placed[kTitleMenuCapacity] = {};
        // A row whose node gives no position keeps placed[r] false, so neither its plate is moved
        // nor its caption printed.
        for (int32_t r = 0; r < n; ++r) {
            placed[r] = TitleNodePosition(frame, TitleMenuRowNode(n, r + 1), rows[r]);
            if (placed[r]) Place(m_plates[r], rows[r]);
        }
        // Placed by the cursor count and its own node lookup, independent of the plate loop above.
        // Index 0 maps to row 1.
        if (CSEObj* c = GetCursorObj(m_cursor)) {
            const int32_t cn = m_cursorCount;
            float at[2];
            if (TitleNodePosition(SelectObj(cn == 1 ? 8 : TitleMenuFrameObject(cn)), TitleMenuRowNode(cn, m_cursor + 1), at))
                Place(c, at);
        }
        CSEPlayState* sub = SelectObj(kSubMenuFrame);
        const int32_t s = m_subItemCount;
        // The bound on s keeps the lookup inside the node table, which has entries for up to 4
        // rows.
        for (int32_t i = 0; i < s && s <= kTitleSubMenuRows; ++i) {
            float at[2];
            if (TitleNodePosition(sub, Key(kSubMenuFrame, kSubRowNodes[s][i]), at)) Place(m_subItems[i], at);
        }

        CFont* font = g_pFont;
        if (font != nullptr) {
            const uint32_t alphaNode = TitleMenuTemplatesFor(n).captionAlphaNode;
            for (int32_t r = 0; r < n && r < m_captionCount; ++r) {
                if (m_captions[r].text == nullptr || !placed[r]) continue;
                font->ResetDrawState();
                // Read from the plate instance itself, so each caption fades along with its own
                // plate.
                const uint32_t alpha = TitleNodeAlpha(m_plates[r], alphaNode);
                font->m_x = static_cast<int32_t>(rows[r][0]);
                font->m_y = static_cast<int32_t>(rows[r][1]);
                font->m_align = kCaptionAlign;
                font->SetSize(kCaptionSize);
                font->m_scaleX = font->m_scaleY = 1.0f;
                // Replaces the top byte with the plate's alpha: colour 0xFFFFFFFF at alpha 128
                // becomes 0x80FFFFFF.
                font->m_colour = (m_captions[r].colour & 0x00FFFFFFu) | alpha << 24;
                font->m_alpha = static_cast<int32_t>(alpha);
                font->m_z = kTextPriority;
                font->Printf("%s", m_captions[r].text);
            }
            auto* subFrame = dynamic_cast<CSEObj*>(sub);
            const uint32_t subAlpha = TitleNodeAlpha(sub, kSubAlphaNode);
            if (m_heading != nullptr && subFrame != nullptr) {
                font->m_z = kTextPriority;
                subFrame->SetupFontFromNode(kHeadingNode, 0);
                // The colour part comes from the font as it stands after SetupFontFromNode, so the
                // alpha has to be merged in after that call.
                font->m_colour = (font->m_colour & 0x00FFFFFFu) | subAlpha << 24;
                font->m_alpha = static_cast<int32_t>(subAlpha);
                font->Printf("%s", m_heading);
            }
            const int32_t sc = m_subCaptionCount;
            // The caption count picks the node set here, while the row count picks it above, so
            // both must be equal for the texts to sit on their rows.
            for (int32_t i = 0; subFrame != nullptr && sc <= kTitleSubMenuRows && i < sc; ++i) {
                if (m_subCaptions[i].text == nullptr) continue;
                font->m_z = kTextPriority;
                subFrame->SetupFontFromNode(Key(kSubMenuFrame, kSubCaptionNodes[sc][i]), 0);
                font->m_alpha = static_cast<int32_t>(subAlpha);
                font->Printf("%s", m_subCaptions[i].text);
            }
            if (m_helpText != nullptr) {
                if (CSEObj* panel = m_select->GetObj(kDescriptionPanel)) {
                    font->m_z = kTextPriority;
                    panel->SetupFontFromNode(kHelpNode, 0);
                    font->Printf("%s", m_helpText);
                }
            }
        }
    }
    // Outside the ready check, so this full-size sprite is drawn even while the layouts are still
    // being set up.
    CSprite screen;
    screen.Reset();
    screen.SetSize(CRenderTarget::GetWidth(2), CRenderTarget::GetHeight(2));
    screen.SetPosition(0.0f, 0.0f, 0xFFFF);
    screen.SetUvMode(0);
    screen.SetColor(0xFFFFFFFFu);
    screen.Draw();
}
