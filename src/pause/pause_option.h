// The options screen. One object serves the pause root (top menu as entry page), the title screen and the
// minigame pause root (controls page, in-minigame flag set). Its pages share one row list, one cursor and
// one input path; the top menu, gameplay and audio pages edit the option block of the system data in place,
// and leaving a page applies and saves the block only when it differs from the copy taken at the opening.
//
// The display and advanced graphics pages edit the graphics settings (pending, applied and saved copies;
// pause_option_display.cpp); the controls page lists and swaps the key and pad bindings
// (pause_option_controls.cpp). In a minigame pause the page raises the menu decoration over the game and
// holds the game's sound or HUD (pause_option_page.cpp), and it prints its title on the decoration. The
// page's layout "pjs_option" (nine row slots, the edit frame, the cursor with its value arrows and the
// slider bars) and the drawing of the rows are in pause_option_layout.cpp; nothing is shown and no input
// is taken until the layout and the calibration picture have loaded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/input/input_binding_config.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/msg/language_index.h"
#include "src/pause/pause_base.h"
#include "src/pause/pause_option_rows.h"
#include "src/save_data/system_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"

// What the page's listener saw this frame: each mask already ANDed with the enabled buttons, the confirm
// and cancel bits as the button-assignment table gives them (the second pad's state ORed in).
struct OptionInput {
    uint32_t triggered = 0;
    uint32_t pressed = 0;
    uint32_t repeating = 0;  // the pad repeat query (delay 30, interval 2), which includes the first press
    uint32_t confirm = 0;
    uint32_t cancel = 0;
    int32_t wheel = 0;       // +1 turned up, -1 turned down
    int32_t fromSecondPad = 0;
    uint32_t held = 0;
};

// Draws with another glyph kind for as long as it lives (the active device the glyph markup asks for),
// then gives the keyboard object its active kind back.
class OptionGlyphKindScope {
public:
    explicit OptionGlyphKindScope(int32_t kind) : m_keyboard(g_pInputKeyboard.load()) {
        if (m_keyboard == nullptr) return;
        m_device = m_keyboard->m_activeDevice;
        m_automatic = m_keyboard->m_automaticGlyph;
        m_keyboard->m_automaticGlyph = 1;
        m_keyboard->m_activeDevice = kind;
    }
    ~OptionGlyphKindScope() {
        if (m_keyboard == nullptr) return;
        m_keyboard->m_activeDevice = m_device;
        m_keyboard->m_automaticGlyph = m_automatic;
    }
    OptionGlyphKindScope(const OptionGlyphKindScope&) = delete;
    OptionGlyphKindScope& operator=(const OptionGlyphKindScope&) = delete;

private:
    InputKeyboard* m_keyboard;
    int32_t m_device = 0;
    uint8_t m_automatic = 1;
};

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CPauseOption;
class CSprPopupWindow;
// The options page alive now (the latest made of those still alive), or null: the frame tick cancels its key
// capture when it raises the controller-lost popup. The pause menu's own page outlives the minigame pause's and
// the title's, which come and go: when the latest goes, the one made before it that is still alive is current.
inline CPauseOption* g_pCurrentPauseOption = nullptr;
inline std::vector<CPauseOption*> g_LivePauseOptions;
// 1 while an options page edits a row's value or captures a key.
inline int32_t g_OptionEditInProgress = 0;
// The named story-flag slot that, while set, locks the binding row of label id 24 on the controls page;
// -1 while the scenario data names none.
inline int32_t g_ControlsStoryLockFlag = -1;

class CPauseOption : public CPauseBase {
public:
    // underPauseRoot: the top menu lists load, title and desktop (not on the title screen).
    CPauseOption(int32_t entryPage, int32_t inMinigame, int32_t underPauseRoot = 1)
        : m_entryPage(entryPage), m_inMinigame(inMinigame), m_underPauseRoot(underPauseRoot) {
        Block()[15] = 0;  // the controls page's game mode starts at the first
        if (m_inMinigame != 0) EnterMinigamePause();
        m_loadDisabled = IsLoadDisabled();
        g_LivePauseOptions.push_back(this);
        g_pCurrentPauseOption = this;
    }
    ~CPauseOption() override {
        if (m_inMinigame != 0) LeaveMinigamePause();
        EndLoadScreen();
        ReleaseLayout();
        COwnedSIXAXISListener::Release(&m_padListener);
        COwnedSIXAXISListener::Release(&m_secondPadListener);
        if ((m_flags & pause_option::kFlagInPauseMenu) != 0) ApplyOptionBlock();
        if (m_editing != 0) g_OptionEditInProgress = 0;
        g_LivePauseOptions.erase(std::remove(g_LivePauseOptions.begin(), g_LivePauseOptions.end(), this),
                                 g_LivePauseOptions.end());
        g_pCurrentPauseOption = g_LivePauseOptions.empty() ? nullptr : g_LivePauseOptions.back();
        DestroyCapturePopup();
    }

