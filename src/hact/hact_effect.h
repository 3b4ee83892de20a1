// Heat-action effects: the elements made from type-9 element records. A record either names one of the heat
// action's effect definitions (sub-kind 1019) or is one of three built-in effects (shadow, vibration,
// draw-off). The class tree fixes when an effect acts (once at its start, every frame of its range, at the end
// of the heat action), whether it may (the definition's condition masks), and on whom (the actor of its node).
// What each effect type does is supplied by the classes registered for it (RegisterHActEffectType); a type
// nobody registered plays as its plain template (which does nothing) or as a dummy.
#pragma once

#include <cstdint>

#include "src/hact/hact_element.h"

struct HActEffectDef;
class Fighter;
class Human;

// Effect record sub-kinds (+16 of a type-9 record).
constexpr int32_t kHActEffectNamed = 1019;
constexpr int32_t kHActEffectForceShadow = 1026;
constexpr int32_t kHActEffectVibration = 1048;
constexpr int32_t kHActEffectDrawOff = 1049;
constexpr int32_t kHActEffectTypeCount = 53;  // definition types 0..52
constexpr uint32_t kHActEffectNameOffset = 20;
constexpr uint32_t kHActEffectNameBytes = 252;

class HActTevEffectBase : public HActElementBase {
public:
    HActTevEffectBase();
    // The frame the heat-action clock jumps to before play (only the start-frame effect answers one).
    virtual float GetStartJumpFrame() const { return 0.0f; }
    virtual bool IsHandIKOff() const { return false; }
};

// The plain effect: every operation does nothing.
class CHActTevEffectSet : public HActTevEffectBase {};

// Made for an unknown name and for a type without an effect class.
class HActTevEffectDummy : public CHActTevEffectSet {};

// Type 40: the heat action starts at this effect's start frame.
class HActEffectStartFrame : public HActTevEffectDummy {
public:
    float GetStartJumpFrame() const override;
};

// An effect made from a definition of the heat-action table.
class HActEffectBase : public CHActTevEffectSet {
public:
    explicit HActEffectBase(const HActEffectDef* def) : m_def(def) {}
    // The definition's condition masks against the manager's condition flags.
    virtual bool IsEnabled() const;
    const HActEffectDef* GetDef() const { return m_def; }
    // The fighter / human of the actor whose node holds this effect; null when there is none.
    Fighter* FindTargetFighter() const;
    Human* FindTargetHuman() const;

    const HActEffectDef* m_def = nullptr;
};

// (required = 0 or required & c) and (excluded = 0 or !(excluded & c)).
bool HActTestConditionFlags(uint32_t conditions, uint32_t required, uint32_t excluded);

// The template base of the timed effects. A: target (0 none, 1 the actor's fighter, 2 the actor's human).
// B: timing (1 once at the start, 0 every later frame of the range).
template <int A, int B>
class HActEffect : public HActEffectBase {
public:
    using HActEffectBase::HActEffectBase;
    virtual void ApplyToHuman(Human* /*human*/) {}
    virtual void ApplyToFighter(Fighter* /*fighter*/) {}
    virtual void Apply() {}

    void OnStart() override {
        if (B == 1) Act();
    }
    void Update() override {
        if (B == 0) Act();
    }

protected:
    void Act() {
        if (!IsEnabled()) return;
        if (A == 0) {
            Apply();
        } else if (A == 1) {
            if (Fighter* f = FindTargetFighter()) ApplyToFighter(f);
        } else {
            if (Human* h = FindTargetHuman()) ApplyToHuman(h);
        }
    }
};

template <int N, int B>
class HActEffectSimple : public HActEffect<0, B> {
public:
    using HActEffect<0, B>::HActEffect;
    static constexpr int kType = N;
};
template <int N, int B>
class HActFighterEffect : public HActEffect<1, B> {
public:
    using HActEffect<1, B>::HActEffect;
    static constexpr int kType = N;
};
template <int N, int B>
class HActHumanEffect : public HActEffect<2, B> {
public:
    using HActEffect<2, B>::HActEffect;
    static constexpr int kType = N;
};

