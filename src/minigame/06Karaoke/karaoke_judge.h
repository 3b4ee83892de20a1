// The screens after a song: the panel of five judges whose counters roll to their share of the score and
// reveal the total, and the result sheet with the grade shares, score, best score, rank and the new-best
// badge.
#pragma once

#include <cstdint>

#include "src/minigame/06Karaoke/karaoke_cse.h"
#include "src/minigame/06Karaoke/karaoke_results.h"

class CSEObj;
class CSIXAXISListener;

namespace mng_karaoke {

constexpr uint32_t kKaraokeJudgeTickCue = 0x1db0000;
constexpr uint32_t kKaraokeJudgeTotalCue = 0x1db0001;
constexpr uint32_t kKaraokeJudgeDrumCue = 0x1db0002;
constexpr uint32_t kKaraokeJudgePerfectCue = 0x1db001c;
constexpr uint32_t kKaraokeJudgeGoodCue = 0x1db0012;
constexpr uint32_t kKaraokeJudgePoorCue = 0x1db0013;
constexpr int32_t kKaraokeTotalGroup = 5;

// The panel's digits: three per judge (groups 0-4) and four for the total (group 5), each node frozen at the
// frame of its digit, and a separate figure for a total of exactly 1000.
class CSEObjJudgeNumber : public KaraokeCSEBase {
public:
    explicit CSEObjJudgeNumber(int32_t layout);
    ~CSEObjJudgeNumber() override;
    void Hide() override;
    void Show() override;
    void SetNumber(int32_t group, int32_t value, bool leadingZeros);

    CSEObj* obj = nullptr;
};

class KaraokeCSEJudgeStage : public KaraokeCSEBase {
public:
    KaraokeCSEJudgeStage(int32_t layout, int32_t score);
    ~KaraokeCSEJudgeStage() override;
    void Hide() override;
    void Show() override;
    void Update();

    CSEObj* stage = nullptr;
    CSEObjJudgeNumber* numbers = nullptr;
    int32_t score = 0;
    int32_t judgeScore[kKaraokeJudges] = {};
    int32_t state = 4;
    int32_t counter = 0;
    int32_t drum = -1;

private:
    void Count();
};

// The closing cue of the judges by score.
uint32_t KaraokeJudgeClosingCue(int32_t score);

class KaraokeCSEResult : public KaraokeCSEBase {
public:
    static constexpr int32_t kObjects = 6;
    // notes: the number of notes judged in the song.
    KaraokeCSEResult(int32_t layout, int32_t song, int32_t style, int32_t great, int32_t good, int32_t bad,
                     int32_t miss, int32_t score, int32_t best, int32_t notes);
    ~KaraokeCSEResult() override;
    void Hide() override;
    void Show() override;
    void Update();
    void Step(bool confirm);
    // The partner name of the context the song is recorded under.
    void Draw(int32_t recordContext);

    int32_t song = 0, style = 0;
    int32_t share[4] = {};
    int32_t score = 0, best = 0;
    int32_t state = 0, counter = 0;
    int32_t rank = 0;
    // Objects 0, 68 (title), 69 (labels and values), 70 (new-best badge), 71 (button help), 72 (name plate).
    CSEObj* objects[kObjects] = {};
    CSIXAXISListener* listener = nullptr;
    int32_t newBest = 0;
    int32_t oldBest = 0;
};

}  // namespace mng_karaoke
