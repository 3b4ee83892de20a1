/*
 * Runs the result screen: it snapshots the play statistics, counts them up row by row, hands out
 * one clear reward, shows unlock notices and closes. Setup fills the rows and sets m_state to 1,
 * and PostUpdate then drives everything from m_state, calling StepRows in state 2 and StepReward
 * in state 3. Mode 1 is the full game result, which blocks talks, grants the reward and kills the
 * action at the end; any other mode only lists the figures and goes from the rows straight to
 * closing. Draw changes no state and derives its fades from the counters the steps leave behind,
 * chiefly m_fade, m_rewardFrames and m_noticeTimer.
 */
#include "src/action/action_result.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/result_text_format.h"
#include "src/action/shared_helpers.h"
#include "src/action/story_screen_texts.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "engine/base/angle.h"
#include "src/fighter/clear_bonus.h"
#include "src/file/file_item.h"
#include "src/file/file_pause_item.h"
#include "src/file/file_explanation_substory.h"
#include "src/hud/hud_misc.h"
#include "src/input_device_manager.h"
#include "src/map/action_map_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/save_data/game_data_stats.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/gallery_scene_list.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/util/number_text.h"

// Each row holds an offer test, a grant function and the item id passed to both. The reward list
// stores indexes into this table, and BuildRewardList looks at row 0 alone.
const ResultReward ResultRewardTable[2] = {
    {ResultRewardOfferAlways, GrantClearBonus, 489},
    {nullptr, nullptr, 0},
};

namespace {
namespace result_screen {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kNoSound = 0xFFFFFFFFu;
constexpr int32_t kParentActionId = 1;
constexpr uint32_t kCountCue = 0x10023;
constexpr uint32_t kRowCue = 0x10024;
constexpr uint32_t kSilentRowCue = 0x10025;
constexpr uint32_t kDecideCue = 0x10003;
constexpr uint32_t kCancelCue = 0x10000;
constexpr uint32_t kSecondButton = 0x100;  // pad bit 8 also goes on after the last row
constexpr int32_t kMoodRow = 10;
constexpr int32_t kNamedMoodFlag = 3;
constexpr int32_t kEncounterCounter = 1;
constexpr int32_t kMoodCounter = 11;
constexpr uint32_t kCountingColour = 0xFFC8F040u;
constexpr int32_t kTable14Row = 1;
constexpr int32_t kDifficultyColumn = 62;
constexpr int32_t kWholeColumn = 66;
constexpr int32_t kCompletionColumn = 67;
constexpr int32_t kDistanceColumn = 69;
// Completion is kept in thousandths of a percent, so 100000 is 100 percent and 45670 is printed as
// 45.67.
constexpr uint32_t kCompletionFull = 100000;
constexpr uint32_t kDistanceCap = 100000;
constexpr float kListPriority = 12288.0f;
constexpr uint32_t kTitleNode = 24;
// Row i takes its label from node 25 + i and its value from node 36 + i, so row 10 uses nodes 35
// and 46. Adding a row would make the two ranges overlap.
constexpr uint32_t kLabelNode = 25;
constexpr uint32_t kValueNode = 36;
constexpr int32_t kFontSize = 28;
constexpr int32_t kNoticeFontSize = 24;
constexpr int32_t kCentred = 18;
constexpr int32_t kWesternLanguage = 3;
constexpr int32_t kNumberOnly = 16;
constexpr uint32_t kRewardAmounts[4] = {100, 200, 300, 500};  // units of 10,000
constexpr char kRewardFailedText[] = "失敗";
constexpr float kRewardIconSide = 192.0f;
constexpr uint32_t kRewardIconPriority = 0x6000;

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Replaces the top byte of the colour with the rounded opacity: 0.2 gives 51, or 0x33. The clamp
// keeps an opacity outside 0 to 1 from spilling out of that byte.
uint32_t WithAlpha(uint32_t rgb, float a) { return (rgb & 0x00FFFFFFu) | uint32_t(std::lround(255.0f * Clamp(a, 0.0f, 1.0f))) << 24; }

// Fills a value template: its ${value} parameter becomes the formatted number; bounded to the buffer.
void FillTemplate(char* out, size_t size, const char* templ, const char* number) {
    MsgParamList list;
    list.Set("value", number);
    FormatMsgParams(out, size, templ, list);
}

bool MoodFlagSet() { return CScenarioState::TestNamedFlag(kNamedMoodFlag, 1) != 0; }

}  // namespace result_screen
}  // namespace

