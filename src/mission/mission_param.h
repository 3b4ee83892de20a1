// The switch record: the outgoing and the incoming descriptor of a mission switch and the change flags
// computed from them, which decide how much of the world the start sequence rebuilds.
#pragma once

#include <cstdint>

#include "src/mission/mission_desc.h"

// Change flags.
constexpr uint32_t kChangeWorld = 0x80000000u;        // stage, time of day or weather
constexpr uint32_t kChangeRebuild = 0x44000000u;      // the world is rebuilt (two bits, always together)
constexpr uint32_t kChangeRebuildHigh = 0x40000000u;
constexpr uint32_t kChangeRebuildLow = 0x04000000u;
constexpr uint32_t kChangeTimeOfDay = 0x20000000u;
constexpr uint32_t kChangePlayerModel = 0x10000000u;
constexpr uint32_t kChangeAttributes = 0x08000000u;
constexpr uint32_t kChangeType = 0x02000000u;
constexpr uint32_t kChangeSameEvent = 0x01000000u;
constexpr uint32_t kChangePendingModel = 0x00800000u;
constexpr uint32_t kChangeProtagonist = 0x00400000u;
constexpr uint32_t kChangeWeather = 0x00200000u;
constexpr uint32_t kChangeSwitch = 0x00100000u;

class IMissionParam {
public:
    virtual ~IMissionParam() = default;
    virtual bool TestChange(uint32_t mask) const = 0;
    virtual void Apply(SMissionDesc* desc) = 0;
    virtual const SMissionDesc* GetDesc(int32_t index) const = 0;
    virtual void Commit() = 0;
    virtual void AddChange(uint32_t bits) = 0;
};

class CMissionParam final : public IMissionParam {
public:
    CMissionParam();
    bool TestChange(uint32_t mask) const override { return (m_changes & mask) != 0; }
    // The switch comparison: takes d as the incoming descriptor and computes the change flags.
    void Apply(SMissionDesc* desc) override;
    const SMissionDesc* GetDesc(int32_t index) const override {
        return index == 0 ? &m_outgoing : index == 1 ? &m_incoming : nullptr;
    }
    void Commit() override {
        m_changes = 0;
        m_outgoing = m_incoming;
    }
    void AddChange(uint32_t bits) override { m_changes |= bits; }

    SMissionDesc m_outgoing;
    SMissionDesc m_incoming;
    uint32_t m_changes = 0;
};

class CMission;
// The switch record of the mission's manager (null without one).
CMissionParam* GetMissionParam(const CMission* mission);
