// The geometry makers of the slash ribbons: from the last world matrices of a weapon bone they lay out the
// inner and outer edge of a ribbon of 64 samples, as an arc fitted through the last three blade-tip
// positions (a straight ribbon through the anchor when those lie on a line) or, for a thrust, as a straight
// ribbon twisted at random along the blade. Matrices are four rows applied to row vectors.
#pragma once

#include <cstdint>

// The last world matrices of a weapon bone with their times, a ring written at `write`.
struct EffectMatrixTrack {
    static constexpr uint32_t kCapacity = 4;
    uint32_t write = 0;
    uint32_t count = 0;
    uint32_t capacity = kCapacity;
    float times[kCapacity] = {};
    float matrices[kCapacity][4][4] = {};

    // Appends a sample, overwriting the oldest when full.
    void Push(const float (&matrix)[4][4], float time);
    // Sample k counted from the newest (0 = the last pushed); k < count.
    const float (&Matrix(uint32_t k) const)[4][4];
    float Time(uint32_t k) const;
};

struct EffectSlashSample {
    float parameter;
    float zero0[4];
    float inner[4];
    float zero1[4];
    float outer[4];
};

// The shape block of a slash; only ACOF, ALIM, LMIN, LMAX and CONT are read by the makers.
struct EffectSlashShape {
    float DURA, WIDT, CDUR, ACOF, ALIM, LMIN, LMAX, CONT;
};

struct EffectSlashMakerInput {
    const EffectMatrixTrack* track;
    float tip[4];  // in the weapon bone's space, w = 1
    float width;
    float duration;
    float anchor[4];  // world space
    EffectSlashShape shape;
};

class EffectSlashLocasMakerBase {
public:
    virtual ~EffectSlashLocasMakerBase() = default;
    virtual uint32_t GetCount() const = 0;
    virtual const EffectSlashSample* GetSample(uint32_t i) const = 0;
};

class EffectSlashSampleMaker : public EffectSlashLocasMakerBase {
public:
    uint32_t GetCount() const override { return m_count; }
    const EffectSlashSample* GetSample(uint32_t i) const override { return i < m_count ? &m_samples[i] : nullptr; }

protected:
    EffectSlashSampleMaker(EffectSlashSample* samples, uint32_t capacity) : m_capacity(capacity), m_samples(samples) {}
    uint32_t m_capacity;
    uint32_t m_count = 0;
    EffectSlashSample* m_samples;
};

class EffectSlashArcMaker : public EffectSlashSampleMaker {
public:
    // False when the track has 2 samples or fewer or the arc has no radius.
    bool Make(const EffectSlashMakerInput& input);
    // The straight ribbon through the anchor, for three tips on one line.
    bool MakeStraight(const EffectSlashMakerInput& input);

protected:
    using EffectSlashSampleMaker::EffectSlashSampleMaker;
};

class EffectSlashLinearMaker : public EffectSlashSampleMaker {
public:
    // Three draws of the shared 15-bit generator per ribbon. False without a sample.
    bool Make(const EffectSlashMakerInput& input);

protected:
    using EffectSlashSampleMaker::EffectSlashSampleMaker;
};

template <uint32_t N>
class EffectSlashArcMakerBuff : public EffectSlashArcMaker {
public:
    EffectSlashArcMakerBuff() : EffectSlashArcMaker(m_buffer, N) {}

private:
    EffectSlashSample m_buffer[N] = {};
};

template <uint32_t N>
class EffectSlashLinearMakerBuff : public EffectSlashLinearMaker {
public:
    EffectSlashLinearMakerBuff() : EffectSlashLinearMaker(m_buffer, N) {}

private:
    EffectSlashSample m_buffer[N] = {};
};

// Positive when the tip moved along the blade over the newest four samples (a thrust); 0 for one sample.
float EffectSlashThrustScore(const EffectMatrixTrack& track, const float* tip);
// The centre of the circle through three points (w = 1); false when they are (nearly) on one line.
bool EffectSlashCircleCentre(float* centre, const float* p1, const float* p2, const float* p3);
