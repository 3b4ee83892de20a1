// The whose-turn text of the multiple answers: one text object per contestant, spoken in the one-player game.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"

class CCSEObjAll;
class CSEObj;

namespace mng_quelbo {

constexpr const char* kTextIndicationProject = "q2_quiz_textindication";

class CTextIndication2D : public CQuelbo2DBase {
public:
    CTextIndication2D();
    ~CTextIndication2D() override;
    CTextIndication2D(const CTextIndication2D&) = delete;
    CTextIndication2D& operator=(const CTextIndication2D&) = delete;

    bool IsReady() override;
    void ShowTurn(int32_t contestant);
    void HideTurn();

    CCSEObjAll* Layout = nullptr;
    CSEObj* ShownObject = nullptr;
    uint8_t IsReadyFlag = 0;
};

}  // namespace mng_quelbo
