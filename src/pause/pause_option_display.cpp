// The display and advanced graphics pages of the options screen: they edit the graphics settings' pending
// copy; display changes are applied with the apply button and kept or reverted through a countdown popup,
// advanced changes are applied when the page is left.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/text_encoding.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/post_process.h"
#include "port/graphics_settings.h"
#include "src/pause/pause_option.h"
#include "src/string_tbl/text_tables.h"

namespace pause_option_display {

using pause_option::PickText;

using Brix::graphics_settings;

// Every accessor on these pages goes through this reference. The pointer is dereferenced without a
// check, so the settings object has to exist before a page is built or drawn.
graphics_settings& Settings() { return *Brix::get_graphics_settings(); }

// The output entry of adapter 0, or null when the display information has none.
const Brix::display_output* Output(uint32_t output) {
    // The output id comes from the settings, so it may name a display that is not there;
    // has_output is asked before get_output. The returned pointer refers into the display
    // information and is not the caller's to free.
    Brix::display_info& info = get_display_info();
    if (info.has_output(0, output) == 0) return nullptr;
    return &info.get_output(0, output);
}

// Gives 0 when there is no adapter. GetDisplayRowLimits turns that into an upper limit of -1, so
// an output id of 0 already counts as being at the maximum.
uint32_t OutputCount() {
    const Brix::display_info& info = get_display_info();
    return info.adapters.count > 0 ? info.adapters.elements[0].outputs.count : 0;
}

bool CmaaAvailable() { return vqd::g_postfx.cmaa_ready != 0; }

// The range of an advanced row by its position (the capability rows lock to their one value).
void AdvancedRange(int32_t row, int32_t* lo, int32_t* hi) {
    // The table is indexed without a range check, so the row has to be one of the ids 0-9 that
    // BuildAdvancedRows stores.
    const OptionRowDesc& d = pause_option::kAdvancedRows[row];
    *lo = d.min;
    *hi = d.max;
    // The anti-aliasing values are 0 off, 1 FXAA and 2 CMAA; an upper limit of 1 takes CMAA out of
    // reach and leaves the other two.
    if (row == 5 && !CmaaAvailable()) *hi = 1;
    // With the upper limit pulled down to the lower one, a step up is refused from the lowest
    // value on.
    if ((row == 7 && Brix::cas_available == 0) || (row == 9 && Brix::AmbientOcclusionAvailable == 0)) *hi = *lo;
}

// Reads a setting by row id, from the pending copy or the applied one. EndDisplayEdit uses both:
// the applied value read here is what an undone row gets back in its pending copy.
int32_t AdvancedValue(int32_t row, bool pending) {
    graphics_settings& g = Settings();
    switch (row) {
        case 0: return g.is_tattoos_enabled(pending) ? 1 : 0;
        case 1: return g.get_texture_quality(pending);
        case 2: return g.get_texture_filtering(pending);
        case 3: return g.get_shadow_quality(pending);
        case 4: return g.get_geometry_quality(pending);
        case 5: return g.get_anti_aliasing_type(pending);
        case 6: return g.get_render_scale(pending);
        case 7: return g.get_cas_type(pending);
        case 8: return g.get_cas_sharpening_level(pending);
        case 9: return g.get_ssao_quality(pending);
        default: return 0;
    }
}

// The case numbers must match those of AdvancedValue, because StepAdvancedValue and EndDisplayEdit
// read a value there and write it back here under the same row id.
void SetAdvancedValue(int32_t row, int32_t value, bool pending) {
    graphics_settings& g = Settings();
    switch (row) {
        case 0: g.set_tattoos_enabled(value != 0, pending); break;
        case 1: g.set_texture_quality(value, pending); break;
        case 2: g.set_texture_filtering(value, pending); break;
        case 3: g.set_shadow_quality(value, pending); break;
        case 4: g.set_geometry_quality(value, pending); break;
        case 5: g.set_anti_aliasing_type(value, pending); break;
        case 6: g.set_render_scale(value, pending); break;
        case 7: g.set_cas_type(value, pending); break;
        case 8: g.set_cas_sharpening_level(value, pending); break;
        case 9: g.set_ssao_quality(value, pending); break;
        default: break;
    }
}

// The pending value of a display row edited through a settings key (codes 25, 26, 29, 30, 31).
int32_t DisplayKeyValue(int32_t code, bool pending) {
    // The codes are the targets in kDisplayRows. Codes 27 and 28 have no case because those rows
    // are positions in the resolution and refresh lists, and 32 has none because it is the entry
    // to the advanced page.
    graphics_settings& g = Settings();
    switch (code) {
        case 25: return g.get_output_id(pending);
        case 26: return g.get_window_mode(pending);
        case 29: return g.is_v_sync_on(pending) ? 1 : 0;
        case 30: return g.get_fps_mode(pending);
        case 31: return g.get_graphics_quality_level(pending);
        default: return 0;
    }
}

// Writes the pending copy in every case, so a step on the display page changes nothing applied
// until ApplyDisplaySettings commits it.
void SetDisplayKey(int32_t code, int32_t value) {
    graphics_settings& g = Settings();
    switch (code) {
        case 25: g.set_output_id(value, true); break;
        case 26: g.set_window_mode(value, true); break;
        case 29: g.set_v_sync(value == 1, true); break;
        case 30: g.set_fps_mode(value, true); break;
        case 31: g.set_graphics_quality_level(value, true); break;
        default: break;
    }
}

// The output's device name after its last backslash, as UTF-8 (the name fills at most its 32 units).
void DeviceName(const Brix::display_output& output, char* out, size_t size) {
    constexpr size_t kUnits = sizeof output.device_name / sizeof output.device_name[0];
    // One unit longer than the source field and zero-filled, so the copied name is terminated even
    // when the device name uses all its units.
    char16_t name[kUnits + 1] = {};
    size_t n = 0, start = 0;
    for (; n < kUnits && output.device_name[n] != 0; ++n)
        if (output.device_name[n] == u'\\') start = n + 1;
    // For "\\.\DISPLAY1" the last backslash is unit 3, so start is 4 and n is 12, and the eight
    // units of "DISPLAY1" are copied. A name without a backslash is copied whole.
    std::copy(output.device_name + start, output.device_name + n, name);
    vqd::utf16_to_utf8(out, int(size), name);
}

// The quality texts of the preset and shadow rows: low, medium, high, highest.
const char* QualityText(int32_t value) {
    const char* const texts[4] = {QualityLowText, QualityMediumText, QualityHighText, "超密度"};
    return PickText(texts, 4, value);
}

// The value text of a display row whose value is a text.
const char* DisplayValueText(int32_t row, int32_t value) {
    switch (row) {
        case 1: {
            const char* const texts[3] = {FullscreenText, WindowedText, BorderlessText};
            return PickText(texts, 3, value);
        }
        case 4: return PickText(OnOffTexts, 2, value);
        case 5: {
            const char* const texts[3] = {"30", "60", PadIconChoiceTexts[0]};
            return PickText(texts, 3, value);
        }
        // Level 4 is the custom preset, the value StepAdvancedValue sets; the levels below it
        // share the quality texts with the shadow row.
        case 6: return value == 4 ? CustomPresetText : QualityText(value);
        // The output, resolution and refresh rows end here, since DrawDisplayPage formats their
        // values itself.
        default: return nullptr;
    }
}

const char* AdvancedValueText(int32_t row, int32_t value) {
    switch (row) {
        case 0:
        case 7:
        case 9: return PickText(OnOffTexts, 2, value);
        // Texture quality has three steps. Without the test a value of 3 would be shown with the
        // fourth quality text, which belongs to the shadow and preset rows.
        case 1: return value < 3 ? QualityText(value) : nullptr;
        case 2: return PickText(AnisotropyLevelTexts, 5, value);
        case 3: return QualityText(value);
        case 4: {
            const char* const texts[4] = {DistanceNearText, DistanceMiddleText, DistanceFarText, DistanceMaxText};
            return PickText(texts, 4, value);
        }
        case 5: {
            const char* const texts[3] = {AntiAliasingOffText, FxaaText, CmaaText};
            return PickText(texts, 3, value);
        }
        default: return nullptr;
    }
}

// Labels and help texts are both indexed by row id, so a new row needs an entry in each array at
// the same position, and the bound below has to grow with them.
const char* DisplayLabel(int32_t row, bool help) {
    const char* const labels[8] = {OutputDeviceText, DisplayModeText, ResolutionText, RefreshRateText,
                                   VsyncText,        FpsLimitText,    GraphicsPresetText, AdvancedGraphicsText};
    const char* const helps[8] = {OutputDeviceHelpText, DisplayModeHelpText, ResolutionHelpText, RefreshRateHelpText,
                                  VsyncHelpText,        FpsLimitHelpText,    GraphicsPresetHelpText, AdvancedGraphicsHelpText};
    return row >= 0 && row < 8 ? (help ? helps[row] : labels[row]) : nullptr;
}

// Works like DisplayLabel for the advanced rows; the order of both arrays has to follow the case
// numbers of AdvancedValue.
const char* AdvancedLabel(int32_t row, bool help) {
    const char* const labels[10] = {LetterboxArtworkText, TextureQualityText, TextureFilteringText, ShadowQualityText,
                                    LodDistanceText,      AntiAliasingText,   RenderScaleText,      ContrastSharpeningText,
                                    SharpnessText,        SsaoText};
    const char* const helps[10] = {LetterboxArtworkHelpText, TextureQualityHelpText, TextureFilteringHelpText,
                                   ShadowQualityHelpText,    LodDistanceHelpText,    AntiAliasingHelpText,
                                   RenderScaleHelpText,      ContrastSharpeningHelpText, SharpnessHelpText,
                                   SsaoHelpText};
    return row >= 0 && row < 10 ? (help ? helps[row] : labels[row]) : nullptr;
}

}  // namespace pause_option_display

