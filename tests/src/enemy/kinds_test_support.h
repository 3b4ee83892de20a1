// Helpers of the kind-routine tests: an enemy of a kind with its installed AI, a target, and a situation the
// test shapes; a timer tick like the control's per-frame step.
#pragma once

#include <cstring>

#include <utility>
#include <vector>

#include "src/enemy/enemy_control.h"
#include "src/fighter/enemy.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/look_solver.h"
#include "src/reactive_object/arms_slots.h"

namespace kinds_test {

inline FighterSpawnRecord KindRecord(uint8_t kind, uint8_t role = kRoleEnemy, uint16_t hp = 100) {
    FighterSpawnRecord r{};
    r.role = role;
    r.kind = kind;
    r.baseValueA = hp;
    std::memcpy(r.displayName, "kind", 4);
    return r;
}

// Range bits of a distance as the situation builder sets them (attack, engage and close from the control).
inline uint32_t RangeBitsAt(const EnemyControl& c, float d) {
    struct B {
        uint32_t bit;
        float bound;
    } const fixed[] = {{kRange1_8, 1.8f}, {kRange2_8, 2.8f}, {kRange2_2, 2.2f}, {kRange3_2, 3.2f},
                       {kRange2_6, 2.6f}, {kRange3_6, 3.6f}, {kRange5_0, 5.0f}, {kRange6_0, 6.0f},
                       {kRange7_0, 7.0f}, {kRange8_0, 8.0f}, {kRange1_4, 1.4f}, {kRange2_0, 2.0f}};
    uint32_t bits = 0;
    for (const B& b : fixed)
        if (d < b.bound) bits |= b.bit;
    if (d < c.closeRange) bits |= kRangeClose;
    if (d < c.engageRange) bits |= kRangeEngage;
    if (d < c.attackRange) bits |= kRangeAttack;
    return bits;
}

// A target fighter that can stand for the protagonist.
struct KindTarget : Fighter {
    using Fighter::Fighter;
    bool protagonist = false;
    int32_t IsProtagonist() const override { return protagonist ? 1 : 0; }
};

// A head look solver that keeps the yaw limits it is given.
struct KindRecordingLook final : Motion::ILookSolver {
    void SetYawLimits(float minimum, float maximum) override {
        lo = minimum;
        hi = maximum;
    }
    float GetMinYaw() const override { return lo; }
    float GetMaxYaw() const override { return hi; }
    float lo = -1.0f, hi = 1.0f;
};

// A fighter motion that records the blend layers pushed on it.
struct KindRecordingMotion final : FighterMotion {
    explicit KindRecordingMotion(Human* owner) : FighterMotion(owner, 0) {
        lookSolvers[1] = new KindRecordingLook;  // the motion deletes its solvers
    }
    void PushDualSwitch(int32_t motion, float ratio) override { blends.emplace_back(motion, ratio); }
    const KindRecordingLook& Head() const { return *static_cast<const KindRecordingLook*>(lookSolvers[1]); }
    std::vector<std::pair<int32_t, float>> blends;
};

struct KindBench {
    Enemy enemy;
    KindTarget target{KindRecord(0, kRolePlayer)};
    EnemySituation s;
    WeaponParamRecord weapon{0, 0};
    explicit KindBench(uint8_t kind) : enemy(KindRecord(kind)) {
        enemy.OnSetup();
        C().attackCooldown = C().grabCooldown = C().defenseCooldown = C().swayCooldown = 0;
        for (int32_t& t : C().kindTimers)
            if (t == 0) t = -1;  // timers the installer left at rest are stopped
        s.kind = kind;
        s.target = &target;
        s.chanceNear = s.chanceFar = s.chanceDefense = s.chanceSway = 0;
    }
    ~KindBench() {
        enemy.m_arms.m_held[1] = nullptr;
        delete enemy.m_motion;
        enemy.m_motion = nullptr;
    }
    // Gives the enemy a motion of its own (the fighters here have none without the motion system).
    KindRecordingMotion* AttachMotion() {
        auto* m = new KindRecordingMotion(&enemy);
        enemy.m_motion = m;
        return m;
    }
    EnemyControl& C() { return *enemy.GetControl(); }
    void Hold(uint8_t kind) {
        weapon.kind = kind;
        enemy.m_arms.m_held[1] = kind != 0 ? &weapon : nullptr;
    }
    void At(float distance) {
        s.distanceSq = distance * distance;
        s.rangeFlags = RangeBitsAt(C(), distance);
    }
    void Chances(uint8_t v) {
        s.chanceNear = s.chanceFar = s.chanceDefense = s.chanceSway = v;
        for (uint8_t& c : C().chances) c = v;
    }
    int32_t Think(FighterInputRecord* out = nullptr) {
        FighterInputRecord in;
        s.posture = enemy.GetPosture();
        const int32_t r = C().think(C(), s, in);
        if (out != nullptr) *out = in;
        return r;
    }
    // The kind timers and cooldowns count down as in the control's per-frame step.
    void Tick() {
        for (int32_t& t : C().kindTimers)
            if (t >= 0) --t;
        for (int32_t k = 0; k < 4; ++k)
            if (C().CooldownOf(k) != 0) --C().CooldownOf(k);
        if (C().waitTimer != 0) --C().waitTimer;
    }
    // The sequence that plays next (the head of the queue), 244 when none.
    uint32_t Head() const {
        const EnemyControl& c = *enemy.GetControl();
        if (c.currentSequence != kEnemySequenceNone) return c.currentSequence;
        return c.queueRead != c.queueWrite ? c.sequenceQueue[c.queueRead] : kEnemySequenceNone;
    }
    // The last pushed sequence, 244 when the queue is empty.
    uint32_t Last() const {
        const EnemyControl& c = *enemy.GetControl();
        if (c.queueRead == c.queueWrite) return c.currentSequence;
        return c.sequenceQueue[(c.queueWrite + kEnemyQueueSlots - 1) % kEnemyQueueSlots];
    }
};

}  // namespace kinds_test
