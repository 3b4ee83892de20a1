/*
 * Runs the selection screen of the ultimate challenges and, when a played challenge comes back,
 * rates and announces its result. Update is a state machine: a state asked for through m_nextState
 * takes effect at the start of the next update. State 2 waits for the layouts, then opens the
 * group list (3) or, with a result in the hand-over record, walks states 7 to 23 and ends in the
 * challenge list (4). Confirming a challenge passes through 5 and 6, leaving passes through 24,
 * and both finish in idle state 1 with m_choice and m_choiceMade set. Update and Draw share
 * m_group and m_index as the selection, and Draw does nothing until m_mainReady is set.
 */
#include "src/action/action_ultimate_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/text_encoding.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_ultimate.h"
#include "src/action/screen_fade.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/file/file_ultimate.h"
#include "src/input_device_manager.h"
#include "src/item_inventory.h"
#include "src/menu/completion_record.h"
#include "src/menu/menu_deco_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_side_kinds.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/system_data.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/scenario_type_select/scenario_type_select.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"

namespace ultimate_box {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kCueCancel = 0x10000, kCueMove = 0x10001, kCueDecide = 0x10003, kCueUnlock = 0x1000A, kCueBanner = 0x1000C;
constexpr int32_t kMenuDecoActionId = 146;
constexpr int32_t kTalkActionId = 37;
constexpr int32_t kUltimateBoxMissionType = 104;
constexpr const char* kBackgroundPath = "data/2d/picture/2d_cf_bg_adv_dark.dds";

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }

// A missing pad state counts as nothing pressed, here and in the two helpers below, so the list
// code can run without input.
bool Pressed(const PadButtonState* pad, uint32_t bit) { return pad != nullptr && (pad->pressed & bit) != 0; }
bool Repeats(const PadButtonState* pad, uint32_t bit) { return pad != nullptr && pad->GetRepeat(bit, 30, 2) != 0; }
bool Button(const PadButtonState* pad, int32_t index) { return pad != nullptr && PadTestButtons(pad, 1u << index) != 0; }

// The mouse rectangles of the group rows (top, left, width, height).
constexpr int32_t kGroupRects[5][4] = {
    {114, 224, 148, 97}, {214, 224, 148, 52}, {269, 224, 148, 97}, {369, 224, 148, 52}, {423, 224, 148, 52}};
// The challenge grid: five columns of cells 130 x 40 with gaps of 6, from x 378 and a top of its own per group;
// groups 0 and 2 have two rows, the others one.
constexpr int32_t kGridLeft = 378, kGridCellWidth = 130, kGridCellHeight = 40, kGridGap = 6, kGridColumns = 5;
// The x position and cell size are shared, so the hit test needs just this top for a group: row 1
// of group 2 starts at 275 + 40 + 6 = 321.
constexpr int32_t kGridTop[5] = {120, 220, 275, 375, 430};
int32_t GridRows(int32_t group) { return group == 0 || group == 2 ? 2 : 1; }

// Node ids of main layout object 2: a row per group and a cell per challenge (index 0 first).
constexpr uint32_t kGroupNodes[5] = {0x2001D, 0x2001E, 0x2001F, 0x20020, 0x20021};
// The gaps follow the group sizes: group 0 has ten cells from 0x20022, so group 1 starts at
// 0x2002C, and its five cells end right before 0x20031. Changing a group's size therefore means
// new node ids here as well as in the layout.
constexpr uint32_t kChallengeFirstNode[5] = {0x20022, 0x2002C, 0x20031, 0x2003B, 0x20040};
uint32_t ChallengeNode(int32_t group, int32_t index) { return kChallengeFirstNode[group] + uint32_t(index); }
constexpr uint32_t kBannerNode = 0x3000C;  // of background object 3
constexpr int32_t kItemRewardName = 881;
constexpr float kTextPriority = 20480.0f, kHeadingPriority = 16384.0f, kNoticePriority = 4096.0f;

// The evaluated screen position of a node of an object; false (and 0, 0) without the object.
bool NodePosition(CSEObj* o, uint32_t node, float* out) {
    // Zeroed before the null test, so callers that ignore the return value still read a defined
    // position.
    out[0] = out[1] = 0.0f;
    if (o == nullptr) return false;
    o->AttachNodePosition(node, out, 1);
    o->Evaluate();
    return true;
}

// Moves an object so that its node `node` lands on (x, y).
void MoveByNode(CSEObj* o, uint32_t node, const float* to) {
    // Shifts the object by the distance its node is off target, because a node usually isn't at
    // the object's origin. With the object at x 100, its node at 130 and a target of 200, the new
    // x is 100 + 200 - 130 = 170, which puts the node on 200.
    float at[2];
    if (!NodePosition(o, node, at)) return;
    o->SetPosition(o->m_x + to[0] - at[0], o->m_y + to[1] - at[1]);
}

// A copy of a layout object with the common texture, opening on animation 0 and going on with 1.
CSEObj* LabelCopy(const CCSEObjAll* layout, int32_t object) {
    // The copy shares the layout's slot but belongs to the caller; the destructor of the box
    // deletes those kept in its arrays.
    auto* o = new CSEObj(layout->GetSlot(), object, 1);
    o->SetTextureOverride(CseGetCommonTextureId());
    o->SetAnim(0, 4);
    o->SetNextAnim(1, 0);
    return o;
}

// The level is clamped before it is packed, since a value above 255 would spill into the
// neighbouring colour channel. Level 175 with alpha 255 gives 0xFFAFAFAF.
uint32_t Grey(int32_t level, uint32_t alpha) {
    const uint32_t g = uint32_t(level < 0 ? 0 : (level > 255 ? 255 : level));
    return alpha << 24 | g << 16 | g << 8 | g;
}

// The text of a one-text template: its "%s" replaced by the text, "%%" giving "%" (a template from the string
// table has no other conversion: the binding keeps the built-in text otherwise).
void FormatOneText(char* out, size_t size, const char* format, const char* text) {
    // Characters beyond size - 1 are dropped by put, which leaves room for the closing zero; n
    // counts what was really written. A null format or text is treated as empty.
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size) out[n++] = c;
    };
    for (const char* p = format != nullptr ? format : ""; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            for (const char* t = text != nullptr ? text : ""; *t != '\0'; ++t) put(*t);
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else {
            put(*p);
        }
    }
    if (size != 0) out[n] = '\0';
}

