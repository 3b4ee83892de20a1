// The talk-prompt button: the prompt of an offered talk, the ringing call's prompt, and nothing while the
// button action shows a prompt of its own.
#include <gtest/gtest.h>

#include <vector>

#include "src/cse/sprite.h"
#include "src/hud/press_notice.h"
#include "src/msg/msg_play_tel.h"
#include "tests/src/msg/msg_fixture.h"

namespace {

using zelk_test::MsgStepSpec;

class TalkPromptTest : public msg_test::MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        button = dynamic_cast<CActionButton*>(CreateAction(kButtonActionId, nullptr));
        ASSERT_NE(button, nullptr);
        // Drops whatever was submitted during setup, as the list of commands outlives a single
        // call.
        ClearSubmittedSpriteCommands();
    }
    void TearDown() override {
        ClearSubmittedSpriteCommands();
        MsgWorld::TearDown();
    }
    // The first word of every command the frame's prompt refresh submits.
    std::vector<int32_t> Prompts() {
        // Clearing first means the result holds only what this one refresh submits. An empty
        // result then says that no prompt was shown in it.
        ClearSubmittedSpriteCommands();
        conversation->UpdateTalkPrompt();
        std::vector<int32_t> shown;
        for (const SpriteCommandRecord& c : GetSubmittedSpriteCommands()) shown.push_back(c.words[0]);
        return shown;
    }
    CActionButton* button = nullptr;
};

TEST_F(TalkPromptTest, AnOfferedTalkShowsItsPromptAndARingingCallThePhonePrompt) {
    EXPECT_TRUE(Prompts().empty()) << "nothing offered";
    conversation->promptIndex = 2;
    // Index 2 comes out as command word 3.
    EXPECT_EQ(Prompts(), std::vector<int32_t>{3});
    button->ShowActionButton(1, 4);
    EXPECT_TRUE(Prompts().empty()) << "the button action shows its own prompt";
    // The offer is still set from above, so the button's own prompt has to go before the phone
    // cases, or it would account for their empty results.
    button->ShowActionButton(0, 0);

    WriteScript(0x500, zelk_test::write_msg_image(zelk_test::one_talk_image({MsgStepSpec{"hello", -1, {}}})));
    const uint8_t payload[8] = {3, 0, 1, 0};
    auto* call = new CMsgPlayTel(0x500, 0, payload);
    conversation->talkPlayer = call;
    conversation->talkKind = kTalkKindPhone;
    EXPECT_TRUE(Prompts().empty()) << "a talk runs: the offer is not shown, and the phone does not ring yet";
    call->ringStarted = 1;
    EXPECT_EQ(Prompts(), std::vector<int32_t>{4});
    // ringStarted stays 1, so the prompt disappears because of ringOver alone.
    call->ringOver = 1;
    EXPECT_TRUE(Prompts().empty()) << "answered";
    // The conversation lets go of the call before the test deletes it, so teardown finds no
    // pointer to a freed object.
    conversation->talkPlayer = nullptr;
    conversation->talkKind = kTalkKindNone;
    delete call;
}

}  // namespace