CActionResult::CActionResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionHomeMenuBase(id, priority, heapCategory, parentId) {
    m_modeMask |= 1u << 17;  // it steps in mode 17 too, as the other home-menu windows
    m_padListener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_padListener, result_screen::kListenerRow);
    // The side-story figures the screen shows count from lists that follow the story flags.
    if (g_pFileSubstory != nullptr) g_pFileSubstory->BuildLists();
}

// Detaches the listener before deleting it, so that the device manager is not left with a pointer
// to freed memory. ReleaseRewards may already have run in state 9; it nulls its pointers, so the
// second call finds nothing to free.
CActionResult::~CActionResult() {
    DeleteAndClear(&m_layout);
    CActInputDeviceManager::DetachListener(m_padListener);
    delete m_padListener;
    m_padListener = nullptr;
    if (m_mode == 1) {
        AddTalkBlock(1);  // Setup raised the talk block; it goes with the screen
        ReleaseRewards();
    }
    if (m_countSound != result_screen::kNoSound) snd_cue::Stop(m_countSound, 1);
}

void CActionResult::CreateDrawNode() { new CDrawBase(this, nullptr, result_screen::kUiPassMask, 1); }

void CActionResult::ReloadCse(int32_t value) { SetCseLayoutValue(this, m_layout, value); }

// Starts or restarts the screen. The heap category pushed here must be popped on the way out, so
// an early return would leave it on the stack.
void CActionResult::Setup(int32_t mode) {
    using namespace result_screen;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_countSound = kNoSound;
    delete m_layout;
    m_layout = new CCSEObjAll(kResultLayout, 1);
    // A second Setup in mode 1 keeps the reward list, its picture and the talk block. Raising the
    // block again would leave one too many, because the destructor lowers it only once.
    const bool again = m_mode == 1 && mode == 1;
    if (m_mode == 1 && !again) ReleaseRewards();
    m_mode = mode;
    const GameDataStats stats = GetGameDataStats(g_pSaveData);
    // The order is fixed: the index is also the case number in FormatValue, the offset of the
    // layout nodes and the index into the label texts. The two named counters are cut to 16 bits
    // and sign-extended, so a negative count survives as a large unsigned value.
    const uint32_t values[kResultRows] = {
        g_pSaveData != nullptr ? g_pSaveData->GetDifficulty() : 0u,
        g_pSaveData != nullptr ? uint32_t(g_pSaveData->GetLoweredRetries()) : 0u,
        stats.continues,
        stats.knockDowns,
        stats.weaponsBroken,
        stats.distance > 0.0f ? uint32_t(stats.distance) : 0u,
        stats.heatFinishes,
        uint32_t(int32_t(int16_t(CScenarioState::GetNamedCounter(kEncounterCounter)))),
        uint32_t(GetCompletionRate()),
        g_pSaveData != nullptr ? g_pSaveData->GetPlayTime() : 0u,
        uint32_t(int32_t(int16_t(CScenarioState::GetNamedCounter(kMoodCounter)))),
    };
    // Row 0, the difficulty, has no steps and so is complete from the start, which is why counting
    // begins at row 1. The others take 20 steps, and the mood row's cue of -1 makes it count
    // without the counting sound.
    for (int32_t i = 0; i < kResultRows; ++i)
        m_rows[i] = ResultRow{i == kMoodRow ? -1 : int32_t(kCountCue), values[i], 0, i == 0 ? 0u : 20u, 0};
    m_state = 1;
    m_closed = 0;
    m_fade = 0.0f;
    m_rowFrames = 0;
    m_currentRow = 1;
    // State 8 counts this up to 300 before a mode 1 screen may close. Starting from 180 gives a
    // pause of 120 frames when state 7 is not visited.
    m_noticeTimer = 180;
    if (!again) {
        m_rewardList = nullptr;
        m_rewardPictures = nullptr;
    }
    m_shownReward = kResultNoReward;
    m_nextReward = 0;
    m_rewardFrames = 0.0f;
    if (mode == 1) {
        m_moodRowEnabled = 1;
        if (!again) {
            BuildRewardList();
            AddTalkBlock(0);  // no new talk starts over the game result
        }
        CountCompletedCategories();
    } else {
        // Outside mode 1 the mood row counts as enabled only for protagonist 0; for the others its
        // value is drawn as a dash once the named flag is set.
        m_moodRowEnabled = GetCurrentProtagonist() == 0 ? 1 : 0;
    }
    m_layoutReady = 0;
    vqd::heap_pop_category();
}