using namespace pause_option_display;

void CPauseOption::PendingFromApplied() { Settings().pending_from_applied(); }

// The lists are rebuilt because a mode change can leave the selected positions pointing at entries
// of another mode. The output passed on is the applied one.
void CPauseOption::OnDisplayModeChanged() {
    ++m_displayModeNotices;
    RefreshDisplayLists(uint32_t(Settings().get_output_id(false)));
}

// The order matters: the refresh list is filtered by the selected resolution, so that index must
// be found first, and each index is only meaningful for the list just built. The argument reaches
// only the refresh list; BuildResolutionList reads the pending output itself.
void CPauseOption::RefreshDisplayLists(uint32_t output) {
    BuildResolutionList();
    m_selectedResolution = FindResolutionIndex();
    FillRefreshList(output);
    m_selectedRefresh = FindRefreshIndex();
}

void CPauseOption::BuildDisplayRows() {
    // The backup is taken before the page can edit anything, because restore_all in the discard
    // and revert paths goes back to it.
    Settings().take_backup();
    RefreshDisplayLists(uint32_t(Settings().get_output_id(false)));
    // Rows are appended at the current count, so m_rows maps a position on the page to a row id.
    // Methods taking a position look the id up there before they use a table.
    for (int32_t r = 0; r < 8; ++r) m_rows[m_rowCount++] = r;
}

