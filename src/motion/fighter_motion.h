// Fighter motions: the human motion of fighters (the player, enemies, fighting passers-by). On top of the
// human motion they keep a small queue of blends applied together (hit reactions, effects, dual switches),
// spring-driven tilts of the body to slopes and steps, memory of the directions recent hits came from, an
// exhaustion overlay, hand overrides and a real jump solver. PlayerMotion also keeps walk and run cycles in
// step across motion changes and leans into recent hits.
#pragma once

#include <cstdint>

#include "src/fighter/spring_float.h"
#include "src/motion/human_motion.h"


// What a fighter reads of the attack window (event part 5) of its motion: the window's flags carry the
// attack word, its payload the active-parts mask and a 16-bit word of power (high byte) and charge (low).
struct FighterAttackRecord {
    uint32_t parts = 0;   // active parts, part n in bit 31 - n
    uint16_t word = 0;    // the attack word: form in bits 6-8, class in bits 12-15
    uint8_t power = 0;    // attack power byte
    uint8_t charge = 0;   // charge target byte (tenths)
};

// The shot window (event part 14) of a firearm motion: the reaction word in its flags, the hands that
// shoot (1 hand 1 only, 2 hand 0 only, else both) in the low byte of its value, the strength selector
// (2 medium, 3 heavy, else light) in the high byte, the power in the low byte of its last word.
struct FighterShotRecord {
    uint16_t word = 0;
    uint8_t hand = 0;
    uint8_t strength = 0;
    uint8_t power = 0;
};

// The fighter additions; their own operations do nothing by default.
class IFighterMotion : public Motion::HumanMotion {
public:
    IFighterMotion(Human* owner, int32_t bank) : Motion::HumanMotion(owner, bank) {}
    virtual void Reserved() {}
    virtual int32_t CheckMotionGate() { return 1; }
    virtual void SetHandOverride(int32_t i, int32_t motion) {
        (void)i;
        (void)motion;
    }
    virtual void AlignToPartner() {}
    virtual void ShiftBy(const float* v) { (void)v; }
    virtual void RegisterHitDirection(const float* direction) { (void)direction; }
    virtual int32_t HasEffectBlend() const { return 0; }
    virtual void SetHeadBoneRelative(bool on) { (void)on; }
    virtual void DragPartner() {}
    // The human motion's request, taken with mode 1 (waits for the data).
    virtual void RequestMotion(int32_t motion) { Motion::HumanMotion::RequestMotion(motion); }
    virtual void PushDualSwitch(int32_t motion, float ratio) {
        (void)motion;
        (void)ratio;
    }
};

class FighterMotion : public IFighterMotion {
public:
    static constexpr uint32_t kBlendRing = 4;
    static constexpr uint32_t kBlendQueueLimit = 3;  // a push is refused once three are queued
    static constexpr uint32_t kHitMemoryFrames = 15;
    static constexpr int32_t kWideMotionA = 2397, kWideMotionB = 2398;
    static constexpr int32_t kOverlayA = 4669, kOverlayB = 4668;

    struct TiltSpring {
        float current[4] = {0, 0, 0, 1};
        float target[4] = {0, 0, 0, 1};
        float velocity[4] = {};
        float stiffness = 0.5f;
        float damping = 0.5f;
        int32_t bone = 0;
    };
    struct HitDirection {
        uint32_t stamp = 0;
        float direction[4] = {};
    };

    FighterMotion(Human* owner, int32_t bank);

    int32_t CheckMotionGate() override;
    void SetHandOverride(int32_t i, int32_t motion) override;
    void RegisterHitDirection(const float* direction) override;
    int32_t HasEffectBlend() const override;
    void SetHeadBoneRelative(bool on) override;
    void RequestMotion(int32_t motion) override;
    void PushDualSwitch(int32_t motion, float ratio) override;

