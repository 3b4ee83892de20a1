/*
 * Plans a ball's flight as a chain of segments and answers questions about it in path time. Each
 * flight runs on its own clock from 0, so every query subtracts or adds the durations of the
 * segments before it. The Build methods append to what the path already holds, which lets
 * BuildServe put its first hop in front of BuildBouncing. The window search then works on the last
 * segment, after the final table bounce.
 */
#include "src/minigame/29TableTennis/tt_path.h"

#include <new>

#include "src/minigame/29TableTennis/tt_court.h"

namespace {
const MGBattingVec kTTennisGravityVec{0.0f, -kTTennisGravity, 0.0f, 0.0f};
const MGBattingVec kTTennisUp{0.0f, 1.0f, 0.0f, 0.0f};
const MGBattingVec kTTennisDown{0.0f, -1.0f, 0.0f, 0.0f};

// A crossing of the plane by one segment from local time t, inside the segment's duration; else none.
float TTennisSegmentCrossing(const TTennisSegment& s, MGBattingVec n, float w, float t) {
    const float c = s.flight.TimeToPlane(t, n, w);
    if (c == kBallPathNoTime || c > s.duration) return kBallPathNoTime;
    return c;
}
}  // namespace

void TTennisEndSegment(TTennisSegment& segment) {
    // The search starts 1/600 s into the flight because a bounced segment begins exactly on the
    // table plane and must not end at its own starting point. Where this crossing lies beside the
    // table, the flight goes on to the floor.
    const float t = segment.flight.TimeToPlane(kTTennisPlaneSearchStart, kTTennisUp, -kTTennisTablePlane);
    if (t != kBallPathNoTime && t >= 0.0f && IsOnTTennisTable(segment.flight.PositionAt(t))) {
        segment.duration = t;
        segment.bouncesOnTable = 1;
        return;
    }
    const float floor = segment.flight.TimeToPlane(kTTennisPlaneSearchStart, kTTennisUp, -kTTennisFloorPlane);
    // A flight that never comes down keeps its aimed time rather than a negative length.
    segment.duration = floor != kBallPathNoTime ? floor : segment.flight.T;
    segment.bouncesOnTable = 0;
}

