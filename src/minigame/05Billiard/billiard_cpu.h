// The computer opponent of the billiards hall. Asked for a shot, it searches every combination of pocket,
// aiming variant, cushion patterns and balls over several frames, keeps the 32 best candidate shots, decides
// with the opponent's parameters whether the chosen shot is played true or missed, and fills a shot record
// for the table. It also places the cue ball in hand, gives the lag power and answers whether to break again.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_ball_iterator.h"
#include "src/minigame/05Billiard/billiard_collision.h"
#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_match_rules.h"
#include "src/minigame/05Billiard/billiard_task.h"
#include "src/minigame/05Billiard/billiard_task_table.h"

class CMtRandom;

namespace mng_billiard {

class CBilliardTaskTable;

struct BilliardCpuLeg {
    BVec4 direction, start;
    int32_t ball = 0, cueBall = 0;
};

// A candidate's or shot's second ball when the shot has none: on the carom table ball 0 is a real target (the
// other cue ball when the shooter plays ball 1), so "none" cannot be 0.
constexpr int32_t kNoCpuBall = -1;

constexpr int32_t kCandidateDirect = 0, kCandidateCombination = 1, kCandidateCarom = 2, kCandidateKiss = 3,
                  kCandidateContactOnly = 4;

struct BilliardCpuCandidate {
    int32_t kind = kCandidateDirect;
    BVec4 contact, cueOrigin;
    const char* cuePattern = "";
    uint32_t cueCushions = 0;
    const char* objectPattern = "";
    uint32_t objectCushions = 0;
    float quality = 0.0f;
    float pathLength = 0.0f;
    int32_t first = 0, second = kNoCpuBall, potted = 0, cue = 0, pocket = 0;
    float power = 0.0f;
    const BilliardRuleRow* rules = nullptr;
    float score = 0.0f;
    BilliardCpuLeg legs[4];
    int32_t legCount = 0;
};

// What the CPU hands the match and the table.
struct BilliardCpuShot {
    BVec4 direction;
    float aimError = 0.0f, extraAimError = 0.0f;
    float power = 0.0f;
    float stroke[2] = {};
    BilliardCpuLeg legs[4];
    int32_t legCount = 0;
    int32_t pocket = 0, first = 0, second = kNoCpuBall, potted = 0;
};

// The table's form of the CPU's stroke: heading the angle of the direction in the table plane, turned by
// both aim errors; power and the two stroke values as they stand.
BilliardPlannedShot ToPlannedShot(const BilliardCpuShot& shot);

// The fixed parameters of an opponent the CPU file has no record for: a plain player who always plays true.
const CBilliardCpuParameters& DefaultCpuParameters();

// The rules part of a request.
struct BilliardCpuRules {
    const BilliardRuleRow* row = nullptr;
    int32_t group = 0;  // 1 stripes
    int32_t cueBall = 0;
    uint8_t ruleState = 0;  // bit 2: the eight-ball table is open
};

class CBilliardTaskCpu final : public CBilliardTask<CBilliardTaskCpu> {
public:
    static constexpr int32_t kCandidateCapacity = 32;

    explicit CBilliardTaskCpu(CBilliardTaskTable* table);
    ~CBilliardTaskCpu() override;

    // The generator to draw from instead of the running scene's.
    void AttachRandom(CMtRandom* random) { m_random = random; }

    void StartShot(const CBilliardCpuParameters* params, int32_t breakShot, int32_t serve, const BilliardCpuRules& rules,
                   int32_t consecutiveShots, uint8_t placementTarget);
    void StartPlacement(const CBilliardCpuParameters* params, int32_t breakShot, int32_t zone,
                        const BilliardCpuRules& rules);
    float LagPower(const CBilliardCpuParameters* params);
    int32_t DecideRebreak(const CBilliardCpuParameters* params);

    // Ranks a candidate into the list (the list owns it; one ranking below all 32 is deleted).
    void AddCandidate(BilliardCpuCandidate* candidate);
    void ClearCandidates();

