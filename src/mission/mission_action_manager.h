// The mission action manager: actions that successive missions share by id, with reference counts, so that
// an action requested by the outgoing mission and again by the incoming one survives the switch.
#pragma once

#include <cstdint>

class CActionBase;

class CMissionActionManager {
public:
    static constexpr uint8_t kDefaultCount = 128;
    static constexpr uint8_t kNone = 255;

    struct Record {
        int32_t actionId;
        CActionBase* action;  // not owned: the action manager owns actions
        int32_t refs;
        int32_t retained;
        uint32_t serial;  // the action's own number: another made later at its address is not it
    };

    explicit CMissionActionManager(uint8_t count = kDefaultCount);
    virtual ~CMissionActionManager();
    CMissionActionManager(const CMissionActionManager&) = delete;
    CMissionActionManager& operator=(const CMissionActionManager&) = delete;

    void Retain(int32_t id);
    void Request(int32_t id, int32_t parentId);
    void Release(int32_t id);
    // The live record of an id, or kNone.
    uint8_t FindLive(int32_t id) const;
    uint8_t FindFree() const;
    const Record* GetRecord(uint8_t n) const { return n < m_count ? &m_records[n] : nullptr; }
    uint8_t Count() const { return m_count; }

private:
    // Empties the records of an id that no longer finds an action.
    void FreeEnded(int32_t id);

    Record* m_records = nullptr;
    uint8_t m_count = 0;
};
