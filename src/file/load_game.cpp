/*
 * Runs the list screen that loads, saves and deletes save slots, and the window action that opens
 * it for saving. Begin stores the request and scans the slots into arrays sorted newest first;
 * Update then builds the layout, places the cursor and turns input into flags. Popup answers and
 * button presses set those flags, and a later HandleInput carries out the write, delete or close,
 * so input must be enabled again for an answer to take effect. The destructor calls EndScreen,
 * which undoes the pause and menu decoration and reports to the continue, map or title code.
 * CActionMemcardWindow sets the mission's attribute bit and resume point before creating the
 * screen.
 */
#include "src/file/load_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/file/file_explanation.h"
#include "src/input_device_manager.h"
#include "src/map/action_map_manager.h"
#include "src/menu/menu_deco_manager.h"
#include "src/main/system_state.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_resume.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_result.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_continue.h"
#include "src/story/title.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace load_game_screen {

constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kCueCancel = 0x10000;
constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueDecide = 0x10003;
constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
constexpr int32_t kFramesPerHour = 216000;
constexpr int32_t kFramesPerMinute = 3600;
constexpr int32_t kFramesPerSecond = 60;
// The last frame that still shows as three hour digits: 1000 hours of 216000 frames less one is
// 215999999.
constexpr uint32_t kMaxShownPlayTime = 1000u * 216000u - 1u;  // 999:59:59
constexpr uint32_t kLayoutOrder = 0xA000;
constexpr uint32_t kFrontOrder = 0x8000;
constexpr uint32_t kScrollBarOrder = 0x9000;
constexpr uint32_t kScrollBarFill = 0xD8D8D8u;
constexpr uint32_t kScrollBarBorder = 0x808080u;
constexpr float kFontDepth = 36864.0f;
constexpr int32_t kMusicManagerId = 127;
constexpr int32_t kShowPubSoundId = 121;
constexpr int32_t kHomeWindowId = 78;
constexpr uint32_t kPauseMode = 3;
constexpr uint32_t kPauseSpeed = 1;

// Packs the object index into the high half and the node into the low half, so Node(3, 28) is
// 0x3001C. The helpers below recover the object with a shift by 16.
constexpr uint32_t Node(int32_t object, int32_t node) {
    return (static_cast<uint32_t>(object) << 16) | static_cast<uint32_t>(node);
}

// A mode request for the action manager's next frame.
void PushModeRequest(uint32_t mode) {
    if (CActionManager* m = g_pActionManager) m->PushModeRequest(mode);
}

// The output is zeroed first, so a missing layout or object yields 0, 0 rather than an unset
// position. The buffer has to be attached before Evaluate runs.
void NodePosition(CCSEObjAll* layout, uint32_t node, float* out) {
    out[0] = out[1] = 0.0f;
    CSEObj* part = layout != nullptr ? layout->GetObj(static_cast<int32_t>(node >> 16)) : nullptr;
    if (part == nullptr) return;
    part->AttachNodePosition(node, out, 1);
    part->Evaluate();
}

// The alpha a node was last drawn with (0 when the node is missing).
uint8_t NodeAlpha(CCSEObjAll* layout, uint32_t node) {
    CSEObj* part = layout != nullptr ? layout->GetObj(static_cast<int32_t>(node >> 16)) : nullptr;
    if (part == nullptr) return 0;
    CSENodeState state{};
    part->AttachNodeState(node, &state, 1);
    part->Evaluate();
    return state.alpha;
}

// Places an object at another object's node, at scale 1. The layout itself is not tested for null
// here, so callers must have one; a missing object is passed over.
void MoveObject(CCSEObjAll* layout, int32_t object, uint32_t node) {
    CSEObj* o = layout->GetObj(object);
    if (o == nullptr) return;
    float at[2];
    NodePosition(layout, node, at);
    o->SetTransform(at[0], at[1], 1.0f, 1.0f);
    o->ApplyTransform();
}

// Newest first. The comparison is the signed difference of the low 32 bits, as the save files' order has
// always been decided; equal stamps keep their scan order (a stable sort).
bool NewerStamp(int64_t a, int64_t b) {
    // The subtraction is done unsigned, so it wraps instead of overflowing: low words 0x10 and
    // 0xFFFFFFF0 differ by 0x20, and the first counts as newer.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) > 0;
}

