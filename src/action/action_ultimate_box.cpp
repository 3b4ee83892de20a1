#include "src/action/action_ultimate_box.h"

#include <cstdio>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_ultimate.h"
#include "src/action/screen_fade.h"
#include "src/cse/cse_resident.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/file/file_ultimate.h"
#include "src/input_device_manager.h"
#include "src/menu/completion_record.h"
#include "src/menu/menu_deco_manager.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_side_kinds.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/system_data.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/scenario_type_select/scenario_type_select.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"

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

bool Pressed(const PadButtonState* pad, uint32_t bit) { return pad != nullptr && (pad->pressed & bit) != 0; }
bool Repeats(const PadButtonState* pad, uint32_t bit) { return pad != nullptr && pad->GetRepeat(bit, 30, 2) != 0; }
bool Button(const PadButtonState* pad, int32_t index) { return pad != nullptr && PadTestButtons(pad, 1u << index) != 0; }

// The mouse rectangles of the group rows (top, left, width, height).
constexpr int32_t kGroupRects[5][4] = {
    {114, 224, 148, 97}, {214, 224, 148, 52}, {269, 224, 148, 97}, {369, 224, 148, 52}, {423, 224, 148, 52}};
// The challenge grid: five columns of cells 130 x 40 with gaps of 6, from x 378 and a top of its own per group;
// groups 0 and 2 have two rows, the others one.
constexpr int32_t kGridLeft = 378, kGridCellWidth = 130, kGridCellHeight = 40, kGridGap = 6, kGridColumns = 5;
constexpr int32_t kGridTop[5] = {120, 220, 275, 375, 430};
int32_t GridRows(int32_t group) { return group == 0 || group == 2 ? 2 : 1; }

// The last minus the first scenario number of the type select's entry n (0 outside it).
int32_t EntrySpan(const CScenarioTypeSelect* select, int32_t n) {
    if (select == nullptr || n < 0) return 0;
    const uint32_t count = select->GetScenarioCount(uint32_t(n));
    if (count == 0) return 0;
    return int32_t(select->GetScenarioId(uint32_t(n), count - 1)) - int32_t(select->GetScenarioId(uint32_t(n), 0));
}

}  // namespace ultimate_box

void SetScenarioFlagById(int32_t id, int32_t value) {
    if (id == 0) return;
    // The id table gives the flag's group; the flag is its first bit.
    SetFlagGroupById(id, value);
}

CActionUltimateBox::CActionUltimateBox(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    m_main = new CCSEObjAll("pjs_kyukyokutougi", 1);
    m_background = new CCSEObjAll("pjs_kyukyokutougi_bg", 1);
    m_clear = new CCSEObjAll("pjs_kyukyokutougi_clear", 0);
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, ultimate_box::kListenerRow);
    // The box starts from a clean story state with only the ultimate mode's flag raised.
    CScenarioState::ResetAll();
    SetScenarioFlagById(kUltimateModeFlagId, 1);
    m_backgroundPicture = new CFileTexture(ultimate_box::kBackgroundPath, vqd::eHEAP_CATEGORY_2D, 7, true, 0, 0, 0, false);
    if (g_pActionManager != nullptr && GetActionById(ultimate_box::kTalkActionId) != nullptr) g_pActionManager->ResetHudHide();
    m_typeSelect = new CScenarioTypeSelect(0x200000u, 0x40000000u, 0);
    ResetUltimateFights();
    const CMission* active = GetCurrentMission();
    if (active != nullptr && active->m_kind == ultimate_box::kUltimateBoxMissionType) {
        m_decorationUntouched = true;
    } else if (auto* deco = dynamic_cast<CActionMenuDecoManager*>(GetActionById(ultimate_box::kMenuDecoActionId))) {
        deco->SetMode(7, 0);
    } else {
        m_decorationUntouched = true;
    }
}

