// The table's 2-D screen: request bits for its panels, banners and popups, the duel score and the course
// banner. Minimal for now: it keeps the request bits and what it was asked to show; its layouts count as
// ready at once and a banner or popup ends at its next update.
#pragma once

#include <cstdint>

namespace mng_blackjack {

class CDealer;
class CSeatRing;

// Request bits the table raises and drops.
constexpr uint32_t kHudBetting = 0x10;
constexpr uint32_t kHudDealing = 0x20;
constexpr uint32_t kHudPlayerBlackjack = 0x2000;
constexpr uint32_t kHudBanner = 0x200;
constexpr uint32_t kHudSplitBanner = 0x400;
constexpr uint32_t kHudPopup21 = 0x10000;
constexpr uint32_t kHudPopupBust = 0x20000;
constexpr uint32_t kHudSplitAces = 0x40000;
constexpr uint32_t kHudWinLosePanel = 0x80000;
constexpr uint32_t kHudDuelScore = 0x100000;
// Bits that finish by themselves.
constexpr uint32_t kHudPlaysOnce = kHudBanner | kHudSplitBanner | kHudPopup21 | kHudPopupBust;

class CBJTableHud {
public:
    void Set(uint32_t bits) { requests |= bits; }
    void Clear(uint32_t bits) { requests &= ~bits; }
    bool IsSet(uint32_t bits) const { return (requests & bits) != 0; }
    bool IsReady() const { return true; }
    void StartDuelTitle() { duelTitle = 1; }
    bool DuelTitleDone() const { return true; }
    void ShowBanner(int32_t kind) {
        bannerKind = kind;
        Set(kHudBanner);
    }
    void ShowSplitBanner(int32_t r0, int32_t r1) {
        splitResults[0] = r0;
        splitResults[1] = r1;
    }
    void ShowDuelScore(int32_t side, int32_t oldCount) {
        duelSide = side;
        duelOldCount = oldCount;
    }
    void ShowCourse(int32_t course) { courseShown = course; }
    void HideAll() {
        hiddenRequests = requests;
        requests = 0;
    }
    void RestoreAll() { requests = hiddenRequests; }
    void SetSeats(CSeatRing* s, CDealer* d) {
        seats = s;
        dealer = d;
    }
    void Update() { requests &= ~kHudPlaysOnce; }
    void Draw() { ++draws; }

    uint32_t requests = 0;
    uint32_t hiddenRequests = 0;
    int32_t duelTitle = 0;
    int32_t bannerKind = -1;
    int32_t splitResults[2] = {-1, -1};
    int32_t duelSide = 0;
    int32_t duelOldCount = 0;
    int32_t courseShown = -1;
    int32_t draws = 0;
    CSeatRing* seats = nullptr;
    CDealer* dealer = nullptr;
};

}  // namespace mng_blackjack