// A slot's time stamp in local time; empty when it cannot be shown.
void FormatDate(int64_t stamp, char (&out)[CActionLoadGame::kDateChars]) {
    const std::time_t t = static_cast<std::time_t>(stamp);
    std::tm local{};
    // Both steps can fail, the conversion and the formatting (which returns 0 if the text does not
    // fit), and either one leaves an empty string.
    if (localtime_r(&t, &local) == nullptr || std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &local) == 0)
        out[0] = '\0';
}

}  // namespace load_game_screen
}  // namespace

CActionLoadGame::CActionLoadGame(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, load_game_screen::kListenerRow);
    // The layout is only created here; Update keeps calling Setup until it is built, and nothing
    // is drawn before that.
    m_layout = new CCSEObjAll("pjs_dlc_extra", 1);
    m_modeMask |= kLoadGameModeMaskExtra;
}

CActionLoadGame::~CActionLoadGame() {
    // Must come first: the notifications still read the cursor, the slot list and the flags of
    // this object.
    EndScreen();
    delete m_layout;
    m_layout = nullptr;
    // Detached before it is deleted, so that the device manager is not left with a pointer to a
    // freed listener.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_listener = nullptr;
}

// Undoes what Begin changed and tells the callers how the screen ended. m_ended lets the body run
// once, so the destructor's call does nothing if the screen was already ended.
void CActionLoadGame::EndScreen() {
    if (m_ended) return;
    m_ended = true;
    RestoreMenuDeco();
    // The world is resumed only if this screen paused it. When opened from the pause options it
    // never did, and that pause must stay.
    if (m_worldPaused != 0 && m_fromPauseOptions == 0) ResumeWorld();
    if (m_fadeOnClose != 0) ScreenFadeStart(15, 0.0f, -1);
    NotifyContinue();
    NotifyCaller();
}

// Starts the screen for one request. The arguments are stored before anything else because
// EnterMenuDeco, Rescan and the pause test below all read them.
void CActionLoadGame::Begin(int32_t mode, int32_t decoration, int32_t fadeOnClose, int32_t fromContinue,
                            int32_t fileKind, int32_t fromPauseOptions) {
    m_begun = true;
    m_mode = mode;
    m_decoration = decoration;
    m_fadeOnClose = fadeOnClose;
    m_fromContinue = fromContinue;
    m_fileKind = fileKind;
    m_fromPauseOptions = fromPauseOptions;
    m_worldPaused = 0;
    m_cursor = m_topRow = 0;
    m_loadChosen = m_saveConfirmed = m_deleteConfirmed = 0;
    // A screen still faded by the caller would hide the list, so it is brought back to clear over
    // 60 frames.
    if (!ScreenFadeIsClear()) ScreenFadeStart(60, 0.0f, -1);
    EnterMenuDeco();
    Rescan();
    if (m_worldPaused == 0 && (m_mode == 1 || m_fromContinue != 0) && m_fromPauseOptions == 0) PauseWorld();
    m_inputEnabled = 1;
}

void CActionLoadGame::Rescan() {
    // Scanning loads every slot into the live game data: keep the live data aside meanwhile.
    if (CSaveData* save = g_pSaveData) {
        // The snapshot and its restore must enclose the scan. Without them the live game would be
        // left holding whichever slot was applied last.
        save->TakeSnapshot(2);
        ScanSlots();
        save->RestoreSnapshot(2);
        // Applying each slot also took the weapon models it equips: hold the live game's again.
        save->RefreshWeaponModels();
    } else {
        ScanSlots();
    }
    // Save mode has an extra row 0 for a new save, so 3 saves give 4 rows and save n sits on row n
    // + 1.
    m_rowCount = m_saveCount + (m_mode == 1 ? 1 : 0);
}