// Acts at its start frame or, when deferred, when the heat action ends (registered with the play data).
class HActEffectLast : public HActEffectBase {
public:
    HActEffectLast(const HActEffectDef* def, int32_t deferred) : HActEffectBase(def), m_deferred(deferred) {}
    void OnStart() override;
    virtual void ApplyAtEnd() {}
    int32_t m_deferred = 0;
};
template <int N>
class HActEffectLastT : public HActEffectLast {
public:
    explicit HActEffectLastT(const HActEffectDef* def) : HActEffectLast(def, N == 16 ? 1 : 0) {}
    void ApplyAtEnd() override {}
};
// Type 16: sets the scenario flag its definition names when the heat action ends.
template <>
void HActEffectLastT<16>::ApplyAtEnd();

class HActEffectBranchBase : public HActEffectBase {
public:
    using HActEffectBase::HActEffectBase;
    virtual void Jump() {}
protected:
    // Jumps when no other jump is pending this frame and the conditions hold.
    void TryJump();
    // Asks the heat-action clock to jump to a frame of the timeline; the press-button notices go with the
    // frames left behind when the play data asks for it.
    void JumpToFrame(float frame);
};
// Jumps at its start frame.
class HActEffectBranch : public HActEffectBranchBase {
public:
    using HActEffectBranchBase::HActEffectBranchBase;
    void OnStart() override { TryJump(); }
    void OnFrame() override {}
};
template <int N>
class HActEffectBranchT : public HActEffectBranch {
public:
    using HActEffectBranch::HActEffectBranch;
    void Jump() override {}
};
// Type 7: skips to its own end frame while its condition holds.
template <>
void HActEffectBranchT<7>::Jump();
// Type 8: chains the heat action named by its definition's first string after this one.
class HActEffectBranchHAct : public HActEffectBranch {
public:
    using HActEffectBranch::HActEffectBranch;
    // Asks for the chained heat action's archive now, so that it is in when this one ends.
    void Setup() override;
    // Names the chained heat action to the manager and, unless the definition lets this one play on to its
    // end, jumps to the end of the selected camera set.
    void Jump() override;
};
// Type 9: jumps at its end frame back to its start frame, so its range repeats while its condition holds.
class HActEffectBranchBefore : public HActEffectBranchBase {
public:
    using HActEffectBranchBase::HActEffectBranchBase;
    void OnEnd() override { TryJump(); }
    void Jump() override;
};

// Types 24 and 26: effects on the arms set bound to the effect's node.
class HActEffectArmsControl : public HActEffectBase {
public:
    using HActEffectBase::HActEffectBase;
    void OnStart() override;
    void Update() override;
    // At the start (conditions tested) the weapon set acquires its weapon; on every later frame of the range
    // (no test) the weapon is placed at the top of the thread's matrix stack (translation and normalised
    // rotation). The weapon set's destructor ends the control (it gives the weapon back or disposes of it).
    virtual void Acquire(HActEventBase* /*armsSet*/) {}
    virtual void Place(HActEventBase* armsSet);
    HActEventBase* FindArmsSet() const;
};

// ---- Factories ----
// The element for a type-9 record; owner is the drawn set that holds it, or null. Always bound.
HActElementBase* CreateTevEffect(HActDrawObjectBase* owner, CHActPlayData* playData, const uint8_t* node,
                                 const uint8_t* record);

// Makes the effect class of a definition type (0..52).
using HActEffectCreator = HActTevEffectBase* (*)(const HActEffectDef* def);
// Makes a built-in effect of a record sub-kind (1026, 1048, 1049) for its owning drawn set (may be null).
using HActSubKindEffectCreator = HActTevEffectBase* (*)(HActDrawObjectBase* owner);
// Installs the class of a definition type; null restores the default (plain template or dummy). Types outside
// 0..52 are refused (false).
bool RegisterHActEffectType(int32_t type, HActEffectCreator creator);
bool RegisterHActSubKindEffect(int32_t subKind, HActSubKindEffectCreator creator);
// The effect for a definition type as the table stands (a dummy outside 0..52).
HActTevEffectBase* CreateHActEffectOfType(int32_t type, const HActEffectDef* def);
