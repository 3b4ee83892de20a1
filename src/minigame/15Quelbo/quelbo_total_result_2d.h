// The total result after the match: the three round outcomes one after another, then the win and loss marks.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"

namespace mng_quelbo {

class CBackground2D;
class CTennaiVs2D;

class CTotalResult2D : public CQuelbo2DBase {
public:
    static constexpr const char* kProject = "q2_tennai_total_result";
    CTotalResult2D();
    ~CTotalResult2D() override;
    CTotalResult2D(const CTotalResult2D&) = delete;
    CTotalResult2D& operator=(const CTotalResult2D&) = delete;

    bool IsReady() override;
    void SetRoundOutcome(int32_t round, int32_t outcome);
    void Start();
    void Update();

    void Step1Open();
    void Step2Reveal();
    void Step3Marks();

    CSEObj* Obj(int32_t i) const;
    CStepMachine<CTotalResult2D> Steps;
    int32_t RevealCounter = 0;
    CCSEObjAll* Layout = nullptr;
    CTennaiVs2D* Versus = nullptr;
    CBackground2D* Background = nullptr;
    CSEObj* Marks[3] = {};
    int32_t Outcomes[3] = {3, 3, 3};
    int32_t Winner = 2;  // the match winner the marks were shown for (0, 1, 2 a draw)
    bool Started = false;
};

}  // namespace mng_quelbo
