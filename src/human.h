// Humans and their draws, and the list of every live human in creation order.
// Minimal for now: humans hold a draw state and a position; their draw steps do nothing.
#pragma once

#include <cstdint>

class CCameraBase;

class CHumanDraw {
public:
    static constexpr int32_t kReady = 3;
    static void BeginLoadSelection() {}
    static void OfferForLoad(CHumanDraw* /*draw*/, float /*squaredDistance*/) {}
    static void LoadSelected() {}
    int32_t m_state = 0;
};

class Human {
public:
    void PrepareDraw(CCameraBase* /*camera*/, uint32_t /*viewFlags*/) {}
    void UpdateHeldObjects() {}
    void SubmitDraw() {}
    void GetRootPosition(float* out) const {
        for (int i = 0; i < 4; ++i) out[i] = m_position[i];
    }
    CHumanDraw* GetDraw() { return &m_draw; }

    Human* m_prevLive = nullptr;
    Human* m_nextLive = nullptr;
    CHumanDraw m_draw;
    float m_position[4] = {};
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