bool MGTTennisPath::Append(const TTennisSegment& segment) {
    try {
        segments_.push_back(segment);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Adds behind the segments already here; the source ends up empty even if storing stopped early.
void MGTTennisPath::MoveFrom(MGTTennisPath& other) {
    for (const TTennisSegment& s : other.segments_)
        if (!Append(s)) break;
    other.segments_.clear();
}

float MGTTennisPath::GetDuration() const {
    float sum = 0.0f;
    for (const TTennisSegment& s : segments_) sum += s.duration;
    return sum;
}

uint32_t MGTTennisPath::GetSegmentIndexAt(float t) const {
    uint32_t i = 0;
    while (i + 1 < segments_.size() && t >= segments_[i].duration) t -= segments_[i++].duration;
    return i;
}

// Past the end of the path the last segment is returned with a local time beyond its duration. An
// empty path leaves local unwritten.
const TTennisSegment* MGTTennisPath::Locate(float t, float* local) const {
    if (segments_.empty()) return nullptr;
    uint32_t i = 0;
    while (i + 1 < segments_.size() && t >= segments_[i].duration) t -= segments_[i++].duration;
    *local = t;
    return &segments_[i];
}

MGBattingVec MGTTennisPath::GetPositionAt(float t) const {
    float local = 0.0f;
    const TTennisSegment* s = Locate(t, &local);
    return s != nullptr ? s->flight.PositionAt(local) : MGBattingVec{};
}

MGBattingVec MGTTennisPath::GetVelocityAt(float t) const {
    float local = 0.0f;
    const TTennisSegment* s = Locate(t, &local);
    return s != nullptr ? s->flight.VelocityAt(local) : MGBattingVec{};
}

MGBattingVec MGTTennisPath::GetStartPosition() const { return segments_.empty() ? MGBattingVec{} : segments_[0].flight.P0; }
MGBattingVec MGTTennisPath::GetStartVelocity() const { return segments_.empty() ? MGBattingVec{} : segments_[0].flight.V0; }

const TTennisSegment* MGTTennisPath::GetLastSegment(float* start) const {
    if (segments_.empty()) return nullptr;
    float t = 0.0f;
    for (size_t i = 0; i + 1 < segments_.size(); ++i) t += segments_[i].duration;
    if (start != nullptr) *start = t;
    return &segments_.back();
}

// Segments that end by t are skipped, except the last; the one holding t is searched from t, later
// ones from their start. With durations 0.3 and 0.4 and t = 0.5, the second is searched from 0.2,
// and a crossing at its 0.25 returns 0.55.
float MGTTennisPath::TimeToPlane(MGBattingVec n, float w, float t) const {
    float base = 0.0f;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const TTennisSegment& s = segments_[i];
        const float end = base + s.duration;
        if (t < end || i + 1 == segments_.size()) {
            const float from = t > base ? t - base : 0.0f;
            const float c = TTennisSegmentCrossing(s, n, w, from);
            if (c != kBallPathNoTime) return base + c;
        }
        base = end;
    }
    return kBallPathNoTime;
}

bool MGTTennisPath::FindHeightWindows(float t, float low, float high, TTennisHeightWindows* out) const {
    *out = TTennisHeightWindows{};
    float start = 0.0f;
    const TTennisSegment* last = GetLastSegment(&start);
    if (last == nullptr) return false;
    const BallFlightPath& f = last->flight;
    constexpr float tau = kTTennisPlaneSearchStart;
    // A crossing counts only from the plane's positive side, so the downward normal finds rising
    // passes and the upward one falling passes.
    const auto rises = [&](float h, float from) { return f.TimeToPlane(from, kTTennisDown, h); };
    const auto falls = [&](float h, float from) { return f.TimeToPlane(from, kTTennisUp, -h); };
    const auto add = [&](float a, float b) {
        if (out->count < 2) {
            out->window[out->count][0] = a + start;
            out->window[out->count][1] = b + start;
            ++out->count;
        }
    };
    const float local = t - start > 0.0f ? t - start : 0.0f;
    const float y = f.PositionAt(local).y;
    // From below, a flight that tops out under high gives one window, from its rise to its fall
    // through low. One that overshoots gives two, on the way up and on the way down. Each search
    // starts tau after the last crossing so as not to find it again.
    if (y < low) {
        float m = rises(low, local);
        if (m == kBallPathNoTime) return false;
        const float u = rises(high, m + tau);
        if (u != kBallPathNoTime) {
            add(m, u);
            m = falls(high, u + tau);
            if (m == kBallPathNoTime) return out->count > 0;
        }
        const float w = falls(low, m + tau);
        if (w != kBallPathNoTime) add(m, w);
    } else if (y <= high) {
        // A segment that did not start upwards cannot rise to high later, so that search is left
        // out.
        const float u1 = f.VelocityAt(0.0f).y > 0.0f ? rises(high, local) : kBallPathNoTime;
        if (u1 != kBallPathNoTime) {
            add(local, u1);
            const float u2 = falls(high, u1 + tau);
            if (u2 != kBallPathNoTime) {
                const float w = falls(low, u2 + tau);
                if (w != kBallPathNoTime) add(u2, w);
            }
        } else {
            const float w = falls(low, local);
            if (w != kBallPathNoTime) add(local, w);
        }
    } else {
        const float m = falls(high, local);
        if (m == kBallPathNoTime) return false;
        const float w = falls(low, m + tau);
        if (w != kBallPathNoTime) add(m, w);
    }
    return out->count > 0;
}

bool MGTTennisPath::BuildDirect(MGBattingVec from, MGBattingVec to, float time) {
    TTennisSegment s;
    BallFlightPath::Aim(s.flight, from, to, time, kTTennisGravityVec, kTTennisVelocityFactor);
    s.duration = time;
    s.bouncesOnTable = 0;
    return Append(s);
}

bool MGTTennisPath::BuildBouncing(MGBattingVec from, MGBattingVec to, float time) {
    TTennisSegment s;
    BallFlightPath::Aim(s.flight, from, to, time, kTTennisGravityVec, kTTennisVelocityFactor);
    TTennisEndSegment(s);
    if (!Append(s)) return false;
    for (uint32_t n = 0; n < kTTennisMaxBounceSegments && segments_.back().bouncesOnTable == 1; ++n) {
        // prev refers into the vector, which the Append below may move, so its end state is copied
        // out first.
        const TTennisSegment& prev = segments_.back();
        MGBattingVec o = prev.flight.PositionAt(prev.duration);
        MGBattingVec v = prev.flight.VelocityAt(prev.duration);
        // The bounce turns and damps the vertical speed alone: -3.0 becomes 2.3.
        if (v.y < 0.0f) v.y = -kTTennisTableBounce * v.y;
        o.y = kTTennisTablePlane;
        TTennisSegment next;
        BallFlightPath::Launch(next.flight, o, v, kTTennisGravityVec, kTTennisVelocityFactor);
        TTennisEndSegment(next);
        if (!Append(next)) return false;
    }
    return true;
}

// The first hop is aimed at the midpoint, set at table height, in half the time and marked as a
// bounce without a table test. The second is aimed afresh from there, not reflected.
bool MGTTennisPath::BuildServe(MGBattingVec from, MGBattingVec to, float time) {
    MGBattingVec m = (from + to) * 0.5f;
    m.y = kTTennisTablePlane;
    const float half = time * 0.5f;
    TTennisSegment s;
    BallFlightPath::Aim(s.flight, from, m, half, kTTennisGravityVec, kTTennisVelocityFactor);
    s.duration = half;
    s.bouncesOnTable = 1;
    if (!Append(s)) return false;
    return BuildBouncing(m, to, time - half);
}