// Asks the table's offer function whether the reward applies and stores either index 0 or
// kResultNoReward. A refused reward is not an error: StepReward sees the marker and goes on to the
// notices.
void CActionResult::BuildRewardList() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_rewardList = new uint8_t[1];
    m_rewardPictures = new CFilePauseItem*[1];
    m_rewardPictures[0] = nullptr;
    const ResultReward& r = ResultRewardTable[0];
    if (r.offer != nullptr && r.offer(r.itemId) != 0) {
        m_rewardList[0] = 0;
        char path[260] = "";
        // The picture stays null when the item has no id or no icon path. ArePicturesReady then
        // does not wait for it, and Draw prints kRewardFailedText instead of the amount.
        if (r.itemId != 0 && CFileItem::FormatIconPath(path, sizeof path, uint16_t(r.itemId)) != 0 && path[0] != '\0')
            m_rewardPictures[0] = new CFilePauseItem(path, vqd::eHEAP_CATEGORY_2D, 1);
        m_nextReward = 0;
    } else {
        m_rewardList[0] = kResultNoReward;
        m_nextReward = kResultNoReward;
    }
    vqd::heap_pop_category();
}

// Frees the list and the picture, and can be called repeatedly or before anything was built. The
// list entry is tested against kResultNoReward before it is used as a table index.
void CActionResult::ReleaseRewards() {
    if (m_rewardList != nullptr && m_rewardPictures != nullptr && m_rewardList[0] != kResultNoReward &&
        ResultRewardTable[m_rewardList[0]].itemId != 0 && m_rewardPictures[0] != nullptr) {
        CFilePauseItem* picture = m_rewardPictures[0];
        auto* icons = dynamic_cast<CActionIconManager*>(GetActionById(kIconManagerActionId));
        // A picture still loading goes to the icon manager, which deletes it once its read is over.
        if (!picture->IsLoaded() && icons != nullptr) icons->AddIconFile(picture);
        else delete picture;
        m_rewardPictures[0] = nullptr;
    }
    delete[] m_rewardList;
    m_rewardList = nullptr;
    delete[] m_rewardPictures;
    m_rewardPictures = nullptr;
}

// True means there is nothing to wait for, which covers a missing list, no reward, a reward
// without an item and a missing picture as well as a finished load.
bool CActionResult::ArePicturesReady() const {
    if (m_rewardList == nullptr || m_rewardList[0] == kResultNoReward) return true;
    if (ResultRewardTable[m_rewardList[0]].itemId == 0) return true;
    const CFilePauseItem* p = m_rewardPictures != nullptr ? m_rewardPictures[0] : nullptr;
    return p == nullptr || p->IsLoaded();
}