    void Open() override {
        m_open = 1;
        m_finished = 0;
        COwnedSIXAXISListener::Attach(&m_padListener, 0, kListenerRow);
        std::memcpy(m_backup, Block(), sizeof m_backup);
        // Shown (bit 31) once the layout has loaded; opened inside the pause menu only under its root.
        m_flags = IsPauseRootPresent() ? pause_option::kFlagInPauseMenu : 0;
        CreateLayout();
        m_page = pause_option::kPageTopMenu;
        // An entry page the screen does not have opens the gameplay page.
        const bool known = m_entryPage >= pause_option::kPageTopMenu && m_entryPage <= pause_option::kPageControls;
        SetPage(known ? m_entryPage : pause_option::kPageGameplay);
    }
    void Close() override {
        m_open = 0;
        DestroyCapturePopup();
        ReleaseLayout();
    }
    int32_t IsFinished() override { return m_finished; }
    int32_t GetResult() override { return m_finished; }
    int32_t GetState() override { return m_finished; }
    // The minigame pause fixes the game mode of the controls page.
    void SetBindingContext(int32_t gameMode);
    // The shell changed the display mode itself (a resized window, a toggled mode): the lists follow.
    void OnDisplayModeChanged();
    // The answers of the popups this page raised, handed on by its owner.
    void ForwardPopupAnswer(int32_t kind, int32_t answer) {
        m_lastPopupKind = kind;
        m_lastPopupAnswer = answer;
        if (kind == pause_option::kPopupGameplayDefaults) OnGameplayDefaults(answer);
        if (kind == pause_option::kPopupAudioDefaults) OnAudioDefaults(answer);
        if (kind == pause_option::kPopupKeepDisplay) OnKeepDisplaySettings(answer);
        if (kind == pause_option::kPopupDiscardDisplay) OnDiscardDisplayChanges(answer);
        if (kind == pause_option::kPopupDisplayDefaults) OnDisplayDefaults(answer);
        if (kind == pause_option::kPopupAdvancedDefaults) OnAdvancedDefaults(answer);
        if (kind == m_requestedPopup) m_requestedPopup = -1;
    }
    // A frame's input given by the owner in place of the listener's (the next Update uses it once).
    void SetInput(const OptionInput& input) {
        m_input = input;
        m_inputGiven = 1;
    }
    // The listeners' state this frame: the second pad's (two-controller minigame pause) ORed in.
    OptionInput ReadListener() {
        OptionInput in;
        in.confirm = 1u << (ConfirmButtonIndex & 31);
        in.cancel = 1u << (CancelButtonIndex & 31);
        for (CSIXAXISListener* listener : {m_padListener, m_secondPadListener}) {
            const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
            if (pad == nullptr) continue;
            const uint32_t triggered = PadTestButtons(pad, ~0u);
            if (listener == m_secondPadListener && (triggered & in.cancel) != 0) in.fromSecondPad = 1;
            in.triggered |= triggered;
            // Every mask is read through the listener's enabled buttons, as the trigger mask is.
            const uint32_t enabled = pad->reader != nullptr ? static_cast<uint32_t>(pad->reader->buttons) : ~0u;
            in.pressed |= pad->pressed & enabled;
            in.held |= pad->held & enabled;
            in.repeating |= pad->GetRepeat(kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight, 30, 2);
        }
        if (const InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->IsCursorUsable())
            in.wheel = mouse->WheelUp() != 0.0f ? 1 : mouse->WheelDown() != 0.0f ? -1 : 0;
        return in;
    }
    // The page title over the menu decoration (every page but the top menu), then the page itself.
    void Draw() override;
    void DrawTitle() const;
    // The title text of a page.
    static const char* PageTitle(int32_t page);

    void Update() override {
        using namespace pause_option;
        if (m_open == 0) return;
        // The delay runs in frames of the normal rate: two a step while the frame rate is halved.
        if (m_inputDelay > 0)
            m_inputDelay = std::max(0, m_inputDelay - (g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved() ? 2 : 1));
        if (m_loadScreenRunning != 0) {
            // The top menu comes back once the load screen has closed.
            if (!IsLoadScreenDone()) return;
            EndLoadScreen();
            m_topMenuMode = 1;
            ShowLayout();
            m_flags |= kFlagShown;
            return;
        }
        if (!IsFontReady()) return;
        if ((m_flags & kFlagShown) == 0) {
            if (IsLayoutReady()) {
                ShowLayout();
                m_flags |= kFlagShown;
            }
            return;
        }
        // A picture that never loads keeps the page inert.
        if (!IsPictureReady()) return;
        const OptionInput in = m_inputGiven != 0 ? m_input : ReadListener();
        m_input = OptionInput();
        m_inputGiven = 0;
        ComputeKnobFrames();
        if (m_finished != 0) return;
        if (m_skipFrame != 0) {
            m_skipFrame = 0;
            return;
        }
        // While a key is captured, or while the owner's guide holds the focus the page handed it, the rows
        // wait; the page goes on loading, showing and counting down around them.
        if (m_captureArmed != 0 || (m_guideHold != 0 && m_externalClose == 0)) {
            if (m_captureArmed != 0) CaptureStep(in);  // the cursor stays while a key is captured
            RefreshParts();
            return;
        }
        if (m_escapeHold != 0) {
            if (((in.held | in.triggered) & in.cancel) != 0) return;
            m_escapeHold = 0;
        }
        if (HandleMouse(g_pInputMouse.load()) != 0) return;
        if (m_page == kPageTopMenu)
            HandleTopMenu(in);
        else if (m_editing != 0)
            HandleEdit(in);
        else
            HandleRows(in);
        if (m_skipFrame != 0) return;
        RefreshArrows();
        RefreshParts();
        // Outside an edit the wheel scrolls the list by one row.
        if (m_editing == 0 && m_captureArmed == 0) {
            if (in.wheel < 0 && m_scroll < TotalRows() - VisibleRows())
                ++m_scroll;
            else if (in.wheel > 0 && m_scroll > 0)
                --m_scroll;
        }
    }

