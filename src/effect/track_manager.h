// CActTrackManager (action 45): the ribbon tracks that follow moving points (a weapon's or a fist's swing),
// by handle (one of 32; -1 none). Minimal for now (character effects): each track keeps its last points
// and its state (growing, stopped, fading, gone); no ribbon is built or drawn yet, and a fading track is
// gone once the manager's update has run as many frames as its fade lasts.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

constexpr int32_t kTrackManagerActionId = 45;
constexpr int32_t kTrackSlots = 32;
constexpr int32_t kTrackMaxPoints = 4;

// The look of a track: two colours, two look values, the fade (a step in 1/255 per frame, or a rate when the
// fade mode is 2), the texture and the values handed through to the ribbon.
struct TrackLook {
    uint8_t colours[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    float look[2] = {1.0f, 1.0f};
    int32_t fadeStep = 25;
    uint8_t texture = 0;
    uint8_t fadeMode = 0;
    uint8_t byte176 = 0;
    float fadeRate = 0.0f;
    float value184 = 0.0f;
    uint32_t flags = 0;
    float value192 = 1.0f;
    uint8_t byte196 = 0;
    float value200 = 1.0f;
};

class CActTrackManager final : public CActionBase {
public:
    using CActionBase::CActionBase;
    enum State : int32_t { kFree = 0, kGrowing, kStopped, kFading };
    struct Track {
        State state = kFree;
        TrackLook look;
        char dataName[17] = {};
        uint8_t hand = 0;
        int32_t fighterSlot = -1;
        int32_t pointCount = 0;
        float points[kTrackMaxPoints][4] = {};
        int32_t fadeFrames = 0;
    };

    // A new growing track from the points and a look record; -1 when every slot is taken.
    int32_t StartTrack(int32_t count, const float (*points)[4], const TrackLook& look, uint8_t hand, int32_t slot) {
        const int32_t h = FreeSlot();
        if (h < 0) return -1;
        m_tracks[h] = Track{};
        m_tracks[h].state = kGrowing;
        m_tracks[h].look = look;
        m_tracks[h].hand = hand;
        m_tracks[h].fighterSlot = slot;
        SetPoints(h, count, points);
        ++m_starts;
        return h;
    }
    // The same with the look stored under a 16-byte track-data name.
    int32_t StartTrackByName(int32_t count, const float (*points)[4], const char* name16) {
        TrackLook look;
        if (const TrackLook* stored = FindLook(name16)) look = *stored;
        const int32_t h = StartTrack(count, points, look, 0, -1);
        if (h >= 0 && name16 != nullptr) std::memcpy(m_tracks[h].dataName, name16, 16);
        return h;
    }
    // The track's points for this frame; a track that refuses them (no points) is deleted.
    bool SetPoints(int32_t h, int32_t count, const float (*points)[4]) {
        if (!Live(h)) return false;
        if (count <= 0 || points == nullptr) {
            DeleteTrack(h);
            return false;
        }
        const int32_t n = count < kTrackMaxPoints ? count : kTrackMaxPoints;
        m_tracks[h].pointCount = n;
        std::memcpy(m_tracks[h].points, points, sizeof(float) * 4 * size_t(n));
        ++m_pointSets;
        return true;
    }
    void Resume(int32_t h) {
        if (Live(h) && m_tracks[h].state == kStopped) m_tracks[h].state = kGrowing;
    }
    void StopGrowing(int32_t h) {
        if (Live(h) && m_tracks[h].state == kGrowing) m_tracks[h].state = kStopped;
    }
    // Ends a track: it fades out and frees itself.
    void EndTrack(int32_t h) {
        if (!Live(h)) return;
        m_tracks[h].state = kFading;
        const TrackLook& l = m_tracks[h].look;
        m_tracks[h].fadeFrames = l.fadeMode != 2 && l.fadeStep > 0 ? 255 / l.fadeStep + 1 : 1;
    }
    void DeleteTrack(int32_t h) {
        if (h >= 0 && h < kTrackSlots) m_tracks[h] = Track{};
    }
    // True when the handle no longer names a track.
    bool IsGone(int32_t h) const { return !Live(h); }
    // The look record stored under a track-data name; null while the track-data table has none.
    const TrackLook* FindLook(const char* /*name16*/) const { return nullptr; }

    void Update() override {
        for (Track& t : m_tracks)
            if (t.state == kFading && --t.fadeFrames <= 0) t = Track{};
    }

    const Track& TrackAt(int32_t h) const { return m_tracks[h]; }
    int32_t m_starts = 0;
    int32_t m_pointSets = 0;

private:
    bool Live(int32_t h) const { return h >= 0 && h < kTrackSlots && m_tracks[h].state != kFree; }
    int32_t FreeSlot() const {
        for (int32_t i = 0; i < kTrackSlots; ++i)
            if (m_tracks[i].state == kFree) return i;
        return -1;
    }
    Track m_tracks[kTrackSlots];
};

// The live track manager, or null.
inline CActTrackManager* GetTrackManager() {
    return dynamic_cast<CActTrackManager*>(GetActionById(kTrackManagerActionId));
}
