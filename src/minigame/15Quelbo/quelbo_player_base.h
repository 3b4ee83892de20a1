// A quiz contestant: its model record at the booth, its name and score record, and the motions, voices and
// effects that the match flow and the question sequences ask of it.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/ptc/ptc_instance.h"

namespace mng_quelbo {

struct SContestantModel;
class CCharacterEntity;

constexpr int32_t kQuelboNameBytes = 20;
constexpr uint32_t kPlayerHurry = 0x2;

// A voice list: sheet:cue ids.
struct SVoiceList {
    const uint32_t* cues;
    int32_t count;
};

class CPlayerBase {
public:
    explicit CPlayerBase(SContestantModel* model);
    virtual ~CPlayerBase();
    CPlayerBase(const CPlayerBase&) = delete;
    CPlayerBase& operator=(const CPlayerBase&) = delete;
    virtual void Update();

    void SetName(const char* name);
    void SetPosition(const float p[3]);
    void SetHeading(int32_t heading);
    void SetPlacement(const float p[3], int32_t heading);
    // The motion's fade and the attached effect's.
    void SetFade(float value);
    void SetLightDirection(const float d[3]);
    void SetActive(bool active);
    void PlayMotion(int32_t motion, int32_t a, int32_t b, int32_t noEffect);
    void PlayMotionFile(int32_t file, int32_t a, int32_t b, int32_t noEffect);
    void PlayStance(int32_t lead, int32_t a = 0, int32_t b = 1);
    void SetPartialPlay(float from, float to);
    void SetHurry(int32_t on);
    bool IsHurrying() const { return (Flags & kPlayerHurry) != 0; }
    void PlayHurry(int32_t a);
    void PlayVoice(uint32_t cue);
    // One voice of the list (the 15-bit generator picks among two or more).
    void PlayVoiceFrom(const SVoiceList& list);

    void DecidedReaction(int32_t r);
    void AnsweredReaction(int32_t r);
    void WrongReaction(int32_t r, int32_t b);
    void CorrectReaction(int32_t row, int32_t b);
    void TimeOutReaction();
    void StepReaction(int32_t a);
    void AnswerBandReaction(int32_t band);
    void ExactReaction();
    void BustReaction();
    void WinReaction();
    void TurnReaction();
    void LoseToCpuReaction(int32_t type);
    void PlayRoundReaction(int32_t w);
    void TatouWinReaction();
    void ResultReaction1();
    void ResultReaction2();
    void ResultReaction3();
    void ResultReaction4();
    void ResultReaction5();
    void FirstWinReaction();

    void ClearMaskShown();
    void SetMaskShown(bool shown);
    int32_t ModelKind() const;
    int32_t Score() const { return Record.score; }

    int32_t Index = 0;
    SContestantModel* Model = nullptr;
    CCharacterEntity* Entity = nullptr;
    int32_t MotionSlot = -1, PrevMotionSlot = -1;
    int32_t MotionId = -1, PrevMotionId = -1;
    PtcLink Effect;
    int32_t Expression = 0;
    uint32_t Voice = 0xFFFFFFFFu;
    char Name[kQuelboNameBytes] = {};
    SScoreRecord Record;
    uint32_t Flags = 0;
    float Position[3] = {};
    int32_t Heading = 0;
    bool Active = false;

private:
    void StartEffect(int32_t file);
    // The effect's world matrix: the contestant's position, turned by its heading.
    void EffectMatrix(float out[16]) const;
    void PlaceEffect();
    void KillEffect();
};

}  // namespace mng_quelbo
