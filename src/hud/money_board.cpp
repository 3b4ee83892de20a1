/*
 * Shows counter balances as rows of digits that roll to a new value when a change is notified.
 * Notify sets a roll's start and target, Update advances the rolls and opens the layout, and Draw
 * prints the shown values. One roll sound serves all the rows and ends when the last roll does or
 * when Finish cuts them short. The free functions act on the live board and do nothing without
 * one.
 */
#include "src/hud/money_board.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "src/cse/layout.h"
#include "src/hud/hud_layouts.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"

CActionBoard::CActionBoard(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionCseReloadBase(id, priority, heapCategory, parentId) {
    s_live = this;
}

CActionBoard::~CActionBoard() {
    // A newer board may already have taken s_live, and it must keep it.
    if (s_live == this) s_live = nullptr;
    if (m_rollSound != kBoardNoSound) snd_cue::Stop(m_rollSound, 0);
    delete m_layout;
}

void CActionBoard::Show(int32_t show, int32_t counter) {
    if (show == 0) {
        // Only the board's bit goes; the rows keep their visible marks, so a later Show brings the
        // same rows back.
        m_boardState &= ~kShownBit;
        return;
    }
    m_boardState |= kShownBit;
    if (counter >= 0 && counter < kBoardCounterCount) m_counters[counter].visible = true;
}

void CActionBoard::Notify(int32_t counter, int64_t amount, int32_t show) {
    if (counter < 0 || counter >= kBoardCounterCount) return;
    BoardCounter& c = m_counters[counter];
    // A row shows the counter's balance: the save data is told of a change before it makes it, so the
    // balance now is where a row at rest starts, and the new balance (within the counter's cap) its target.
    int64_t balance = c.target;
    int64_t cap = INT64_MAX;
    if (g_pSaveData != nullptr) {
        balance = g_pSaveData->GetCounter(counter);
        cap = CSaveData::GetCounterCap(counter);
    }
    // A row in mid-roll keeps its shown value and starts the new roll there, so the digits do not
    // jump.
    if (!c.rolling) c.shown = balance;
    c.from = c.shown;
    // From a balance of 1000, a change of 500 within the cap gives 1500, and one of -1200 gives 0.
    c.target = std::clamp<int64_t>(balance + amount, 0, cap);
    c.step = 0;
    c.rolling = c.shown != c.target;
    if (show != 0) Show(1, counter);
    // m_rollSounding keeps a second roll from starting the cue again while the first still sounds.
    if (c.rolling && IsShown() && c.visible && !m_rollSounding) {
        m_rollSounding = true;
        snd_cue::Play(kBoardRollCue, &m_rollSound, 0, kBoardSoundCategory);
    }
}

void CActionBoard::StopRollSound(bool playStopCue) {
    if (m_rollSound != kBoardNoSound) snd_cue::Stop(m_rollSound, 0);
    m_rollSound = kBoardNoSound;
    m_rollSounding = false;
    if (!playStopCue) return;
    snd_cue::Play(kBoardRollStopCue, nullptr, 0, kBoardSoundCategory);
    ++m_stopCues;
}

bool CActionBoard::Finish(int32_t force) {
    // The active mission's attribute bit 27 holds the board's rolls against a soft finish.
    if (force == 0 && IsMissionFlagBit27() != 0) return false;
    bool changing = false;
    for (BoardCounter& c : m_counters) {
        // Whether a visible roll is being cut has to be noted before the row is settled on its
        // target below.
        changing = changing || (c.rolling && c.visible && c.shown != c.target);
        c.shown = c.from = c.target;
        c.step = 0;
        c.rolling = false;
        c.visible = false;
    }
    // IsShown is asked before the shown bit is cleared; a board that was already hidden gives no
    // stop cue.
    changing = changing && IsShown();
    StopRollSound(changing);
    m_boardState &= ~kShownBit;
    return changing;
}

void CActionBoard::HideNow() { Finish(1); }

bool CActionBoard::IsAnimating() const {
    for (const BoardCounter& c : m_counters)
        if (c.rolling) return true;
    return false;
}

void CActionBoard::SetFront(bool front) { m_front = front; }

void CActionBoard::Update() {
    if ((m_flagWord & kBoardShowMoneyBit) != 0) {
        // The request bit is cleared as it is taken, so setting it once shows row 0 once.
        m_flagWord &= ~kBoardShowMoneyBit;
        Show(1, 0);
    }
    for (BoardCounter& c : m_counters) {
        if (!c.rolling) continue;
        ++c.step;
        // Multiplying before dividing keeps the fraction: halfway from 1000 to 1500 is 1000 + 250
        // = 1250. Rows roll on even while hidden.
        c.shown = c.from + (c.target - c.from) * c.step / kBoardRollSteps;
        if (c.step >= kBoardRollSteps) {
            c.shown = c.target;
            c.rolling = false;
        }
    }
    // The last roll has come to rest: its sound ends with the stop cue.
    if (m_rollSounding && !IsAnimating()) StopRollSound(true);
    // The layout is opened the first time the board is shown and then kept until the board is
    // destroyed.
    if (m_layout == nullptr && IsShown()) m_layout = OpenHudLayout(kHudBoardLayout);
    if (!HudLayoutReady(m_layout)) return;
    for (int32_t i = 0; i < kBoardCounterCount && i < m_layout->GetObjCount(); ++i) {
        CSEObj* o = m_layout->GetObj(i);
        o->SetHidden(IsShown() && m_counters[i].visible ? 0 : 1);
        o->m_priority = ObjectPriority();
    }
}

void CActionBoard::Draw() {
    if (!IsShown() || m_layout == nullptr || !m_layout->IsBuilt()) return;
    char text[32];
    for (int32_t i = 0; i < kBoardCounterCount && i < m_layout->GetObjCount(); ++i) {
        if (!m_counters[i].visible) continue;
        std::snprintf(text, sizeof text, "%" PRId64, m_counters[i].shown);
        HudPrintAtNode(m_layout->GetObj(i), kHudTextNode, static_cast<float>(TextPriority()), text);
    }
}

void ShowMoneyBoard(int32_t show, int32_t counter) {
    if (CActionBoard* b = CActionBoard::Live()) b->Show(show, counter);
}

void NotifyMoneyBoard(int32_t counter, int64_t amount, int32_t show, int32_t /*argument*/, int32_t /*flag*/) {
    if (CActionBoard* b = CActionBoard::Live()) b->Notify(counter, amount, show);
}

void FinishMoneyBoard(int32_t force) {
    if (CActionBoard* b = CActionBoard::Live()) b->Finish(force);
}

bool IsMoneyBoardAnimating() {
    const CActionBoard* b = CActionBoard::Live();
    return b != nullptr && b->IsAnimating();
}

void HideMoneyBoardNow() {
    if (CActionBoard* b = CActionBoard::Live()) b->HideNow();
}

void RaiseMoneyBoard() {
    if (CActionBoard* b = CActionBoard::Live()) b->SetFront(true);
}

void LowerMoneyBoard() {
    if (CActionBoard* b = CActionBoard::Live()) b->SetFront(false);
}