void CPauseOption::BuildAdvancedRows() {
    for (int32_t r = 0; r < 10; ++r) m_rows[m_rowCount++] = r;
}

void CPauseOption::BuildResolutionList() {
    // Cleared before the output is looked up, so a missing output leaves an empty list rather than
    // the sizes of the previous one.
    m_resolutions.clear();
    graphics_settings& g = Settings();
    const uint32_t output = uint32_t(g.get_output_id(true));
    const Brix::display_output* o = Output(output);
    if (o == nullptr) return;
    // The pending window mode chooses the source: full screen asks the display information for its
    // list of sizes, while windowed and borderless each have their own mode list on the output.
    const int32_t mode = g.get_window_mode(true);
    if (mode == Brix::kFullScreen) {
        Brix::display_array<Brix::u32_pair> sizes;
        get_display_info().list_resolutions(0, output, &sizes);
        for (uint32_t i = 0; i < sizes.count; ++i) m_resolutions.push_back({sizes.elements[i].first, sizes.elements[i].second});
        return;
    }
    const Brix::display_array<Brix::display_mode>& list = mode == Brix::kWindowed ? o->windowed : o->borderless;
    for (uint32_t i = 0; i < list.count; ++i) m_resolutions.push_back({list.elements[i].width, list.elements[i].height});
}