    uint32_t CollectBlendMotions(int32_t* out) const override;
    void SetBlend(int32_t kind, float rate) override;
    void CreateLookSolvers() override;
    void CreateJumpSolver() override;
    void StartMotion() override;
    void ApplyBlend() override;
    void ShiftBy(const float* v) override;
    void AlignToPartner() override;
    void DragPartner() override;
    void MoveBy(const float* velocity, const float* displacement) override;
    // A held fighter's flagged hands reach where its own hands are, sized to the holder and lifted by the
    // difference of the two heights; then the arm solvers as any human's.
    void ApplyArmSolvers() override;
    // While the link is being set up the human's anchor; else the fighter's position when its motion moves
    // with its partner (attribute bit 4), or the stored placement.
    void GetPartnerAnchor(Motion::Transform* out) const override;
    // The fighter's evaluation: layers and the exhaustion overlay, the tilts to slopes and steps, ground
    // adjustment and looks, hands resting on low steps, the arm solvers, the blend queue and hand overrides.
    bool PrepareEvaluation() override;
    // The two tilt targets from the ground under the fighter (only while tilting is allowed).
    void ComputeTiltTargets();
    // Arms not reaching for anything rest their hands on a step just below them.
    void RestHandsOnSteps();
    bool tiltAllowed = false;
    // The human's layers; a holder moving far with a partner whose hands are free keeps its root height at
    // the unscaled height.
    void SetupLayers() override;
    // The move of the last MoveBy that a held partner is dragged by (x and z, a tenth of the velocity).
    float fighterMove[4] = {};
    // A kind-8 record at the tail for a resident motion while fewer than three are queued.
    bool PlayEffectBlend(int32_t motion, float parameter, float ratio) override;
    void ResetBlend() override;
    void CancelPoseBlend() override;
    // The human's, then the resulting blend joins the queue (at most two queued before).
    void TakePoseFrom(const Motion::HumanMotion& other) override;
    // The human's placement, then the hit-event record of the current motion and one step of the tilt springs.
    void FinishPlacement() override;
    // Linked to a partner, the second motions 444, 453 and 2417 play at the main motion's frame.
    void AdvanceFrames() override;
    // 1: the fighter gives its motion the time scale of its own time group as the play speed every frame
    // (Fighter::BeginFrame), which the frame step already carries; the frame's scale on top would slow a
    // fighter twice.
    float LayerTimeScale() const override { return 1.0f; }
    // The event windows hear the current motion and, while a blend runs, its second motion between that
    // motion's own frames; the event flags follow from both.
    void ProcessMotionEvents() override;
    const Motion::ListEntry* ReservedQuery() const override { return hitEvent; }
    // The overlay spring's target.
    void ReservedHook(float x) override { overlay.target = x; }
    // The tilt springs' step (after the placement of each frame).
    void StepTiltSprings();

    // Registered within the last 15 frames (and not zero).
    static bool IsFresh(const HitDirection& h, uint32_t now);

    // ---- the motion's properties as fighter code reads them: property n is event part n of the playing
    // motion. It is on while a window of the part is active; its phase is the part's state (1 ahead,
    // 2 running, 3 over, 4 ahead and over); its level is the active window's value.
    bool HasProperty(int32_t n) const;
    uint32_t GetPropertyPhase(int32_t n) const;
    // A window of part n is active whose value is at most `level`.
    bool HasPropertyAtLevel(int32_t n, uint32_t level) const;
    // The first active window of part n (its record), or null.
    const Motion::ListEntry* GetPropertyRecord(int32_t n) const;
    // The attack record (part 5) and shot record (part 14) of the playing motion; false (out cleared)
    // while the motion has none active.
    bool GetAttackRecord(FighterAttackRecord* out) const;
    bool GetShotRecord(FighterShotRecord* out) const;
    static FighterAttackRecord ReadAttackRecord(const Motion::ListEntry& e);
    static FighterShotRecord ReadShotRecord(const Motion::ListEntry& e);
    // Of any motion: the first used window of part n in its event list (null when it has none) and the frame
    // at which it starts (-1 when none).
    static const Motion::ListEntry* FindPropertyRecord(int32_t motion, int32_t n);
    static float FindPropertyStart(int32_t motion, int32_t n);
    // Of any motion: the speed it moves at, in units per frame (its speed property x 0.00001; 0 without one).
    static float GetMoveSpeedProperty(int32_t motion);
    // The playback speed (1.0 plain) that fighter code reads and sets.
    float GetSpeed() const { return playSpeed; }
    void SetSpeed(float speed) { playSpeed = speed; }

    // ---- the blend queue
    uint32_t QueuedBlends() const { return blendCount; }
    Motion::BlendState& QueuedBlend(uint32_t i) { return blendRing[(blendHead + i) % kBlendRing]; }
    bool PushBlendFront(const Motion::BlendState& b);
    bool PushBlendBack(const Motion::BlendState& b);
    // Erases queued records [first, first + n) (positions from the head); returns the position after them.
    uint32_t EraseBlends(uint32_t first, uint32_t n);

    TiltSpring tilt[2];
    Motion::BlendState blendRing[kBlendRing];
    uint32_t blendHead = 0, blendTail = 0, blendCount = 0;
    SpringFloat overlay;
    const Motion::ListEntry* hitEvent = nullptr;
    int32_t handOverrides[2] = {-1, -1};
    HitDirection hitDirections[2];
    int32_t requestedMotion = 0;
    float widthScale = 1.0f;
};

class PlayerMotion : public FighterMotion {
public:
    PlayerMotion(Human* owner, int32_t bank);
    // The fighter's set-up, then the player's collision group 0xc000 and kind 0.
    void Initialize() override;
    void StartMotion() override;
    // The fighter's blends, then the lean into recent hits coming from ahead while running (or, in missions
    // with attribute bit 30, only in motions 381, 432 and 474).
    void ApplyBlend() override;
    // In escape and pursuit missions with attribute bit 31 every slope of 5 degrees or more counts as kind 4.
    bool IsOnSurfaceKind4() override;

    // The phase (0-255 of the cycle, or -1) that a change away from `previous` keeps; `pendingLength` is the
    // length of the motion about to start.
    int16_t CyclePhaseFor(int32_t previous, float frame, float length, float pendingLength) const;
    // Motions whose start frame follows the kept phase.
    static bool IsCycleMotion(int32_t id);

    int16_t cyclePhase = -1;
    float turnWeight = 0.0f;
};