// The last minus the first scenario number of the type select's entry n (0 outside it).
int32_t EntrySpan(const CScenarioTypeSelect* select, int32_t n) {
    // Gives a distance and not a count: an entry whose first scenario is 100 and last is 104
    // answers 4, and an entry with a single scenario answers 0.
    if (select == nullptr || n < 0) return 0;
    const uint32_t count = select->GetScenarioCount(uint32_t(n));
    if (count == 0) return 0;
    return int32_t(select->GetScenarioId(uint32_t(n), count - 1)) - int32_t(select->GetScenarioId(uint32_t(n), 0));
}

}  // namespace ultimate_box

// Only creates the objects and requests the resources; the layouts are usable later, once
// SetUpLayouts has seen their setup succeed. The story state is reset here, before the type select
// is built and before a returned result is handled in state 2.
CActionUltimateBox::CActionUltimateBox(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    m_main = new CCSEObjAll("pjs_kyukyokutougi", 1);
    m_background = new CCSEObjAll("pjs_kyukyokutougi_bg", 1);
    m_clear = new CCSEObjAll("pjs_kyukyokutougi_clear", 0);
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, ultimate_box::kListenerRow);
    // The box starts from a clean story state with only the ultimate mode's flag raised.
    CScenarioState::ResetAll();
    CScenarioState::SetNamedFlag(kUltimateModeFlagId, 1);
    m_backgroundPicture = new CFileTexture(ultimate_box::kBackgroundPath, vqd::eHEAP_CATEGORY_2D, 7, true, 0, 0, 0, false);
    if (g_pActionManager != nullptr && GetActionById(ultimate_box::kTalkActionId) != nullptr) g_pActionManager->ResetHudHide();
    m_typeSelect = new CScenarioTypeSelect(0x200000u, 0x40000000u, 0);
    ResetUltimateFights();
    const CMission* active = GetCurrentMission();
    // Started as its own mission, the box leaves the menu decoration alone. Otherwise it switches
    // the decoration to mode 7, and m_decorationUntouched tells the destructor whether there is a
    // mode to restore.
    if (active != nullptr && active->m_kind == ultimate_box::kUltimateBoxMissionType) {
        m_decorationUntouched = true;
    } else if (auto* deco = dynamic_cast<CActionMenuDecoManager*>(GetActionById(ultimate_box::kMenuDecoActionId))) {
        deco->SetMode(7, 0);
    } else {
        m_decorationUntouched = true;
    }
}

// The label and mark copies were built from the main layout's slot, so they are deleted before the
// layout. The listener is detached before it is deleted, so the input manager isn't left holding a
// dead pointer.
CActionUltimateBox::~CActionUltimateBox() {
    delete m_backgroundPicture;
    for (CSEObj*& o : m_challengeLabels) delete o, o = nullptr;
    for (CSEObj*& o : m_marks) delete o, o = nullptr;
    for (CSEObj*& o : m_groupLabels) delete o, o = nullptr;
    // The decoration action is looked up again rather than kept from the constructor, because it
    // may have gone away in the meantime.
    if (!m_decorationUntouched)
        if (auto* deco = dynamic_cast<CActionMenuDecoManager*>(GetActionById(ultimate_box::kMenuDecoActionId))) deco->RestoreMode(0);
    delete m_typeSelect;
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    delete m_clear;
    delete m_background;
    delete m_main;
}

void CActionUltimateBox::CreateDrawNode() { new CDrawBase(this, nullptr, ultimate_box::kUiPassMask, 1); }

void CActionUltimateBox::ReloadCse(int32_t value) {
    SetCseLayoutValue(this, m_main, value);
    SetCseLayoutValue(this, m_background, value);
}

// Starts an animation on a layout object and quietly does nothing when the layout or the object is
// missing, so the state code can name objects without testing each. With show set the object is
// unhidden first; without it a hidden object stays hidden while its animation is set.
void CActionUltimateBox::Anim(CCSEObjAll* layout, int32_t object, int32_t anim, uint32_t flags, bool show) {
    CSEObj* o = layout != nullptr ? layout->GetObj(object) : nullptr;
    if (o == nullptr) return;
    if (show) o->SetHidden(0);
    o->SetAnim(anim, flags);
}

// Called on each update of state 2 until m_mainReady is set. Each layout has its own ready flag,
// so its one-time changes aren't repeated while another layout is still waiting.
void CActionUltimateBox::SetUpLayouts() {
    if (!m_backgroundReady && m_background->Setup(1) == 1) {
        for (int32_t i = 0; i < m_background->GetObjCount(); ++i)
            if (CSEObj* o = m_background->GetObj(i)) {
                o->SetTextureOverride(CseGetCommonTextureId());
                // Objects 0 to 3 include the notice and banner pieces, which stay out of sight
                // until an announcement state shows them through Anim.
                if (i <= 3) o->SetHidden(1);
            }
        m_backgroundReady = true;
    }
    if (!m_clearReady && m_clear->Setup(1) == 1) {
        for (int32_t i = 0; i <= 5; ++i)
            if (CSEObj* o = m_clear->GetObj(i)) o->SetHidden(1);
        m_clearReady = true;
    }
    // The main layout waits for the other two, so m_mainReady also means that the background and
    // clear layouts are set up. The rest of the class relies on this and tests that single flag.
    if (m_backgroundReady && m_clearReady && !m_mainReady && m_main->Setup(1) == 1) {
        for (int32_t i = 0; i < m_main->GetObjCount(); ++i)
            if (CSEObj* o = m_main->GetObj(i)) o->SetTextureOverride(CseGetCommonTextureId());
        // Objects 9 and 8 are the patterns of the challenge and group labels: held and hidden, copied.
        if (CSEObj* o = m_main->GetObj(9)) {
            o->m_flags |= kCseHeld;
            o->SetHidden(1);
            // Labels are stored at group * 10 + index, the numbering that the marks and
            // m_pendingMark use too: group 4, index 2 is slot 42. Groups of five leave the upper
            // half of their ten slots unused.
            for (int32_t g = 0; g < kUltimateGroups; ++g)
                for (int32_t i = 0; i < UltimateGroupCount(g); ++i)
                    m_challengeLabels[g * 10 + i] = ultimate_box::LabelCopy(m_main, 9);
        }
        if (CSEObj* o = m_main->GetObj(8)) {
            o->m_flags |= kCseHeld;
            o->SetHidden(1);
            for (CSEObj*& label : m_groupLabels) label = ultimate_box::LabelCopy(m_main, 8);
        }
        if (CSEObj* o = m_main->GetObj(1)) o->SetHidden(1);
        for (int32_t i = 0; i <= 11; ++i)
            if (CSEObj* o = m_main->GetObj(i)) o->m_priority = 0x7000;
        for (int32_t i : {10, 11})
            if (CSEObj* o = m_main->GetObj(i)) o->Stop();
        m_mainReady = true;
    }
}

