// Humans and their draws, and the list of every live human in creation order.
// Minimal for now: humans are entities with a draw state and a character name; their draw steps do nothing.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class CCameraBase;

class CHumanDraw {
public:
    static constexpr int32_t kReady = 3;
    static void BeginLoadSelection() {}
    static void OfferForLoad(CHumanDraw* /*draw*/, float /*squaredDistance*/) {}
    static void LoadSelected() {}
    int32_t m_state = 0;
};

// A human is an entity of the registry's active list (flag bit 30 from its constructor).
class Human : public Entity {
public:
    Human() { m_flags |= kEntityFlagActive; }

    // Takes the human out of the spatial tree, recomputes its grid-cell key from its position and
    // puts it back in.
    static void UpdateSpatialKey(Entity* entity);

    void PrepareDraw(CCameraBase* /*camera*/, uint32_t /*viewFlags*/) {}
    void UpdateHeldObjects() {}
    void SubmitDraw() {}
    void GetRootPosition(float* out) const {
        out[0] = m_position.x;
        out[1] = m_position.y;
        out[2] = m_position.z;
        out[3] = m_position.w;
    }
    CHumanDraw* GetDraw() { return &m_draw; }

    Human* m_prevLive = nullptr;
    Human* m_nextLive = nullptr;
    CHumanDraw m_draw;
    // The character record's name: 30 bytes that need not be zero-terminated.
    char m_charaName[30] = {};
};

// Every human, appended by its constructor and removed by its destructor.
struct LiveHumanListType {
    Human* first;
    Human* last;
    uint32_t count;
};
inline LiveHumanListType LiveHumanList = {nullptr, nullptr, 0};

// Set by the human model loading when the scene must wait for every human, not only the first eight.
inline uint8_t HumanStrictReadiness = 0;

inline void ResetHumanRenderPassFlags() {}