// Advances the count by one step per frame. An untouched row takes 26 frames: 20 steps, one frame
// that plays the row cue, four more phases and one frame that moves on. The first 30 frames only
// fade the list in.
void CActionResult::StepRows(bool confirm, bool cancel, bool next) {
    using namespace result_screen;
    if (m_rowFrames >= 30) {
        if (m_currentRow < kResultRows) {
            ResultRow& r = m_rows[m_currentRow];
            // Confirm jumps the current row to its full value but does not skip the short phases
            // after it, so each row still gets its cue and pause.
            if (r.steps == 0 || r.shown == r.steps || confirm) {
                r.shown = r.steps;
                if (confirm && m_countSound != kNoSound) {
                    snd_cue::Stop(m_countSound, 1);
                    m_countSound = kNoSound;
                }
                if (r.phase == 0) {
                    PlayCue(r.cue == -1 ? kSilentRowCue : kRowCue);
                    r.phase = 1;
                } else if (r.phase == 5) {
                    ++m_currentRow;
                    // The mood row is passed over only when it is disabled and its flag is unset.
                    // With the flag set it is still stepped through, even if it shows just a dash.
                    if (m_currentRow == kMoodRow && m_moodRowEnabled == 0 && !MoodFlagSet()) m_currentRow = kResultRows;
                } else {
                    ++r.phase;
                }
            } else {
                // The counting sound starts on the first step only, and its handle is kept so that
                // it can be stopped later. A value of zero still takes its 20 steps, but silently.
                if (r.shown == 0 && r.value > 0 && r.cue != -1) snd_cue::Play(uint32_t(r.cue), &m_countSound, 0, kSoundCategory);
                // The sound has to end with the last step, because the branch for finished rows
                // stops it only when confirm is pressed.
                if (r.shown + 1 >= r.steps && m_countSound != kNoSound) {
                    snd_cue::Stop(m_countSound, 1);
                    m_countSound = kNoSound;
                }
                ++r.shown;
            }
        } else if (m_mode == 1) {
            if (confirm || next) {
                if (CSEObj* o = m_layout != nullptr ? m_layout->GetObj(0) : nullptr) o->SetAnim(2, 0);
                PlayCue(kDecideCue);
                m_state = 3;
                // This is the time in frames after which the reward is taken without a button
                // press; StepReward starts counting it down once its own 30 opening frames are
                // over.
                m_rewardWait = 180;
            }
        } else {
            if (cancel) {
                if (CSEObj* o = m_layout != nullptr ? m_layout->GetObj(0) : nullptr) o->SetAnim(2, 0);
                PlayCue(kCancelCue);
                m_state = 8;
            }
            CSpriteCommand command;
            command.SetParam(1, 15);
            command.Submit();
        }
    }
    m_fade = m_fade + 1.0f > 5.0f ? 5.0f : m_fade + 1.0f;
    ++m_rowFrames;
}

// Holds the reward on screen, grants it once and moves to state 6. Without a reward it moves on in
// its first frame.
void CActionResult::StepReward(bool confirm) {
    if (m_rewardList == nullptr || m_rewardList[0] == kResultNoReward) {
        m_rewardFrames = m_rewardFrames + 1.0f > 15.0f ? 15.0f : m_rewardFrames + 1.0f;
        m_fade = m_fade - 1.0f < 0.0f ? 0.0f : m_fade - 1.0f;
        m_state = 6;
        return;
    }
    // Returning before any counter moves freezes the whole stage while the picture loads or the
    // game mode is 12. Draw leaves the reward out in that mode too, so no part of its display time
    // is lost.
    if (!ArePicturesReady() || (g_pActionManager != nullptr && g_pActionManager->m_gameMode == 12)) return;
    if (m_rewardFrames >= 30.0f) {
        // With no confirm the grant comes on frame 211: 30 frames for m_rewardFrames to fill, 180
        // for the wait to reach 0, and then this test fails.
        if (!confirm && m_rewardWait != 0) {
            --m_rewardWait;
        } else if (m_nextReward != kResultNoReward) {
            const ResultReward& e = ResultRewardTable[m_rewardList[m_nextReward]];
            m_rewardFrames = 0.0f;
            m_shownReward = m_nextReward;
            m_rewardWait = 300;
            if (e.grant != nullptr) e.grant(e.itemId);
            m_nextReward = kResultNoReward;  // the list holds one reward
            m_state = 6;
            m_rewardWait = 0;
        }
    }
    m_rewardFrames = m_rewardFrames + 1.0f > 30.0f ? 30.0f : m_rewardFrames + 1.0f;
    m_fade = m_fade - 1.0f < 0.0f ? 0.0f : m_fade - 1.0f;
}