    // ---- the page and its rows
    void SetPage(int32_t page) {
        using namespace pause_option;
        if (page < kPageTopMenu || page > kPageControls) return;
        HideSliders();
        const bool fromTopMenu = m_page == kPageTopMenu;
        if (m_page == kPageTopMenu && page != kPageTopMenu) {
            m_savedTopCursor = m_cursor;
            m_cursor = 0;
        } else if (page == kPageTopMenu) {
            m_cursor = m_savedTopCursor;
        }
        m_page = page;
        m_scroll = 0;
        m_extraRows = 0;
        m_rowCount = 0;
        m_topMenuMode = page == kPageTopMenu ? 1 : 0;
        m_loadDisabled = IsLoadDisabled();
        switch (page) {
        case kPageTopMenu: BuildTopMenuRows(); break;
        case kPageGameplay:
            std::memcpy(m_backup, Block(), sizeof m_backup);
            BuildGameplayRows();
            break;
        case kPageAudio: BuildAudioRows(); break;
        case kPageDisplay:
            if (fromTopMenu) PendingFromApplied();
            BuildDisplayRows();
            SetCounts(9, 0);
            break;
        case kPageAdvanced:
            BuildAdvancedRows();
            SetCounts(0, 9);
            break;
        case kPageControls: BuildControlsRows(); break;
        }
        m_skipFrame = 1;
    }
    void BuildTopMenuRows() {
        const int32_t n = m_underPauseRoot != 0 ? 7 : 4;
        for (int32_t r = 0; r < n; ++r) m_rows[m_rowCount++] = r;
        SetCounts(n, 0);
    }
    void BuildGameplayRows() {
        m_rowCount = pause_option::GameplayRowList(GetLanguageIndex(), m_rows);
        SetCounts(0, 9);
    }
    void BuildAudioRows() {
        for (int32_t r = 0; r < 4; ++r) m_rows[m_rowCount++] = r;
        SetCounts(9, 0);
    }

    const OptionRowDesc* RowDesc(int32_t visibleIndex) const {
        using namespace pause_option;
        if (visibleIndex < 0 || visibleIndex >= m_rowCount) return nullptr;
        const int32_t id = m_rows[visibleIndex];
        switch (m_page) {
        case kPageTopMenu: return &kTopMenuRows[id];
        case kPageGameplay: return &kGameplayRows[id];
        case kPageAudio: return &kAudioRows[id];
        case kPageDisplay: return id < 8 ? &kDisplayRows[id] : nullptr;
        case kPageAdvanced: return id < 10 ? &kAdvancedRows[id] : nullptr;
        case kPageControls: return id < 2 ? &kControlsRows[id] : nullptr;
        default: return nullptr;
        }
    }
    // The list index of the cursor's row.
    int32_t CursorRow() const {
        const int32_t c = int32_t(m_cursor);
        return c < m_fixedRows ? c : c + m_scroll;
    }
    int32_t TotalRows() const { return m_rowCount + m_extraRows; }
    int32_t VisibleRows() const { return std::min(m_fixedRows + m_scrollRows, TotalRows()); }

    void CursorUp() {
        const int32_t c = int32_t(m_cursor);
        if (c != 0 && c != m_fixedRows)
            --m_cursor;
        else if (m_scroll > 0)
            --m_scroll;
        else if (c != 0)
            --m_cursor;
        PlayCue(pause_option::kCueCursor);
    }
    void CursorDown() {
        const int32_t last = VisibleRows() - 1;
        if (int32_t(m_cursor) >= last) {
            if (m_scroll + VisibleRows() >= TotalRows()) return;
            ++m_scroll;
        } else {
            ++m_cursor;
        }
        PlayCue(pause_option::kCueCursor);
    }

    // Steps the cursor row's byte by one step, never past its range (a step that would jump over an end
    // stops at it).
    void StepValue(int32_t up) {
        using namespace pause_option;
        const OptionRowDesc* d = RowDesc(CursorRow());
        if (d == nullptr || d->target < 0 || d->target >= kOptionBlockSize) return;
        uint8_t* block = Block();
        const uint32_t v = block[d->target];
        int32_t next = int32_t(v);
        if (up != 0 && v < uint32_t(d->max))
            next = std::min(int32_t(v) + d->stepUp, d->max);
        else if (up == 0 && v > uint32_t(d->min))
            next = std::max(int32_t(v) + d->stepDown, d->min);
        else
            return;
        PlayCue(kCueCursor);
        block[d->target] = uint8_t(next);
        if (m_page == kPageGameplay && m_rows[CursorRow()] == kGameplayIconRow && g_pSystemData != nullptr)
            g_pSystemData->ApplyPadKind();
        if (m_page == kPageAudio) ApplyVolumes();
    }

