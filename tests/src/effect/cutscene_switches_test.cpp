// The cut-scene's program-wide switches and the entity pass's full-detail byte: a unit that uses both
// headers sees one byte, which the cut-scene's stop clears with the other switches.
#include <gtest/gtest.h>

#include "src/effect/cutscene_switches.h"
#include "src/entity/entity_detail_flag.h"

namespace {

TEST(CutsceneSwitches, TheFullDetailSwitchIsTheByteTheEntityPassReads) {
    const uint8_t* fromSwitches = &EntityDetailFlag;  // named through both headers
    EntityDetailFlag = 1;
    StageShadowOffSwitch = 1;
    EXPECT_EQ(*fromSwitches, 1);
    EntityDetailFlag = 0;
    StageShadowOffSwitch = 0;
    EXPECT_EQ(*fromSwitches, 0);
}

}  // namespace
