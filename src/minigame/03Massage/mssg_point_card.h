// The massage parlour's stamp card (action 179): shows the stamps earned, presses a new one when the card is
// not full, and on confirm closes, counts the stamp and lets the waiting talk go on.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;

constexpr int32_t kActionIdMssgPointCard = 179;
constexpr int32_t kMssgCardPlaces = 10;
// The named counter of the stamps earned.
constexpr int32_t kMssgStampCounter = 44;
constexpr int32_t kMssgStampTrophy = 25;

class CActionMssgPointCard final : public CActionBase {
public:
    CActionMssgPointCard(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMssgPointCard() override;

    void Update() override;

    void CreateLayout();
    void CreateListener();
    void BuildStamps();
    void Appear();
    void Close();
    void AddStamp();

    // The stamps earned (0 without a scenario state).
    static int32_t StampCount();

    int32_t m_state = 0;
    int32_t m_nextState = 1;
    CCSEObjAll* m_layout = nullptr;
    CSEObj* m_stamps[kMssgCardPlaces] = {};
    float m_stampBase[2] = {};
    int32_t m_frameCount = 0;
    CSIXAXISListener* m_listener = nullptr;

private:
    void DestroyStamps();
    CSEObj* Card() const;
    // Places stamp i over place i of the card.
    void PlaceStamp(int32_t i);
    bool Confirmed(int32_t promptKind);
};
