// Elements that change how a character is drawn during their window, through the human draw their owner
// hands them: CEffectPlayHumanTexChange (1012) swaps one texture for a picture carried in the element;
// CEffectPlayUseHumanDraw (1013 face-hit overlay, 1018, 1021, 1025, 1029, 1030 colour fade, 1053, 1055 part
// controller, 1066 event position, 1067) sets one drawing property per type. Both act only while the human
// draw is in its owner's effect update.
#pragma once

#include <cstdint>

#include "src/effect/effect_play_cmn.h"

class CHumanDraw;

// The drive a part controller hands one part (1055): the value, the float, the drive value, the window and
// four more floats (given only to parts of kind 11 and 12).
struct HumanPartDrive {
    int32_t value;
    float parameter;
    float drive;
    float start, end;
    float extra[4];
};
// The part controller a human draw may have (CHumanDraw::m_partController), as the 1055 element drives it.
class CHumanPartController {
public:
    virtual ~CHumanPartController() = default;
    virtual uint32_t PartCount() const = 0;
    virtual int32_t PartKind(uint32_t part) const = 0;
    // withExtra: the part takes the four extra floats too.
    virtual void Drive(uint32_t part, const HumanPartDrive& drive, bool withExtra) = 0;
};
// The program-wide event positions that 1066 elements store (x, y, z, w), by entry 0-255.
inline float g_EffectEventPositions[256][4] = {};

// Extra data: old texture name (32 bytes), new texture name (32), picture size n, n bytes of ".dds", as
// big-endian words.
class CEffectPlayHumanTexChange final : public CEffectPlayCmn {
public:
    ~CEffectPlayHumanTexChange() override;
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float) override { return m_data.kind != nullptr; }
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void SetHumanDraw(CHumanDraw* draw) override { m_draw = draw; }

    int32_t Texture() const { return m_texture; }
    bool Applied() const { return m_applied != 0; }

private:
    CHumanDraw* m_draw = nullptr;
    uint8_t m_oldKey[32] = {};
    uint8_t m_newKey[32] = {};
    int32_t m_texture = -1;
    int32_t m_applied = 0;
};

class CEffectPlayUseHumanDraw final : public CEffectPlayCmn {
public:
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    void Validate() override {}
    void SetHumanDraw(CHumanDraw* draw) override { m_draw = draw; }

    bool Applied() const { return m_applied != 0; }
    int32_t Slot() const { return m_slot; }

private:
    void FaceHit(float t);
    void ColourFade(float t);
    void PartControl(float t);
    CHumanDraw* m_draw = nullptr;
    int32_t m_applied = 0;
    int32_t m_slot = -1;  // the overlay slot in use
};