// Builds a rank mark per challenge from the stored ranks. It must run after ProcessResult, which
// stores the new rank and sets m_group, m_index and m_rankImproved, all of which are read here.
void CActionUltimateBox::CreateMarks() {
    // Objects 10 (rank 0) and 11 (ranks 1-4) are the mark patterns; rank 5 has no mark.
    for (int32_t i : {10, 11})
        if (CSEObj* o = m_main->GetObj(i)) {
            o->m_flags |= kCseHeld;
            o->SetHidden(1);
        }
    for (int32_t g = 0; g < kUltimateGroups; ++g)
        for (int32_t i = 0; i < UltimateGroupCount(g); ++i) {
            const uint8_t rank = GetUltimateRank(g, i);
            const int32_t slot = g * 10 + i;
            if (rank == kUltimateRankFailedStored || m_main->GetObj(rank == 0 ? 10 : 11) == nullptr) continue;
            auto* mark = new CSEObj(m_main->GetSlot(), rank == 0 ? 10 : 11, 1);
            mark->SetTextureOverride(CseGetCommonTextureId());
            m_marks[slot] = mark;
            // The mark of the challenge that has just improved starts hidden and is remembered as
            // pending, so that state 9 can reveal it with its own animation. The other marks go
            // straight to animation 0 and then 1.
            if (m_rankImproved && rank != 0 && g == m_group && i == m_index) {
                mark->SetHidden(1);
                m_pendingMark = slot;
            } else {
                mark->SetAnim(0, 4);
                mark->SetNextAnim(1, 0);
            }
        }
}

// Puts a clear object on the banner node of background object 3. The banner states call it on each
// update, so the clear object follows that node while the background animates.
void CActionUltimateBox::MoveBanner(int32_t clearObject) {
    float at[2];
    if (ultimate_box::NodePosition(m_background->GetObj(3), ultimate_box::kBannerNode, at))
        if (CSEObj* banner = m_clear->GetObj(clearObject)) banner->SetPosition(at[0], at[1]);
}

// Runs at the end of each update, after the input has changed the selection, and brings the row
// display and both cursors in line with it.
void CActionUltimateBox::PlaceCursors() {
    using namespace ultimate_box;
    if (!m_mainReady) return;
    CSEObj* rows = m_main->GetObj(2);
    if (rows == nullptr) return;
    // The node times are set only while the rows play animation 1, which leaves their opening and
    // closing animations undisturbed.
    if (rows->m_animId == 1) {
        for (int32_t g = 0; g < kUltimateGroups; ++g) {
            const float open = IsUltimateGroupOpen(g) ? 0.0f : 1.0f;
            // Open and closed groups use times 0 and 1 in general, but 1 and 2 while a challenge
            // list has the focus. An open group thus goes from 0 to 1 when state 4 begins.
            rows->SetNodeTime(kGroupNodes[g], m_state == 4 ? open + 1.0f : open);
            for (int32_t i = 0; i < UltimateGroupCount(g); ++i) {
                float frame = 2.0f;
                // Time 0 marks an unlocked cell of the group being browsed, 1 an unlocked cell
                // elsewhere, and 2 a locked cell in whichever group.
                if (IsUltimateChallengeUnlocked(g, i)) frame = m_state == 4 && g == m_group ? 0.0f : 1.0f;
                rows->SetNodeTime(ChallengeNode(g, i), frame);
            }
        }
    }
    float at[2];
    // The range tests keep a selection outside the catalogue from indexing the node tables; the
    // cursors then stay where they were.
    if (m_group < kUltimateGroups) {
        NodePosition(rows, kGroupNodes[m_group], at);
        MoveByNode(m_main->GetObj(6), 0x60000, at);
        if (m_index < UltimateGroupCount(m_group)) {
            NodePosition(rows, ChallengeNode(m_group, m_index), at);
            MoveByNode(m_main->GetObj(7), 0x70000, at);
        }
    }
}

