// The quiz camera: short moves between named shots of the two booths, and the two-view blend in which the
// action manager's second camera follows a second move and both views are drawn and mixed.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

struct SCamVec {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A look-at point with a heading and a pitch (16-bit angles); the eye lies one metre away.
struct SShotPoint {
    SCamVec target;
    int32_t heading = 0;
    int32_t pitch = 0;
};

struct SCameraMove {
    SCameraMove();
    void StepInitial();
    void StepInterpolate();
    // Moves toward the pair over `seconds` (0 or less: placed at once).
    void MoveTo(const SCamVec& target, const SCamVec& eye, float seconds);
    void CutTo(const SCamVec& target, const SCamVec& eye);
    // Moves toward the pair in a fixed number of frames, whatever the frame rate.
    void GlideTo(const SCamVec& target, const SCamVec& eye, int32_t frames);

    CStepMachine<SCameraMove> Steps;
    SCamVec Target, Eye, Up{0.0f, 1.0f, 0.0f};
    SCamVec EndTarget, EndEye;
    SCamVec StartTarget;  // where the last move began
    SCamVec TargetStep, EyeStep;
    float Time = 0.0f;
    float Rate = 0.0f;
};

class CQuelboCamera final : public CCameraBase {
public:
    // The game mode in which the camera's moves stand still.
    static constexpr uint32_t kFrozenGameMode = 19;
    static constexpr float kBlendHigh = 0.8925781f;
    static constexpr float kBlendLow = 0.107421875f;

    CQuelboCamera();
    ~CQuelboCamera() override;
    void Update() override;

    void ShotRoundStart();
    void ShotQuestionPhase();
    void ShotQuestion(int32_t notFirst);
    void ShotPullBack();
    void ShotContestant(int32_t i);
    void ShotPreset(int32_t mirror, int32_t preset);
    void ShotPresetTwoViews(int32_t i, int32_t twoViews);
    void ShotPresetPair(int32_t i, int32_t twoViews, float seconds);
    void ShotSideTwoViews(int32_t i);
    void ShotBothTwoViews();
    void ShotSideTwoViewsAlt(int32_t i);
    void ShotCloseUp(int32_t i);
    void ShotCloseUpSingle(int32_t i);
    void ShotBothCloseTwoViews();
    void ShotOrbit(int32_t i, int32_t variant, int32_t alternative);
    void ShotOrbitBoth(int32_t i, int32_t variant, int32_t alternative);
    void ShotAnswer(int32_t i);
    void ShotPressTwoViews(int32_t i, int32_t a, int32_t b);
    void ShotJudge(int32_t i);
    void ShotReveal(int32_t i);
    void ShotSideQuick(int32_t i);
    void ShotSideQuickDissolve(int32_t i);
    void ShotSideBoth(int32_t i);
    void ShotSideBothTwoViews();
    // The answer-order side shots: both views on at an even blend, then contestant i's own move cuts to its
    // side pair and glides to the end pair in ten frames; the view mode is left as it is.
    void ShotSideViews();
    void ShotSideGlide(int32_t i);
    void ShotStage();
    void ShotFinal();
    void ShotRoundResult(int32_t focus, int32_t kind, int32_t band);
    void SetTwoViews(int32_t on);
    void SwapViews(int32_t flag);

    // The eye of a shot point (one metre from its look-at point).
    static SCamVec EyeOf(const SShotPoint& p);
    static SShotPoint Mirrored(SShotPoint p, bool mirror);

    void StepBlendRise();
    void StepBlendFall();
    void StepBlendPreset();
    void StepFadeOut();

    CStepMachine<CQuelboCamera> BlendSteps;
    SCameraMove Moves[2];
    int32_t ActiveMove = 0;
    float BlendFrom = 0.0f, BlendSpeed = 0.0f, BlendTo = 0.5f;
    float FadeLevel = 0.0f;
    uint8_t TwoViews = 0;
    uint8_t PairLocked = 0;
    // The light direction the last round-result shot gave its contestant.
    float ResultLight[3] = {};

private:
    void Single();
    // A single view filmed by move 0: move 0 becomes the shown one again.
    void SingleOnFirstMove();
    void TwoViewsOn(float blend);
    void Shoot(int32_t move, const SShotPoint* from, const SShotPoint& to, float seconds, bool mirror);
    void Dissolve();
    void PresetRamp(float from, float speed);
};

}  // namespace mng_quelbo