CActionUltimateBox::~CActionUltimateBox() {
    delete m_backgroundPicture;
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

void CActionUltimateBox::Anim(CCSEObjAll* layout, int32_t object, int32_t anim, uint32_t flags, bool show) {
    CSEObj* o = layout != nullptr ? layout->GetObj(object) : nullptr;
    if (o == nullptr) return;
    if (show) o->SetHidden(0);
    o->SetAnim(anim, flags);
}

void CActionUltimateBox::SetUpLayouts() {
    if (!m_backgroundReady && m_background->Setup(1) == 1) {
        for (int32_t i = 0; i < m_background->GetObjCount(); ++i)
            if (CSEObj* o = m_background->GetObj(i)) {
                o->SetTextureOverride(CseGetCommonTextureId());
                if (i <= 3) o->SetHidden(1);
            }
        m_backgroundReady = true;
    }
    if (!m_clearReady && m_clear->Setup(1) == 1) {
        for (int32_t i = 0; i <= 5; ++i)
            if (CSEObj* o = m_clear->GetObj(i)) o->SetHidden(1);
        m_clearReady = true;
    }
    if (m_backgroundReady && m_clearReady && !m_mainReady && m_main->Setup(1) == 1) {
        for (int32_t i = 0; i < m_main->GetObjCount(); ++i)
            if (CSEObj* o = m_main->GetObj(i)) {
                o->SetTextureOverride(CseGetCommonTextureId());
                if (i <= 11) o->m_priority = 0x7000;
            }
        if (CSEObj* o = m_main->GetObj(1)) o->SetHidden(1);
        m_mainReady = true;
    }
}

void CActionUltimateBox::ProcessResult(int32_t g, int32_t i, int32_t v) {
    ScreenFadeStart(60, 0.0f, -1);
    m_group = uint8_t(g);
    m_index = uint8_t(i);
    const CFileUltimate* table = GetUltimateTable();
    const int32_t rank = table != nullptr ? table->Rate(uint32_t(GetUltimateChallengeNumber(g, i)), v) : kUltimateRankFailed;
    const int32_t old = GetUltimateRank(g, i);
    const bool groupWasCleared = IsUltimateGroupCleared(g);
    m_recorded = (old == kUltimateRankFailedStored && rank != kUltimateRankFailed) || (old != kUltimateRankFailedStored && old < rank);
    if (rank == kUltimateRankFailed) {
        if (old == kUltimateRankNever) {
            StoreUltimateResult(g, i, kUltimateRankFailedStored, false, 0);
        } else {
            m_recorded = false;
        }
    } else if (m_recorded) {
        StoreUltimateResult(g, i, uint8_t(rank), true, v);
    }
    if (IsUltimateRewardDue()) UnlockTrophy(kUltimateRewardTrophy);
    char name[64];
    // The flag the start set (with its "_1" for the final group) is cleared again.
    if (FormatUltimateFlagName(name, sizeof name, g, i, true)) QueueUltimateNamedFlag(name, 0);
    Anim(m_main, 2, 1);
    Anim(m_main, 7, 1);
    const int32_t newRank = rank == kUltimateRankFailed ? 0 : rank;
    const int32_t oldRank = old == kUltimateRankFailedStored ? 0 : old;
    m_rankImproved = newRank > oldRank;
    m_groupCompleted = IsUltimateGroupCleared(g) && !groupWasCleared;
    m_unlockAnnounced = false;
    m_reward = false;
    if (g_pSystemData != nullptr && !IsUltimateAllClearSet() && AreAllUltimateChallengesCleared()) {
        RecordCompletionUnlock(kUltimateCompletionId);  // sets the all-clear bit
        m_recorded = true;
        m_reward = true;
        if (CSEObj* o = m_main->GetObj(0))
            for (uint32_t node : {4u, 5u, 6u}) o->SetNodeHidden(node, 1);
    } else {
        FindNewUltimateUnlock(g, i, &m_unlockGroup, &m_unlockIndex);
        m_unlockAnnounced = m_unlockGroup != kUltimateNone && m_unlockIndex != kUltimateNone;
    }
    for (int32_t o : {0, 6, 7}) Anim(m_main, o, 1);
    if (CSEObj* o = m_main->GetObj(4)) o->SetHidden(UltimateGroupCount(g) == 5 ? 0 : 1);
    if (CSEObj* o = m_main->GetObj(5)) o->SetHidden(UltimateGroupCount(g) == 10 ? 0 : 1);
    Anim(m_main, 4, 1);
    Anim(m_main, 5, 1);
    m_nextState = 7;
}

void CActionUltimateBox::StartChallenge() {
    char name[64];
    if (FormatUltimateFlagName(name, sizeof name, m_group, m_index, true)) QueueUltimateNamedFlag(name, 1);
    PutUltimateHandOver(m_group, m_index);
    PrepareUltimateChallenge(m_group, m_index);
    SetUltimateFightCount(ultimate_box::EntrySpan(m_typeSelect, GetUltimateChallengeNumber(m_group, m_index)));
    int32_t scenario = -1;
    if (g_pScenarioManager != nullptr && FormatUltimateFlagName(name, sizeof name, m_group, m_index, true))
        scenario = g_pScenarioManager->FindScenarioByFlagName(name);
    // No scenario starts with that flag: the box reports a cancel rather than scenario 0.
    m_choice = scenario > 0 ? scenario : -1;
    m_choiceMade = true;
    m_nextState = 1;
}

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
    if ((Repeats(pad, kPadMenuUp) && m_group != 0) || Pressed(pad, kPadMenuUp)) {
        Cue(kCueMove);
        m_group = uint8_t((m_group + n - 1) % n);
        m_index = 0;
    } else if ((Repeats(pad, kPadMenuDown) && m_group + 1 < n) || Pressed(pad, kPadMenuDown)) {
        Cue(kCueMove);
        m_group = uint8_t((m_group + 1) % n);
        m_index = 0;
    } else if (Button(pad, CancelButtonIndex)) {
        Cue(kCueCancel);
        Anim(m_main, 6, 6);
        m_nextState = 24;
    } else if (Button(pad, ConfirmButtonIndex) && IsUltimateGroupOpen(m_group)) {
        Cue(kCueDecide);
        Anim(m_main, 6, 3);
        Anim(m_main, 7, 0, 0, true);
        Anim(m_main, 3, 2, 4);
        m_nextState = 4;
    }
}