    // Applies and saves the option block when it differs from the copy taken at the opening; an unchanged
    // block writes nothing. Nothing on the top menu.
    void ApplyOptionBlock() {
        if (m_page == pause_option::kPageTopMenu) return;
        uint8_t* block = Block();
        if (std::memcmp(block, m_backup, sizeof m_backup) == 0) return;
        ApplyVolumes();
        if (InputDeviceStatus* device = g_pInputDeviceStatus) {
            device->SetMouseSensitivity(block[22]);
            device->SetControllerSensitivity(block[21]);
        }
        if (InputMouse* mouse = g_pInputMouse.load()) {
            mouse->m_optionValues[0] = uint8_t(std::min<int32_t>(block[21], 100));
            mouse->m_optionValues[1] = uint8_t(std::min<int32_t>(block[22], 100));
        }
        ApplyPadVibrationOption(block[20]);
        if (InputKeyboard* keyboard = g_pInputKeyboard.load()) keyboard->SetRepeatParam(block[24]);
        if (g_pSystemData != nullptr) CSystemData::Write(g_pSystemData);
        ++m_blockWrites;
        m_flags &= ~pause_option::kFlagInPauseMenu;
        std::memcpy(m_backup, block, sizeof m_backup);
        snd_cue::ApplySeVolumeToAll();
    }

    // Popup 14's answer: the option block's defaults (the volumes stay), then the system data is written.
    void OnGameplayDefaults(int32_t answer) {
        if (answer != 1 || g_pSystemData == nullptr) return;
        g_pSystemData->ResetOptions();
        CSystemData::Write(g_pSystemData);
    }
    // Popup 15's answer: the four volumes go back to 100, then the system data is written; the volume
    // scalars follow when the page is left.
    void OnAudioDefaults(int32_t answer) {
        if (answer != 1) return;
        uint8_t* block = Block();
        for (int32_t n : {3, 4, 13, 14}) block[n] = 100;
        if (g_pSystemData != nullptr) CSystemData::Write(g_pSystemData);
    }

    // The four volume scalars from bytes 13 (master), 3 (BGM), 4 (effects) and 14 (cut-scenes).
    void ApplyVolumes() {
        const uint8_t* block = Block();
        g_MasterVolumeFactor = float(block[13]) / 100.0f;
        snd_cue::Core().volumes.stream[0] = float(block[3]) / 100.0f;
        snd_cue::Core().volumes.se = float(block[4]) / 100.0f;
        snd_cue::Core().volumes.stream[1] = float(block[14]) / 100.0f;
    }

    // The mouse, while it is in use: outside an edit the row under the pointer takes the cursor and a click
    // on it confirms; in an edit the knob of a slider row drags, the value arrows step the value (held, they
    // repeat as a held direction does), a left click elsewhere ends the edit and a right click cancels it.
    // The buttons go to the listener as the input system's virtual button word, seen at the next frame.
    // 1 when a knob drag took the frame.
    int32_t HandleMouse(InputMouse* mouse) {
        using namespace pause_option;
        // In use: the mouse moved, turned its wheel or had a button down this frame. A pointer resting over
        // a row leaves the cursor where the pad put it.
        if (mouse == nullptr || mouse->m_changed == 0) return 0;
        const int32_t held = mouse->GetButtonHeld(0);
        if (held == 0 && m_dragging == 0) m_mouseReleased = 1;
        if (m_editing == 0) {
            // Under the owner's guide a click below the page's own area hands the focus to the guide.
            if (m_guideFlag != 0 && mouse->GetButtonTrigger(0) != 0 && !mouse->IsCursorInRect(0, 0, 1280, 485)) {
                m_guideHold = 1;
                return 1;
            }
            HoverRows(mouse);
            return 0;
        }
        if (HandleSliderMouse(mouse, held) != 0) return 1;
        InputDeviceStatus* device = g_pInputDeviceStatus;
        const int32_t r = int32_t(m_cursor);
        if (held != 0 || m_arrowLatch != 0) {
            if (mouse->IsCursorInRect(40 * r + 123, 693, 20, 20)) {
                SetVirtualButtons(device, kButtonLeft);
                m_arrowLatch = 1;
            } else if (mouse->IsCursorInRect(40 * r + 123, 1006, 20, 20)) {
                SetVirtualButtons(device, kButtonRight);
                m_arrowLatch = 1;
            } else if (m_arrowLatch == 0) {
                // A click away from the arrows ends the edit, without the confirm cue.
                SetVirtualButtons(device, 1u << (ConfirmButtonIndex & 31));
                m_mouseConfirm = 1;
            }
        } else if (mouse->GetButtonHeld(1) != 0) {
            SetVirtualButtons(device, 1u << (CancelButtonIndex & 31));
        }
        if (held == 0) m_arrowLatch = 0;
        return 0;
    }
    static void SetVirtualButtons(InputDeviceStatus* device, uint32_t word) {
        if (device != nullptr) device->m_injectedButtons = int32_t(word);
    }
    // The list's rows under the pointer (every row of the list, each 36 high with 4 between): the cursor
    // follows within the visible rows, with the cursor cue for a row that is shown; then a click on the
    // hovered row, or the second button, becomes the input system's click command.
    void HoverRows(InputMouse* mouse) {
        int32_t hovered = int32_t(m_cursor);
        if (mouse->HitTestList(116, 290, 700, 36, 4, TotalRows(), &hovered) && hovered >= 0) {
            const int32_t visible = VisibleRows();
            if (hovered < visible && hovered != int32_t(m_cursor)) PlayCue(pause_option::kCueCursor);
            m_cursor = uint32_t(std::clamp(hovered, 0, std::max(visible - 1, 0)));
        }
        mouse->UpdateClickCommand();
    }

