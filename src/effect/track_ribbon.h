// CTrack: one ribbon of the track manager, a strip of 2 to 4 points per cross-section that follows its
// owner's points. The owner's samples become control cross-sections; they are smoothed into an output curve
// of 7 cross-sections per control step that fades towards its old end, can widen with age, scrolls its
// texture and is drawn as one triangle strip per pair of neighbouring point columns, optionally with a
// thin rim along its outer edge. Point 0 is the inner end of a cross-section, point n - 1 the outer end.
#pragma once

#include <cstdint>

#include "src/effect/track_data_table.h"

constexpr uint32_t kTrackMaxPoints = 4;
constexpr uint32_t kTrackIndexListLength = 210;
constexpr uint32_t kTrackMaxOutput = 105;
constexpr uint32_t kTrackVertexBytes = 24;

// Ribbon flags.
constexpr uint32_t kTrackFrozen = 0x1;
constexpr uint32_t kTrackEnding = 0x2;
constexpr uint32_t kTrackPerFrame = 0x4;
constexpr uint32_t kTrackAlwaysPush = 0x8;
constexpr uint32_t kTrackPendingEnd = 0x40000000;

struct TrackVertex {
    float position[3];
    uint32_t colour;  // 0xAARRGGBB
    float u;
    float v;
};
static_assert(sizeof(TrackVertex) == kTrackVertexBytes);

// The per-ribbon copy of a style for n points.
struct TrackSetup {
    uint32_t colour[kTrackMaxPoints] = {};
    float spread[kTrackMaxPoints] = {};
    int32_t fadeStep = 0;
    uint8_t columnA = 0;
    uint8_t columnB = 0;
    int32_t textureSet = 1;  // not 0: rows 0 and 1; 0: rows 2 and 3
    float mode = 0.0f;
    float byte19 = 0.0f;
    float scrollAlong = 0.0f;
    float scrollAcross = 0.0f;
    uint32_t flags = 0;
    float refraction = 1.0f;
    float colourFactor = 1.0f;
};

// The setup of a style for n points and a texture set.
TrackSetup MakeTrackSetup(const TrackParam& param, uint32_t n, bool firstSet);

// A ring of entries of `stride` vertices; entry i is the one at (head + i) mod capacity.
struct TrackRing {
    TrackVertex* vertices = nullptr;
    uint32_t capacity = 0;
    uint32_t stride = 0;
    uint32_t head = 0;
    uint32_t tail = 0;
    uint32_t count = 0;
    uint32_t mode = 0;  // 0, 2: new entries at the end; 1, 3: at the front

    bool Allocate(uint32_t entries, uint32_t strideVertices, uint32_t ringMode);
    void Free();
    TrackVertex* Entry(uint32_t i) const { return vertices + size_t((head + i) % capacity) * stride; }
    // The new entry: the last (modes 0, 2) or entry 0 (modes 1, 3); a full ring drops its oldest.
    TrackVertex* PushEntry();
    void DropOldest(uint32_t k);
    void Clear() { head = tail = count = 0; }
    void CopyOut(TrackVertex* out) const;
};

// The index lists of the strips: list 0 for 2 points, lists 1-2 for 3, lists 3-5 for 4.
const uint16_t* TrackIndexList(uint32_t list);

class CTrack {
public:
    CTrack(uint32_t n, const float (*points)[4], const TrackSetup& setup);
    virtual ~CTrack();
    CTrack(const CTrack&) = delete;
    CTrack& operator=(const CTrack&) = delete;

    // False when the rings could not be had.
    bool IsValid() const { return control.vertices != nullptr && output.vertices != nullptr; }
    // False when the sample has another point count than the ribbon.
    bool AcceptPoints(uint32_t count, const float (*points)[4]);
    void AddPoints(const float (*points)[4]);
    // Rebuilds the output curve, then fades, spreads and maps the texture.
    void Update();
    void DropOldest(uint32_t k);
    void Draw(int32_t passKind) const;

    void Fade();
    void Spread();
    void MapTexture();

    uint32_t flags = kTrackFrozen;
    TrackSetup setup;
    TrackRing control;
    TrackRing output;
    float saved[kTrackMaxPoints][4] = {};
    uint32_t framesSinceRelease = 0;
    float alongScroll = 0.0f;
    float acrossScroll = 0.0f;
    float fadeAccumulator = 0.0f;
    uint8_t tag1 = 0;
    uint8_t tag2 = 0;
    float endingAge = 0.0f;
    TrackRing rim;
    uint32_t curveCount = 0;  // N, the length of the rebuilt curve
    uint32_t pushed = 0;
    uint32_t restartIndex = 0;
    uint32_t visibleCount = 0;
    uint32_t controlLast = 0;     // C - 1
    uint32_t saturation = 0;      // 7(C - 1) + 1
    uint32_t pointCount = 0;
    float totalLength = 0.0f;
    float distances[kTrackMaxPoints - 1] = {};
    float fractions[kTrackMaxPoints - 1] = {};
    uint32_t firstList = 0;
    uint32_t segmentVisible[kTrackMaxPoints - 1] = {};
    float fadePerEntry = 0.0f;  // L
    uint32_t controlCapacity = 0;
    uint32_t outputCapacity = 0;
    // Rebuilds without a sample before the ending ribbon gives up (a fade step of 0 never fades it).
    uint32_t idleRebuilds = 0;

private:
    void BuildNatural(float (*curve)[kTrackMaxPoints][4], uint32_t m, uint32_t count) const;
    void BuildBSpline(float (*curve)[kTrackMaxPoints][4], uint32_t m, uint32_t count) const;
    void WriteCurve(const float (*curve)[kTrackMaxPoints][4], uint32_t count, bool natural);
    void WriteEntry(uint32_t entry, const float (*points)[4], bool isNewest, bool natural, bool fresh);
};
