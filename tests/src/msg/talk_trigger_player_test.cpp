// The talk trigger with the game's own player fighter: what he is doing decides how far a street encounter
// notices him.
#include <string>
#include <vector>

#include "src/action/action_random_encount.h"
#include "src/fighter/fighter_input.h"
#include "src/fighter/fighter_records.h"
#include "src/mission/mission_flags.h"
#include "src/fighter/player.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_popup.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/wanderer_talk_db.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/fighter_slots.h"

namespace {

constexpr uint32_t kMember = 0x101;

class PlayerTalkTrigger : public msg_test::ConversationAction {
protected:
    void TearDown() override {
        conversation->EndTalk();
        slots.Reset();
        delete player;
        // The player's set-up installs his state query for good; the next test finds the one it started with.
        SetPlayerTalkStateQuery(savedQuery);
        MissionAttributeStandIn = savedAttributes;
        ConversationAction::TearDown();
    }
    const PlayerTalkStateQuery savedQuery = s_playerTalkStateQuery;
    const uint32_t savedAttributes = MissionAttributeStandIn;
    zelk_test::TestFighterSlots slots;
    Hodan* player = nullptr;
};

// One frame of the player's own state machine (it enters the neutral state, then moves in it): the stick pushed
// this far, these buttons.
void Move(Fighter& f, float stick, uint16_t buttons = 0) {
    f.inputRecord = FighterInputRecord{};
    f.inputRecord.stickMagnitude = stick;
    f.inputRecord.held = buttons;
    f.inputRecord.pressed = buttons;
    f.UpdateStateChange();
}

// A street-encounter member 1.5 m away whose encounter talk (slot 2, a balloon) reaches 2 m at full range: at
// half range it misses him. The player walks, runs and dashes by the stick as he does in the street.
TEST_F(PlayerTalkTrigger, AStreetEncounterNoticesTheRealPlayerFromFullRangeOnlyWhileHeRunsOrDashes) {
    MissionAttributeStandIn = 1u << 31;  // free roam: the dash button counts
    zelk_test::MsgImageSpec image = Talks(1);
    zelk_test::MsgTalkSpec& encounter = image.messages[0].talks[0];
    encounter.fields[0] = 1;  // an encounter talk
    encounter.fields[8] = 1;  // started by its area: slot 2
    encounter.number10 = 8;   // 2 m
    std::vector<zelk_test::PlacementRecordSpec> records(1);
    records[0].id = kMember;
    records[0].hasImage = true;
    records[0].image = image;
    WritePlacement(records);
    AddPerson(kMember)->SetPositionRaw({0.0f, 0.0f, 1.5f, 1.0f});
    BringUp();
    WriteScript(kMember, zelk_test::write_msg_image(image));
    WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, kMember);
    ASSERT_NE(e, nullptr);
    conversation->talkDb->Move(e, 12);
    e->modeAndKind |= 0x80;  // a random-encounter member
    ASSERT_NE(e->SlotTalk(2), nullptr);

    player = new Hodan();
    player->OnSetup();
    slots.SetPlayer(player);
    player->SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
    struct Case {
        const char* name;
        float stick;
        uint16_t buttons;
        int32_t frames;  // frames of that input before the scan
        int32_t timed;   // the state time that grows, -1 none
        bool notices;    // his encounter talk shows its balloon over the member
    };
    const Case cases[] = {
        {"standing", 0.0f, 0, 1, -1, false},
        {"walking", 0.5f, 0, 2, 0, false},
        {"running", 1.0f, 0, 20, 1, true},
        {"dashing", 1.0f, kCmdBitGuard, 1, 2, true},
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < c.frames; ++i) Move(*player, c.stick, c.buttons);
        TalkTriggerScan(*conversation, 1);
        bool balloon = false;
        for (const auto& slot : conversation->popupSlots)
            if (slot.popup != nullptr && slot.popup->request.speakerId == int32_t(kMember)) balloon = true;
        EXPECT_EQ(balloon, c.notices) << c.name;
        for (int32_t n = 0; n < 3; ++n)
            EXPECT_EQ(conversation->playerStateTimes[n] > 0.0f, n == c.timed) << c.name << " state " << n;
        conversation->CloseAllPopups();
    }
}

// A talk that asks for a badly hurt player (condition type 4) is chosen while his health is at most 19 per cent
// of its maximum, whatever amount the condition carries.
TEST_F(PlayerTalkTrigger, ATalkForABadlyHurtPlayerIsChosenByHisHealth) {
    zelk_test::MsgImageSpec image = Talks(1);
    // Condition 25: the amount 5.0 (a float, +4) and the type 4 (+8).
    image.messages[0].talks[0].attrs = {{25, {0x40, 0xA0, 0x00, 0x00, 0x00, 0x04, 0, 0}}};
    const std::string bytes = zelk_test::write_msg_image(image);
    std::vector<uint8_t> converted(bytes.begin(), bytes.end());
    ASSERT_TRUE(ConvertMsgImage(converted.data(), converted.size(), true));
    WandererTalkEntry entry;
    entry.image = reinterpret_cast<SMsgHeader*>(converted.data());

    player = new Hodan();
    player->OnSetup();
    slots.SetPlayer(player);
    ASSERT_NE(player->status, nullptr);
    player->status->maxHp = 1000;
    struct Case {
        int32_t health;
        bool chosen;
    };
    const Case cases[] = {{1000, false}, {200, false}, {190, true}, {1, true}};
    for (const Case& c : cases) {
        player->status->hp = player->status->maxHp;
        player->AddHealth(c.health - player->status->maxHp);
        EXPECT_EQ(ChooseEntryTalks(*conversation, &entry), c.chosen) << c.health;
    }
}

}  // namespace