    // A slider knob dragged with the mouse (left button) while its row is edited; 1 when the drag took the
    // frame. A drag on the audio page reaches the volumes at once, as the arrows do.
    int32_t HandleSliderMouse(InputMouse* mouse, int32_t held) {
        using namespace pause_option;
        const OptionRowDesc* d = m_editing != 0 ? RowDesc(CursorRow()) : nullptr;
        const int32_t slider = d != nullptr && d->valueKind == 2 ? SliderOf(d->target) : -1;
        if (slider < 0) return 0;
        const int32_t r = int32_t(m_cursor);
        if (m_dragging == 0) {
            const int32_t knobLeft = int32_t(899.0f - KnobFrame(slider, SliderCurrent(slider)) / 16.0f * 179.0f) - 6;
            if (held == 0 || m_mouseReleased == 0 || !mouse->IsCursorInRect(40 * r + 127, knobLeft, 15, 23)) return 0;
            m_dragging = 1;
            m_mouseReleased = 0;
        }
        if (mouse->IsCursorInRect(40 * r + 127, 700, 219, 23)) {
            SetSliderValue(slider, SliderValueFromX(slider, mouse->Cursor().x));
            if (m_page == kPageAudio) ApplyVolumes();
            ComputeKnobFrames();
            RefreshArrows();
            RefreshParts();
            if (held == 0) {
                m_dragging = 0;
                m_mouseReleased = 1;
            }
        } else {
            m_dragging = 0;
            m_mouseReleased = 0;
        }
        return 1;
    }

    // The option block being edited: the system data's, or the page's own while there is none.
    uint8_t* Block() { return g_pSystemData != nullptr ? g_pSystemData->m_options : m_ownBlock; }

    int32_t m_entryPage;
    int32_t m_inMinigame;
    int32_t m_underPauseRoot;
    int32_t m_open = 0;
    int32_t m_finished = 0;
    int32_t m_bindingContext = -1;
    int32_t m_displayModeNotices = 0;
    int32_t m_lastPopupKind = -1;
    int32_t m_lastPopupAnswer = -1;

    uint32_t m_flags = 0;
    int32_t m_page = pause_option::kPageTopMenu;
    uint32_t m_cursor = 0;
    uint32_t m_savedTopCursor = 0;
    int32_t m_scroll = 0;
    int32_t m_extraRows = 0;
    int32_t m_fixedRows = 0;
    int32_t m_scrollRows = 0;
    int32_t m_rows[32] = {};
    int32_t m_rowCount = 0;
    int32_t m_editing = 0;
    int32_t m_topMenuMode = 0;
    int32_t m_skipFrame = 0;
    int32_t m_inputDelay = 0;
    // The owner's guide below the page (set by the owner each frame while the guide can take the focus):
    // moving down past the last row, or a click below the page's area, raises guideHold, which keeps the rows
    // waiting until the owner clears it or sets the external close word; that word also cancels the page.
    int32_t m_guideFlag = 0;
    int32_t m_guideHold = 0;
    int32_t m_externalClose = 0;
    int32_t m_cancelFromSecondPad = 0;
    int32_t m_requestedPopup = -1;  // the popup the page asks its owner to open
    CActionCommonPopup* m_helpPopup = nullptr;  // the last defaults popup of the advanced and controls pages
    int32_t m_leftArrowShown = 0;
    int32_t m_rightArrowShown = 0;
    uint32_t m_lastCue = 0;
    int32_t m_blockWrites = 0;
    uint8_t m_backup[pause_option::kOptionBlockSize] = {};
    uint8_t m_ownBlock[pause_option::kOptionBlockSize] = {};
    OptionInput m_input;
    int32_t m_inputGiven = 0;
    int32_t m_dragging = 0;
    int32_t m_mouseReleased = 1;
    CSIXAXISListener* m_padListener = nullptr;  // input slot 0
    CSIXAXISListener* m_secondPadListener = nullptr;  // input slot 8, only in a two-controller minigame pause

