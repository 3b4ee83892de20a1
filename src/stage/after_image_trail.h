// The concrete after-image trails: a ring of 30 recorded poses of the character, and the copies drawn
// at regular steps back in time, each blended from the two poses around its time and faded along the
// trail. The direct trail draws the copies into the pass; the colour trail's draw goes off-screen.
#pragma once

#include <cstdint>

#include "src/stage/after_image.h"

// Where each copy lies in time and how strong it is, from the trail's parameters at time `now`.
struct AfterImageCopyGrid {
    float now, length, interval, phase, fadeInFraction, holdFraction;
    float Tail() const { return now - length; }
    // The newest copy time; the others are it minus multiples of the interval.
    float FirstTime() const;
    // The copy time after t (older by one interval); minus infinity when rounding makes no progress.
    float Next(float t) const;
    // 0 at the character and at the tail, 1 over the held stretch.
    float Ramp(float t) const;
    // Copy times newest first, at most `capacity` of them; returns how many there are.
    uint32_t Times(float* out, uint32_t capacity) const;
};

class AfterImageOption : public AfterImage {
public:
    static constexpr uint32_t kSamples = 30;
    enum State : uint32_t { kEnded = 0, kNew = 1, kRecording = 2, kStopped = 3 };

    struct Sample {
        float time = -3.4028235e38f;
        AfterImageMatrix* pose = nullptr;
        float reference[4] = {};
        otl::ilist_node<Sample> link{this};
    };

    AfterImageOption();
    ~AfterImageOption() override;

    // False when the pose ring cannot be had (the caller deletes the trail).
    bool Init(const AfterImageDesc& desc);
    void Stop() override;
    bool Update() override;
    uint32_t CountMatrices() const override;

    uint32_t GetState() const { return m_state; }
    uint32_t UsedCount() const { return static_cast<uint32_t>(m_used.count()); }
    const Sample* Newest() const;
    const Sample* Oldest() const;
    AfterImageCopyGrid Grid() const;
    // The reference positions of the samples within the trail's length, newest first, moved into view
    // space by a view matrix (rows, translation last); returns how many were written (at most kSamples).
    uint32_t ViewCentres(const float view[16], float (*out)[4]) const;

    uint32_t m_state = kEnded;
    float m_now = 0.0f;
    int32_t m_remaining = 0;
    CHumanDraw* m_source = nullptr;
    uint32_t m_bones = 0;
    AfterImageMatrix* m_poseBuffer = nullptr;
    float m_interval = 3.5f, m_length = 30.0f, m_phase = 0.2f, m_fadeInFraction = 0.0f, m_holdFraction = 0.5f;
    float m_blurRadius = 0.0f;
    uint32_t m_blurPasses = 0;
    float m_opacity = 1.0f;
    uint32_t m_compositeMode = 1;
    float m_colourA[4] = {}, m_colourB[4] = {};
    uint32_t m_referenceBone = 0;
    float m_referencePoint[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_firstRoot[16] = {};
    float m_currentRoot[16] = {};
    // Recorded samples; the list's last is the newest, its first the oldest.
    otl::ilist<Sample> m_used;
    otl::ilist<Sample> m_free;
    Sample m_samples[kSamples];

protected:
    // Draws the copies through the source's after-image draw, restoring its own palette afterwards.
    void DrawCopies();

private:
    void Record();
    // The newest sample other than the newest whose time is at most t, or null.
    const Sample* FindOlder(float t) const;
};

class AfterImageOptionDirect final : public AfterImageOption {
public:
    void Draw() override;
};

class AfterImageOptionColor final : public AfterImageOption {
public:
    void Draw() override;
};

// Bone 0's 3 x 4 palette matrix as a 4 x 4 one (rows are the palette's columns, translation last).
void AfterImageRootMatrix(const float m[12], float out[16]);

// The screen rectangle (x0, y0, x1, y1; 0..1, y down) that spheres of radius 1 around view-space centres
// cover, with m00 and m11 the projection's horizontal and vertical scales. A sphere holding the eye or
// not in front of it covers the whole screen. False when the rectangle is empty.
bool AfterImageScreenRect(const float (*viewCentres)[4], uint32_t count, float m00, float m11, float out[4]);
// The pixel rectangle of a screen rectangle on a w x h target; false when it is empty.
bool AfterImagePixelRect(const float rect[4], float w, float h, int32_t out[4]);
