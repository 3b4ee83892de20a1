// The options page's layout "pjs_option" and the calibration picture it waits for; the cursor, the value
// arrows, the edit frame and the slider bars that follow the rows; and the drawing of the slots, the top
// menu, the gameplay and audio pages, the help line, the scroll bar and the loading cover.
#include <cstdint>
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/input/input_keyboard.h"
#include "port/graphics_settings.h"
#include "src/action/action_pause.h"
#include "src/action/action_title.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/pause/pause_layout.h"
#include "src/pause/pause_option.h"
#include "src/render_target/render_target.h"
#include "src/string_tbl/text_tables.h"

namespace pause_option_layout {

constexpr const char* kLayoutName = "pjs_option";
constexpr const char* kCalibrationPicturePath = "data/2d/picture/2d_cf_calibration.dds";
constexpr uint16_t kShownPriority = 0x7000;
constexpr int32_t kAnimShow = 0, kAnimHide = 2;
// The edit frame's animations on entering and leaving an edit, and the cursor's.
constexpr int32_t kFrameAnimEnter = 3, kFrameAnimLeave = 1;
constexpr int32_t kCursorAnimEnter = 0, kCursorAnimLeave = 2;
// The slider bars' animation whose time is the knob position (16 at the left end, 0 at the right).
constexpr int32_t kSliderKnobAnim = 3;
// Five bar parts serve nine sliders, so a part is shared: part 4 carries sliders 1, 4 and 7. Two
// sliders with the same part can't be on screen together, because the later placement would move
// the one bar. The audio sliders 3 to 6 use parts 6, 4, 5 and 7, which are all different.
constexpr int32_t kSliderParts[5] = {2, 4, 5, 6, 7};
// The part of each slider (0 brightness, 1 controller, 2 mouse, 3 master, 4 BGM, 5 effects, 6 cut-scenes,
// 7 render scale, 8 sharpening level).
constexpr int32_t kSliderPart[9] = {2, 4, 5, 6, 4, 5, 7, 4, 2};
// The pause root's frame parts that open and close with the page.
constexpr int32_t kRootParts[2] = {0, 2};
constexpr uint32_t kRootShowFlag = kCseRunPaused;

constexpr uint32_t kScrollTopNode = 105, kScrollBottomNode = 106;
// Node 4 of the edit frame: hidden where a row takes no edit.
constexpr uint32_t kEditFrameNode = 4;
// The cursor part's value arrows.
constexpr uint32_t kLeftArrowNode = 1, kRightArrowNode = 2;
// The pause root's help text node (its part 2).
constexpr uint32_t kRootHelpNode = 4;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kCoverPriority = 8192;

// Guide texts of the button guide.
constexpr int32_t kGuideBack = 15, kGuideDecide = 22, kGuideSelect = 61, kGuideApply = 77, kGuideAdvanced = 78;
constexpr int32_t kGuideDefaults = 74, kGuideControlsDefaults = 75, kGuideResetAll = 76;

// Being loaded is not enough: the file's result must also be 1. A null file counts as not
// delivered, so this can be asked before the picture has been created.
bool Delivered(const CFileTexture* f) { return f != nullptr && f->IsLoaded() && f->result == 1; }

// The table holds the addresses of the text pointers, and the chosen one is read on each call, so
// the label follows the current value of the global. A row outside 0 to 6 gives null before the
// table is touched.
const char* TopMenuLabel(int32_t row) {
    const char* const* kLabels[7] = {&GraphicsCategoryText, &ControlsCategoryText, &GameplayCategoryText,
                                     &AudioCategoryText,    &LoadText,             &ReturnToTitleText,
                                     &ReturnToDesktopText};
    return row >= 0 && row < 7 ? *kLabels[row] : nullptr;
}

const char* TopMenuHelp(int32_t row) {
    const char* const* kHelps[7] = {&GraphicsCategoryHelpText, &ControlsCategoryHelpText, &GameplayCategoryHelpText,
                                    &AudioCategoryHelpText,    &LoadHelpText,             &ReturnToTitleHelpText,
                                    &ReturnToDesktopHelpText};
    return row >= 0 && row < 7 ? *kHelps[row] : nullptr;
}

const char* AudioLabel(int32_t row) {
    const char* const* kLabels[4] = {&MasterVolumeText, &BgmVolumeText, &EffectsVolumeText, &CutsceneVolumeText};
    return row >= 0 && row < 4 ? *kLabels[row] : nullptr;
}

// Uses the same row order as AudioLabel; the two tables must be changed together or a row would
// show another row's help.
const char* AudioHelp(int32_t row) {
    const char* const* kHelps[4] = {&MasterVolumeHelpText, &BgmVolumeHelpText, &EffectsVolumeHelpText,
                                    &CutsceneVolumeHelpText};
    return row >= 0 && row < 4 ? *kHelps[row] : nullptr;
}

// The value text of a gameplay row (null for the number rows and for values without a text).
const char* GameplayValueText(int32_t row, int32_t value) {
    // Binds the row's value, so that each case names only its text table, the number of texts and
    // the value that the first text stands for.
    const auto pick = [value](const char* const* texts, int32_t count, int32_t first) {
        return pause_option::PickText(texts, count, value, first);
    };
    switch (row) {
        case 0:
        case 1:
        case 2:
        case 3: return pick(AxisDirectionTexts, 2, 0);
        case 4: return pick(MinimapOrientationTexts, 2, 0);
        case 5:
        case 6:
        case 9:
        case 10:
        case 12: return pick(AbsentPresentTexts, 2, 0);
        case 8: return pick(FontChoiceTexts, 3, 1);  // the first text names face 1
        case 11: return pick(PadIconChoiceTexts, 4, 0);
        case 15: return pick(CursorKindTexts, 2, 0);
        default: return nullptr;
    }
}

// Gameplay rows 7, 13 and 14 have no case in GameplayValueText, which would give null for them;
// the page prints their value as digits instead. A row that changes kind must be changed in both
// places.
bool IsNumberRow(int32_t page, int32_t row) {
    return page == pause_option::kPageAudio || (page == pause_option::kPageGameplay && (row == 7 || row == 13 || row == 14));
}

}  // namespace pause_option_layout