    // Handlers.
    void ShotStart();
    void BreakStraight();
    void BreakStraightLater() { SetState(&CBilliardTaskCpu::BreakStraight); }
    void BreakAngled();
    void BreakAngledLater() { SetState(&CBilliardTaskCpu::BreakAngled); }
    void SearchFrame();
    void Decide();
    void PlacementStart();
    void PlacementGrid();
    void Empty() {}

    // The evaluators of the current combination: direct and bank shots, combinations through a blocking
    // ball (true when one was added), caroms off the first ball into the second, kisses of the first ball
    // off the second.
    void EvaluateDirect();
    bool EvaluateCombination(int32_t blocker);
    void EvaluateCarom();
    void EvaluateKiss();

    CBilliardTaskTable* m_table;
    // Request.
    const CBilliardCpuParameters* m_params = nullptr;
    int32_t m_break = 0, m_serve = 0;
    BilliardCpuRules m_rules;
    int32_t m_consecutiveShots = 0;
    uint8_t m_placementTarget = 0;
    // Search.
    CPermutator m_permutator;
    CBallNumberIterator* m_pockets = nullptr;
    CBallNumberIterator* m_variants = nullptr;
    CMirrorPatternIterator* m_cuePatterns = nullptr;
    CMirrorPatternIterator* m_objectPatterns = nullptr;
    CBallNumberIterator* m_firstBalls = nullptr;
    CBallNumberIterator* m_secondBalls = nullptr;
    int32_t m_pass = 0;
    uint32_t m_evaluated = 0, m_total = 0;
    // The current combination.
    int32_t m_pocket = 0, m_variant = 0;
    const char* m_cuePattern = "";
    uint32_t m_cueLength = 0;
    BVec4 m_cuePosition, m_cueMirrored;
    int32_t m_firstBall = 0;
    const char* m_objectPattern = "";
    uint32_t m_objectLength = 0;
    BVec4 m_firstPosition, m_firstMirrored;
    int32_t m_secondBall = -1;
    // Candidates, best first.
    int32_t m_candidateCount = 0;
    uint32_t m_offered = 0;
    BilliardCpuCandidate* m_candidates[kCandidateCapacity] = {};
    BilliardCpuCandidate* m_lastInserted = nullptr;
    uint32_t m_createdThisPass = 0;
    // Decision.
    int32_t m_miss = 0;
    float m_aimError = 0.0f, m_extraAimError = 0.0f;
    BilliardCpuShot m_shot;
    // Placement.
    int32_t m_placeZone = 0;
    float m_bestScore = 0.0f;
    BVec4 m_bestPosition;
    uint32_t m_bestTarget = 0;
    int32_t m_bestPocket = 0;
    uint16_t m_column = 0, m_row = 0;
    uint16_t m_columns = 384, m_rows = 192;
    CBallNumberIterator m_targetList;
    float m_placeX = 0.0f, m_placeZ = 0.0f;
    uint32_t m_placeTarget = 0;

private:
    CMtRandom& Random();
    const CBilliardCpuParameters& Params() const;
    int32_t Kind() const;
    bool FourBall() const { return Kind() == kGameFourBall; }
    float UniformRandom();
    void StartPass(int32_t pass);
    void FillSecondBalls();
    // Whether the cue ball, leaving the contact along its new direction with that speed, would roll into a
    // pocket other than the aimed one.
    bool Scratches(BVec4 contact, BVec4 incoming, BVec4 struck, float speedAtContact, uint32_t cushions) const;
    BilliardCpuCandidate* NewCandidate(int32_t kind, BVec4 contact, float quality, float pathLength, float power,
                                       int32_t first, int32_t second) const;
    bool SecondBallAllowed(int32_t first, int32_t second) const;
    void FinishSearch();
    void PlaceAfterGrid();

    CMtRandom* m_random = nullptr;
};

}  // namespace mng_billiard