// The usual path in mode 1 is 1, 2, 3, 6, optionally 7, then 8, 9 and 0. Other modes go from 2 to
// 8. Without a listener or a pad state all three buttons read as not pressed.
void CActionResult::PostUpdate() {
    using namespace result_screen;
    const PadButtonState* pad = m_padListener != nullptr ? m_padListener->GetInputState() : nullptr;
    const bool confirm = pad != nullptr && PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0;
    const bool cancel = pad != nullptr && PadTestButtons(pad, 1u << CancelButtonIndex) != 0;
    const bool next = pad != nullptr && PadTestButtons(pad, kSecondButton) != 0;
    switch (m_state) {
        case 1:
            // The layout's Setup is called again each frame until it returns 1, and the rows start
            // on the frame after that.
            if (m_layoutReady != 0) {
                m_state = 2;
            } else if (m_layout != nullptr && m_layout->Setup(0) == 1) {
                if (CSEObj* o = m_layout->GetObj(0)) {
                    o->Stop();  // built held: released so that its animations play
                    o->SetHidden(0);
                    o->SetTextureOverride(CseGetCommonTextureId());
                    o->SetAnim(0, 0x40);
                }
                m_layoutReady = 1;
            }
            m_fade = m_fade + 1.0f > 5.0f ? 5.0f : m_fade + 1.0f;
            break;
        case 2: StepRows(confirm, cancel, next); break;
        case 3: StepReward(confirm); break;
        case 6: {
            if (m_fade > 0.0f) m_fade -= 1.0f;
            bool goOn = true;
            // With clear marks present the first notice is skipped at once. Otherwise it stays
            // until confirm is pressed, with no timeout, and presses are ignored until
            // m_noticeFrames has passed 120.
            if (!CSystemData::HasClearMarks(g_pSystemData)) {
                goOn = false;
                m_rewardFrames = m_rewardFrames + 1.0f > 10.0f ? 10.0f : m_rewardFrames + 1.0f;
                if (m_rewardFrames == 10.0f && confirm && m_noticeFrames > 120) {
                    m_noticeFrames = 10;
                    goOn = true;
                } else {
                    ++m_noticeFrames;
                }
            }
            if (!goOn) break;
            const uint8_t difficulty = g_pSaveData != nullptr ? g_pSaveData->GetDifficulty() : 0;
            // The milestone flag is set before the notice is shown, so the difficulty notice comes
            // up once per set of system data. Without system data the step is skipped.
            if (difficulty == 2 && g_pSystemData != nullptr && g_pSystemData->TestMilestoneFlags(kResultDifficultyAddedFlag) == 0) {
                g_pSystemData->SetMilestoneFlags(kResultDifficultyAddedFlag, true);
                m_noticeTimer = 300;
                m_state = 7;
            } else {
                m_state = 8;
            }
            break;
        }
        case 7:
            // From 300 the timer falls for 181 frames without listening to confirm. After that
            // confirm closes the notice, or it closes by itself when the timer reaches 0.
            if (m_noticeTimer >= 120) {
                --m_noticeTimer;
            } else if (confirm || m_noticeTimer == 0) {
                PlayCue(kDecideCue);
                // Leaves five frames for the wait in state 8, which runs until the timer is 300
                // again.
                m_noticeTimer = 295;
                m_state = 8;
            } else {
                --m_noticeTimer;
            }
            break;
        case 8: {
            // Closing waits for the timer in mode 1 and then for the layout animation started when
            // the rows were left. Only then is the layout deleted, since Draw still uses it in
            // this state.
            m_fade = m_fade - 1.0f < 0.0f ? 0.0f : m_fade - 1.0f;
            if (m_mode == 1 && m_noticeTimer < 300) {
                ++m_noticeTimer;
                break;
            }
            const CSEObj* o = m_layout != nullptr ? m_layout->GetObj(0) : nullptr;
            // Without its object (a layout that could not be built) there is no animation to wait for.
            if (m_layout != nullptr && (o == nullptr || o->HasReachedEnd() || !o->IsPlaying())) {
                DeleteAndClear(&m_layout);
                m_state = 9;
            }
            break;
        }
        case 9:
            // In mode 1 the action also kills itself. In other modes it stays alive in the idle
            // state 0, with m_closed telling that it is finished.
            m_state = 0;
            if (m_mode == 1) {
                RecordViewedScenes();
                ReleaseRewards();
                Kill();
            }
            m_closed = 1;
            break;
        default: break;
    }
}