    // ---- the layout "pjs_option", the calibration picture and the drawing (pause_option_layout.cpp)
    // Layout parts: 0 rows and texts, 1 edit frame, 3 cursor with the value arrows, 2 and 4-7 slider bars.
    static constexpr int32_t kPartRows = 0;
    static constexpr int32_t kPartEditFrame = 1;
    static constexpr int32_t kPartCursor = 3;
    static constexpr int32_t kPartCount = 8;
    static bool IsPauseRootPresent();
    void CreateLayout();
    void ReleaseLayout();
    CSEObj* Part(int32_t n) const;
    // The layout has been built (built here on the first call after its files arrived).
    bool IsLayoutReady();
    // The font's main glyph pages are there (no font: nothing to wait for).
    static bool IsFontReady();
    bool IsPictureReady() const;
    // Every part shown with its opening animation over the game; the slider bars wait for their rows.
    void ShowLayout();
    // Every part plays its closing animation (the pause root's frame with it).
    void HideLayout();
    void HideSliders();
    void ComputeKnobFrames();
    // The value a slider shows (option bytes; the render scale and sharpening level of the pending
    // graphics settings) and its setter.
    int32_t SliderCurrent(int32_t slider) const;
    void SetSliderValue(int32_t slider, int32_t value);
    // The cursor on its slot's anchor, the edit animations, the value arrows, the slider bars and the button
    // guide, after the frame's input.
    void RefreshParts();
    void PlaceSlider(int32_t part, int32_t slot, int32_t slider);
    void SubmitGuide() const;
    // The position of a node of the rows part this frame.
    bool RowsNodePosition(uint32_t node, float* xy) const;
    // The body of Draw once the page is shown: the slots, the current page, the scroll bar or the cover.
    void DrawBody();
    void DrawTopMenu();
    void DrawGameplayPage();
    void DrawAudioPage();
    void DrawDisplayPage();
    void DrawAdvancedPage();
    void DrawControlsPage();
    // The cursor row's help text in the owner's help part, squeezed into the help width.
    void DrawHelp(const char* text) const;
    // A text at a node of the rows part squeezed into width (0: as it is); colour 0 keeps the node's. Draw
    // mode 1 draws at once (over the minigame the pause stands on), 2 queues into the 2-D list.
    void PrintAtNode(uint32_t node, const char* text, float width, uint32_t colour, float priority,
                     int32_t drawMode = 2) const;
    void SetRowGroupHidden(int32_t slot, int32_t hidden) const;
    // The list entry shown in a display slot, or -1.
    int32_t SlotEntry(int32_t slot) const;
    // The row-list entry a display slot shows; -1, with the slot's row group hidden, when it shows none.
    int32_t ShownEntry(int32_t slot) const;
    CCSEObjAll* m_layout = nullptr;
    CFileTexture* m_calibrationPicture = nullptr;
    float m_labelWidth = 340.0f;
    float m_valueWidth = 280.0f;
    float m_helpWidth = 760.0f;
    float m_knobFrames[9] = {};
    int32_t m_arrowLatch = 0;
    int32_t m_mouseConfirm = 0;  // the edit's confirm came from a mouse click away from the arrows
    int32_t m_scrollBarsDrawn = 0;  // frames that drew the scroll bar
    int32_t m_coversDrawn = 0;      // frames that drew the loading cover

    // ---- in the minigame pause: the menu decoration raised over the game, the game's sound and HUD held
    void EnterMinigamePause();
    void LeaveMinigamePause();
    int32_t m_missionType = -1;
    int32_t m_savedInputContext = 0;
    int32_t m_streamsPaused = 0;
    int32_t m_craneHudHidden = 0;

    // ---- the load screen of the top menu's load row (inert in the missions that may not load)
    static bool IsLoadDisabled();
    void StartLoadScreen();
    bool IsLoadScreenDone() const;
    void EndLoadScreen();
    int32_t m_loadDisabled = 0;
    int32_t m_loadScreenRunning = 0;

    // ---- the display and advanced graphics pages
    void BuildDisplayRows();
    void BuildAdvancedRows();
    void StepDisplayValue(int32_t row, int32_t up);
    void StepAdvancedValue(int32_t row, int32_t up);
    // The arrow flags of a row: at its minimum, at its maximum.
    void GetDisplayRowLimits(int32_t row, int32_t* atMin, int32_t* atMax) const;
    void GetAdvancedRowLimits(int32_t row, int32_t* atMin, int32_t* atMax) const;
    // The display page's refresh-rate row outside full screen, and the advanced page's sharpening-mode and
    // ambient-occlusion rows while the device lacks them, take no edit.
    bool IsGraphicsRowLocked(int32_t row) const;
    void BuildResolutionList();
    uint32_t FindResolutionIndex() const;
    uint32_t FindRefreshIndex();
    // The refresh rates of the output's full-screen modes of the selected size, in mode-list order.
    void FillRefreshList(uint32_t output);
    void ApplyDisplaySettings();
    void CommitAdvancedSettings();
    void SaveDisplaySettings();
    void OnKeepDisplaySettings(int32_t answer);
    void OnDiscardDisplayChanges(int32_t answer);
    void OnDisplayDefaults(int32_t answer);
    void OnAdvancedDefaults(int32_t answer);
    // The end of an edit on the display pages: confirm commits the chosen resolution and refresh rate to
    // the pending settings; cancel puts the row's pending setting back.
    void EndDisplayEdit(bool confirm);
    float GetSelectedRefreshRate() const;
    void PendingFromApplied();
    // Rebuilds the resolution list and the refresh list of an output and selects from the pending settings.
    void RefreshDisplayLists(uint32_t output);
    struct SizePair {
        uint32_t first = 0, second = 0;
    };
    std::vector<SizePair> m_resolutions;
    uint32_t m_selectedResolution = 0;
    std::vector<SizePair> m_refreshRates;
    uint32_t m_selectedRefresh = 0;
    int32_t m_displayChangesPending = 0;

