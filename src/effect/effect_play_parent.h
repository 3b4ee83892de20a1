// CEffectPlayParentBase: what an effect element may ask of the owner it is attached to (a cut-scene character
// or model, a human's event play). Owners reset these values at the start of each of their updates, so an
// element sets them again every frame it plays.
#pragma once

#include <cstdint>

class CEffectPlayParentBase {
public:
    virtual ~CEffectPlayParentBase() = default;
    // Added to the owner's sort depth this frame.
    virtual void SetSortDepthBias(float /*bias*/) {}
    // Four floats handed to the owner's shader this frame.
    virtual void SetShaderVector(const float* /*vector4*/) {}
    // Sets draw flag n (0-15) of the owner for this frame.
    virtual void RequestDrawFlag(uint16_t /*flag*/) {}
    // Hides the owner this frame.
    virtual void Hide() {}
    // Copies the owner's 16-byte node id out; 1 when there is one.
    virtual int32_t GetNodeId(uint8_t* /*out16*/) { return 0; }
    // A factor elements apply (particles use it as their instance factor).
    virtual float GetEffectFactor() { return 1.0f; }
    virtual int32_t GetKindId() { return 0; }
};