// Turns one row's value into text. It is called with the partly counted value, so every format
// must cope with numbers between 0 and the final one. The colour is changed only in special cases
// and otherwise stays as the caller set it.
void CActionResult::FormatValue(int32_t row, uint32_t v, char* out, size_t size, uint32_t* colour, float a) const {
    using namespace result_screen;
    char number[64] = "";
    switch (row) {
        case 0: {
            // Difficulty names are columns 62-65; the columns after them are templates.
            const uint32_t d = v > 3 ? 3 : v;
            std::snprintf(out, size, "%s", GetStrTbl14Text(kTable14Row, kDifficultyColumn + int32_t(d)));
            return;
        }
        case 5: {
            // Shows thousandths behind the point: 12345 becomes 12.345, and anything from 100000
            // up is held at 100.000.
            const uint32_t m = v < kDistanceCap ? v : kDistanceCap;
            std::snprintf(number, sizeof number, "%2u.%03u", m / 1000, m % 1000);
            FillTemplate(out, size, GetStrTbl14Text(kTable14Row, kDistanceColumn), number);
            return;
        }
        case 8: {
            // At full completion the colour swings between a UI colour and white. 1092.25 angle
            // units per frame make one full turn in 60 frames, so the modulo of 120 spans two
            // turns and the swing repeats without a visible jump.
            if (v == kCompletionFull && g_pActionManager != nullptr) {
                const float f = float(g_pActionManager->m_frameCounter % 120);
                const float s = (vqd::angle16_sin(int32_t(f * 1092.25f)) + 1.0f) * 0.5f;
                const uint32_t rgb = LerpColor(GetUiColor(20) & 0x00FFFFFFu, 0x00FFFFFFu, s);
                *colour = (rgb & 0x00FFFFFFu) | (LerpColor(0u, 0xFF000000u, a) & 0xFF000000u);
            }
            if (v % 1000 == 0) std::snprintf(number, sizeof number, "%3u", v / 1000);
            else std::snprintf(number, sizeof number, "%2.2f", double(v) / 1000.0);
            FillTemplate(out, size, GetStrTbl14Text(kTable14Row, kCompletionColumn), number);
            return;
        }
        case 9:
            // Play time is in frames at 60 per second, 216000 to the hour. 450000 gives 2 hours
            // and 125 total minutes, of which 5 remain, so the text is 2:05.
            std::snprintf(out, size, "%u:%02u", v / 216000, (v / 3600) % 60);
            return;
        case kMoodRow:
            if (!MoodFlagSet()) {
                out[0] = '\0';
            } else if (m_moodRowEnabled == 0) {
                std::snprintf(out, size, "-");
                *colour = (GetUiColor(2) & 0x00FFFFFFu) | uint32_t(std::floor(255.0f * a)) << 24;
            } else if (row > m_currentRow) {
                std::snprintf(out, size, "-");
            } else {
                // Cutting back to 16 bits undoes the sign extension made in Setup. A grade outside
                // 0 to 9 gives an empty text rather than a read past the letters.
                const int32_t g = GetMoodGrade(int32_t(int16_t(uint16_t(v))));
                const char* t = g >= 0 && g < 10 ? ResultRankLetterTexts[g] : nullptr;
                std::snprintf(out, size, "%s", t != nullptr ? t : "");
            }
            return;
        default:
            // Printed as signed, so an encounter counter of -3, stored as 0xFFFFFFFD, reads -3
            // again.
            std::snprintf(number, sizeof number, "%d", int32_t(v));
            FillTemplate(out, size, GetStrTbl14Text(kTable14Row, kWholeColumn), number);
            return;
    }
}