// Rates the returned value v, stores it if it counts, and prepares the flags that states 7 to 23
// consult. The old rank and the group's cleared state are read before anything is stored, because
// afterwards the comparison with the new state would be lost.
void CActionUltimateBox::ProcessResult(int32_t g, int32_t i, int32_t v) {
    ScreenFadeStart(60, 0.0f, -1);
    m_group = uint8_t(g);
    m_index = uint8_t(i);
    const CFileUltimate* table = GetUltimateTable();
    // Without the challenge table the value can't be rated, so the attempt counts as failed.
    const int32_t rank = table != nullptr ? table->Rate(uint32_t(GetUltimateChallengeNumber(g, i)), v) : kUltimateRankFailed;
    const int32_t old = GetUltimateRank(g, i);
    const bool groupWasCleared = IsUltimateGroupCleared(g);
    // Stored rank 5 means played but never cleared, so it can't be compared as a number: from 5
    // every clear counts, otherwise only a higher rank does. Old 2 and new 3 is recorded; old 3
    // and new 2, or 3 and 3, is not, and the best value then stays as it was.
    m_recorded = (old == kUltimateRankFailedStored && rank != kUltimateRankFailed) || (old != kUltimateRankFailedStored && old < rank);
    if (rank == kUltimateRankFailed) {
        // A first failure turns never played into played and not cleared, without touching the
        // best value. A later failure leaves the stored record as it is, so a clear can't be lost.
        if (old == kUltimateRankNever) {
            StoreUltimateResult(g, i, kUltimateRankFailedStored, false, 0);
        } else {
            m_recorded = false;
        }
    } else if (m_recorded) {
        StoreUltimateResult(g, i, uint8_t(rank), true, v);
    }
    // Asked after the store above, so the result that has just come back is included.
    if (IsUltimateRewardDue()) UnlockTrophy(kUltimateRewardTrophy);
    char name[64];
    // The flag the start set (with its "_1" for the final group) is cleared again.
    if (FormatUltimateFlagName(name, sizeof name, g, i, true)) QueueUltimateNamedFlag(name, 0);
    Anim(m_main, 2, 1);
    Anim(m_main, 7, 1);
    // Both kinds of failure are mapped to 0 so that the ranks compare on one scale from 0 to 4.
    // Going from stored 5 to rank 2 becomes 0 to 2, an improvement, while a first failure becomes
    // 0 to 0 and reveals no mark.
    const int32_t newRank = rank == kUltimateRankFailed ? 0 : rank;
    const int32_t oldRank = old == kUltimateRankFailedStored ? 0 : old;
    m_rankImproved = newRank > oldRank;
    // True only for the result that completes the group; replaying a challenge of a cleared group
    // doesn't bring the banner back.
    m_groupCompleted = IsUltimateGroupCleared(g) && !groupWasCleared;
    m_unlockAnnounced = false;
    m_reward = false;
    // The all-clear reward happens once, since recording the completion sets the bit tested here.
    // It takes the place of the unlock announcement: a return leads to one or the other.
    if (g_pSystemData != nullptr && !IsUltimateAllClearSet() && AreAllUltimateChallengesCleared()) {
        RecordCompletionUnlock(kUltimateCompletionId);  // sets the all-clear bit
        m_recorded = true;
        m_reward = true;
        // These heading nodes stay hidden during the reward sequence and are shown again at the
        // end of state 20.
        if (CSEObj* o = m_main->GetObj(0))
            for (uint32_t node : {4u, 5u, 6u}) o->SetNodeHidden(node, 1);
    } else {
        FindNewUltimateUnlock(g, i, &m_unlockGroup, &m_unlockIndex);
        m_unlockAnnounced = m_unlockGroup != kUltimateNone && m_unlockIndex != kUltimateNone;
    }
    for (int32_t o : {0, 6, 7}) Anim(m_main, o, 1);
    // Object 4 is the panel for groups of five and object 5 the one for groups of ten, so exactly
    // one of them shows for a group in the catalogue.
    if (CSEObj* o = m_main->GetObj(4)) o->SetHidden(UltimateGroupCount(g) == 5 ? 0 : 1);
    if (CSEObj* o = m_main->GetObj(5)) o->SetHidden(UltimateGroupCount(g) == 10 ? 0 : 1);
    Anim(m_main, 4, 1);
    Anim(m_main, 5, 1);
    m_nextState = 7;
}

// Hands the selected challenge over to the game: raises its flag, writes the hand-over record,
// prepares the player's state and reports the scenario to start. ProcessResult reads that record
// and clears the same flag when the challenge returns.
void CActionUltimateBox::StartChallenge() {
    char name[64];
    if (FormatUltimateFlagName(name, sizeof name, m_group, m_index, true)) QueueUltimateNamedFlag(name, 1);
    PutUltimateHandOver(m_group, m_index);
    PrepareUltimateChallenge(m_group, m_index);
    // The type select has an entry per flat challenge number, and the span of its scenario numbers
    // becomes the fight count.
    SetUltimateFightCount(ultimate_box::EntrySpan(m_typeSelect, GetUltimateChallengeNumber(m_group, m_index)));
    int32_t scenario = -1;
    if (g_pScenarioManager != nullptr && FormatUltimateFlagName(name, sizeof name, m_group, m_index, true))
        scenario = g_pScenarioManager->FindScenarioByFlagName(name);
    // No scenario starts with that flag: the box reports a cancel rather than scenario 0.
    m_choice = scenario > 0 ? scenario : -1;
    // The choice is published last, when m_choice already holds its final value, and state 1 then
    // does nothing more.
    m_choiceMade = true;
    m_nextState = 1;
}

// Moves the selection among the open groups and handles confirm and cancel. The code treats the
// open groups as the first n, so all wrapping is done modulo n and a group at or beyond n can't be
// reached.
void CActionUltimateBox::GroupList(const PadButtonState* pad) {
    using namespace ultimate_box;
    const int32_t n = CountOpenUltimateGroups();
    if (n <= 0) return;
    if (InputMouse* mouse = ActiveMouse()) {
        for (int32_t g = 0; g < 5; ++g) {
            const int32_t* r = kGroupRects[g];
            if (!mouse->IsCursorInRect(r[0], r[1], r[2], r[3])) continue;
            // A group not open yet keeps the selection where it was.
            if (g < n && g != m_group) {
                Cue(kCueMove);
                m_group = uint8_t(g);
                m_index = 0;
            }
            break;
        }
        mouse->UpdateClickCommand();
    }
    // A held button moves step by step but stops at the end of the list; a fresh press there wraps
    // round. With three open groups, pressing up on group 0 gives (0 + 3 - 1) % 3 = 2.
    if ((Repeats(pad, kPadMenuUp) && m_group != 0) || Pressed(pad, kPadMenuUp)) {
        Cue(kCueMove);
        m_group = uint8_t((m_group + n - 1) % n);
        // The index restarts at 0 with each change of group, because the old one may be locked or
        // not exist in the new group.
        m_index = 0;
    } else if ((Repeats(pad, kPadMenuDown) && m_group + 1 < n) || Pressed(pad, kPadMenuDown)) {
        Cue(kCueMove);
        m_group = uint8_t((m_group + 1) % n);
        m_index = 0;
    } else if (Button(pad, CancelButtonIndex)) {
        Cue(kCueCancel);
        Anim(m_main, 6, 6);
        // State 24 lets the closing animation of the cursor finish before the box reports the
        // cancel.
        m_nextState = 24;
    } else if (Button(pad, ConfirmButtonIndex) && IsUltimateGroupOpen(m_group)) {
        Cue(kCueDecide);
        Anim(m_main, 6, 3);
        Anim(m_main, 7, 0, 0, true);
        Anim(m_main, 3, 2, 4);
        const int32_t count = UltimateGroupCount(m_group);
        // The panel that fits the group is chosen before both get their opening animation; the
        // other stays hidden while it plays.
        if (CSEObj* o = m_main->GetObj(4)) o->SetHidden(count == 5 ? 0 : 1);
        if (CSEObj* o = m_main->GetObj(5)) o->SetHidden(count == 10 ? 0 : 1);
        Anim(m_main, 4, 0, 4);
        Anim(m_main, 5, 0, 4);
        m_nextState = 4;
    }
}