    // ---- the controls page (pause_option_controls.cpp)
    void BuildControlsRows();
    // The fixed rows of the device (game mode, device) and the binding rows of (device, game mode).
    void SelectBindingList();
    // The display entries of (device, game mode) in the page's copy, or null.
    const KeyConfigEntry* BindingEntries() const;
    // The binding entry k (0 = the first binding row), or null.
    const KeyConfigRow* BindingRow(int32_t k) const;
    bool IsBindingRowLocked(int32_t k) const;
    void StepControlsValue(int32_t up);
    void StartCapture();
    void CaptureStep(const OptionInput& in);
    void CommitCapture(int32_t padButton, int32_t key);
    void CancelCapture();
    // A key capture has been started and not yet committed or cancelled.
    bool IsCapturing() const { return m_captureArmed != 0 && m_captureState != 2; }
    void SwapKeyBinding(int32_t action, int32_t key);
    void SwapPadBinding(int32_t action, int32_t pad);
    bool IsKeyAssignable(int32_t key) const;
    std::unique_ptr<BindingTable> m_assignments;
    std::unique_ptr<KeyConfigRowTable> m_displayLists;
    int32_t m_captureState = 2;  // 0 requested, 1 capturing, 2 idle
    int32_t m_captureAction = kInputActionNone;
    int32_t m_captureMode = 37;
    int32_t m_capturedPadButton = kInputPadButtonNone;
    int32_t m_capturedKey = kInputKeyNone;
    int32_t m_capturePad = 0;
    int32_t m_captureArmed = 0;
    // The window that asks for a key while a capture runs (state 1), made on its first frame and gone
    // once the state leaves 1.
    CSprPopupWindow* m_capturePopup = nullptr;
    void SyncCapturePopup();
    void DrawCapturePopup();
    void DestroyCapturePopup();
    // The text the popup asks with.
    static const char* CapturePromptText();
    // Which player's pad (0 or 1) the last input came from in two-controller mode; -1 for neither.
    static int32_t LastInputPad();
    int32_t m_escapeHold = 0;
    int32_t m_gameModeMax = 30;

private:
    static constexpr uint32_t kListenerRow = 7;
    void SetCounts(int32_t fixedRows, int32_t scrollRows) {
        m_fixedRows = fixedRows;
        m_scrollRows = scrollRows;
    }
    void SetEditing(int32_t editing) {
        m_editing = editing;
        g_OptionEditInProgress = editing;
    }
    void PlayCue(uint32_t cue) {
        m_lastCue = cue;
        snd_cue::Play(cue, nullptr, 0, 0);
    }
    // Opens a common popup of the kind; its answer comes back through the owner (ForwardPopupAnswer).
    CActionCommonPopup* RequestPopup(int32_t kind, int32_t flags = 0) {
        m_requestedPopup = kind;
        if (g_pActionManager == nullptr) return nullptr;
        auto* popup = dynamic_cast<CActionCommonPopup*>(PushMenuAction(kCommonPopupId, nullptr, 0));
        if (popup != nullptr) popup->Open(kind, 0, flags);
        return popup;
    }

    // Up and down as on every list: a press moves (wrapping nowhere), a held repeat stops at the ends.
    void Navigate(const OptionInput& in) {
        using namespace pause_option;
        if ((in.pressed & kButtonUp) != 0)
            CursorUp();
        else if ((in.repeating & kButtonUp) != 0) {
            if (m_cursor != 0 || m_scroll != 0) CursorUp();
        } else if ((in.pressed & kButtonDown) != 0) {
            // Down on the last row, with nothing left to scroll, hands the focus to the owner's guide.
            if (m_guideFlag != 0 && int32_t(m_cursor) >= VisibleRows() - 1 && m_scroll + VisibleRows() >= TotalRows())
                m_guideHold = 1;
            else
                CursorDown();
        }
        else if ((in.repeating & kButtonDown) != 0) {
            if (CursorRow() < TotalRows() - 1 && m_scroll + VisibleRows() < TotalRows()) CursorDown();
        }
    }

    void HandleTopMenu(const OptionInput& in) {
        using namespace pause_option;
        Navigate(in);
        if (m_guideHold != 0 && m_externalClose == 0) return;
        if ((in.triggered & in.confirm) != 0) {
            PlayCue(kCueDecide);
            const int32_t row = CursorRow();
            if (row >= 0 && row < 4)
                SetPage(kTopMenuPages[row]);
            else if (row == 4 && m_loadDisabled == 0)
                StartLoadScreen();
            else if (row == 5)
                RequestPopup(19);
            else if (row == 6)
                RequestPopup(20);
            return;
        }
        if (((in.triggered & in.cancel) != 0 || m_externalClose != 0) && m_inputDelay < 1) {
            HideLayout();
            PlayCue(kCueCancel);
            ApplyOptionBlock();
            m_finished = 1;
        }
    }

    void HandleRows(const OptionInput& in) {
        using namespace pause_option;
        Navigate(in);
        if (m_guideHold != 0 && m_externalClose == 0) return;
        if ((in.triggered & in.confirm) != 0) {
            if (m_page == kPageDisplay && m_rows[CursorRow()] == kDisplayAdvancedRow) {
                PlayCue(kCueDecide);
                SetPage(kPageAdvanced);
                return;
            }
            if (m_page == kPageControls && CursorRow() >= m_rowCount) {
                if (!IsBindingRowLocked(CursorRow() - m_rowCount)) StartCapture();
                return;
            }
            if (CursorRow() == 0 && m_inMinigame != 0) return;
            if (RowDesc(CursorRow()) == nullptr || IsGraphicsRowLocked(CursorRow())) return;
            SetEditing(1);
            m_mouseConfirm = 0;
            PlayCue(kCueDecide);
            m_flags |= kFlagEnterEdit;
            return;
        }
        if ((in.triggered & in.cancel) != 0 || m_externalClose != 0) {
            if (m_inputDelay >= 1) return;
            if (m_page == kPageAdvanced) {
                PlayCue(kCueCancel);
                CommitAdvancedSettings();
                SaveDisplaySettings();
                SetPage(kPageDisplay);
                return;
            }
            m_cancelFromSecondPad = in.fromSecondPad;
            PlayCue(kCueCancel);
            if (m_page == kPageDisplay && m_displayChangesPending != 0) {
                RequestPopup(kPopupDiscardDisplay);
                return;
            }
            ApplyOptionBlock();
            SetPage(kPageTopMenu);
            return;
        }
        // In the menu input context the function buttons answer the trigger mask; elsewhere the buttons
        // pressed this frame.
        const InputKeyboard* keyboard = g_pInputKeyboard.load();
        const uint32_t functions = keyboard != nullptr && keyboard->m_context == kInputContextUI ? in.triggered : in.pressed;
        if ((functions & kButtonDefaults) != 0) {
            if (m_page == kPageGameplay) RequestPopup(kPopupGameplayDefaults);
            if (m_page == kPageAudio) RequestPopup(kPopupAudioDefaults);
            if (m_page == kPageDisplay) RequestPopup(kPopupDisplayDefaults);
            if (m_page == kPageAdvanced) m_helpPopup = RequestPopup(kPopupAdvancedDefaults);
            if (m_page == kPageControls) m_helpPopup = RequestPopup(kPopupControlsDefaults);
            if (m_requestedPopup >= 0) PlayCue(kCueDecide);
        } else if ((functions & kButtonApply) != 0 && m_page == kPageDisplay) {
            ApplyDisplaySettings();
            RequestPopup(kPopupKeepDisplay);
        } else if ((functions & kButtonResetAll) != 0 && m_page == kPageControls) {
            RequestPopup(kPopupResetAllBindings, 2);
        }
    }