// Fills the parallel arrays the list is drawn from: after the sort, index i of m_listSlots,
// m_timestamps, m_playTime, m_date and m_chapter describes the same save. It overwrites the live
// game data, so it is to be called through Rescan.
void CActionLoadGame::ScanSlots() {
    using namespace load_game_screen;
    m_saveCount = 0;
    m_firstFreeSlot = -1;
    CSaveData* save = g_pSaveData;
    if (save == nullptr) return;
    for (int32_t slot = 1; slot <= kLoadGameSlotCount; ++slot) {
        // Result 0 lists the slot and -1 marks it as free. With any other result the slot is
        // neither listed nor offered for a new save. If slots 1 and 3 read and slot 2 gives -1,
        // the scan holds 1, 3 and the first free slot is 2.
        const int32_t r = save->ReadSlotFile(m_fileKind, 0, slot);
        if (r == 0) {
            m_scanSlots[m_saveCount] = static_cast<uint8_t>(slot);
            m_timestamps[m_saveCount] = save->GetSlotTimestamp(m_fileKind, slot);
            ++m_saveCount;
        } else if (r == -1 && m_firstFreeSlot < 0) {
            m_firstFreeSlot = slot;
        }
    }
    // Sort the stamps newest first, then give each sorted stamp the first scanned slot that carries it; a
    // slot already given is passed over, so equal stamps list every slot once, in scan order.
    int64_t sorted[kLoadGameSlotCount];
    std::copy(m_timestamps, m_timestamps + m_saveCount, sorted);
    std::stable_sort(sorted, sorted + m_saveCount, NewerStamp);
    bool taken[kLoadGameSlotCount] = {};
    // For example, slots 1, 2 and 4 with stamps 50, 90 and 90 sort to 90, 90, 50. The first 90
    // takes slot 2, the second finds it taken and takes slot 4, and 50 takes slot 1, so the list
    // is 2, 4, 1.
    for (int32_t i = 0; i < m_saveCount; ++i) {
        for (int32_t k = 0; k < m_saveCount; ++k) {
            if (taken[k] || m_timestamps[k] != sorted[i]) continue;
            taken[k] = true;
            m_listSlots[i] = m_scanSlots[k];
            break;
        }
    }
    // The stamps were in scan order until now; the loop below pairs them with m_listSlots, so they
    // must take the sorted order first.
    std::copy(sorted, sorted + m_saveCount, m_timestamps);
    for (int32_t i = 0; i < m_saveCount; ++i) {
        // A slot that is listed but cannot be applied (not a record of the current format) leaves the live
        // record as it was: its row shows no play time and no chapter rather than another save's.
        if (save->LoadSlot(m_fileKind, 0, m_listSlots[i]) != 0) {
            m_playTime[i][0] = '\0';
            m_chapter[i][0] = '\0';
            FormatDate(m_timestamps[i], m_date[i]);
            continue;
        }
        // The field holds three digits of hours: a longer play time shows as the most it can hold.
        const uint32_t frames = std::min<uint32_t>(save->GetPlayTime(), kMaxShownPlayTime);
        // 1000000 frames give 4 hours, a remainder of 136000 frames or 37 minutes, and 2800 frames
        // or 46 seconds, shown as "  4:37:46".
        std::snprintf(m_playTime[i], kPlayTimeChars, "%3d:%02d:%02d",
                      std::min(static_cast<int32_t>(frames / kFramesPerHour), 999),
                      std::min(static_cast<int32_t>((frames % kFramesPerHour) / kFramesPerMinute), 59),
                      std::min(static_cast<int32_t>((frames % kFramesPerMinute) / kFramesPerSecond), 59));
        FormatDate(m_timestamps[i], m_date[i]);
        const char* title = g_pFileExplanation != nullptr ? g_pFileExplanation->GetCurrentTitle() : nullptr;
        // The title is copied, cut to the field's size, because the next slot's load may change
        // what the title refers to.
        std::snprintf(m_chapter[i], kChapterChars, "%s", title != nullptr ? title : "");
    }
}

// Spends its first updates on building the layout, then moves the cursor and reads input. While
// the action manager is blocking, neither happens.
void CActionLoadGame::Update() {
    if (m_layout == nullptr) return;
    if (!m_layout->IsBuilt()) {
        if (m_layout->Setup(1) != 0 && m_layout->IsBuilt() && !m_layoutSetUp) SetupLayout();
        return;
    }
    m_shown = 1;
    if (g_pActionManager != nullptr && g_pActionManager->IsBlocking() != 0) return;
    PlaceCursor();
    CSpriteCommand prompt;
    // Input is off while a popup is open and after the screen has finished. The prompt is still
    // submitted then, without the parameters HandleInput would set.
    if (m_inputEnabled != 0) HandleInput(prompt);
    prompt.Submit();
}