// Draws the title, the labels and the values at the positions of the layout nodes.
// SetupFontFromNode is called before each text, and the depth and colour are set after it.
void CActionResult::DrawList(float a) {
    using namespace result_screen;
    CSEObj* o = m_layout->GetObj(0);
    if (o == nullptr) return;
    CFont& font = *g_pFont;
    o->SetupFontFromNode(kTitleNode, 0);
    font.m_z = kListPriority;
    font.Printf("%s", ResultRecordListTitleText != nullptr ? ResultRecordListTitleText : "");
    for (int32_t i = 0; i < kResultRows; ++i) {
        o->SetupFontFromNode(kLabelNode + uint32_t(i), 0);
        font.m_z = kListPriority;
        if (i < kMoodRow) {
            font.m_colour = WithAlpha(0xFFFFFFu, a);
            font.Printf("%s", ResultRecordLabelTexts[i] != nullptr ? ResultRecordLabelTexts[i] : "");
        } else if (MoodFlagSet()) {
            font.m_colour = m_moodRowEnabled != 0 ? LerpColor(0x00FFFFFFu, 0xFFFFFFFFu, a)
                                                  : (GetUiColor(2) & 0x00FFFFFFu) | uint32_t(std::floor(255.0f * a)) << 24;
            font.Printf("%s", ResultRecordLabelTexts[i] != nullptr ? ResultRecordLabelTexts[i] : "");
        }
        // The labels come up first; the values join them after 10 frames, still 20 frames before
        // the counting starts.
        if (m_rowFrames < 10) continue;
        o->SetupFontFromNode(kValueNode + uint32_t(i), 0);
        font.m_z = kListPriority;
        const ResultRow& r = m_rows[i];
        const float share = r.steps == 0 ? 1.0f : float(r.shown) / float(r.steps);
        // Rows still to come have no steps shown and so read 0; a value of 37 at 10 of 20 steps
        // gives 18. Double is used because float cannot hold every 32-bit value, and a finished
        // row must show its exact figure.
        const uint32_t v = uint32_t(double(r.value) * double(share));
        // The current row is highlighted in a fixed opaque colour. Once m_currentRow has passed
        // the last row, no row is highlighted.
        uint32_t colour = i == m_currentRow ? kCountingColour : WithAlpha(0xFFFFFFu, a);
        char text[260];
        FormatValue(i, v, text, sizeof text, &colour, a);
        font.m_colour = colour;
        font.Printf("%s", text);
    }
}

