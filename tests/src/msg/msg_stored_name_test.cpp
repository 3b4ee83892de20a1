#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/msg/msg_play.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/msg/msg_fixture.h"

namespace {

using zelk_test::MsgEventSpec;
using zelk_test::MsgStepSpec;

class MsgStoredName : public msg_test::MsgWorld {
protected:
    void TearDown() override {
        for (int32_t i = 0; i < 3; ++i) PetNameTexts[i] = savedPets[i];
        player.talk = nullptr;
        MsgWorld::TearDown();
    }
    CMsgPlay player;
    const char* savedPets[3] = {PetNameTexts[0], PetNameTexts[1], PetNameTexts[2]};
};

// A step's stored-name events fill the parameter texts in their order: a name the player never gave shows its
// built-in default (the string table's pet name), a given name shows as given, and a name without a default
// stays empty.
TEST_F(MsgStoredName, AStepShowsTheDefaultOfANameThePlayerNeverGave) {
    PetNameTexts[0] = "Tora";
    PetNameTexts[2] = "Bebi";
    save.ResetGameData();
    std::strcpy(reinterpret_cast<char*>(save.Section(10) + 80 + 128 * 2), "Kenta");
    MsgEventSpec first, second, third;
    first.kind = second.kind = third.kind = 2;
    first.code = second.code = third.code = 18;
    first.a = 0;
    second.a = 2;
    third.a = 20;
    std::string image =
        zelk_test::write_msg_image(zelk_test::one_talk_image({MsgStepSpec{"line", -1, {first, second, third}}}));
    ASSERT_TRUE(ConvertMsgImage(image.data(), image.size(), true));
    for (int32_t i = 0; i < 3; ++i) std::strcpy(conversation->paramTexts[i], "stale");
    player.talk = reinterpret_cast<SMsgHeader*>(image.data())->Message(0)->Talk(0);
    player.stepIndex = 0;
    player.windowStyle = 2;
    ASSERT_EQ(player.SetUpStep(), 1);
    EXPECT_STREQ(conversation->paramTexts[0], "Tora") << "name 0 was never given: its default";
    EXPECT_STREQ(conversation->paramTexts[1], "Kenta") << "name 2 as the player gave it";
    EXPECT_STREQ(conversation->paramTexts[2], "") << "name 20 has no default";
}

}  // namespace