void CActionLoadGame::SetupLayout() {
    using namespace load_game_screen;
    m_layoutSetUp = true;
    const int32_t common = CseGetCommonTextureId();
    // The walk stops at the first index without an object, so it relies on the layout's objects
    // being numbered without gaps.
    for (int32_t i = 0;; ++i) {
        CSEObj* o = m_layout->GetObj(i);
        if (o == nullptr) break;
        o->m_priority = static_cast<uint16_t>(kLayoutOrder);
        o->SetTextureOverride(common);
    }
    if (CSEObj* o = m_layout->GetObj(6)) o->SetHidden(1);
    for (int32_t i : {0, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        if (CSEObj* o = m_layout->GetObj(i)) o->SetAnim(0, 0x40);
    for (int32_t i : {1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        if (CSEObj* o = m_layout->GetObj(i)) o->SetHidden(1);
    for (int32_t i : {3, 4})
        if (CSEObj* o = m_layout->GetObj(i)) o->SetAnim(0, 0x40);
    // Comes after the loop that gave every object the same order, which would otherwise overwrite
    // this one.
    for (int32_t i : {11, 15})
        if (CSEObj* o = m_layout->GetObj(i)) o->m_priority = static_cast<uint16_t>(kFrontOrder);
}

void CActionLoadGame::PlaceCursor() {
    using namespace load_game_screen;
    if (CSEObj* bar = m_layout->GetObj(4)) {
        bar->SetHidden(m_rowCount == 0 ? 1 : 0);
        // The cursor bar follows the line on the screen, not the row in the list: cursor 7 with
        // top row 5 goes to node 30.
        MoveObject(m_layout, 4, Node(3, 28 + (m_cursor - m_topRow)));
    }
    MoveObject(m_layout, 12, Node(3, 37));
    if (m_inputEnabled == 0) return;
    if (CSEObj* arrows = m_layout->GetObj(12)) {
        // One arrow goes when the list is at its top, the other when the last row is in view; a
        // list that fits entirely hides both.
        arrows->SetNodeHidden(0xC0001u, m_topRow == 0 ? 1 : 0);
        arrows->SetNodeHidden(0xC0002u, m_topRow + kLoadGameVisibleRows >= m_rowCount ? 1 : 0);
    }
}

// Handles one update in a fixed order: a pending close, the report of an empty list, a confirmed
// delete, the mouse, then the pad. The earlier steps must come first because they change or end
// the list the later ones work on.
void CActionLoadGame::HandleInput(CSpriteCommand& prompt) {
    using namespace load_game_screen;
    if (m_closing != 0) {
        if (!ScreenFadeIsDone() && m_mode != 1 && m_loadChosen != 0) return;  // a chosen load waits for black
        m_closing = 0;
        if (m_mode == 1) {
            if (m_saveConfirmed != 0) WriteChosenSlot();
            Kill();
        } else if (m_fromContinue != 0) {
            // The slot is handed over before the kill. A cancelled screen passes its cursor slot
            // too; NotifyContinue's loadConfirmed tells the two apart.
            if (auto* continueScreen = dynamic_cast<CActionContinue*>(GetActionById(kContinueActionId)))
                continueScreen->loadSlot = GetCursorSlot();
            Kill();
        }
        // A plain load, with no continue screen, does not kill the action here: it is only marked
        // finished and stops taking input.
        m_finished = 1;
        m_inputEnabled = 0;
        return;
    }
    // RequestDelete clears m_mayReportNoSaves, so a player who deletes the last save sees an empty
    // list instead of this popup. The popup's answer sets m_closing, which is tested above, so the
    // report is not repeated.
    if (m_mode == 0 && m_saveCount == 0 && m_mayReportNoSaves != 0) {
        OpenPopup(eLoadGamePopupNoSaveData, 0);
        m_inputEnabled = 0;
        return;
    }
    if (m_deleteConfirmed != 0) {
        m_deleteConfirmed = 0;
        // The slot must be read before Rescan, which rebuilds the list the cursor refers to.
        const int32_t slot = GetCursorSlot();
        if (g_pSaveData != nullptr && slot > 0) g_pSaveData->DeleteSlot(m_fileKind, slot);
        // Only the list is built again: the cursor, the top row, the pause this screen must undo at its end
        // and the continue screen it must answer all stay.
        Rescan();
        // The list is now one row shorter, so the cursor steps back to stay inside it: on the last
        // of 6 rows it goes from 5 to 4. Moving the top row as well keeps the highlight on the
        // same screen line when the list is scrolled.
        if (m_cursor > 0) --m_cursor;
        if (m_topRow > 0) --m_topRow;
    }

    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        const int32_t shown = std::min(m_rowCount, kLoadGameVisibleRows);
        if (mouse->WheelUp() != 0.0f) {
            if (m_topRow > 0) {
                // The wheel moves the window and the cursor together, so the highlight keeps its
                // screen line and the cursor stays within the visible rows.
                --m_topRow;
                --m_cursor;
                PlayCue(kCueCursor);
            }
        } else if (mouse->WheelDown() != 0.0f) {
            if (m_rowCount > kLoadGameVisibleRows && m_topRow < m_rowCount - kLoadGameVisibleRows) {
                ++m_topRow;
                ++m_cursor;
                PlayCue(kCueCursor);
            }
        } else {
            // Without wheel movement the row under the pointer becomes the cursor row. The test
            // uses the nodes DrawList prints the rows at, and takes the vertical coordinate first.
            // The cue plays only on a change, not on every update the pointer rests there.
            for (int32_t i = 0; i < shown; ++i) {
                float at[2];
                NodePosition(m_layout, Node(3, 38 + i), at);
                if (!mouse->IsCursorInRect(static_cast<int32_t>(at[1]), static_cast<int32_t>(at[0]), 640, 40)) continue;
                if (m_cursor != m_topRow + i) {
                    m_cursor = m_topRow + i;
                    PlayCue(kCueCursor);
                }
                break;
            }
        }
        mouse->UpdateClickCommand();
    }

    prompt.SetParam(0, 1);
    prompt.SetParam(1, 15);
    prompt.SetParam(2, 0);
    prompt.SetParam(3, 22);
    if (m_mode == 0) {
        prompt.SetParam(4, 3);
        prompt.SetParam(5, 79);
    }

    const PadButtonState* pad = m_listener->GetInputState();
    if (pad == nullptr) return;
    // Tested before the empty-list return below, so that a list without rows can still be left.
    if (PadTestButtons(pad, 1u << CancelButtonIndex) != 0) {
        PlayCue(kCueCancel);
        m_closing = 1;
        return;
    }
    if (m_rowCount == 0) return;
    // The delete button counts like the menu buttons: on its release in the menus' input context, on the
    // press otherwise.
    if (PadTestButtons(pad, kLoadGameDeleteButton) != 0 && m_mode == 0) {
        RequestDelete();
        return;
    }
    if (PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0) {
        Confirm();
        return;
    }
    const uint32_t repeat = pad->GetRepeat(kLoadGamePadUp | kLoadGamePadDown, kRepeatDelay, kRepeatInterval);
    if ((repeat & kLoadGamePadUp) != 0) {
        // Inside the window only the cursor moves; on its first line the window scrolls with it.
        // At row 0 nothing moves and no cue plays.
        if (m_cursor > m_topRow) {
            --m_cursor;
            PlayCue(kCueCursor);
        } else if (m_cursor > 0) {
            --m_topRow;
            --m_cursor;
            PlayCue(kCueCursor);
        }
    } else if ((repeat & kLoadGamePadDown) != 0) {
        // The first row below the window, or the end of a shorter list. The cursor moves freely up
        // to it; beyond it the window must scroll too, as long as rows remain.
        const int32_t limit = std::min(m_rowCount, m_topRow + kLoadGameVisibleRows);
        if (m_cursor + 1 < limit) {
            ++m_cursor;
            PlayCue(kCueCursor);
        } else if (m_cursor + 1 < m_rowCount && m_topRow < m_rowCount - kLoadGameVisibleRows) {
            ++m_topRow;
            ++m_cursor;
            PlayCue(kCueCursor);
        }
    }
}

// Only records the choice or opens a popup; the load or write follows in a later HandleInput,
// through m_closing.
void CActionLoadGame::Confirm() {
    using namespace load_game_screen;
    if (m_mode == 0) {
        PlayCue(kCueDecide);
        // The fade to black starts together with the close, and HandleInput holds the close back
        // until it is done.
        ScreenFadeStart(30, 1.0f, -1);
        m_closing = 1;
        m_loadChosen = 1;
        return;
    }
    // In save mode a row above 0 is an existing save and needs an answer before it is overwritten.
    // Row 0 goes straight to the first free slot, if there is one.
    if (m_cursor > 0) {
        OpenPopup(eLoadGamePopupOverwrite, 1);
        m_inputEnabled = 0;
    } else if (m_firstFreeSlot < 0) {
        OpenPopup(eLoadGamePopupNoFreeSlot, 0);
        m_inputEnabled = 0;
        return;
    } else {
        m_closing = 1;
        m_saveConfirmed = 1;
    }
    PlayCue(kCueDecide);
}

void CActionLoadGame::RequestDelete() {
    if (m_mode != 0) return;
    OpenPopup(eLoadGamePopupDelete, 1);
    m_inputEnabled = 0;
    // The list may become empty by the player's own choice from here on, which should not be
    // reported as missing save data.
    m_mayReportNoSaves = 0;
    PlayCue(load_game_screen::kCueDecide);
}

void CActionLoadGame::WriteChosenSlot() {
    if (g_pSaveData == nullptr) return;
    // Row 0 is the new save and the list starts one row below, so cursor 2 writes to list entry 1.
    // The test below drops the -1 that stands for no free slot.
    const int32_t slot = m_cursor == 0 ? m_firstFreeSlot : GetListSlot(m_cursor - 1);
    if (slot <= 0) return;
    g_pSaveData->WriteSlot(m_fileKind, slot);
}

int32_t CActionLoadGame::GetCursorSlot() const {
    if (m_rowCount == 0) return -1;
    return GetListSlot(SaveOfRow(m_cursor));
}

const char* CActionLoadGame::GetLabel(int32_t index) const {
    // After this test only modes 0 and 1 and indices 0 to 3 remain, so the default cases below
    // stand for index 3.
    if (index < 0 || index > 3 || (m_mode != 0 && m_mode != 1)) return "String not found!";
    if (index == 1) return BoundOrBuiltIn(ManualSaveText, "手動");
    if (m_mode == 0) {
        switch (index) {
        case 0: return BoundOrBuiltIn(LoadGameTitleText, "ＬＯＡＤ ＧＡＭＥ");
        case 2: return BoundOrBuiltIn(LoadCaptionText, "ロード");
        default: return BoundOrBuiltIn(DeleteText, "削除");
        }
    }
    switch (index) {
    case 0: return BoundOrBuiltIn(SaveGameText, "ゲームをセーブする");
    case 2: return BoundOrBuiltIn(SaveText, "セーブ");
    default: return BoundOrBuiltIn(CreateNewSaveText, "新しいセーブを作成");
    }
}

void CActionLoadGame::OnPopupResult(int32_t result) {
    const int32_t kind = m_popupKind;
    // Cleared before the answer is dispatched, so the kind is used for one result; a further
    // result without a new popup matches no case.
    m_popupKind = -1;
    switch (kind) {
    case eLoadGamePopupOverwrite: OnOverwriteAnswer(result); break;
    case eLoadGamePopupDelete: OnDeleteAnswer(result); break;
    case eLoadGamePopupNoSaveData: OnNoSaveData(result); break;
    case eLoadGamePopupNoFreeSlot: OnNoFreeSlot(result); break;
    default: break;
    }
    OnPopupClosed();
}

// A yes leaves the write to the next HandleInput. Input is enabled for either answer, since Update
// does not call HandleInput without it and the close would never be carried out.
void CActionLoadGame::OnOverwriteAnswer(int32_t yes) {
    m_closing = yes != 0 ? 1 : 0;
    m_saveConfirmed = yes != 0 ? 1 : 0;
    m_inputEnabled = 1;
    if (yes != 0) PlayCue(load_game_screen::kCueDecide);
}
void CActionLoadGame::OnDeleteAnswer(int32_t yes) {
    m_deleteConfirmed = yes != 0 ? 1 : 0;
    m_inputEnabled = 1;
}
// There is nothing to choose from, so any answer closes the screen.
void CActionLoadGame::OnNoSaveData(int32_t /*yes*/) {
    m_closing = 1;
    m_inputEnabled = 1;
}
void CActionLoadGame::OnNoFreeSlot(int32_t /*yes*/) { m_inputEnabled = 1; }

void CActionLoadGame::PlayCue(uint32_t cue) {
    m_lastCue = cue;
    ++m_cueCount;
    snd_cue::Play(cue, nullptr, 0, load_game_screen::kSoundCategory);
}

void CActionLoadGame::OpenPopup(int32_t kind, int32_t showFlag) {
    // Kept so that OnPopupResult can tell which question was answered. Callers switch input off
    // themselves after opening.
    m_popupKind = kind;
    ++m_popupsOpened;
    if (auto* popup = dynamic_cast<CActionCommonPopup*>(PushMenuAction(kCommonPopupId, nullptr, 1)))
        popup->Open(kind, 0, showFlag);
}

// Changes the decoration only for saving or from the continue screen; RestoreMenuDeco has to cover
// the same cases.
void CActionLoadGame::EnterMenuDeco() {
    if (m_mode != 1 && m_fromContinue == 0) return;
    if (auto* deco = dynamic_cast<CActionMenuDecoManager*>(GetActionById(kMenuDecoManagerActionId))) deco->SetMode(7, 0);
}

void CActionLoadGame::RestoreMenuDeco() {
    auto* deco = dynamic_cast<CActionMenuDecoManager*>(GetActionById(kMenuDecoManagerActionId));
    if (deco == nullptr) return;
    // A requested decoration wins over going back to the previous mode. A load chosen from the
    // pause options also goes back, although EnterMenuDeco changed nothing for it.
    if (m_decoration != 0) {
        deco->SetMode(5, 0);
    } else if (m_mode == 1 || m_fromContinue != 0 || (m_fromPauseOptions != 0 && m_loadChosen != 0)) {
        deco->RestoreMode(0);
    }
}

void CActionLoadGame::PauseWorld() {
    using namespace load_game_screen;
    if (g_pActionManager != nullptr) {
        PushModeRequest(kPauseMode);
        g_pActionManager->PushRequest(kPauseSpeed);
    }
    // The music is muffled as the pause menu muffles it; the show pub's sounds stop with their action.
    if (auto* music = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kMusicManagerId))) music->BeginPauseMuffle();
    if (CActionBase* a = GetActionById(kShowPubSoundId)) a->SetSuspended(1, 0);
    if (GetActionById(kHomeWindowId) == nullptr) snd_cue::PauseAll(1);
    // Records that the pause is this screen's own, which EndScreen checks before resuming.
    m_worldPaused = 1;
}

// Takes back the speed request and the mode, then the music and sounds. The actions are looked up
// again because they may have gone since the pause.
void CActionLoadGame::ResumeWorld() {
    using namespace load_game_screen;
    if (g_pActionManager != nullptr) {
        g_pActionManager->PushClearRequest();
        PushModeRequest(kModePop);
    }
    if (auto* music = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kMusicManagerId))) music->EndPauseMuffle();
    if (CActionBase* a = GetActionById(kShowPubSoundId)) a->SetSuspended(0, 0);
    snd_cue::PauseAll(0);
}