// Draws the reward or a notice first and the list last, each with its own opacity. States 1 and 9
// draw nothing, because the layout is not yet ready or already deleted.
void CActionResult::Draw() {
    using namespace result_screen;
    if (m_state < 2 || m_state > 8 || m_layout == nullptr || g_pFont == nullptr) return;
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.SetSize(kFontSize);
    float a = 0.2f * m_fade;
    const bool rewardStage = m_state == 3 && (g_pActionManager == nullptr || g_pActionManager->m_gameMode != 12);
    if (rewardStage) {
        if (m_nextReward == 0) {
            CFilePauseItem* picture = GetRewardPicture();
            if (picture != nullptr) {
                // The swing lasts 10 frames. x goes from 620 to 640, while y starts at 240, rises
                // to 220 halfway and comes back, as the scale falls from 2.5 to 1.
                const float w = std::fmin(0.1f * m_rewardFrames, 1.0f);
                const float x = 640.0f - 20.0f * vqd::angle16_sin(int32_t(w * 49152.0f + 16384.0f));
                const float y = 240.0f - 20.0f * vqd::angle16_sin(int32_t(w * 32768.0f));
                const int32_t alpha = int32_t(uint8_t(25 * int32_t(m_rewardFrames))) < 255 ? int32_t(uint8_t(25 * int32_t(m_rewardFrames))) : 255;
                // The icon turns once backwards while it swings in and shrinks to its own size. A picture still
                // loading has no texture yet and is not drawn.
                if (picture->texture >= 0) {
                    CSprite icon;
                    icon.Reset();
                    icon.SetSize(kRewardIconSide, kRewardIconSide);
                    icon.SetPosition(float(int32_t(x)), float(int32_t(y)), kRewardIconPriority);
                    icon.SetDrawOption(-int32_t(std::floor(w * 65535.0f)));
                    icon.SetScale(2.5f - 1.5f * w, 2.5f - 1.5f * w);
                    icon.SetColor(0x00FFFFFFu | uint32_t(alpha) << 24);
                    icon.SetTextureHandle(picture->texture);
                    icon.Draw();
                }
            }
            char text[260];
            if (picture != nullptr) {
                const uint8_t d = g_pSaveData != nullptr ? g_pSaveData->GetDifficulty() : 0;
                // Lowered retries on difficulty 1 drop the amount to the first entry, 100 instead
                // of 200. A difficulty above 3 also falls back to that entry, which keeps the
                // index inside the table.
                const uint32_t index = d == 1 && g_pSaveData != nullptr && g_pSaveData->GetLoweredRetries() > 0 ? 0 : (d < 4 ? d : 0);
                const uint32_t amount = kRewardAmounts[index];
                char number[64];
                // The western amount in full, where the template takes the number.
                if (GetLanguageIndex() == kWesternLanguage)
                    FormatLargeNumberWestern(number, sizeof number, int32_t(amount * 10000), kNumberOnly, false);
                else
                    std::snprintf(number, sizeof number, "%u", amount);
                FormatTextIntoIntegerTemplate(text, sizeof text, RewardMessageTexts[0], number);
            } else {
                std::snprintf(text, sizeof text, "%s", kRewardFailedText);
            }
            font.m_x = 640;
            font.m_y = 384;
            font.m_align = kCentred;
            // The text follows the icon: invisible up to frame 5, then 51 more per frame until it
            // is full at frame 10.
            font.m_alpha = int32_t(Clamp((m_rewardFrames - 5.0f) * 51.0f, 0.0f, 255.0f));
            font.Printf("%s", text);
        }
        CSprPopupWindow window(0, 1);
        window.SetPosition(640.0f, 302.0f, 0xC000);
        window.SetSize(768.0f, 384.0f);
        window.SetCornerSize(16.0f);
        // m_fade falls from 5 to 0 in this stage, so the window appears as the fade runs down: at
        // 4 its opacity is 0.2, at 0 it is 1.
        window.SetAlpha(1.0f - 0.2f * m_fade);
        window.Draw();
        a = 1.0f - 0.2f * m_fade;
    }
    if (m_state == 6 || m_state == 7) {
        // The first notice fades in over 10 frames of m_noticeFrames, the second over the first 5
        // counts below 300 of m_noticeTimer.
        const float t = m_state == 6 ? std::fmin(float(m_noticeFrames), 10.0f) / 10.0f
                                     : std::fmin(float(300 - int32_t(m_noticeTimer)), 5.0f) / 5.0f;
        CSprPopupWindow window(0, 1);
        window.SetPosition(640.0f, 384.0f, 0xC000);
        window.SetSize(640.0f, 128.0f);
        window.SetCornerSize(16.0f);
        window.SetAlpha(t);
        window.Draw();
        font.ResetDrawState();
        font.m_x = 640;
        font.m_y = 384;
        font.m_align = kCentred;
        font.SetSize(kNoticeFontSize);
        font.m_alpha = int32_t(255.0f * t);
        const char* notice = ClearUnlockMessageTexts[m_state == 6 ? 0 : 1];
        font.Printf("%s", notice != nullptr ? notice : "");
    }
    font.m_z = 0.0f;
    // A fade of zero means the list is fully gone, so its nodes need no setup.
    if (m_fade == 0.0f) return;
    font.ResetDrawState();
    font.SetSize(kFontSize);
    DrawList(a);
}

// Opens the screen in mode 1. The early return protects a living screen, whose counting and
// pending reward another Setup would restart.
void OpenGameResult() {
    if (GetActionById(kResultActionId) != nullptr) return;  // a result screen or the records view lives
    // The cast also covers a failed creation: a null result stays null and nothing is set up.
    if (auto* r = dynamic_cast<CActionResult*>(CreateAction(kResultActionId, GetActionById(result_screen::kParentActionId))))
        r->Setup(1);
}
