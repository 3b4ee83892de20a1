// The crane-game machine (part type "Klimbo"): draws nothing and reads nothing from its record; it starts
// the crane-game action when it is made and ends that action with the part.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/otl/trackable.h"
#include "src/stage_parts/stage_parts.h"

class CActionBase;

constexpr int32_t kCraneGameParentId = 1;

class CStagePartsKlimbo : public CStageParts {
public:
    CStagePartsKlimbo();
    ~CStagePartsKlimbo() override;
    CStagePartsKlimbo(const CStagePartsKlimbo&) = delete;
    CStagePartsKlimbo& operator=(const CStagePartsKlimbo&) = delete;

    // The game this part made while it lives, else null.
    CActionBase* GetCraneAction() const { return m_action.get(); }

private:
    // A weak link: it reads null once the game is destroyed elsewhere, so a later crane game made at the same
    // address is never taken for this part's own.
    otl::weak_ref<CActionMini14Klimbo> m_action;
};