// Reports the close in every case; loadConfirmed is 1 only when a load was chosen, so a cancel can
// be told from a choice.
void CActionLoadGame::NotifyContinue() {
    if (m_fromContinue == 0) return;
    if (auto* continueScreen = dynamic_cast<CActionContinue*>(GetActionById(kContinueActionId))) {
        continueScreen->loadChosen = 0;
        continueScreen->loadClosed = 1;
        continueScreen->loadConfirmed = m_loadChosen != 0 ? 1 : 0;
    }
}

void CActionLoadGame::NotifyCaller() {
    if (m_mode == 1 || m_fromPauseOptions != 0)
        if (auto* map = dynamic_cast<CActionMapManager*>(GetActionById(kActionMapManagerId))) map->Refresh(1);
    if (m_fromPauseOptions == 0 || m_loadChosen == 0) return;
    // A load chosen from the pause options goes through the title screen: the running game's screen
    // effect and talk results must not carry over into the loaded one.
    ClearScreenEffectSwitch();
    if (GetTalkResultFlagA() || GetTalkResultFlagB()) {
        ClearTalkResultFlagA();
        ClearTalkResultFlagB();
        ClearTalkResultFlagC();
    }
    // The request uses the cursor's slot, which is still valid because the list is not rebuilt
    // after a load is chosen.
    TitleSetLoadRequest(GetCursorSlot());
    SetMissionParam(104);
}

