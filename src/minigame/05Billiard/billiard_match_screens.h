// The small tasks that keep the match's 2-D screens in step with the game: the panels and overhead map, the
// pointer over a guided ball, the balls that are down on the ball panel and each player's next ball in turn.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_task.h"

namespace mng_billiard {

constexpr int32_t kTaskCSEMatchId = 10202;
constexpr int32_t kTaskBallGuideId = 10203;

// The panels of the game kind and the overhead map; balls come from the table (null: none yet).
class CTaskCSEMatch final : public CBilliardTask<CTaskCSEMatch> {
public:
    explicit CTaskCSEMatch(const IBilliardBallSource* table);
    void Update() override;
    void InvokeHandler(int32_t binding) override;
    void SetVisible(int32_t flag);
    void SetPanels(int32_t flag, int32_t kind, int32_t shooter);
    void ShowPanels(int32_t flag, int32_t kind, int32_t shooter);
    void SetMapShown(int32_t flag);
    void ShowMap(int32_t flag, int32_t kind);
    void SetShooter(int32_t player);
    void SetScores(const int32_t scores[2], const int32_t targets[2]);
    void SetCueDirection(const float position[4], float angle);
    void ShowCueDirection(int32_t flag);
    void ShowPocketFocus(int32_t flag);

    const IBilliardBallSource* m_table;
    int32_t m_visible = 1;
    int32_t m_panelsShown = 0;
    int32_t m_kind = 0;
    int32_t m_shooter = 0;
    int32_t m_mapShown = 0;
};

// The pointer over a guided ball of each player.
class CTaskBallGuide final : public CBilliardTask<CTaskBallGuide> {
public:
    CTaskBallGuide();
    void InvokeHandler(int32_t binding) override;
    void Show(int32_t player, int32_t ball, int32_t frames);
    void Hide(int32_t player);
    // The marker of a player: in two-player play each player's, otherwise player 0's only.
    static CBilliardCSEManager::CMyBall* Marker(int32_t player);

    const IBilliardBallSource* m_table = nullptr;
    int32_t m_viewFlag = 0;  // the match's placement mode
    uint8_t m_shown[2] = {};
    int32_t m_guideBall[2] = {};
    int32_t m_guideTime[2] = {};
};

// The balls that are down, on the kind's ball panel; balls down in this shot blink.
class CBilliardTaskUpdateBallState final : public CBilliardTask<CBilliardTaskUpdateBallState> {
public:
    CBilliardTaskUpdateBallState() : CBilliardTask(0, 3) {}
    // From the table's ball flags (0x10 in play, 0x20 pocketed) and off-table marks.
    void Take(const IBilliardBallSource* table, const bool offTable[16], bool stripesFirst);
    void Update() override;

    int32_t m_kind = 0;
    uint8_t m_inPlay[16] = {};
    uint8_t m_pocketed[16] = {};
    uint8_t m_offTable[16] = {};
    uint8_t m_stripesFirst = 0;
    uint32_t m_counter = 0;
};

// Each player's legal balls shown as the next ball in turn, one every 30 frames.
class CBilliardTaskUpdateNextBall final : public CBilliardTask<CBilliardTaskUpdateNextBall> {
public:
    CBilliardTaskUpdateNextBall() : CBilliardTask(0, 3) {}
    // The match runs this task itself each frame rather than through the task list, so the task counts its
    // own wait: a frame with the wait running only lowers it.
    void Update() override;
    void Clear();
    void Feed(int32_t row, const CBallNumberIterator& list);
    void Refresh();
    void ShowNext();

    int32_t m_kind = 0;
    CBallNumberIterator m_rows[2];
    uint32_t m_counter = 0;
};

}  // namespace mng_billiard
