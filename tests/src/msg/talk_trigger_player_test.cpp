// The talk trigger with the game's own player fighter: what he is doing decides how far a street encounter
// notices him.
#include <string>
#include <vector>

#include "src/action/action_random_encount.h"
#include "src/fighter/fighter_records.h"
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
        ConversationAction::TearDown();
    }
    zelk_test::TestFighterSlots slots;
    Hodan* player = nullptr;
};

// A street-encounter member 1.5 m away whose encounter talk (slot 2, a balloon) reaches 2 m at full range: at
// half range it misses him.
TEST_F(PlayerTalkTrigger, AStreetEncounterNoticesTheRealPlayerFromFullRangeOnlyWhileHeRunsOrAttacks) {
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
        int32_t state;
        bool notices;  // his encounter talk shows its balloon over the member
    };
    const Case cases[] = {
        {"standing", kStateNeutral, false},
        {"running", kStateRun, true},
        {"attacking", kStateAttack, true},
        {"knocked down", kStateDown, false},
    };
    for (const Case& c : cases) {
        player->state = c.state;
        TalkTriggerScan(*conversation, 1);
        bool balloon = false;
        for (const auto& slot : conversation->popupSlots)
            if (slot.popup != nullptr && slot.popup->request.speakerId == int32_t(kMember)) balloon = true;
        EXPECT_EQ(balloon, c.notices) << c.name;
        conversation->CloseAllPopups();
    }
    // The state times the talk conditions read follow the player too: one frame running.
    player->state = kStateRun;
    TalkTriggerScan(*conversation, 1);
    conversation->CloseAllPopups();
    EXPECT_GT(conversation->playerStateTimes[1], 0.0f);
    EXPECT_FLOAT_EQ(conversation->playerStateTimes[0], 0.0f);
}

}  // namespace