void CActionLoadGame::Draw() {
    using namespace load_game_screen;
    if (m_layout == nullptr || !m_layout->IsBuilt() || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    DrawList();
    // The scroll bar fills the span between its two end nodes and fades with the title.
    float top[2], bottom[2];
    NodePosition(m_layout, Node(3, 35), top);
    NodePosition(m_layout, Node(3, 36), bottom);
    // Moves the title's alpha into the top byte, where it joins the colours: alpha 0x80 with the
    // fill gives 0x80D8D8D8.
    const uint32_t alpha = uint32_t(NodeAlpha(m_layout, Node(3, 27))) << 24;
    DrawSpriteBoxFilled(top[0], top[1], kScrollBarOrder, bottom[0] - top[0], bottom[1] - top[1], m_topRow,
                        kLoadGameVisibleRows, m_rowCount, 0, alpha | kScrollBarFill, alpha | kScrollBarBorder);

    CSEObj* info = m_layout->GetObj(0);
    if (info == nullptr) return;
    // The new-save row has no play time or chapter, so it shows a fixed text instead.
    if (m_mode == 1 && m_cursor == 0) {
        info->SetupFontFromNode(Node(0, 4), 0);
        g_pFont->Printf("%s", BoundOrBuiltIn(CreateSaveInNewSlotText, "新しいスロットにセーブを作成"));
        return;
    }
    const int32_t save = SaveOfRow(m_cursor);
    if (save < 0 || save >= m_saveCount) return;
    info->SetupFontFromNode(Node(0, 4), 0);
    g_pFont->Printf("%s: %s\n%s", BoundOrBuiltIn(PlayTimeLabelText, "プレイ時間"), m_playTime[save],
                    m_chapter[save]);
}

void CActionLoadGame::DrawList() {
    using namespace load_game_screen;
    CSEObj* frame = m_layout->GetObj(5);
    CSEObj* list = m_layout->GetObj(3);
    if (frame == nullptr || list == nullptr) return;
    for (int32_t node : {14, 15, 16}) frame->SetupFontFromNode(Node(5, node), 0);
    g_pFont->m_z = kFontDepth;
    list->SetupFontFromNode(Node(3, 27), 0);
    g_pFont->m_z = kFontDepth;
    g_pFont->Printf("%s", GetLabel(0));
    const int32_t end = std::min(m_topRow + kLoadGameVisibleRows, m_rowCount);
    for (int32_t i = m_topRow; i < end; ++i) {
        // The node is chosen by screen line: with top row 5, row 7 prints at node 40. The depth is
        // set again after each node set-up, before the text is printed.
        list->SetupFontFromNode(Node(3, 38 + (i - m_topRow)), 0);
        g_pFont->m_z = kFontDepth;
        if (m_mode == 1 && i == 0) {
            g_pFont->Printf("%s", GetLabel(3));
            continue;
        }
        const int32_t save = SaveOfRow(i);
        if (save < 0 || save >= m_saveCount) continue;
        // File kind 1 puts CLR in front of the row. The slot number has at least two digits, so
        // slot 3 shows as S03.
        if (m_fileKind == 1)
            g_pFont->Printf("CLR - S%02d.%s - %s", m_listSlots[save], GetLabel(1), m_date[save]);
        else
            g_pFont->Printf("S%02d.%s - %s", m_listSlots[save], GetLabel(1), m_date[save]);
    }
}

// ---- the save window

void CActionMemcardWindow::Setup(int32_t request) {
    // A second Setup of request 2 before the window closed must not raise the hide count twice.
    if (request == 2 && m_hudHidden == 0 && g_pActionManager != nullptr) {
        g_pActionManager->AddHudHide(1);
        m_hudHidden = 1;
    }
    if (request == 2 && m_conversationPaused == 0) {
        if (auto* conversation = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) {
            conversation->SetPaused(1);
            // Set only when a conversation was found and paused, so that the release does not
            // resume one this window never paused.
            m_conversationPaused = 1;
        }
    }
    // The request is only noted here; PostUpdate opens the screen once and then clears m_pending.
    m_request = request;
    m_pending = 1;
}

void CActionMemcardWindow::PostUpdate() {
    if (m_pending != 0) {
        if (m_request == 1 || m_request == 2) {
            // The running mission's own attribute word (the stand-in only while no mission runs).
            CMission* mission = GetCurrentMission();
            // A reference, so the change below reaches the mission's own word. Request 1 sets the
            // top bit and request 2 clears it, leaving the other bits as they are.
            uint32_t& attributes = mission != nullptr ? mission->m_desc.attributes : MissionAttributeStandIn;
            if (m_request == 1) attributes |= 0x80000000u;
            else attributes &= ~0x80000000u;
            // The save written from the screen must bring the player back here: the resume point goes into
            // the live game data before the screen copies it into a slot.
            StoreResumePoint(mission, 0);
            if (auto* screen = dynamic_cast<CActionLoadGame*>(CreateAction(kLoadGameActionId, GetActionById(0))))
                screen->Begin(1, m_request == 1 ? 1 : 0, 0, 0, 0, 0);
        }
        m_pending = 0;
    }
    // The window waits while a system pause flag is set and the screen exists; as soon as either
    // is gone, it cleans up.
    if (TestSystemStateFlags(kSystemPauseMask) != 0 && GetActionById(kLoadGameActionId) != nullptr) return;
    if (m_request != 0) Cleanup();
}

void CActionMemcardWindow::Cleanup() {
    // The hide belongs to whichever request 2 raised it, even if a later Setup changed the request.
    ReleaseHudHide();
    // Request 2 ends the window. After request 1 it stays, idle, and can take another Setup.
    if (m_request == 2) Kill();
    m_request = 0;
}

// Each flag is cleared as its effect is undone, so the destructor's call after Cleanup does not
// lower the hide count a second time.
void CActionMemcardWindow::ReleaseHudHide() {
    if (m_hudHidden != 0 && g_pActionManager != nullptr) g_pActionManager->AddHudHide(0);
    m_hudHidden = 0;
    // The conversation data may have gone while the window was open; then there is nothing to resume.
    if (m_conversationPaused != 0) {
        if (auto* conversation = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) conversation->SetPaused(0);
    }
    m_conversationPaused = 0;
}

// Covers a window destroyed before Cleanup ran, which would otherwise leave the HUD hidden and the
// conversation paused.
CActionMemcardWindow::~CActionMemcardWindow() { ReleaseHudHide(); }