    void HandleEdit(const OptionInput& in) {
        using namespace pause_option;
        const bool graphics = m_page == kPageDisplay || m_page == kPageAdvanced;
        const int32_t step = (in.repeating & kButtonLeft) != 0 || in.wheel < 0 ? 0
                             : (in.repeating & kButtonRight) != 0 || in.wheel > 0 ? 1
                                                                                   : -1;
        if (step >= 0) {
            if (m_page == kPageDisplay)
                StepDisplayValue(CursorRow(), step);
            else if (m_page == kPageAdvanced)
                StepAdvancedValue(CursorRow(), step);
            else if (m_page == kPageControls)
                StepControlsValue(step);
            else
                StepValue(step);
        }
        // A drag, or a button held since one, ends nothing.
        if (m_dragging != 0 || m_mouseReleased == 0) return;
        const bool confirm = (in.triggered & in.confirm) != 0;
        const bool cancel = (in.triggered & in.cancel) != 0;
        if (!confirm && !cancel) return;
        const bool quietConfirm = !cancel && m_mouseConfirm != 0;
        m_mouseConfirm = 0;
        if (graphics) {
            if (!quietConfirm) PlayCue(cancel ? kCueCancel : kCueDecide);
            EndDisplayEdit(!cancel);
            SetEditing(0);
            m_flags |= kFlagLeaveEdit;
            return;
        }
        const OptionRowDesc* d = RowDesc(CursorRow());
        if (cancel) {
            if (d != nullptr && d->target >= 0 && d->target < kOptionBlockSize) Block()[d->target] = m_backup[d->target];
            if (m_page == kPageAudio) ApplyVolumes();
            // What a step set up follows the byte back: the game mode's or device's binding list, the glyphs.
            if (m_page == kPageControls && CursorRow() >= 0 && CursorRow() <= 1) SelectBindingList();
            if (m_page == kPageGameplay && m_rows[CursorRow()] == kGameplayIconRow && g_pSystemData != nullptr)
                g_pSystemData->ApplyPadKind();
            PlayCue(kCueCancel);
        } else if (!quietConfirm) {
            PlayCue(kCueDecide);
        }
        if (m_page == kPageGameplay) {
            InputKeyboard* keyboard = g_pInputKeyboard.load();
            if (keyboard != nullptr && keyboard->m_swappedDefaults != Block()[24]) RequestPopup(kPopupButtonLayout);
            if (keyboard != nullptr) keyboard->SetRepeatParam(Block()[24]);
            // The font follows its own row, wherever the language puts it in the list.
            if (m_rows[CursorRow()] == kGameplayFontRow && g_pFont != nullptr) g_pFont->UpdateFaceVariant(Block()[8]);
        }
        // The sounds already playing take the effect volume the edit left.
        if (m_page == kPageAudio) snd_cue::ApplySeVolumeToAll();
        SetEditing(0);
        m_flags |= kFlagLeaveEdit;
    }

public:
    // The value arrows of the cursor row: none at an end of its range (both when the range is one value).
    void RefreshArrows() {
        if (m_page == pause_option::kPageDisplay || m_page == pause_option::kPageAdvanced) {
            int32_t atMin = 1, atMax = 1;
            if (m_page == pause_option::kPageDisplay)
                GetDisplayRowLimits(CursorRow(), &atMin, &atMax);
            else
                GetAdvancedRowLimits(CursorRow(), &atMin, &atMax);
            m_leftArrowShown = atMin != 0 ? 0 : 1;
            m_rightArrowShown = atMax != 0 ? 0 : 1;
            return;
        }
        const OptionRowDesc* d = RowDesc(CursorRow());
        if (d == nullptr || d->valueKind == 0 || d->target < 0 || d->target >= pause_option::kOptionBlockSize) {
            m_leftArrowShown = m_rightArrowShown = 0;
            return;
        }
        const int32_t v = Block()[d->target];
        m_leftArrowShown = v > d->min ? 1 : 0;
        m_rightArrowShown = v < d->max ? 1 : 0;
    }
};
