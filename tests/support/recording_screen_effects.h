// A screen-effect manager that notes what its outside drivers ask of it (requests, refreshes, curves and
// masks, positions, stops) and then does it as the real manager does.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "src/effect/screen_effect_manager.h"

namespace zelk_test {

// Each override passes its call to the real manager first and then records it, so effects behave
// as usual while a test inspects the public fields. Request and UpdateRequest share Note, which
// builds one RequestCall, makes it the latest and appends it to the list. The other overrides keep
// just their most recent values, and StopRequest also counts its calls.
class RecordingScreenEffects : public CScreenEffectManager {
public:
    struct RequestCall {
        int32_t kind = -1, id = -1;
        uint32_t head[6] = {};
        // Kept for comparing addresses; the caller's record may be gone later, so read the copy
        // below instead.
        const void* params = nullptr;
        std::vector<uint8_t> record;  // a copy of the record as it was handed over
        float start = 0.0f, end = 0.0f;
    };

    int32_t Request(int32_t k, const ScreenEffectTiming& t, const void* record, float start, float end) override {
        // The real manager runs first because the id to be noted is its return value.
        const int32_t id = CScreenEffectManager::Request(k, t, record, start, end);
        Note(k, id, t, record, start, end);
        ++m_requests;
        return id;
    }
    void UpdateRequest(int32_t k, int32_t n, const ScreenEffectTiming& t, const void* record, float start,
                       float end) override {
        CScreenEffectManager::UpdateRequest(k, n, t, record, start, end);
        Note(k, n, t, record, start, end);
        ++m_refreshes;
    }
    void SetCurveAndMask(int32_t k, int32_t n, const uint8_t* curve, const ScreenMask* mask) override {
        CScreenEffectManager::SetCurveAndMask(k, n, curve, mask);
        // The curve is kept as a bare pointer while the mask is copied. A null mask leaves the
        // previous copy in m_mask, so check m_hasMask before reading it.
        m_curve = curve;
        m_hasMask = mask != nullptr;
        if (mask != nullptr) m_mask = *mask;
    }
    void SetParam(int32_t k, int32_t n, float x) override {
        CScreenEffectManager::SetParam(k, n, x);
        m_lastTime = x;
    }
    void StopRequest(int32_t k, int32_t n) override {
        CScreenEffectManager::StopRequest(k, n);
        ++m_stops;
        m_lastStopKind = k;
        m_lastStopId = n;
    }

    uint32_t m_requests = 0, m_refreshes = 0, m_stops = 0;
    // Refreshes overwrite this too, so after an UpdateRequest it no longer shows the original
    // request.
    RequestCall m_lastRequest;
    std::vector<RequestCall> m_calls;  // every request and refresh, in order
    const uint8_t* m_curve = nullptr;
    bool m_hasMask = false;
    ScreenMask m_mask;
    float m_lastTime = -1.0f;
    int32_t m_lastStopKind = -1, m_lastStopId = -1;

private:
    void Note(int32_t k, int32_t id, const ScreenEffectTiming& t, const void* record, float start, float end) {
        RequestCall c;
        c.kind = k;
        c.id = id;
        // Copies the first 24 bytes of the timing as six raw words.
        std::memcpy(c.head, &t, sizeof c.head);
        c.params = record;
        // A kind outside the table gets size 0, which avoids reading past the array; the call is
        // still noted, with an empty copy.
        const uint32_t bytes = k >= 0 && k < kScreenEffectKindCount ? kScreenEffectRecordBytes[k] : 0;
        if (record != nullptr && bytes != 0) {
            c.record.resize(bytes);
            std::memcpy(c.record.data(), record, bytes);
        }
        c.start = start;
        c.end = end;
        m_lastRequest = c;
        m_calls.push_back(c);
    }
};

}  // namespace zelk_test
