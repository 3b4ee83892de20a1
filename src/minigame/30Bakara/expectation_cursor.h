// The 3-D marker on the table cloth that shows which betting area the side choice points at (Tie, Banker,
// Player), blinking, with a preview stack of chips worth 100 on that area.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_object.h"

namespace mng_bakara {

struct ChipStackRecord;

constexpr int32_t kCursorNone = 3;
constexpr int32_t kCursorBlinkPeriod = 30;
constexpr int32_t kCursorPreviewValue = 100;

class CExpectationCursor {
public:
    CExpectationCursor() = default;
    virtual ~CExpectationCursor() { Release(); }
    CExpectationCursor(const CExpectationCursor&) = delete;
    CExpectationCursor& operator=(const CExpectationCursor&) = delete;

    // Makes the three markers on their stage meshes, named and registered, placed on their areas.
    void Setup();
    void Show(int32_t side);
    void Update();
    void Reset();
    void Release();

    // The marker of a side (0 Tie, 1 Banker, 2 Player); null for any other.
    CGeometryObject* Marker(int32_t side) const { return side >= 0 && side < 3 ? markers[side] : nullptr; }
    int32_t GetSide() const { return side; }

    CGeometryObject* markers[3] = {};
    int32_t blinkCounter = 0;
    int32_t blinkPeriod = kCursorBlinkPeriod;
    int32_t side = kCursorNone;
    // The preview stack's record: the chip pool's, not the cursor's own.
    ChipStackRecord* chips = nullptr;
};

}  // namespace mng_bakara