uint32_t CPauseOption::FindResolutionIndex() const {
    graphics_settings& g = Settings();
    const int32_t mode = g.get_window_mode(true);
    // Borderless ignores the stored size and takes the first entry of its list.
    if (mode == Brix::kBorderless) return 0;
    int32_t w = 0, h = 0;
    if (mode == Brix::kWindowed) {
        w = g.get_window_width(true);
        h = g.get_window_height(true);
    } else {
        g.get_resolution(&w, &h, true);
    }
    // An exact match is looked for first; the nearest-size search below is for a stored size that
    // the current list does not offer.
    for (uint32_t i = 0; i < m_resolutions.size(); ++i)
        if (int64_t(m_resolutions[i].first) == w && int64_t(m_resolutions[i].second) == h) return i;
    if (m_resolutions.size() < 2) return 0;
    uint32_t best = 0;
    int64_t bestScore = INT64_MAX;
    for (uint32_t i = 0; i < m_resolutions.size(); ++i) {
        // The score is the width gap times the height gap. For 1600x900 against 1280x720 and
        // 1920x1080 both give 320 * 180 = 57600, and the tie goes to whichever stands later in the
        // list. The 64-bit types keep the product from overflowing at display sizes.
        const int64_t score = std::llabs(int64_t(m_resolutions[i].first) - w) * std::llabs(int64_t(m_resolutions[i].second) - h);
        if (score <= bestScore) {  // a later entry wins ties
            bestScore = score;
            best = i;
        }
    }
    return best;
}

void CPauseOption::FillRefreshList(uint32_t output) {
    m_refreshRates.clear();
    const Brix::display_output* o = Output(output);
    // With no output or no valid resolution the list stays empty, and FindRefreshIndex then
    // supplies the desktop rate.
    if (o == nullptr || m_selectedResolution >= m_resolutions.size()) return;
    const SizePair size = m_resolutions[m_selectedResolution];
    for (uint32_t i = 0; i < o->fullscreen.count; ++i) {
        const Brix::display_mode& m = o->fullscreen.elements[i];
        // One size can occur several times in the mode list with different rates; each match is
        // kept, in the order of that list.
        if (m.width == size.first && m.height == size.second) m_refreshRates.push_back({m.refresh_numerator, m.refresh_denominator});
    }
}

uint32_t CPauseOption::FindRefreshIndex() {
    // A size without a full-screen mode, such as an odd window size, has no rates. The desktop's
    // rate is added so that the list has at least one entry and index 0 is valid.
    if (m_refreshRates.empty()) {
        const Brix::display_mode& desktop = get_display_info().current_mode();
        m_refreshRates.push_back({desktop.refresh_numerator, desktop.refresh_denominator});
    }
    graphics_settings& g = Settings();
    const double num = g.get_refresh_rate_num(true), den = g.get_refresh_rate_denom(true);
    const double target = den != 0.0 ? num / den : 0.0;
    // Rates are compared as quotients, so 60/1 and 60000/1000 count as equal. A zero denominator
    // gives 0 instead of a division by zero.
    auto rate = [](const SizePair& p) { return p.second != 0 ? double(p.first) / double(p.second) : 0.0; };
    for (uint32_t i = 0; i < m_refreshRates.size(); ++i)
        if (rate(m_refreshRates[i]) == target) return i;
    if (m_refreshRates.size() < 2) return 0;
    uint32_t best = 0;
    double bestGap = INFINITY;
    for (uint32_t i = 0; i < m_refreshRates.size(); ++i) {
        const double gap = std::fabs(rate(m_refreshRates[i]) - target);
        // As with the resolutions, a later entry wins a tie because of the <= test.
        if (gap <= bestGap) {
            bestGap = gap;
            best = i;
        }
    }
    return best;
}

float CPauseOption::GetSelectedRefreshRate() const {
    // A position past the end or a zero denominator gives 0. Otherwise the pair is divided, so
    // 59940/1000 becomes 59.94.
    if (m_selectedRefresh >= m_refreshRates.size() || m_refreshRates[m_selectedRefresh].second == 0) return 0.0f;
    return float(m_refreshRates[m_selectedRefresh].first) / float(m_refreshRates[m_selectedRefresh].second);
}

// Tells whether the row at this position can still go down or up. Both flags start at 1, so a bad
// position and the advanced-page entry report no movement in either direction.
void CPauseOption::GetDisplayRowLimits(int32_t row, int32_t* atMin, int32_t* atMax) const {
    *atMin = *atMax = 1;
    if (row < 0 || row >= m_rowCount) return;
    const OptionRowDesc& d = pause_option::kDisplayRows[m_rows[row]];
    int32_t value = 0, hi = d.max;
    switch (d.target) {
        // Output, resolution and refresh have limits that depend on the hardware, so the table's
        // maximum is replaced by the count less one: two outputs give an upper limit of 1.
        case 25: value = DisplayKeyValue(25, true), hi = int32_t(OutputCount()) - 1; break;
        case 27: value = int32_t(m_selectedResolution), hi = int32_t(m_resolutions.size()) - 1; break;
        case 28: value = int32_t(m_selectedRefresh), hi = int32_t(m_refreshRates.size()) - 1; break;
        case 32: return;
        default: value = DisplayKeyValue(d.target, true); break;
    }
    *atMin = value <= d.min ? 1 : 0;
    *atMax = value >= hi ? 1 : 0;
}

