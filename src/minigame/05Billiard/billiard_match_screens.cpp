// The match's screen tasks over the billiards screens.
#include "src/minigame/05Billiard/billiard_match_screens.h"

#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"

namespace {
namespace billiard_match_screens {

// Passes the match's state to the 2-D screens held by the current scene, which are looked up
// afresh on each call and may be null. The panel task remembers what is wanted in its own members
// and combines it with one master visibility switch, so hiding everything forgets nothing. The
// marker and guide code reads ball positions and flags from the table through GetBallView. The
// ball-state task draws a copy that Take must refresh, while the next-ball task gets its lists
// through Feed and then cycles through them by bound states.
mng_billiard::CBilliardCSEManager* Screens() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_screens : nullptr;
}

// Bits of the flags GetBallView fills in. A ball can carry both, and the ball panel relies on that
// to tell a ball that has just dropped from one already out of play.
constexpr uint8_t kInPlay = 0x10;
constexpr uint8_t kPocketed = 0x20;

}  // namespace billiard_match_screens
}  // namespace

namespace mng_billiard {

// ---- panels and overhead map

CTaskCSEMatch::CTaskCSEMatch(const IBilliardBallSource* table) : CBilliardTask(kTaskCSEMatchId, 3), m_table(table) {}

void CTaskCSEMatch::Update() {
    // The bound state runs before the null test, so it does not depend on the screens or the
    // table.
    Call(kBindState);
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (screens == nullptr || m_table == nullptr) return;
    for (uint32_t b = 0; b < 16; ++b) {
        float position[4] = {};
        uint8_t flags = 0;
        const bool known = m_table->GetBallView(b, position, &flags);
        // A ball that has dropped but is still in play has both bits (0x30) and loses its marker
        // at once.
        const bool shown = known && (flags & billiard_match_screens::kInPlay) != 0 && (flags & billiard_match_screens::kPocketed) == 0;
        screens->m_jyoumenParts.SetBallMarker(b, position, shown ? 1 : 0, m_kind == 3 ? 1 : 0);
    }
}

void CTaskCSEMatch::InvokeHandler(int32_t binding) {
    if (binding == kBindDraw22) {
        CBilliardCSEManager* screens = billiard_match_screens::Screens();
        // Names are drawn by hand, so this test must repeat the two conditions ShowPanels uses, or
        // names would stay up without their panel. Kind 0 draws none here.
        if (screens != nullptr && m_visible != 0 && m_panelsShown != 0) {
            if (m_kind == 1) screens->m_rotationScore.DrawNames();
            else if (m_kind == 2) screens->m_eightballBack.DrawNames();
            else if (m_kind == 3) screens->m_fourballScore.DrawNames();
        }
    }
    // The base class gets every binding, the draw one included, so handlers bound there still run.
    CBilliardTask::InvokeHandler(binding);
}

void CTaskCSEMatch::SetVisible(int32_t flag) {
    // Stored first because ShowPanels and ShowMap read m_visible to decide whether anything may
    // appear.
    m_visible = flag;
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (flag != 0) {
        // Restores what was last asked for: panels switched off while everything was hidden stay
        // off.
        ShowPanels(m_panelsShown, m_kind, m_shooter);
        ShowMap(m_mapShown, m_kind);
        return;
    }
    if (screens == nullptr) return;
    // m_panelsShown and m_mapShown are left alone here, as they are what a later SetVisible(1)
    // restores from.
    ShowPanels(0, m_kind, m_shooter);
    screens->m_jyoumenTable.SetShown(0, m_kind);
    screens->m_jyoumenParts.SetShown(0);
}

void CTaskCSEMatch::SetPanels(int32_t flag, int32_t kind, int32_t shooter) {
    // Kind and shooter are stored even when the flag is unchanged, but then no screen is touched.
    // To swap panels, hide with the old kind first, then show with the new one.
    m_kind = kind;
    m_shooter = shooter;
    if (flag == m_panelsShown) return;
    m_panelsShown = flag;
    ShowPanels(flag, kind, shooter);
}

void CTaskCSEMatch::ShowPanels(int32_t flag, int32_t kind, int32_t shooter) {
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (screens == nullptr) return;
    // A flag of 1 still hides the panel while the master switch is off. The flag is not stored
    // here; SetPanels does that.
    const bool show = m_visible != 0 && flag != 0;
    switch (kind) {
    case 0: show ? screens->ShowNineballPanel(0) : screens->HideNineballPanel(0); break;
    case 1: show ? screens->ShowRotationPanel(0) : screens->HideRotationPanel(0); break;
    case 2: show ? screens->ShowEightballPanel(0, shooter) : screens->HideEightballPanel(0, shooter); break;
    case 3: show ? screens->ShowFourballScore(0) : screens->HideFourballScore(0); break;
    default: break;
    }
}

void CTaskCSEMatch::SetMapShown(int32_t flag) {
    if (flag == m_mapShown) return;
    m_mapShown = flag;
    ShowMap(flag, m_kind);
}

void CTaskCSEMatch::ShowMap(int32_t flag, int32_t kind) {
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (screens == nullptr) return;
    // The map's table and its ball parts get the same value, so they appear and leave together.
    const int32_t shown = m_visible != 0 && flag != 0 ? 1 : 0;
    screens->m_jyoumenTable.SetShown(shown, kind);
    screens->m_jyoumenParts.SetShown(shown);
}

void CTaskCSEMatch::SetShooter(int32_t player) {
    // Kept before the early return, so panels shown later open for the right player.
    m_shooter = player;
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (screens == nullptr || m_kind != 2) return;
    // With the panels hidden the tags are still told whose turn it is, but with 0 as their
    // argument.
    const int32_t play = m_visible != 0 && m_panelsShown != 0 ? 1 : 0;
    CBilliardCSEManager::CEightballNext* tags[2] = {&screens->m_eightballNext01, &screens->m_eightballNext02};
    for (int32_t i = 0; i < 2; ++i) {
        // For player 1, tag 1 plays in and tag 0 plays out; the turn flags below follow the same
        // test.
        if (i == player) tags[i]->PlayIn(play);
        else tags[i]->PlayOut(play);
        screens->m_eightballBack.SetTurnFlag(i, i == player ? 1 : 0);
        screens->m_eightballBack.SetNameFlag(i, 1);
    }
}

void CTaskCSEMatch::SetScores(const int32_t scores[2], const int32_t targets[2]) {
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (screens == nullptr) return;
    // Both score screens are fed whatever the kind, so neither depends on m_kind being set first.
    for (int32_t i = 0; i < 2; ++i) {
        screens->m_rotationScore.SetScore(i, scores[i], targets[i]);
        screens->m_fourballScore.SetScore(i, scores[i], targets[i]);
    }
}

void CTaskCSEMatch::SetCueDirection(const float position[4], float angle) {
    if (CBilliardCSEManager* screens = billiard_match_screens::Screens()) screens->m_jyoumenParts.SetCueDirection(position, angle);
}

void CTaskCSEMatch::ShowCueDirection(int32_t flag) {
    if (CBilliardCSEManager* screens = billiard_match_screens::Screens()) screens->m_jyoumenParts.ShowCueDirection(flag);
}

void CTaskCSEMatch::ShowPocketFocus(int32_t flag) {
    if (CBilliardCSEManager* screens = billiard_match_screens::Screens()) screens->m_jyoumenParts.ShowPocketFocus(flag);
}

// ---- ball guide

CTaskBallGuide::CTaskBallGuide() : CBilliardTask(kTaskBallGuideId, 3) {}

// Outside two-player play player 1 has no marker, so callers must test for null.
CBilliardCSEManager::CMyBall* CTaskBallGuide::Marker(int32_t player) {
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (screens == nullptr) return nullptr;
    if (mng_billiard::IsVersusMode()) {
        if (player == 0) return &screens->m_1pBall;
        if (player == 1) return &screens->m_2pBall;
        return nullptr;
    }
    return player == 0 ? &screens->m_yourBall : nullptr;
}

void CTaskBallGuide::InvokeHandler(int32_t binding) {
    if (binding == kBindUpdate && m_table != nullptr) {
        for (int32_t i = 0; i < 2; ++i) {
            CBilliardCSEManager::CMyBall* marker = Marker(i);
            float position[4] = {};
            uint8_t flags = 0;
            // m_shown is not tested: a hidden marker keeps following its ball too.
            if (marker != nullptr && m_table->GetBallView(uint32_t(m_guideBall[i]), position, &flags))
                marker->SetGuidePosition(position, m_viewFlag);
        }
    }
    CBilliardTask::InvokeHandler(binding);
}

void CTaskBallGuide::Show(int32_t player, int32_t ball, int32_t frames) {
    // Tested before the two-entry arrays are indexed; other player numbers are ignored.
    if (player < 0 || player > 1) return;
    m_shown[player] = 1;
    m_guideBall[player] = ball;
    m_guideTime[player] = frames;
    if (CBilliardCSEManager::CMyBall* marker = Marker(player)) marker->SetShown(1, frames);
}

void CTaskBallGuide::Hide(int32_t player) {
    if (player < 0 || player > 1) return;
    m_shown[player] = 0;
    if (CBilliardCSEManager::CMyBall* marker = Marker(player)) marker->SetShown(0, 0);
}

// ---- balls down

void CBilliardTaskUpdateBallState::Take(const IBilliardBallSource* table, const bool offTable[16], bool stripesFirst) {
    for (uint32_t b = 0; b < 16; ++b) {
        float position[4] = {};
        uint8_t flags = 0;
        // A null table makes every ball unknown, which clears its in-play and pocketed marks; a
        // null offTable likewise clears the off-table marks.
        const bool known = table != nullptr && table->GetBallView(b, position, &flags);
        m_inPlay[b] = known && (flags & billiard_match_screens::kInPlay) != 0 ? 1 : 0;
        m_pocketed[b] = known && (flags & billiard_match_screens::kPocketed) != 0 ? 1 : 0;
        m_offTable[b] = offTable != nullptr && offTable[b] ? 1 : 0;
    }
    m_stripesFirst = stripesFirst ? 1 : 0;
}

void CBilliardTaskUpdateBallState::Update() {
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    CBilliardCSEManager::CCSEObjBall* panel = screens != nullptr ? screens->BallDisplay(m_kind) : nullptr;
    if (panel == nullptr) return;
    for (int32_t i = 0; i < 16; ++i) {
        int32_t state = 0;
        // A ball down but still in play blinks: counter values 0 to 14 of each 30 give state 1,
        // and 15 to 29 give 0. Once it is out of play it stays at 1, as does a ball off the table
        // and out of play.
        if (m_inPlay[i] != 0 && m_pocketed[i] != 0 && m_offTable[i] == 0) state = m_counter % 30 < 15 ? 1 : 0;
        else if (m_pocketed[i] != 0 || (m_inPlay[i] == 0 && m_offTable[i] != 0)) state = 1;
        panel->SetBallShown(i, state, m_stripesFirst);
    }
    // Take does not reset the counter, so a new copy every frame does not restart the blink.
    ++m_counter;
}

// ---- next ball

void CBilliardTaskUpdateNextBall::Update() {
    // This test comes before the state call, so a newly bound state also waits until the timer has
    // run out.
    if (m_waitTimer > 0) {
        --m_waitTimer;
        return;
    }
    Call(kBindState);
}

void CBilliardTaskUpdateNextBall::Clear() {
    for (CBallNumberIterator& row : m_rows) {
        row.Clear();
        row.Reset();
    }
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (CBilliardCSEManager::CCSEObjBall* panel = screens != nullptr ? screens->BallDisplay(m_kind) : nullptr) {
        panel->SetNextBall(0, 0);
        panel->SetNextBall(1, 0);
    }
    // With no state bound, Update shows nothing more until Feed brings a list that differs from
    // the now empty row.
    Unbind(kBindState);
}

void CBilliardTaskUpdateNextBall::Feed(int32_t row, const CBallNumberIterator& list) {
    if (row < 0 || row > 1) return;
    CBallNumberIterator& mine = m_rows[row];
    bool same = mine.GetCount() == list.GetCount();
    // Order counts: {1, 2} and {2, 1} differ. The equal counts tested above keep the index within
    // both lists.
    for (uint64_t i = 0; same && i < list.m_count; ++i) same = mine.m_items[i] == list.m_items[i];
    // Feeding the same list again must not restart the cycle, so it ends here.
    if (same) return;
    mine = list;
    // The copy may bring the caller's cursor along, so it is rewound.
    mine.Reset();
    SetState(&CBilliardTaskUpdateNextBall::Refresh);
}

void CBilliardTaskUpdateNextBall::Refresh() {
    // Both rows rewind even if only one changed, so the two players' displays start again
    // together.
    for (CBallNumberIterator& row : m_rows) row.Reset();
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    if (CBilliardCSEManager::CCSEObjBall* panel = screens != nullptr ? screens->BallDisplay(m_kind) : nullptr) {
        panel->SetNextBall(0, 0);
        panel->SetNextBall(1, 0);
    }
    SetStateNow(&CBilliardTaskUpdateNextBall::ShowNext);
}

void CBilliardTaskUpdateNextBall::ShowNext() {
    CBilliardCSEManager* screens = billiard_match_screens::Screens();
    CBilliardCSEManager::CCSEObjBall* panel = screens != nullptr ? screens->BallDisplay(m_kind) : nullptr;
    for (int32_t i = 0; i < 2; ++i) {
        CBallNumberIterator& row = m_rows[i];
        // Next may have run past the end on the previous call; rewinding here makes {3, 5} show 3,
        // 5, 3 and so on.
        if (!row.IsValid()) row.Reset();
        // An empty row is skipped and keeps the 0 that Refresh gave it.
        if (row.GetCount() > 0) {
            if (panel != nullptr) panel->SetNextBall(i, int32_t(row.Get()));
            // The row advances even without a panel.
            row.Next();
        }
    }
    m_waitTimer = 30;
}

}  // namespace mng_billiard
