// The toss of five pawns that decides who moves first, or the announcement of a first mover the position
// fixes; it ends by telling the manager the side.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"

class CSIXAXISListener;
class CSprPopupWindow;

namespace mng_shogi {

constexpr int32_t kTossPawns = 5;
constexpr int32_t kTossIntroFrames = 121;
constexpr int32_t kTossMessageBytes = 260;

class CActionShogiFurigoma : public CActionShogiBase {
public:
    using Step = void (CActionShogiFurigoma::*)();

    CActionShogiFurigoma();
    void Update() override;
    void Draw() override;
    int32_t QueryPauseMode() override { return kShogiPauseNoOpinion; }

    void StepIntro();
    void StepPrompt();
    void StepRoll();
    void StepResult();
    void StepAnnounced();
    void DrawIntro();
    void DrawToss();
    void DrawPlayerFirst();
    void DrawCpuFirst();

    Step updateStep = &CActionShogiFurigoma::StepIntro;
    Step drawStep = &CActionShogiFurigoma::DrawIntro;
    CActionShogiManager* manager = nullptr;
    int32_t pawnValues[kTossPawns] = {};  // while rolling the latest draws; then 0 pawn face up, 180 promoted
    CSIXAXISListener* listener = nullptr;
    int32_t faceUpCount = 0;
    int32_t result = 0;  // 16 the player moves first, 32 the CPU
    CSprPopupWindow* popup = nullptr;
    char message[kTossMessageBytes] = {};
    float heights[kTossPawns] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    int32_t spin = 0;  // degrees
    float speeds[kTossPawns][4] = {{0, 0, -0.02f, 0}, {0, 0, 0, 0}, {0, 0, -0.04f, 0}, {0, 0, 0.04f, 0}, {0, 0, 0.02f, 0}};
    int32_t frameCounter = 0;
    int32_t mode = 0;  // 0 toss, 1 the player fixed first, 2 the CPU fixed first

private:
    bool Decided() const;
    void PrintMessage(const char* text, float y, bool framed = true);
    void DrawPawns();
    void DrawMarker(float x, float y, float z);
};

}  // namespace mng_shogi
