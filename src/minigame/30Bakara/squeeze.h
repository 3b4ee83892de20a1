// The squeeze: the protagonist bends up the card of the side he backed.
// Minimal for now: a squeeze ends as soon as it starts; the card model and its motion come with the squeeze.
#pragma once

#include <cstdint>

namespace CardGame {
class CCard;
}

namespace mng_bakara {

class CSqueeze {
public:
    virtual ~CSqueeze() = default;
    void Begin(CardGame::CCard* c) {
        card = c;
        ++squeezes;
    }
    // True when the squeeze has ended.
    bool Update() { return true; }
    virtual void Release() {}
    CardGame::CCard* card = nullptr;
    int32_t squeezes = 0;
};

// The program-wide slot of the squeeze object; the baccarat action releases it when it is destroyed.
inline CSqueeze* g_pBakaraSqueeze = nullptr;

}  // namespace mng_bakara