// Takes a position, not a row id. On the display page the refresh rate is locked outside full
// screen; on the advanced page the sharpening and ambient occlusion rows are locked when their
// feature is unavailable.
bool CPauseOption::IsGraphicsRowLocked(int32_t row) const {
    if (row < 0 || row >= m_rowCount) return false;
    const int32_t id = m_rows[row];
    if (m_page == pause_option::kPageDisplay) return id == 3 && Settings().get_window_mode(true) != Brix::kFullScreen;
    if (m_page == pause_option::kPageAdvanced)
        return (id == 7 && Brix::cas_available == 0) || (id == 9 && Brix::AmbientOcclusionAvailable == 0);
    return false;
}

void CPauseOption::GetAdvancedRowLimits(int32_t row, int32_t* atMin, int32_t* atMax) const {
    *atMin = *atMax = 1;
    if (row < 0 || row >= m_rowCount) return;
    int32_t lo = 0, hi = 0;
    // Uses the same range as StepAdvancedValue, so the limits reported here agree with the steps
    // that are accepted there.
    AdvancedRange(m_rows[row], &lo, &hi);
    const int32_t value = AdvancedValue(m_rows[row], true);
    *atMin = value <= lo ? 1 : 0;
    *atMax = value >= hi ? 1 : 0;
}

void CPauseOption::StepDisplayValue(int32_t row, int32_t up) {
    if (row < 0 || row >= m_rowCount) return;
    const OptionRowDesc& d = pause_option::kDisplayRows[m_rows[row]];
    if (d.target == 32) return;
    int32_t atMin = 1, atMax = 1;
    GetDisplayRowLimits(row, &atMin, &atMax);
    // Refusing the step at a limit is what keeps the unsigned list positions below from wrapping
    // under 0 or running past the end of their list.
    if ((up != 0 && atMax != 0) || (up == 0 && atMin != 0)) return;
    PlayCue(pause_option::kCueCursor);
    const int32_t delta = up != 0 ? d.stepUp : d.stepDown;
    m_displayChangesPending = 1;
    // The two list rows only move their position here; the size and rate reach the pending
    // settings when EndDisplayEdit confirms. The other rows write their pending value at once.
    if (d.target == 27)
        m_selectedResolution = uint32_t(int32_t(m_selectedResolution) + delta);
    else if (d.target == 28)
        m_selectedRefresh = uint32_t(int32_t(m_selectedRefresh) + delta);
    else
        SetDisplayKey(d.target, DisplayKeyValue(d.target, true) + delta);
}

void CPauseOption::StepAdvancedValue(int32_t row, int32_t up) {
    if (row < 0 || row >= m_rowCount) return;
    const int32_t r = m_rows[row];
    int32_t lo = 0, hi = 0;
    AdvancedRange(r, &lo, &hi);
    const int32_t value = AdvancedValue(r, true);
    // A value already outside the range can still be stepped back towards it, since each direction
    // tests only its own limit.
    if ((up != 0 && value >= hi) || (up == 0 && value <= lo)) return;
    PlayCue(pause_option::kCueCursor);
    // The step is one in either direction, whatever the row.
    SetAdvancedValue(r, value + (up != 0 ? 1 : -1), true);
    Settings().set_graphics_quality_level(4, false);  // any advanced change makes the preset custom
}