// Moves the selection inside the chosen group. The pointer is applied first, then cancel and
// confirm, then the direction buttons, so a click confirms the cell it is on.
void CActionUltimateBox::ChallengeList(const PadButtonState* pad) {
    using namespace ultimate_box;
    const int32_t count = UltimateGroupCount(m_group);
    if (count == 0) return;
    // Kept so that the move sound can be decided once at the end, for pointer and buttons alike; a
    // move that lands on the same cell is silent.
    const uint8_t before = m_index;
    if (InputMouse* mouse = ActiveMouse()) {
        // The hit test starts from the current cell and writes row and column back, so they hold
        // the present selection beforehand.
        int32_t row = m_index / kGridColumns, column = m_index % kGridColumns;
        const int32_t rows = GridRows(m_group);
        if (mouse->HitTestGrid(rows, rows * kGridColumns, 0, 0, kGridTop[m_group], kGridLeft, kGridCellWidth,
                               kGridCellHeight, kGridGap, kGridGap, &row, &column, false, 0, 0, 0)) {
            // Each challenge keeps its own cell, locked or not, and group 4's unlocked entries can have locked
            // ones between them: the cell under the pointer is taken only when its own challenge is unlocked.
            const int32_t cell = row * kGridColumns + column;
            if (cell >= 0 && cell < count && IsUltimateChallengeUnlocked(m_group, cell)) m_index = uint8_t(cell);
        }
        mouse->UpdateClickCommand();
    }
    if (Button(pad, CancelButtonIndex)) {
        Cue(kCueCancel);
        if (CSEObj* o = m_main->GetObj(7)) o->SetHidden(1);
        Anim(m_main, 6, 1);
        Anim(m_main, 3, 0, 4, true);
        if (CSEObj* o = m_main->GetObj(3)) o->SetNextAnim(1, 0);
        Anim(m_main, 4, 2, 4);
        Anim(m_main, 5, 2, 4);
        // Returning to state 3 keeps m_group, so the group list opens on the group just left.
        m_nextState = 3;
        return;
    }
    if (Button(pad, ConfirmButtonIndex)) {
        Cue(kCueDecide);
        Anim(m_main, 7, 3);
        m_nextState = 5;
        return;
    }
    // The same rule as in the group list: repeats stop at the edge, a fresh press passes it and
    // wraps.
    auto moved = [&](uint32_t bit, bool atEdge) { return (Repeats(pad, bit) && !atEdge) || Pressed(pad, bit); };
    // Group 4 can have locked challenges between unlocked ones, so the unlocked indices are
    // gathered into a list and the movement runs over list positions. With 0, 2 and 4 unlocked,
    // right from 2 goes to 4 and from there to 0.
    if (m_group == 4) {
        int32_t list[5], m = 0, at = 0;
        for (int32_t i = 0; i < 5; ++i)
            if (IsUltimateChallengeUnlocked(4, i)) {
                if (i == m_index) at = m;
                list[m++] = i;
            }
        if (m == 0) return;
        if (!IsUltimateChallengeUnlocked(4, m_index)) at = 0;
        if (moved(kPadMenuLeft, at == 0)) at = (at + m - 1) % m;
        else if (moved(kPadMenuRight, at == m - 1)) at = (at + 1) % m;
        m_index = uint8_t(list[at]);
    } else {
        // In the other groups the unlocked challenges are taken to fill the grid from the first
        // cell without gaps, so their number alone gives the shape of the grid.
        const int32_t m = CountUnlockedUltimateChallenges(m_group);
        if (m == 0) return;
        int32_t column = m_index % 5, row = m_index / 5;
        // Number of cells in the last row that is in use, from 1 to 5. Seven unlocked give (11 %
        // 5) + 1 = 2, and five or ten give 5 rather than 0.
        const int32_t lastRowColumns = ((m + 4) % 5) + 1;
        const bool twoRowGroup = count == 10 && m >= 6;
        // With seven unlocked, columns 0 and 1 have two rows and the others one, while row 0 has
        // five columns and row 1 has two. Wrapping within these sizes keeps the selection off
        // locked cells.
        const int32_t rowsHere = twoRowGroup && column < lastRowColumns ? 2 : 1;
        const int32_t columnsHere = twoRowGroup ? (row == 0 ? 5 : lastRowColumns) : lastRowColumns;
        // One direction is handled per update, and left comes before right, up and down when
        // several are active.
        if (moved(kPadMenuLeft, column == 0)) column = (column + columnsHere - 1) % columnsHere;
        else if (moved(kPadMenuRight, column == columnsHere - 1)) column = (column + 1) % columnsHere;
        else if (moved(kPadMenuUp, row == 0)) row = (row + rowsHere - 1) % rowsHere;
        else if (moved(kPadMenuDown, row == rowsHere - 1)) row = (row + 1) % rowsHere;
        m_index = uint8_t(row * 5 + column);
    }
    m_index = uint8_t(m_index % count);
    if (m_index != before) Cue(kCueMove);
}

