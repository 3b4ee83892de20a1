// The rain and snow managers of the weather effects (actions 48 second rain, 49 third rain, 50 front rain,
// 51 snow). Timeline elements feed each one the requests of the frame: a copy of the element's request block
// followed by its start and end. Minimal for now (waits on the weather subsystem): a manager keeps up to 8
// requests, the count its creator clears, and (second rain and front rain) the stay flag that keeps it alive
// when the elements that fed it go; nothing rains or snows, and each update drops the frame's requests.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/action/action_base.h"

constexpr int32_t kActionIdRain2Manager = 48;
constexpr int32_t kActionIdRain3Manager = 49;
constexpr int32_t kActionIdFrontRainManager = 50;
constexpr int32_t kActionIdSnowManager = 51;

class CActWeatherRequestManager : public CActionBase {
public:
    using CActionBase::CActionBase;
    static constexpr int32_t kMaxRequests = 8;
    static constexpr uint32_t kMaxRequestBytes = 128;

    // Appends one request of `bytes` bytes; false (nothing added) when 8 are queued or the block is too big.
    bool AddRequest(const void* block, uint32_t bytes) {
        if (m_requestCount >= kMaxRequests || block == nullptr || bytes > kMaxRequestBytes) return false;
        std::memcpy(m_requests[m_requestCount], block, bytes);
        m_requestBytes[m_requestCount] = bytes;
        ++m_requestCount;
        return true;
    }
    void ClearRequests() { m_requestCount = 0; }
    int32_t RequestCount() const { return m_requestCount; }
    const uint8_t* RequestAt(int32_t i) const { return i >= 0 && i < m_requestCount ? m_requests[i] : nullptr; }
    uint32_t RequestBytesAt(int32_t i) const { return i >= 0 && i < m_requestCount ? m_requestBytes[i] : 0; }
    void Update() override { ClearRequests(); }

    // Set by the weather's own owner (the stage's rain area) so the timeline's elements leave it alive.
    int32_t m_stay = 0;

private:
    uint8_t m_requests[kMaxRequests][kMaxRequestBytes] = {};
    uint32_t m_requestBytes[kMaxRequests] = {};
    int32_t m_requestCount = 0;
};

class CActRain2Manager final : public CActWeatherRequestManager {
public:
    using CActWeatherRequestManager::CActWeatherRequestManager;
};
class CActRain3Manager final : public CActWeatherRequestManager {
public:
    using CActWeatherRequestManager::CActWeatherRequestManager;
};
class CActFrontRainManager final : public CActWeatherRequestManager {
public:
    using CActWeatherRequestManager::CActWeatherRequestManager;
};
class CActSnowManager final : public CActWeatherRequestManager {
public:
    using CActWeatherRequestManager::CActWeatherRequestManager;
};