void CPauseOption::EndDisplayEdit(bool confirm) {
    graphics_settings& g = Settings();
    const int32_t row = CursorRow();
    if (row < 0 || row >= m_rowCount) return;
    if (m_page == pause_option::kPageAdvanced) {
        // Cancelling puts the applied value back into the pending copy for this one row and leaves
        // earlier edits of other rows waiting.
        if (!confirm) SetAdvancedValue(m_rows[row], AdvancedValue(m_rows[row], false), true);
        return;
    }
    const int32_t code = pause_option::kDisplayRows[m_rows[row]].target;
    if (!confirm) {
        // Stepping a list row did not touch the pending size or rate, so rebuilding the lists and
        // finding the pending values again is enough to undo it.
        if (code == 27 || code == 28)
            RefreshDisplayLists(uint32_t(g.get_output_id(true)));
        else if (code != 32)
            SetDisplayKey(code, DisplayKeyValue(code, false));
        // An undone step leaves nothing to apply unless an earlier edit still waits.
        m_displayChangesPending = std::memcmp(g.pending.slots, g.applied.slots, sizeof g.pending.slots) != 0 ? 1 : 0;
        return;
    }
    // Size and rate are written on every confirm, whichever row was edited. Stepping the mode row
    // does not rebuild the list, so a size picked in the previous mode is carried into the fields
    // of the new one.
    if (m_selectedResolution < m_resolutions.size()) {
        const SizePair size = m_resolutions[m_selectedResolution];
        // A window keeps its width and height in settings of their own, apart from the resolution
        // the other modes use; FindResolutionIndex reads them back with the same split.
        if (g.get_window_mode(true) == Brix::kWindowed) {
            g.set_window_width(int32_t(size.first), true);
            g.set_window_height(int32_t(size.second), true);
        } else {
            g.set_resolution(int32_t(size.first), int32_t(size.second), true);
        }
    }
    if (m_selectedRefresh < m_refreshRates.size()) {
        g.set_refresh_rate_num(int32_t(m_refreshRates[m_selectedRefresh].first), true);
        g.set_refresh_rate_denom(int32_t(m_refreshRates[m_selectedRefresh].second), true);
    }
    // Must follow the writes above, because the new positions are searched from the pending size
    // and rate in the list of the pending mode and output.
    RefreshDisplayLists(uint32_t(g.get_output_id(true)));
}

void CPauseOption::ApplyDisplaySettings() {
    graphics_settings& g = Settings();
    // The commit comes first so that the preset level read next is the new one. The preset then
    // changes the applied copy, and the pending copy is taken from it again; otherwise the
    // advanced page would still show the values from before the preset.
    g.commit_pending();
    g.apply_quality_preset(g.get_graphics_quality_level(false), false);
    g.pending_from_applied();
    g.apply_display_mode();
    RefreshDisplayLists(uint32_t(g.get_output_id(true)));
    m_displayChangesPending = 0;
}

void CPauseOption::OnKeepDisplaySettings(int32_t answer) {
    graphics_settings& g = Settings();
    // Every answer but 1 reverts. The pending copy has to be refreshed from the restored settings
    // first, because ApplyDisplaySettings begins by committing it and would otherwise bring the
    // rejected values back.
    if (answer != 1) {
        g.restore_all();
        g.pending_from_applied();
        ApplyDisplaySettings();
    }
    // Reached after both answers: the settings now in force, kept or reverted, become the new
    // backup and are written out.
    g.take_backup();
    g.write_display_keys();
    g.save_version();
}

void CPauseOption::OnDiscardDisplayChanges(int32_t answer) {
    // With another answer the page stays open and the edits keep waiting.
    if (answer != 1) return;
    graphics_settings& g = Settings();
    m_displayChangesPending = 0;
    // Goes back to the last backup and then copies it over the pending edits. The display mode is
    // not applied again here, as the waiting edits had not been applied.
    g.restore_all();
    g.pending_from_applied();
    ApplyOptionBlock();
    SetPage(pause_option::kPageTopMenu);
}

void CPauseOption::OnDisplayDefaults(int32_t answer) {
    if (answer != 1) return;
    graphics_settings& g = Settings();
    g.reset_display_defaults();
    g.apply_display_mode();
    g.pending_from_applied();
    RefreshDisplayLists(uint32_t(g.get_output_id(true)));
    // The new backup makes the defaults the state that a later discard or revert returns to.
    g.take_backup();
    g.save_version();
}

// Commits the quality settings only, so display edits are left to ApplyDisplaySettings. The
// pending copy is then taken from the applied one so that both agree before the apply.
void CPauseOption::CommitAdvancedSettings() {
    graphics_settings& g = Settings();
    g.commit_pending_quality();
    g.pending_from_applied();
    g.apply(true);
}

