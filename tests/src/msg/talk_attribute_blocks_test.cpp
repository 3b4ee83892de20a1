// The talk choice over a talk whose attribute list groups its tests: a negated block refuses the talk when all
// of its tests hold, and a group of alternatives is satisfied by the first alternative whose tests all hold.
#include <string>
#include <vector>

#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/msg/wanderer_talk_db.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/msg_script_writer.h"

namespace {

using msg_test::ConversationAction;

// Story flag (1, 1) is clear: a test that asks for it clear holds, one that asks for it set fails.
const zelk_test::MsgAttrSpec kHolds{3, {0, 1, 0, 1, 0, 0, 0, 0}};
const zelk_test::MsgAttrSpec kFails{3, {0, 1, 0, 1, 0, 0, 0, 1}};
// The grouping records: code 0 (negated block) and code 1 (alternatives) with their value.
zelk_test::MsgAttrSpec Not(uint8_t value) { return {0, {0, 0, 0, value, 0, 0, 0, 0}}; }
zelk_test::MsgAttrSpec Alt(uint8_t value) { return {1, {0, 0, 0, value, 0, 0, 0, 0}}; }

TEST_F(ConversationAction, GroupedAttributeTestsDecideWhetherATalkIsChosen) {
    ASSERT_EQ(CScenarioState::TestFlag(1, 1, 0), 1);
    const auto H = kHolds, F = kFails;
    struct Case {
        const char* name;
        std::vector<zelk_test::MsgAttrSpec> attrs;
        bool chosen;
    };
    const Case cases[] = {
        {"plain tests holding", {H, H}, true},
        {"a plain test failing", {H, F}, false},
        {"a negated block whose tests all hold", {Not(0), H, H, Not(1)}, false},
        {"a negated block with a failing test", {Not(0), H, F, Not(1)}, true},
        {"the test after a failed negated block holds", {Not(0), F, Not(1), H}, true},
        {"the test after a failed negated block fails", {Not(0), F, Not(1), F}, false},
        {"the block's end met outside a block", {H, Not(1), H}, false},
        {"the first alternative holds", {Alt(0), H, Alt(1), F, Alt(2)}, true},
        {"the first alternative holds, the test after the group fails", {Alt(0), H, Alt(1), F, Alt(2), F}, false},
        {"the first alternative holds, the test after the group holds", {Alt(0), H, Alt(1), F, Alt(2), H}, true},
        {"only the last alternative holds", {Alt(0), F, Alt(1), F, H, Alt(1), H, Alt(2)}, true},
        {"the last alternative holds, the test after the group fails", {Alt(0), F, Alt(1), H, Alt(2), F}, false},
        {"no alternative holds", {Alt(0), F, Alt(1), H, F, Alt(2)}, false},
        {"a negated block failing with no closing record", {Not(0), H, F}, true},
        {"an alternative holding with no closing record", {Alt(0), H, Alt(1), F}, true},
    };
    for (const Case& c : cases) {
        zelk_test::MsgImageSpec image = Talks(1);
        image.messages[0].talks[0].attrs = c.attrs;
        std::vector<uint8_t> bytes;
        WandererTalkEntry entry;
        entry.image = Converted(image, bytes);
        ASSERT_NE(entry.image, nullptr) << c.name;
        EXPECT_EQ(ChooseEntryTalks(*conversation, &entry), c.chosen) << c.name;
        EXPECT_EQ(entry.talkSlots[0] != kTalkNoSlot, c.chosen) << c.name;
    }
}

}  // namespace
