// CEffectPlayCmn: the player of the common family (type ids 1000-1089). It keeps the element's window and
// private copies of its kind data and extra data, plays the simple kinds that have no class of their own
// (each a small change to another part of the game for the element's window), and answers the per-element
// file requests and readiness tests of the scene-tree walks.
//
// Parameter block: start (f32), end (f32), kind-data size A, extra-data size B, A bytes of kind data (its
// first i32 repeats the type id), B bytes of extra data.
#pragma once

#include <cstdint>

#include "src/effect/effect_play.h"

class CHumanDraw;

constexpr uint32_t kEffectCmnHeadBytes = 16;
// Extra data of the screen-effect kinds: fade-in and fade-out (tenths of a frame), flags (bit 0: a curve
// block follows the kind's parameters; bit 1: a second curve follows the first), curve-block bytes, two more
// words; then the parameters, then the curves (big-endian words).
constexpr uint32_t kEffectExtraHeadBytes = 24;
constexpr uint32_t kEffectExtraCurveFlag = 0x1;
constexpr uint32_t kEffectExtraSecondCurveFlag = 0x2;
constexpr uint8_t kEffectNoFighterSlot = 32;

// The block an owner hands its common-family elements: the attach matrix, the owner's fighter slot and the
// owner's state words.
struct EffectAttachParams {
    float matrix[16];
    float vector[4];
    uint32_t words[3];
    uint8_t bytes[4];  // bytes[1]: the owner's fighter slot (32 none)
    uint32_t tail[3];
    uint32_t reserved;
};
static_assert(sizeof(EffectAttachParams) == 112);
// Identity matrix, zeroes, fighter slot 32.
void MakeDefaultEffectAttachParams(EffectAttachParams* params);

// The window-and-data part of a common element, as other players are handed it.
struct EffectCmnData {
    float start = 0.0f;
    float end = 0.0f;
    uint32_t kindSize = 0;   // A
    uint32_t extraSize = 0;  // B
    uint8_t* kind = nullptr;
    uint8_t* extra = nullptr;
};

class CEffectPlayCmn : public CEffectPlayBase {
public:
    ~CEffectPlayCmn() override;
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float time) override;
    bool IsFinished() override { return true; }
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    const float* GetTimes() override { return &m_data.start; }

    virtual void SetHeldObjectData(const void* /*record96*/) {}
    virtual void SetAttachParams(const EffectAttachParams* /*params*/) {}
    virtual void SetHumanDraw(CHumanDraw* /*draw*/) {}
    virtual void SetHuman(Human* /*human*/) {}

    const EffectCmnData& Data() const { return m_data; }
    // The kind data's i32 / f32 at byte offset, 0 when it lies outside the A bytes.
    int32_t KindInt(uint32_t offset) const;
    float KindFloat(uint32_t offset) const;
    bool HasKind(uint32_t bytes) const { return m_data.kind != nullptr && m_data.kindSize >= bytes; }

protected:
    // The window test alone (start <= t < end, false without kind data).
    bool InWindow(float time) const;
    EffectCmnData m_data;

private:
    void RestoreWind();
    struct SavedWind {
        bool saved = false;
        float direction[3] = {};
        float minimum = 0.0f;
        float maximum = 0.0f;
        float period = 0.0f;
    } m_wind;
    friend struct EffectCmnKinds;
};

// The file a common element needs before it plays, requested once t reaches start / 10.
void RequestElementResource(const uint8_t* record, float time);
// True when that file is ready, or not needed yet.
bool IsElementResourceReady(const uint8_t* record, float time);

// Program-wide values the simple kinds set for their readers elsewhere in the game.
inline float g_EffectCmnProgramFloat = 0.0f;  // 1056
