// What one batting game is on its course: which targets stand, what a reached target is worth, how the
// field is refreshed between pitches and, on the hardest course, when the course counts as cleared.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

class MGBattingTarget;

struct MGBattingTargetHit {
    int32_t batter = 0;
    int32_t skip = 0;
    int32_t multiplier = 1;
    MGBattingTarget* target = nullptr;
    MGBattingVec position;
};

// Points for a main target, a completed bingo line and a bonus target, by course.
struct MGBattingRulePoints {
    int32_t main, line, bonus;
};
extern const MGBattingRulePoints kBattingRulePoints[4];

class MGBattingRule {
public:
    MGBattingRule();
    virtual ~MGBattingRule();
    MGBattingRule(const MGBattingRule&) = delete;
    MGBattingRule& operator=(const MGBattingRule&) = delete;

    // The rule of a game kind (0-3 the course rules, 4 and 5 the free rule); null without memory.
    static MGBattingRule* Create(int32_t kind);
    static MGBattingRule* Instance();

    virtual void Start() {}
    virtual void Reserved() {}
    virtual void OnNewPitch() {}
    virtual void OnTargetHit(const MGBattingTargetHit&) {}
    virtual bool IsCourseCleared() { return false; }
    virtual bool IsClearingSwing(int32_t) { return false; }

    int32_t kind = 6;
    const MGBattingRulePoints* row = nullptr;

protected:
    static void AddPoints(int32_t amount, int32_t multiplier);
};

class MGBattingRuleFree : public MGBattingRule {};

class MGBattingRuleHomerun : public MGBattingRule {
public:
    MGBattingRuleHomerun(int32_t kind, const MGBattingRulePoints* row);
    void Start() override { SetUpTargets(); }
    void OnNewPitch() override;
    void OnTargetHit(const MGBattingTargetHit& hit) override;
    virtual int32_t SetUpTargets() = 0;

protected:
    int32_t SetUpLayout(int32_t layout);
};

class MGBattingRuleEasy final : public MGBattingRuleHomerun {
public:
    MGBattingRuleEasy() : MGBattingRuleHomerun(0, &kBattingRulePoints[0]) {}
    int32_t SetUpTargets() override { return SetUpLayout(0); }
};

class MGBattingRuleNormal final : public MGBattingRuleHomerun {
public:
    MGBattingRuleNormal() : MGBattingRuleHomerun(1, &kBattingRulePoints[1]) {}
    int32_t SetUpTargets() override { return SetUpLayout(1); }
};

class MGBattingRuleBingo : public MGBattingRule {
public:
    MGBattingRuleBingo(int32_t kind, const MGBattingRulePoints* row, int32_t cardSize);
    void Start() override;
    void OnNewPitch() override;
    void OnTargetHit(const MGBattingTargetHit& hit) override;
    virtual int32_t SetUpTargets() = 0;

    uint32_t CountStandingCells() const;
    void CheckLines(int32_t batter, int32_t multiplier);
    void ClearLineFlags();

    int32_t cardSize;
    MGBattingTarget* cells[25] = {};
    int32_t columnDone[5] = {};
    int32_t rowDone[5] = {};
    int32_t diagonalDone = 0;
    int32_t antiDiagonalDone = 0;

protected:
    int32_t SetUpCard(int32_t layout);
};

class MGBattingRuleHard final : public MGBattingRuleBingo {
public:
    MGBattingRuleHard() : MGBattingRuleBingo(2, &kBattingRulePoints[2], 3) {}
    int32_t SetUpTargets() override { return SetUpCard(2); }
};

class MGBattingRuleUltraHard final : public MGBattingRuleBingo {
public:
    MGBattingRuleUltraHard() : MGBattingRuleBingo(3, &kBattingRulePoints[3], 5) {}
    int32_t SetUpTargets() override { return SetUpCard(3); }
    bool IsCourseCleared() override;
    bool IsClearingSwing(int32_t hitMainCount) override;
};
