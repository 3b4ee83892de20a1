// A character preload list: the part draw objects it started loading for a set of named characters (their
// face, hair or whole model and their numbered accessory parts), and whether all of them have loaded.
#pragma once

#include <cstdint>
#include <cstring>

namespace human_draw {
class CDrawObjectBase;
}

class CHumanPreload {
public:
    static constexpr uint32_t kCapacity = 64;  // names kept in the request log
    CHumanPreload() = default;
    CHumanPreload(const CHumanPreload&) = delete;
    CHumanPreload& operator=(const CHumanPreload&) = delete;
    virtual ~CHumanPreload();

    // Adds a character by name key: every member of a human list (a member that is itself a list only
    // picks one of its own members), else the named character.
    static void AddByName(CHumanPreload* list, const uint8_t key[32]);
    // 1 when every draw object has loaded (or there is none).
    int32_t IsReady();
    void Clear();
    uint32_t ObjectCount() const { return objectCount; }
    human_draw::CDrawObjectBase* ObjectAt(uint32_t i) const { return i < objectCount ? objects[i] : nullptr; }

    // The names requested, in order (a log for callers; a full log keeps the first ones).
    uint8_t keys[kCapacity][32] = {};
    uint32_t count = 0;
    // The load mode the parts start with (2: bare interfaces filled by their owner).
    int32_t loadMode = 0;

private:
    void AddOne(const uint8_t key[32]);
    void PreloadPart(const uint8_t key[32], int32_t kind, int32_t variant);

    human_draw::CDrawObjectBase** objects = nullptr;
    uint32_t objectCount = 0;
    uint32_t objectCapacity = 0;
    uint8_t ready = 1;
};

// The member a list name last chose when it was preloaded as a member of another list (null when none).
const uint8_t* LastChosenPreloadMember();
