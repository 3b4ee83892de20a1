// The match's round screens: the part the round introduction and the total result share (the frame, the
// banner, the per-round score pairs and the round outcome marks), and the round introduction itself, which
// lays out the three rounds as cards, announces the round and its quiz kind and then says it is done.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

class CBackground2D;

// One round's outcome mark: two candidate pictures, one of them chosen by the outcome.
struct TennaiResultPair {
    explicit TennaiResultPair(int32_t slot);
    ~TennaiResultPair();
    TennaiResultPair(const TennaiResultPair&) = delete;
    TennaiResultPair& operator=(const TennaiResultPair&) = delete;
    void Choose(int32_t index);
    void Show(bool last);
    void Hide();
    CSEObj* Candidates[2] = {};
    CSEObj* Chosen = nullptr;
    uint8_t Shown = 0;
};

// One round's two scores.
struct TennaiScorePair {
    explicit TennaiScorePair(int32_t slot);
    ~TennaiScorePair();
    TennaiScorePair(const TennaiScorePair&) = delete;
    TennaiScorePair& operator=(const TennaiScorePair&) = delete;
    CSEObj* Frame = nullptr;
    CSEObj* Numbers = nullptr;
    uint8_t Shown = 0;
};

class CTennaiVs2D : public CQuelbo2DBase {
public:
    static constexpr const char* kProject = "q2_tennaivs";
    CTennaiVs2D();
    ~CTennaiVs2D() override;
    CTennaiVs2D(const CTennaiVs2D&) = delete;
    CTennaiVs2D& operator=(const CTennaiVs2D&) = delete;

    bool IsReady() override;
    void ShowFrame();
    void HideFrame();
    void ShowBanner(int32_t frame);
    void HideBanner();
    void ShowPanel();
    void HidePanel();
    void ShowRoundScores(int32_t round);
    void HideRoundScores(int32_t round);
    void SetRoundScore(int32_t round, int32_t contestant, int32_t value);
    // A new outcome mark made from this layout (owned by the caller); null before the layout is built.
    TennaiResultPair* MakeResultPair() const;

    CSEObj* Obj(int32_t i) const;
    CCSEObjAll* Layout = nullptr;
    TennaiScorePair* Pairs[3] = {};
};

class CQuizTennaiVsRound2D : public CQuelbo2DBase {
public:
    static constexpr const char* kProject = "q2_tennaivs_round";
    explicit CQuizTennaiVsRound2D(const int32_t kinds[3]);
    ~CQuizTennaiVsRound2D() override;
    CQuizTennaiVsRound2D(const CQuizTennaiVsRound2D&) = delete;
    CQuizTennaiVsRound2D& operator=(const CQuizTennaiVsRound2D&) = delete;

    bool IsReady() override;
    void SetRound(int32_t round);
    void SetRoundOutcome(int32_t round, int32_t outcome);
    void SetRoundScore(int32_t round, int32_t contestant, int32_t value);
    void SetTarget(int32_t points);
    void Start();
    void Update();
    bool IsFinished() const { return Done != 0; }

    void Step1Open();
    void Step2Slide();
    void Step3Banner();
    void Step4Reveal();
    void Step5HideBanner();
    void Step6Banner();
    void Step7Close();
    void Step8RoundCue();
    void Step9KindCue();
    void Step10Done();

    CSEObj* Obj(int32_t i) const;
    CStepMachine<CQuizTennaiVsRound2D> Steps;
    CCSEObjAll* Layout = nullptr;
    CTennaiVs2D* Versus = nullptr;
    CBackground2D* Background = nullptr;
    int32_t Kinds[3] = {-1, -1, -1};
    CSEObj* KindObjects[3] = {};
    CSEObj* KindCopies[3] = {};
    CSEObj* HiddenCards[2] = {};  // rounds 1 and 2
    TennaiResultPair* ResultPairs[2] = {};  // rounds 0 and 1
    int32_t Outcomes[3] = {3, 3, 3};
    int32_t Scores[2][3] = {};  // by contestant, then round
    int32_t Round = -1;
    int32_t Target = 0;
    int32_t RevealStep = 0;
    float SlideX = 0.0f, SlideY = 0.0f, SlideSpeed = 0.0f, SlideTarget = 0.0f;
    int32_t BannerFrame = 0;
    int32_t PictureVariant = 0;
    uint8_t Started = 0;
    uint8_t Done = 0;
    uint8_t CopiesNeeded = 0;
};

// The banner frame of the introduction of a round from the round wins so far (0 in the two-player game and
// in round 0).
int32_t TennaiBannerFrame(int32_t round, int32_t w0, int32_t w1, bool twoPlayer);
// The card object of a quiz kind in the round introduction's layout, -1 for a kind no round plays.
int32_t TennaiKindCard(int32_t kind);

}  // namespace mng_quelbo