// Counts m_timer down and moves on when it reaches 0. A timer of 120 lasts 120 calls, and one that
// is already 0 moves on at the first call, which lets a waiting state pass when nothing was shown.
void CActionUltimateBox::Timed(int32_t next) {
    if (m_timer > 0) --m_timer;
    if (m_timer == 0) m_nextState = next;
}

void CActionUltimateBox::Update() {
    using namespace ultimate_box;
    // 0 means no change was asked for. Taking the request over here gives each state a full update
    // and lets the cursors and Draw see the old state until then.
    if (m_nextState != 0) {
        m_state = m_nextState;
        m_nextState = 0;
    }
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    switch (m_state) {
        case 1: break;
        case 2: {
            SetUpLayouts();
            if (!m_mainReady) break;
            UltimateHandOver record{};
            bool returned = false;
            // Taking the record also clears it, so a result is processed once. A record without
            // the started flag is dropped and the box opens as it does on a first visit.
            if (TakeUltimateHandOver(&record) && record.started != 0) {
                // A record from a damaged session block names no challenge: the box opens on its list.
                if (record.group >= 0 && record.group < kUltimateGroups && record.index >= 0 &&
                    record.index < UltimateGroupCount(record.group)) {
                    ProcessResult(record.group, record.index, record.value);
                    returned = true;
                }
            }
            if (!returned) {
                // A first opening lets the rows and the cursor go on to animation 1, hides the
                // challenge cursor and both panels, and starts on the group list.
                if (CSEObj* o = m_main->GetObj(2)) o->SetNextAnim(1, 0);
                if (CSEObj* o = m_main->GetObj(6)) o->SetNextAnim(1, 0);
                for (int32_t o : {7, 4, 5})
                    if (CSEObj* obj = m_main->GetObj(o)) obj->SetHidden(1);
                m_nextState = 3;
            }
            // Placed after the result handling on purpose: the marks depend on the rank stored
            // there.
            CreateMarks();
            break;
        }
        case 3: GroupList(pad); break;
        case 4: ChallengeList(pad); break;
        case 5: m_nextState = 6; break;
        case 6: StartChallenge(); break;
        case 7:
            m_timer = 120;
            m_nextState = 8;
            break;
        case 8: Timed(9); break;
        case 9:
            // The hidden mark gets animation 3, then 1. Clearing m_pendingMark lets Draw treat it
            // like the others from now on, and state 10 waits 120 updates before going on.
            if (m_rankImproved) {
                if (CSEObj* mark = Mark(m_group * 10 + m_index)) {
                    mark->SetHidden(0);
                    mark->SetAnim(3, 4);
                    mark->SetNextAnim(1, 0);
                }
                m_pendingMark = -1;
                m_timer = 120;
                m_nextState = 10;
            } else {
                m_nextState = 11;
            }
            break;
        case 10: Timed(11); break;
        case 11: m_nextState = 12; break;
        case 12:
            // Shows the completed group's banner: clear objects 1 to 5 belong to groups 0 to 4,
            // and object 0 is kept for the completion of the whole catalogue.
            if (m_groupCompleted && m_group < kUltimateGroups) {
                Cue(kCueBanner);
                Anim(m_background, 2, 0, 4, true);
                Anim(m_background, 3, 0, 4, true);
                Anim(m_clear, 1 + m_group, 0, 4, true);
                m_timer = 180;
                m_nextState = 13;
            } else {
                m_nextState = 14;
            }
            break;
        case 13:
            MoveBanner(1 + m_group);
            // Confirm is accepted once fewer than 60 of the 180 updates remain, so the banner
            // can't be skipped by accident. When the timer reaches 0 the banner stays until the
            // player confirms.
            if (m_timer < 60 && Button(pad, ConfirmButtonIndex)) {
                Anim(m_background, 2, 2, 4);
                Anim(m_background, 3, 2, 4);
                Anim(m_clear, 1 + m_group, 2, 4);
                m_timer = 30;
                m_nextState = 14;
            } else if (m_timer > 0) {
                --m_timer;
            }
            break;
        // Waits for the 30 updates of the closing banner; without a banner the timer is already 0
        // and the state passes at once.
        case 14: Timed(15); break;
        case 15:
            if (m_reward) {
                Cue(kCueBanner);
                Anim(m_background, 2, 0, 4, true);
                Anim(m_background, 3, 0, 4, true);
                Anim(m_clear, 0, 0, 4, true);
                m_timer = 180;
                m_nextState = 16;
            } else {
                m_nextState = 19;
            }
            break;
        case 16:
            MoveBanner(0);
            // Runs the full 180 updates without looking at the buttons, then turns on the extra
            // note through m_notePhase and starts a second wait in state 18.
            if (m_timer == 0) {
                m_notePhase = 0;
                m_timer = 180;
                m_nextState = 18;
            } else {
                --m_timer;
            }
            break;
        case 18:
            // Works like state 13, but confirm is accepted only with fewer than 30 updates left.
            // Setting m_notePhase to -1 takes the note off the screen while the banner closes.
            if (m_timer < 30 && Button(pad, ConfirmButtonIndex)) {
                Cue(kCueDecide);
                m_notePhase = -1;
                Anim(m_background, 2, 2, 4);
                Anim(m_background, 3, 2, 4);
                Anim(m_clear, 0, 2, 4);
                m_timer = 30;
                m_nextState = 19;
            } else if (m_timer > 0) {
                --m_timer;
            }
            break;
        case 19:
            if (m_timer > 0) --m_timer;
            if (m_timer == 0) {
                m_timer = 60;
                // The sound is played on the way into state 21, which shows the notice.
                if (m_unlockAnnounced) Cue(kCueUnlock);
                m_nextState = 21;
            }
            break;
        case 21:
            if (m_unlockAnnounced) {
                Anim(m_background, 2, 0, 4, true);
                Anim(m_background, 1, 0, 4, true);
            }
            m_timer = 0;
            m_nextState = 22;
            break;
        case 22:
            // Without a new unlock the state passes straight through; otherwise the notice stays
            // until the player confirms.
            if (!m_unlockAnnounced) {
                m_nextState = 23;
            } else if (m_timer < 60 && Button(pad, ConfirmButtonIndex)) {
                Cue(kCueDecide);
                m_timer = 60;
                m_nextState = 23;
            } else if (m_timer > 0) {
                --m_timer;
            }
            break;
        case 23:
            if (m_unlockAnnounced) {
                Anim(m_background, 2, 2, 4);
                Anim(m_background, 1, 2, 4);
            }
            m_nextState = 20;
            break;
        case 20:
            // Last wait of the result sequence. It then restores the heading nodes hidden for the
            // reward and returns to the challenge list with the same group and index, so the
            // player is back on the challenge just played.
            if (m_timer > 0) --m_timer;
            if (m_timer == 0) {
                if (m_reward)
                    if (CSEObj* o = m_main->GetObj(0))
                        for (uint32_t node : {4u, 5u, 6u}) o->SetNodeHidden(node, 0);
                if (m_recorded) {
                    // The announced challenge is reset to none here, after the notice has closed.
                    m_recorded = false;
                    m_unlockGroup = m_unlockIndex = kUltimateNone;
                }
                Anim(m_main, 7, 1);
                m_nextState = 4;
            }
            break;
        case 24: {
            // Waits for the cursor's closing animation, or goes on at once if the layout has no
            // such object.
            const CSEObj* o = m_main->GetObj(6);
            if (o == nullptr || o->IsFinished()) {
                // The mode flag is lowered only when the player leaves the box; starting a
                // challenge keeps it raised.
                CScenarioState::SetNamedFlag(kUltimateModeFlagId, 0);
                m_choice = -1;
                m_choiceMade = true;
                m_nextState = 1;
            }
            break;
        }
        default: break;
    }
    // Runs in each state, so the cursors also follow the rows during the announcements.
    PlaceCursors();
    // The prompt is left out before the first state is set and on the update that starts a
    // challenge.
    if (m_state != 0 && m_state != 6) {
        CSpriteCommand prompt;
        prompt.SetParam(0, 22);
        prompt.SetParam(1, 15);
        prompt.Submit();
    }
}