// The same three steps that end OnKeepDisplaySettings, for saving without an answer to act on.
void CPauseOption::SaveDisplaySettings() {
    graphics_settings& g = Settings();
    g.take_backup();
    g.write_display_keys();
    g.save_version();
}

void CPauseOption::OnAdvancedDefaults(int32_t answer) {
    if (answer != 1) return;
    graphics_settings& g = Settings();
    g.apply_suggested_quality();
    CommitAdvancedSettings();
    // Taken after the commit, so the backup holds the suggested values and not the ones they
    // replaced.
    g.take_backup();
    g.save_version();
}

void CPauseOption::DrawDisplayPage() {
    using namespace pause_option;
    const bool fullScreen = Settings().get_window_mode(true) == Brix::kFullScreen;
    for (int32_t slot = 0; slot < kVisibleSlots; ++slot) {
        const int32_t entry = ShownEntry(slot);
        if (entry < 0) continue;
        const int32_t row = m_rows[entry];
        if (row == kDisplayAdvancedRow) {
            // The entry to the advanced page: a centred label, no value, no row group.
            SetRowGroupHidden(slot, 1);
            PrintAtNode(TopMenuLabelNode(slot), Bound(DisplayLabel(row, false)), m_labelWidth, 0, kLabelPriority);
            continue;
        }
        // The refresh rate only counts in full screen.
        const uint32_t colour = row == 3 && !fullScreen ? kGrey : 0;
        PrintAtNode(LabelNode(slot), Bound(DisplayLabel(row, false)), m_labelWidth, colour, kLabelPriority);
        // Cleared for each slot and declared outside the switch, because text may point into it
        // until PrintAtNode has run.
        char value[96] = {};
        const char* text = nullptr;
        switch (row) {
            case 0:
                if (const Brix::display_output* output = Output(uint32_t(Settings().get_output_id(true)))) {
                    DeviceName(*output, value, sizeof value);
                    text = value;
                }
                break;
            case 2:
                if (m_selectedResolution < m_resolutions.size()) {
                    std::snprintf(value, sizeof value, "%ux%u", m_resolutions[m_selectedResolution].first,
                                  m_resolutions[m_selectedResolution].second);
                    text = value;
                }
                break;
            case 3:
                if (m_selectedRefresh < m_refreshRates.size()) {
                    // Two decimals keep close rates apart, such as 59.94Hz and 60.00Hz.
                    std::snprintf(value, sizeof value, "%.2fHz", double(GetSelectedRefreshRate()));
                    text = value;
                }
                break;
            // The remaining rows are read through their settings code from the pending copy, so a
            // step shows before it is applied.
            default: text = Bound(DisplayValueText(row, DisplayKeyValue(kDisplayRows[row].target, true))); break;
        }
        PrintAtNode(ValueNode(slot), text, m_valueWidth, colour, kLabelPriority);
    }
    // The help line follows the cursor and not the slots, so it is drawn once after the loop, and
    // not at all when the cursor is on no row.
    const int32_t c = CursorRow();
    if (c >= 0 && c < m_rowCount) DrawHelp(DisplayLabel(m_rows[c], true));
}

void CPauseOption::DrawAdvancedPage() {
    using namespace pause_option;
    for (int32_t slot = 0; slot < kVisibleSlots; ++slot) {
        const int32_t entry = ShownEntry(slot);
        if (entry < 0) continue;
        const int32_t row = m_rows[entry];
        // The lock test wants the position, while the label, value and table lookups below want
        // the row id.
        const uint32_t colour = IsGraphicsRowLocked(entry) ? kGrey : 0;
        PrintAtNode(LabelNode(slot), Bound(AdvancedLabel(row, false)), m_labelWidth, colour, kLabelPriority);
        const int32_t value = AdvancedValue(row, true);
        if (kAdvancedRows[row].valueKind == 2) {
            // Sixteen characters hold the longest int with its sign, the percent sign and the
            // terminator: 11 + 1 + 1 = 13.
            char number[16];
            std::snprintf(number, sizeof number, "%i%%", value);
            PrintAtNode(NumberNode(slot), number, 0.0f, 0, kLabelPriority);
        } else {
            PrintAtNode(ValueNode(slot), Bound(AdvancedValueText(row, value)), m_valueWidth, colour, kLabelPriority);
        }
    }
    const int32_t c = CursorRow();
    if (c >= 0 && c < m_rowCount) DrawHelp(AdvancedLabel(m_rows[c], true));
}