bool CPauseOption::IsPauseRootPresent() { return GetPauseRoot() != nullptr; }

// Each object is created only while its pointer is null, so repeated calls neither leak nor
// replace anything. The layout is not built yet on return: IsLayoutReady carries that on, and
// IsPictureReady tells when the picture has arrived.
void CPauseOption::CreateLayout() {
    using namespace pause_option_layout;
    if (m_layout == nullptr) m_layout = new CCSEObjAll(kLayoutName, 1);
    if (m_calibrationPicture == nullptr) {
        // The category push must be matched by the pop after the allocation, or later allocations
        // would be counted under the 2D category.
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
        m_calibrationPicture = new CFileTexture(kCalibrationPicturePath, vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
        vqd::heap_pop_category();
    }
}

// The pointers are nulled so that Part returns null from here on and CreateLayout can start
// afresh. Clearing the shown flag makes DrawBody return at its first test.
void CPauseOption::ReleaseLayout() {
    delete m_calibrationPicture;
    m_calibrationPicture = nullptr;
    delete m_layout;
    m_layout = nullptr;
    m_flags &= ~pause_option::kFlagShown;
}

// Gives null until the layout exists and is built, which is why callers test the result instead of
// tracking the loading state themselves.
CSEObj* CPauseOption::Part(int32_t n) const {
    return m_layout != nullptr && m_layout->IsBuilt() ? m_layout->GetObj(n) : nullptr;
}

// This does work as well as answering: each call on an unbuilt layout runs Setup again and then
// reports whether that finished it. It is meant to be polled until it returns true.
bool CPauseOption::IsLayoutReady() {
    if (m_layout == nullptr) return false;
    if (!m_layout->IsBuilt()) m_layout->Setup(0);
    return m_layout->IsBuilt();
}

// With no font object there is nothing to wait for, so that case counts as ready. Code that goes
// on to print must still test g_pFont itself, as DrawBody does.
bool CPauseOption::IsFontReady() { return g_pFont == nullptr || g_pFont->IsPageSetLoaded(0) != 0; }

bool CPauseOption::IsPictureReady() const { return pause_option_layout::Delivered(m_calibrationPicture); }

// Unhides every part of the page and starts its opening animation. The pause root's frame parts
// join in only when the page was opened inside the pause menu.
void CPauseOption::ShowLayout() {
    using namespace pause_option_layout;
    for (int32_t n = 0; n < kPartCount; ++n) {
        CSEObj* part = Part(n);
        if (part == nullptr) continue;
        part->SetHidden(0);
        part->m_priority = kShownPriority;
        part->SetAnim(kAnimShow, 0);
    }
    if ((m_flags & pause_option::kFlagInPauseMenu) != 0)
        if (CCSEObjAll* root = GetPauseRootLayout())
            for (int32_t n : kRootParts)
                if (CSEObj* part = root->GetObj(n)) {
                    part->SetHidden(0);
                    part->SetAnim(kAnimShow, kRootShowFlag);
                }
    // Must come after the loop above, which has just unhidden the slider bars along with the other
    // parts. RefreshParts brings back the bars that visible rows need.
    HideSliders();
}

// Starts the closing animations and leaves the parts unhidden, so that the closing can be seen.
// The shown flag is not touched here.
void CPauseOption::HideLayout() {
    using namespace pause_option_layout;
    for (int32_t n = 0; n < kPartCount; ++n)
        if (CSEObj* part = Part(n)) part->SetAnim(kAnimHide, kCseAnimStopAtEnd);
    if ((m_flags & pause_option::kFlagInPauseMenu) != 0)
        if (CCSEObjAll* root = GetPauseRootLayout())
            for (int32_t n : kRootParts)
                if (CSEObj* part = root->GetObj(n)) part->SetAnim(kAnimHide, kCseAnimStopAtEnd);
}

void CPauseOption::HideSliders() {
    for (int32_t n : pause_option_layout::kSliderParts)
        if (CSEObj* part = Part(n)) part->SetHidden(1);
}

namespace pause_option_layout {
// The option-block bytes of sliders 0-6 (7 and 8 are the graphics settings' render scale and sharpening).
constexpr int32_t kSliderBytes[7] = {7, 21, 22, 13, 3, 4, 14};
}  // namespace pause_option_layout

// Sliders 0 to 6 read one byte of the option block, while 7 and 8 ask the graphics settings; any
// other index gives 0. The const_cast is there only to call Block from a const method, and nothing
// is written through it.
int32_t CPauseOption::SliderCurrent(int32_t slider) const {
    const Brix::graphics_settings& g = *Brix::get_graphics_settings();
    if (slider >= 0 && slider < 7)
        return const_cast<CPauseOption*>(this)->Block()[pause_option_layout::kSliderBytes[slider]];
    if (slider == 7) return g.get_render_scale(true);
    if (slider == 8) return g.get_cas_sharpening_level(true);
    return 0;
}

// The counterpart of SliderCurrent, with the same split by index; an unknown slider is ignored.
// Block values are cut to one byte, so the caller must stay within 0 to 255: 256 would be stored
// as 0.
void CPauseOption::SetSliderValue(int32_t slider, int32_t value) {
    Brix::graphics_settings& g = *Brix::get_graphics_settings();
    if (slider >= 0 && slider < 7)
        Block()[pause_option_layout::kSliderBytes[slider]] = uint8_t(value);
    else if (slider == 7)
        g.set_render_scale(value, true);
    else if (slider == 8)
        g.set_cas_sharpening_level(value, true);
}

// Caches the knob position of all nine sliders. PlaceSlider reads only this cache, so after a
// value changes the bar stays where it was until this has run again.
void CPauseOption::ComputeKnobFrames() {
    for (int32_t s = 0; s < 9; ++s) m_knobFrames[s] = pause_option::KnobFrame(s, SliderCurrent(s));
}

bool CPauseOption::RowsNodePosition(uint32_t node, float* xy) const { return PauseNodePosition(Part(kPartRows), node, xy); }

// Maps a screen slot to a list entry. The first m_fixedRows slots don't scroll, the rest are
// shifted by m_scroll: with 2 fixed rows and a scroll of 3, slot 1 shows entry 1 and slot 2 shows
// entry 5. A slot beyond the visible rows, or an entry past the end of the list, gives -1.
int32_t CPauseOption::SlotEntry(int32_t slot) const {
    if (slot < 0 || slot >= VisibleRows()) return -1;
    const int32_t entry = slot < m_fixedRows ? slot : slot + m_scroll;
    return entry < TotalRows() ? entry : -1;
}

// Narrows SlotEntry to entries that have an element in m_rows, so a result of 0 or more is a valid
// index there. Otherwise it also hides the slot's row group, which keeps an empty row from
// showing. DrawBody unhides the groups again before each page is drawn.
int32_t CPauseOption::ShownEntry(int32_t slot) const {
    const int32_t entry = SlotEntry(slot);
    if (entry >= 0 && entry < m_rowCount) return entry;
    SetRowGroupHidden(slot, 1);
    return -1;
}

// Moves a bar to the cursor anchor of its row's slot. A slot out of view, or an anchor node
// without a position, hides the bar, so it can't stay at an old row.
void CPauseOption::PlaceSlider(int32_t part, int32_t slot, int32_t slider) {
    CSEObj* bar = Part(part);
    if (bar == nullptr) return;
    float at[2];
    if (slot < 0 || slot >= VisibleRows() || !RowsNodePosition(pause_option::CursorAnchorNode(slot), at)) {
        bar->SetHidden(1);
        return;
    }
    bar->SetHidden(0);
    bar->SetPosition(at[0], at[1]);
    // The animation is set only when another one is active, and before the time is written, so
    // that the cached knob position is what remains. The animation's time is used as a position
    // here, not played.
    if (bar->m_animId != pause_option_layout::kSliderKnobAnim) bar->SetAnim(pause_option_layout::kSliderKnobAnim, 0);
    bar->m_time = m_knobFrames[slider];
    bar->m_flags |= kCseHeld;
}

// Brings the cursor, slider bars, edit frame and arrows in line with the page state, then submits
// the button guide. It does nothing until the layout is built, so pending edit flags wait until
// then.
void CPauseOption::RefreshParts() {
    using namespace pause_option;
    using namespace pause_option_layout;
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    CSEObj* cursor = Part(kPartCursor);
    CSEObj* frame = Part(kPartEditFrame);
    float at[2];
    if (cursor != nullptr && RowsNodePosition(CursorAnchorNode(int32_t(m_cursor)), at)) cursor->SetPosition(at[0], at[1]);
    // The slider bars of the visible slider rows, each at its row's slot; the others hidden.
    HideSliders();
    if (m_page == kPageGameplay || m_page == kPageAudio || m_page == kPageAdvanced)
        for (int32_t slot = 0; slot < VisibleRows(); ++slot) {
            const int32_t entry = SlotEntry(slot);
            const OptionRowDesc* d = entry >= 0 ? RowDesc(entry) : nullptr;
            // Only rows with value kind 2 are looked up as sliders; -1 leaves the slot without a
            // bar.
            const int32_t slider = d != nullptr && d->valueKind == 2 ? SliderOf(d->target) : -1;
            if (slider >= 0) PlaceSlider(kSliderPart[slider], slot, slider);
        }
    // On the controls page, entries from m_rowCount on are binding rows with no element in m_rows.
    // They get neither the cursor's enter animation nor an update of the value arrows.
    const bool bindingRow = m_page == kPageControls && CursorRow() >= m_rowCount;
    // The enter and leave flags are one-shot requests: each is cleared once handled, so the
    // animation starts once instead of restarting on every refresh. If both are set, leave is
    // handled last and its animations stand.
    if ((m_flags & kFlagEnterEdit) != 0) {
        if (frame != nullptr) frame->SetAnim(kFrameAnimEnter, 0);
        if (cursor != nullptr && !bindingRow) cursor->SetAnim(kCursorAnimEnter, 0);
        m_flags &= ~kFlagEnterEdit;
    }
    if ((m_flags & kFlagLeaveEdit) != 0) {
        if (frame != nullptr) frame->SetAnim(kFrameAnimLeave, 0);
        if (cursor != nullptr) cursor->SetAnim(kCursorAnimLeave, 0);
        m_flags &= ~kFlagLeaveEdit;
    }
    if (cursor != nullptr && !bindingRow) {
        cursor->SetNodeHidden(kLeftArrowNode, m_leftArrowShown == 0 ? 1 : 0);
        cursor->SetNodeHidden(kRightArrowNode, m_rightArrowShown == 0 ? 1 : 0);
    }
    SubmitGuide();
}

// Builds the guide anew from the page, the cursor row and the edit state. The top menu fills only
// parameters 0 and 1; the other pages add the defaults text in 3, the display page also sets 2,
// and the controls page also sets 5.
void CPauseOption::SubmitGuide() const {
    using namespace pause_option;
    using namespace pause_option_layout;
    CSpriteCommand guide;
    // The cursor is checked against m_rowCount before m_rows is indexed, because it can stand
    // outside that array.
    const bool advancedRow = m_page == kPageDisplay && CursorRow() >= 0 && CursorRow() < m_rowCount &&
                             m_rows[CursorRow()] == kDisplayAdvancedRow;
    guide.SetParam(0, m_page == kPageTopMenu || m_editing != 0 || advancedRow ? kGuideDecide : kGuideSelect);
    guide.SetParam(1, m_page == kPageAdvanced ? kGuideAdvanced : kGuideBack);
    if (m_page == kPageDisplay) guide.SetParam(2, kGuideApply);
    if (m_page == kPageControls) {
        guide.SetParam(3, kGuideControlsDefaults);
        guide.SetParam(5, kGuideResetAll);
    } else if (m_page != kPageTopMenu) {
        guide.SetParam(3, kGuideDefaults);
    }
    guide.Submit();
}

// ---------------------------------------------------------------------------------- drawing

void CPauseOption::SetRowGroupHidden(int32_t slot, int32_t hidden) const {
    if (CSEObj* rows = Part(kPartRows)) rows->SetNodeHidden(pause_option::RowGroupNode(slot), hidden);
}

// Takes position and style from a layout node, then applies the overrides. A colour of 0 keeps the
// node's own colour, and a width of 0 turns squeezing off. Null text, a missing font or an unbuilt
// layout prints nothing.
void CPauseOption::PrintAtNode(uint32_t node, const char* text, float width, uint32_t colour, float priority,
                               int32_t drawMode) const {
    CSEObj* rows = Part(kPartRows);
    if (rows == nullptr || g_pFont == nullptr || text == nullptr) return;
    // Must come before the overrides below, which would otherwise be replaced by the node's
    // settings.
    rows->SetupFontFromNode(node, 0);
    g_pFont->m_z = priority;
    if (colour != 0) g_pFont->m_colour = colour;
    // A text wider than its column is squeezed horizontally, never widened.
    if (width > 0.0f) {
        const float w = g_pFont->GetTextWidth(text);
        // For a column of 200 and a text 250 wide, the horizontal scale is multiplied by 0.8. It
        // is multiplied rather than assigned so that the node's own scale still counts.
        if (w > width) g_pFont->m_scaleX *= width / w;
    }
    if (drawMode == 1)
        g_pFont->PrintfMode1("%s", text);
    else
        g_pFont->Printf("%s", text);
    g_pFont->ResetDrawState();
}

// The help line belongs to whichever screen hosts the page: the pause root's node if there is a
// pause root, otherwise the title action's own font setup. With neither host, nothing is drawn.
void CPauseOption::DrawHelp(const char* text) const {
    if (g_pFont == nullptr || pause_option::Bound(text) == nullptr) return;
    if (GetPauseRoot() != nullptr) {
        CCSEObjAll* layout = GetPauseRootLayout();
        CSEObj* help = layout != nullptr ? layout->GetObj(2) : nullptr;
        // A pause root whose layout or part is not there yet skips the line for this frame; it
        // does not fall back to the title screen.
        if (help == nullptr) return;
        help->SetupFontFromNode(pause_option_layout::kRootHelpNode, 0);
    } else if (auto* title = dynamic_cast<CActionTitle*>(GetActionById(kTitleActionId))) {
        title->SetupOptionsHelpFont();
    } else {
        return;
    }
    g_pFont->m_z = pause_option::kLabelPriority;
    const float w = g_pFont->GetTextWidth(text);
    if (w > m_helpWidth) g_pFont->m_scaleX *= m_helpWidth / w;
    g_pFont->Printf("%s", text);
    g_pFont->ResetDrawState();
}

// Draws one frame: row groups first, then the page, the capture popup, and last either the scroll
// bar or the loading cover. Nothing is drawn unless the page is shown, the layout is built and no
// frame skip is set.
void CPauseOption::DrawBody() {
    using namespace pause_option;
    using namespace pause_option_layout;
    if ((m_flags & kFlagShown) == 0 || m_skipFrame != 0 || m_layout == nullptr || !m_layout->IsBuilt()) return;
    // While the pause root changes tabs the page stops and hides; it shows again when the root comes back.
    if (CActionPauseRoot* root = GetPauseRoot(); root != nullptr && root->IsTabChanging()) {
        for (int32_t n = 0; n < kPartCount; ++n)
            if (CSEObj* part = Part(n)) part->Stop();
        // Keeps the in-pause-menu flag alone and drops all others, including the shown flag and
        // any pending edit request. Later calls then stop at the first test until the page is
        // shown again.
        m_flags &= kFlagInPauseMenu;
        return;
    }
    const bool advancedRow = m_page == kPageDisplay && CursorRow() >= 0 && CursorRow() < m_rowCount &&
                             m_rows[CursorRow()] == kDisplayAdvancedRow;
    // Resets all groups on each frame, so that a group hidden for an empty slot returns once
    // scrolling fills it. The top menu hides them all and prints at label nodes of its own.
    for (int32_t slot = 0; slot < kVisibleSlots; ++slot) SetRowGroupHidden(slot, m_page == kPageTopMenu ? 1 : 0);
    if (CSEObj* frame = Part(kPartEditFrame)) frame->SetNodeHidden(kEditFrameNode, m_page == kPageTopMenu || advancedRow ? 1 : 0);
    switch (m_page) {
        case kPageTopMenu: DrawTopMenu(); break;
        case kPageGameplay: DrawGameplayPage(); break;
        case kPageAudio: DrawAudioPage(); break;
        case kPageDisplay: DrawDisplayPage(); break;
        case kPageAdvanced: DrawAdvancedPage(); break;
        case kPageControls: DrawControlsPage(); break;
        default: break;
    }
    DrawCapturePopup();
    const bool fontReady = g_pFont != nullptr && IsFontReady();
    // The bar appears only when the list is longer than the view, which also keeps the divisions
    // by TotalRows away from zero.
    if (fontReady && TotalRows() > VisibleRows() && TotalRows() > 0) {
        // The bar between the two track nodes: the track in nine steps, the knob as long as the visible
        // share of the list and as far down as the scroll.
        float top[2], bottom[2];
        if (RowsNodePosition(kScrollTopNode, top) && RowsNodePosition(kScrollBottomNode, bottom)) {
            const float track = bottom[1] - top[1];
            const float step = track / float(kVisibleSlots);
            // With 9 of 18 rows visible on a track of 270, the step is 30 and the knob is 135
            // long. At scroll 9 it starts 135 below the top, so at the end of the list it just
            // touches the end of the track.
            const float length = step * float(kVisibleSlots) * float(VisibleRows()) / float(TotalRows());
            const float y = top[1] + track * float(m_scroll) / float(TotalRows());
            CSprite bar;
            bar.SetPosition(top[0], y, 0x6000);
            bar.SetSize(4.0f, length);
            bar.SetColor(kGrey);
            bar.Draw();
            ++m_scrollBarsDrawn;
        }
    } else if (g_pFont != nullptr && !fontReady && !IsCapturing()) {
        const RenderTargetDescriptor& screen = RenderTargetDescriptorOf(2);
        CSprite cover;
        cover.SetPosition(0.0f, 0.0f, kCoverPriority);
        cover.SetSize(screen.width, screen.height);
        cover.SetColor(0xFF000000u);
        if (m_inMinigame != 0)
            cover.DrawDirect();
        else
            cover.Draw();
        ++m_coversDrawn;
    }
}

// Entries without a row are simply skipped here, since DrawBody has already hidden all row groups
// for this page.
void CPauseOption::DrawTopMenu() {
    using namespace pause_option;
    using namespace pause_option_layout;
    for (int32_t slot = 0; slot < VisibleRows(); ++slot) {
        const int32_t entry = SlotEntry(slot);
        if (entry < 0 || entry >= m_rowCount) continue;
        const int32_t row = m_rows[entry];
        // Row 4 is the load entry, greyed while loading is disabled. Both colours are non-zero, so
        // they replace the node's own colour in PrintAtNode.
        const uint32_t colour = row == 4 && m_loadDisabled != 0 ? kGrey : kWhite;
        PrintAtNode(TopMenuLabelNode(slot), Bound(TopMenuLabel(row)), 0.0f, colour, kLabelPriority);
    }
    const int32_t c = CursorRow();
    if (c >= 0 && c < m_rowCount) DrawHelp(TopMenuHelp(m_rows[c]));
}

// Labels, values and help are looked up by the row id in m_rows, not by slot or entry, so they
// stay matched when the list scrolls or leaves rows out.
void CPauseOption::DrawGameplayPage() {
    using namespace pause_option;
    using namespace pause_option_layout;
    for (int32_t slot = 0; slot < kVisibleSlots; ++slot) {
        const int32_t entry = ShownEntry(slot);
        if (entry < 0) continue;
        const int32_t row = m_rows[entry];
        const OptionRowDesc& d = kGameplayRows[row];
        PrintAtNode(LabelNode(slot), Bound(ControlOptionNameTexts[row]), m_labelWidth, 0, kLabelPriority);
        // Read from the option block on every draw, so an edit shows at once without any cached
        // text to renew.
        const int32_t value = Block()[d.target];
        if (IsNumberRow(kPageGameplay, row)) {
            char number[16];
            std::snprintf(number, sizeof number, "%i", value);
            PrintAtNode(NumberNode(slot), number, 0.0f, 0, kLabelPriority);
        } else if (row == kGameplayIconRow && value > 0 && value < 4 && g_pFont != nullptr) {
            // The button row in the glyph set the value chooses (even while the keyboard is the active
            // device); the active set comes back afterwards.
            const OptionGlyphKindScope glyphs(kPadIconGlyphSets[value]);
            PrintAtNode(ValueNode(slot), Bound(PadIconChoiceTexts[value]), m_valueWidth, 0, kLabelPriority);
        } else {
            PrintAtNode(ValueNode(slot), Bound(GameplayValueText(row, value)), m_valueWidth, 0, kLabelPriority);
        }
    }
    const int32_t c = CursorRow();
    // The extra limit of 16 keeps a row id without a help text from reading past the table.
    if (c >= 0 && c < m_rowCount && m_rows[c] < 16) DrawHelp(ControlOptionHelpTexts[m_rows[c]]);
}

// Every audio row is a number row, so there is no value text to choose. The row id indexes
// kAudioRows unchecked, so on this page m_rows may hold only ids that table has.
void CPauseOption::DrawAudioPage() {
    using namespace pause_option;
    using namespace pause_option_layout;
    for (int32_t slot = 0; slot < kVisibleSlots; ++slot) {
        const int32_t entry = ShownEntry(slot);
        if (entry < 0) continue;
        const int32_t row = m_rows[entry];
        PrintAtNode(LabelNode(slot), Bound(AudioLabel(row)), m_labelWidth, 0, kLabelPriority);
        char number[16];
        std::snprintf(number, sizeof number, "%i", int32_t(Block()[kAudioRows[row].target]));
        PrintAtNode(NumberNode(slot), number, 0.0f, 0, kLabelPriority);
    }
    const int32_t c = CursorRow();
    if (c >= 0 && c < m_rowCount) DrawHelp(AudioHelp(m_rows[c]));
}