// Draws the background and texts and moves the label and mark copies onto the animated nodes of
// the rows. The positions are worked out anew on each draw, since the rows may be in motion.
void CActionUltimateBox::Draw() {
    using namespace ultimate_box;
    if (!m_mainReady || g_pFont == nullptr) return;
    CSEObj* rows = m_main->GetObj(2);
    // The whole screen fades with the rows' opening (animation 0) and closing (animation 2).
    float f = 1.0f;
    if (rows != nullptr && rows->m_record != nullptr && (rows->m_animId == 0 || rows->m_animId == 2)) {
        const float end = float(rows->m_record->GetAnimEnd(rows->m_animIndex));
        // Share of the animation already played, held between 0 and 1. Time 15 of 30 gives 0.5, so
        // the alpha below becomes 127; an animation without length counts as fully played.
        const float played = end > 0.0f ? std::clamp(rows->m_time / end, 0.0f, 1.0f) : 1.0f;
        f = rows->m_animId == 0 ? played : 1.0f - played;
    }
    const uint32_t alpha = uint32_t(f * 255.0f);
    CFont& font = *g_pFont;
    font.ResetDrawState();
    // The picture loads on its own schedule, so it is left out until it is loaded with a valid
    // texture; the rest of the screen doesn't wait for it.
    if (m_backgroundPicture != nullptr && m_backgroundPicture->IsLoaded() && m_backgroundPicture->result == 1 &&
        m_backgroundPicture->texture >= 0) {
        CSprite picture;
        picture.Reset();
        picture.SetTextureHandle(m_backgroundPicture->texture);
        picture.SetPosition(0.0f, 0.0f, 0xFFFF);
        picture.SetSize(CRenderTarget::GetWidth(2), CRenderTarget::GetHeight(2));
        picture.SetUvMode(0);
        picture.SetColor(alpha << 24 | 0xFFFFFFu);
        picture.Draw();
    }
    float at[2];
    // Group rows: the name and its label, in a style by state (0 selected or listing, 1 open, 2 closed).
    for (int32_t g = 0; g < kUltimateGroups; ++g) {
        NodePosition(rows, kGroupNodes[g], at);
        const bool open = IsUltimateGroupOpen(g);
        const int32_t style = open && (g == m_group || m_state == 3) ? 0 : (open ? 1 : 2);
        // The pattern supplies the font settings, and position, alignment, depth and colour are
        // then overridden for the row at hand. The order matters, as the setup would otherwise
        // replace these values.
        if (CSEObj* pattern = m_main->GetObj(8)) pattern->SetupFontFromNode(0x80002, 0);
        font.m_x = int32_t(at[0]);
        font.m_y = int32_t(at[1]);
        font.m_align = 0x12;
        font.m_z = kTextPriority;
        // Styles 0, 1 and 2 give grey levels 255, 215 and 175.
        font.m_colour = Grey(255 - 40 * style, alpha);
        font.Printf("%s", UltimateSkillCategoryTexts[g] != nullptr ? UltimateSkillCategoryTexts[g] : "");
        if (CSEObj* label = m_groupLabels[g]) {
            label->SetHidden(0);
            label->SetNodeTime(0x80001, float(style));
            MoveByNode(label, 0x80000, at);
            label->m_priority = 0x6000;
        }
    }
    // Challenge cells: the numeral when unlocked, else the unknown text, and the label under it.
    float textOffset[2] = {};
    // The hidden pattern object is used to measure how far the text node lies from the object's
    // origin. Adding this offset to a cell's position puts the text in the same place in each
    // cell.
    if (CSEObj* pattern = m_main->GetObj(9)) {
        float origin[2] = {};
        NodePosition(pattern, 0x90002, textOffset);
        origin[0] = pattern->m_x, origin[1] = pattern->m_y;
        textOffset[0] -= origin[0];
        textOffset[1] -= origin[1];
    }
    for (int32_t g = 0; g < kUltimateGroups; ++g)
        for (int32_t i = 0; i < UltimateGroupCount(g); ++i) {
            NodePosition(rows, ChallengeNode(g, i), at);
            const bool unlocked = IsUltimateChallengeUnlocked(g, i);
            // Only the cells of the selected group are highlighted, and only while its list is
            // open or has just been confirmed in state 5.
            const int32_t style = unlocked && g == m_group && (m_state == 4 || m_state == 5) ? 0 : (unlocked ? 1 : 2);
            if (CSEObj* pattern = m_main->GetObj(9)) pattern->SetupFontFromNode(0x90002, 0);
            font.m_x = int32_t(at[0] + textOffset[0]);
            font.m_y = int32_t(at[1] + textOffset[1]);
            font.m_align = 0x11;
            font.m_z = kTextPriority;
            font.m_colour = Grey(style == 0 ? 255 : 215, alpha);
            const char* text = unlocked ? PartNumeralTexts[i] : UltimateSkillUnknownText;
            font.Printf("%s", text != nullptr ? text : "");
            CSEObj* label = m_challengeLabels[g * 10 + i];
            // The mark hangs on a node of the label, so without a label the mark isn't placed
            // either.
            if (label == nullptr) continue;
            label->SetNodeTime(0x90001, float(style));
            MoveByNode(label, 0x90000, at);
            label->m_priority = 0x6000;
            // The rank mark sits on node 0x90003 of its label.
            CSEObj* mark = m_marks[g * 10 + i];
            if (mark == nullptr) continue;
            mark->m_priority = 0x4000;
            // Marks are objects and not text, so they get the screen's fade through their own
            // alpha.
            mark->SetAlpha(f);
            if (!unlocked) continue;
            float spot[2];
            NodePosition(label, 0x90003, spot);
            // A pending mark stays hidden here until state 9 releases it; without this test it
            // would show before its reveal.
            if (m_pendingMark != g * 10 + i) mark->SetHidden(0);
            // The node has to match the pattern chosen in CreateMarks: object 10 with node 0xA0000
            // for rank 0, object 11 with 0xB0000 for a cleared challenge.
            MoveByNode(mark, GetUltimateRank(g, i) == 0 ? 0xA0000 : 0xB0000, spot);
        }
    // Visible marks get the orders 0, -1, -2 and so on, so no two of them share one.
    int32_t order = 0;
    for (CSEObj* mark : m_marks)
        if (mark != nullptr && !mark->IsHidden()) mark->m_order = order--;
    CSEObj* heading = m_main->GetObj(0);
    if (m_state == 3 && heading != nullptr && m_group < kUltimateGroups) {
        heading->SetupFontFromNode(0x00007, 0);
        font.m_z = kHeadingPriority;
        // Keeps the colour that the node's font setup chose and replaces only its alpha, so the
        // heading fades with the screen.
        font.m_colour = (font.m_colour & 0xFFFFFFu) | alpha << 24;
        font.Printf("%s", UltimateSkillCategoryTexts[m_group] != nullptr ? UltimateSkillCategoryTexts[m_group] : "");
        const char* help = MissionKindHelpTexts[m_group];
        if (help != nullptr && help[0] != '\0') {
            heading->SetupFontFromNode(0x00009, 0);
            font.m_z = kHeadingPriority;
            font.m_colour = (font.m_colour & 0xFFFFFFu) | alpha << 24;
            font.Printf("%s", help);
        }
    }
    const CFileUltimate* table = GetUltimateTable();
    // While a challenge list is open, the heading shows the title and description of the selected
    // challenge, taken from the table by its flat number. Empty texts are skipped.
    if (m_state == 4 && heading != nullptr && table != nullptr && table->IsReady()) {
        const UltimateRecord& record = table->GetRecord(uint32_t(GetUltimateChallengeNumber(m_group, m_index)));
        const char* texts[2] = {record.Title(), record.Description()};
        const uint32_t nodes[2] = {0x00007, 0x00009};
        for (int k = 0; k < 2; ++k) {
            if (texts[k] == nullptr || texts[k][0] == '\0') continue;
            char sjis[512];
            // The record's text is UTF-8, and the string table is searched with its Shift-JIS
            // form.
            vqd::utf8_to_sjis(sjis, int(sizeof sjis), texts[k]);
            heading->SetupFontFromNode(nodes[k], 0);
            font.m_z = kHeadingPriority;
            font.Printf("%s", FindStrTbl4Text(21, sjis, 0));
        }
    }
    // The notice is drawn only in the states that show its panel. The range tests keep the value
    // 255, which stands for none, from indexing the text arrays.
    if (m_state >= 21 && m_state <= 23 && (m_unlockGroup != kUltimateNone || m_unlockIndex != kUltimateNone) &&
        m_unlockGroup < kUltimateGroups && m_unlockIndex < 10) {
        MsgParamList params;
        params.Set("name", UltimateSkillCategoryTexts[m_unlockGroup]);
        params.Set("index", PartNumeralTexts[m_unlockIndex]);
        char text[512];
        FormatMsgParams(text, sizeof text, GetStrTbl14Text(1, 85), params);
        if (CSEObj* notice = m_background->GetObj(1)) notice->SetupFontFromNode(0x1000F, 0);
        font.m_z = kNoticePriority;
        font.Printf("%s", text);
    }
    if (m_state >= 15 && m_state <= 19) {
        char text[512];
        FormatOneText(text, sizeof text, RewardMessageTexts[1], GetItemName(kItemRewardName));
        if (CSEObj* banner = m_clear->GetObj(0)) banner->SetupFontFromNode(10, 0);
        font.m_z = kNoticePriority;
        font.Printf("%s", text);
        if (m_notePhase == 0 || m_notePhase == 1) {
            if (heading != nullptr) heading->SetupFontFromNode(0x00009, 0);
            // The font comes from the heading's node, but the note has a fixed place of its own,
            // so the position is set after the font setup.
            font.m_x = 306;
            font.m_y = 507;
            font.m_align = 9;
            font.m_z = kHeadingPriority;
            font.Printf("%s", PremiumCarryOverNoteText != nullptr ? PremiumCarryOverNoteText : "");
        }
    }
}
