// The CPU player of the match: waits for its opening book, thinks one search slice per frame under its clock,
// slides the chosen piece over the board, makes the move and comments on the game in balloons.
#pragma once

#include <cstdint>
#include <memory>

#include "src/minigame/16Shogi/action_shogi_base.h"
#include "src/minigame/16Shogi/shogi_search.h"

class CFileBase;
class CSprPopupTextList;

namespace mng_shogi {

class CActionShogiTaikyoku;

constexpr float kCpuThinkDelay = 0.3f;
constexpr int32_t kCpuGiveUpPly = 499;
constexpr int32_t kCpuResignWaitFrames = 90;
constexpr float kCpuByoyomiSeconds = 30.0f;
constexpr int32_t kCpuByoyomiThinkLimit = 20;

class CActionShogiShikou : public CActionShogiBase {
public:
    using Phase = void (CActionShogiShikou::*)();

    CActionShogiShikou();
    ~CActionShogiShikou() override;
    CActionShogiShikou(const CActionShogiShikou&) = delete;
    CActionShogiShikou& operator=(const CActionShogiShikou&) = delete;

    void Update() override;
    void Draw() override;

    void SetPosition(CKyokumen* p) { position = p; }
    void SetMatch(CActionShogiTaikyoku* m) { match = m; }
    void Configure(const uint8_t* record, const char* bookPath);

    void BookWaitPhase();
    void PauseBeforeSearchPhase();
    void SearchPhase();
    void SlidePhase();
    void AfterMovePhase();
    void ResignWaitPhase();
    void DrawNothing() {}
    void DrawSlidingPiece();
    void Comment();
    void AddBalloon(int32_t entry);

    Phase updatePhase = &CActionShogiShikou::BookWaitPhase;
    Phase drawPhase = &CActionShogiShikou::DrawNothing;
    SShogiMove move{};
    int32_t gauge = 0;
    std::unique_ptr<CSprPopupTextList> balloons;
    float timeLeft = 6000.0f;
    int32_t byoyomi = 0;
    CKyokumen* position = nullptr;
    float wait = 0.0f;
    float thinkDelay = kCpuThinkDelay;
    int32_t colour = kGote;
    int32_t strategy = 1;
    CFileBase* book = nullptr;
    int32_t maxDepth = 1;
    int32_t resignHabit = 0;
    int32_t style = 0;
    int32_t randomThreshold = 1;
    std::unique_ptr<CShogiEngine> engine;
    std::unique_ptr<CShogiSearch> search;
    CActionShogiTaikyoku* match = nullptr;
    float slide[4] = {};  // current x, current z, target x, target z
    int32_t moveFrom = 0;  // the square the sliding piece left, 0 none: the board leaves it empty
    int32_t bookHandedOver = 0;
};

}  // namespace mng_shogi
