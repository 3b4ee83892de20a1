// The planned path of a table-tennis ball: drag-and-gravity flights chained in time order, bouncing on the
// table top until the ball leaves the table and reaches the floor. The players plan their strokes on it.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/18BattingCenter/batting_flight_path.h"

constexpr float kTTennisVelocityFactor = 0.92f;
constexpr float kTTennisGravity = 9.8f;
constexpr float kTTennisTablePlane = 0.78f;
constexpr float kTTennisFloorPlane = 0.02f;
constexpr float kTTennisTableBounce = 0.7666667f;
constexpr float kTTennisPlaneSearchStart = 1.0f / 600.0f;
constexpr uint32_t kTTennisMaxBounceSegments = 8;

struct TTennisSegment {
    BallFlightPath flight;
    float duration = 0.0f;
    int32_t bouncesOnTable = 0;
};

struct TTennisHeightWindows {
    int32_t count = 0;
    float window[2][2] = {};
};

class MGTTennisPath {
public:
    void Clear() { segments_.clear(); }
    // Copies the segment to the end; false when it could not be stored.
    bool Append(const TTennisSegment& segment);
    void MoveFrom(MGTTennisPath& other);
    float GetDuration() const;
    uint32_t GetSegmentCount() const { return static_cast<uint32_t>(segments_.size()); }
    const TTennisSegment* GetSegment(uint32_t n) const { return n < segments_.size() ? &segments_[n] : nullptr; }
    // Segments wholly passed at time t, never past the last.
    uint32_t GetSegmentIndexAt(float t) const;
    MGBattingVec GetPositionAt(float t) const;
    MGBattingVec GetVelocityAt(float t) const;
    MGBattingVec GetStartPosition() const;
    MGBattingVec GetStartVelocity() const;
    const TTennisSegment* GetTail() const { return segments_.empty() ? nullptr : &segments_.back(); }
    // The last segment and the path time at which it starts.
    const TTennisSegment* GetLastSegment(float* start) const;
    // The first time at or after t at which the ball crosses the plane n.p + w = 0 (from the positive side);
    // kBallPathNoTime when it never does.
    float TimeToPlane(MGBattingVec n, float w, float t) const;
    // Up to two intervals of the last segment during which the height lies between low and high.
    bool FindHeightWindows(float t, float low, float high, TTennisHeightWindows* out) const;

    bool BuildDirect(MGBattingVec from, MGBattingVec to, float time);
    bool BuildBouncing(MGBattingVec from, MGBattingVec to, float time);
    bool BuildServe(MGBattingVec from, MGBattingVec to, float time);

private:
    // Walks to the segment holding t; local is t in that segment's time.
    const TTennisSegment* Locate(float t, float* local) const;
    std::vector<TTennisSegment> segments_;
};

// Cuts the segment where it meets the table top over the table, else where it meets the floor.
void TTennisEndSegment(TTennisSegment& segment);
