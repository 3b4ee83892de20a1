// InterestGroup: a placed entity that interests may name as their group; it lists up to 16 of them.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class Interest;

constexpr int32_t kInterestGroupCapacity = 16;

class InterestGroup : public Entity {
public:
    InterestGroup() = default;
    virtual void ExtraHook() {}

    // Appends the interest; a full group refuses it (false). The member count rises either way.
    bool AddInterest(Interest* interest);
    // Removes the first entry equal to the interest; the member count falls, not below 0.
    void RemoveInterest(Interest* interest);
    Interest* GetInterest(int32_t n) const { return n >= 0 && n < m_count ? m_interests[n] : nullptr; }
    int32_t GetCount() const { return m_count; }
    int32_t MemberCount() const { return m_memberCount; }

private:
    Interest* m_interests[kInterestGroupCapacity] = {};
    int32_t m_count = 0;
    int32_t m_memberCount = 0;
};
