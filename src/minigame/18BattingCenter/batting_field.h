// The board at the far end of the cage and the targets on it, with the per-pitch queries the rules ask and
// the hit list the swing and ball casts fill. Minimal for now (target field): layouts build no targets yet
// (targets are adopted), the casts find no target and the aim is not bent; draws are empty.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/minigame/18BattingCenter/batting_target.h"
#include "src/minigame/18BattingCenter/batting_vec.h"

struct MGBattingHitList {
    MGBattingVec endPoint;
    int32_t count = 0;
    struct Entry {
        MGBattingTarget* target;
        MGBattingVec point;
    } entries[4] = {};
    MGBattingVec plane{0, 1, 0, 0};
    MGBattingVec finalPoint;

    uint32_t CountHitsOfClass(int32_t c) const;
    uint32_t CountStandingHits() const;
    uint32_t CountBonusHits() const;
    MGBattingTarget* FindBonusHit() const;
    bool Append(MGBattingTarget* target, const MGBattingVec& point);
};

class MGBattingField {
public:
    MGBattingField();
    ~MGBattingField();
    MGBattingField(const MGBattingField&) = delete;
    MGBattingField& operator=(const MGBattingField&) = delete;

    void Clear();
    void ClearAndEnable() {
        Clear();
        flags |= 4;
    }
    void BuildLayout(int32_t layout, const float (*placement)[4]);
    // Takes a target into the field's list (the layouts' way in).
    MGBattingTarget* Adopt(std::unique_ptr<MGBattingTarget> target);

    void KnockDownBonus();
    void ReviveClass(int32_t c);
    bool AnyStanding(int32_t c) const { return CountStanding(c) != 0; }
    uint32_t CountStanding(int32_t c) const;
    uint32_t CountDownBonus() const;
    void RaiseRandomBonus(int32_t n);
    void ResetDisplays();
    MGBattingTarget* FindByNumber(int32_t n) const;
    MGBattingTarget* FindStandingBonus() const;
    void StartShine() {
        shineActive = 1;
        shineTime = 0.0f;
    }
    MGBattingVec BoardPoint(float u, float v) const;

    bool CastSegment(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to);
    bool CastSphere(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to, float radius);
    bool JudgeSwing(MGBattingHitList& list, const MGBattingVec& origin, const MGBattingVec& direction);
    MGBattingVec AimAssist(const MGBattingVec& origin, const MGBattingVec& direction, float strength);

    void Update(float dt);
    void Draw() {}
    void Draw2D() {}

    int32_t flags = 4;
    int32_t lastLayout = -1;
    int32_t shineActive = 0;
    float shineTime = -1.0f;
    float placement[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::vector<std::unique_ptr<MGBattingTarget>> targets;
};