void CActionUltimateBox::ChallengeList(const PadButtonState* pad) {
    using namespace ultimate_box;
    const int32_t count = UltimateGroupCount(m_group);
    if (count == 0) return;
    const uint8_t before = m_index;
    if (InputMouse* mouse = ActiveMouse()) {
        int32_t row = m_index / kGridColumns, column = m_index % kGridColumns;
        const int32_t rows = GridRows(m_group);
        if (mouse->HitTestGrid(rows, rows * kGridColumns, 0, 0, kGridTop[m_group], kGridLeft, kGridCellWidth,
                               kGridCellHeight, kGridGap, kGridGap, &row, &column, false, 0, 0, 0)) {
            // Only a cell of an unlocked challenge (in group 4 one of its unlocked entries) is taken.
            int32_t unlocked = 0;
            if (m_group == 4) {
                for (int32_t i = 0; i < count; ++i) unlocked += IsUltimateChallengeUnlocked(4, i) ? 1 : 0;
            } else {
                unlocked = CountUnlockedUltimateChallenges(m_group);
            }
            const int32_t cell = row * kGridColumns + column;
            if (cell < unlocked) m_index = uint8_t(cell);
        }
        mouse->UpdateClickCommand();
    }
    if (Button(pad, CancelButtonIndex)) {
        Cue(kCueCancel);
        if (CSEObj* o = m_main->GetObj(7)) o->SetHidden(1);
        Anim(m_main, 6, 1);
        Anim(m_main, 3, 0, 4, true);
        m_nextState = 3;
        return;
    }
    if (Button(pad, ConfirmButtonIndex)) {
        Cue(kCueDecide);
        Anim(m_main, 7, 3);
        m_nextState = 5;
        return;
    }
    auto moved = [&](uint32_t bit, bool atEdge) { return (Repeats(pad, bit) && !atEdge) || Pressed(pad, bit); };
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
        const int32_t m = CountUnlockedUltimateChallenges(m_group);
        if (m == 0) return;
        int32_t column = m_index % 5, row = m_index / 5;
        const int32_t lastRowColumns = ((m + 4) % 5) + 1;
        const bool twoRowGroup = count == 10 && m >= 6;
        const int32_t rowsHere = twoRowGroup && column < lastRowColumns ? 2 : 1;
        const int32_t columnsHere = twoRowGroup ? (row == 0 ? 5 : lastRowColumns) : lastRowColumns;
        if (moved(kPadMenuLeft, column == 0)) column = (column + columnsHere - 1) % columnsHere;
        else if (moved(kPadMenuRight, column == columnsHere - 1)) column = (column + 1) % columnsHere;
        else if (moved(kPadMenuUp, row == 0)) row = (row + rowsHere - 1) % rowsHere;
        else if (moved(kPadMenuDown, row == rowsHere - 1)) row = (row + 1) % rowsHere;
        m_index = uint8_t(row * 5 + column);
    }
    m_index = uint8_t(m_index % count);
    if (m_index != before) Cue(kCueMove);
}

void CActionUltimateBox::Timed(int32_t next) {
    if (m_timer > 0) --m_timer;
    if (m_timer == 0) m_nextState = next;
}

void CActionUltimateBox::Update() {
    using namespace ultimate_box;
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
            if (TakeUltimateHandOver(&record) && record.started != 0) {
                // A record from a damaged session block names no challenge: the box opens on its list.
                if (record.group >= 0 && record.group < kUltimateGroups && record.index >= 0 &&
                    record.index < UltimateGroupCount(record.group)) {
                    ProcessResult(record.group, record.index, record.value);
                    break;
                }
            }
            Anim(m_main, 2, 1);
            Anim(m_main, 6, 1);
            for (int32_t o : {7, 4, 5})
                if (CSEObj* obj = m_main->GetObj(o)) obj->SetHidden(1);
            m_nextState = 3;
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
            if (m_rankImproved) {
                m_timer = 120;
                m_nextState = 10;
            } else {
                m_nextState = 11;
            }
            break;
        case 10: Timed(11); break;
        case 11: m_nextState = 12; break;
        case 12:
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
            if (m_timer == 0) {
                m_notePhase = 0;
                m_timer = 180;
                m_nextState = 18;
            } else {
                --m_timer;
            }
            break;
        case 18:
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
            if (m_timer > 0) --m_timer;
            if (m_timer == 0) {
                if (m_reward)
                    if (CSEObj* o = m_main->GetObj(0))
                        for (uint32_t node : {4u, 5u, 6u}) o->SetNodeHidden(node, 0);
                if (m_recorded) {
                    m_recorded = false;
                    m_unlockGroup = m_unlockIndex = kUltimateNone;
                }
                Anim(m_main, 7, 1);
                m_nextState = 4;
            }
            break;
        case 24: {
            const CSEObj* o = m_main->GetObj(6);
            if (o == nullptr || o->IsFinished()) {
                SetScenarioFlagById(kUltimateModeFlagId, 0);
                m_choice = -1;
                m_choiceMade = true;
                m_nextState = 1;
            }
            break;
        }
        default: break;
    }
}
