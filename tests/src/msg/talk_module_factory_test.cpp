// The talk-module factory as the conversation reaches it: a person joining a talk while the karaoke game runs
// gets the karaoke room's talk module; outside the game, or with a module already there, nothing changes.
#include "src/msg/talk_module_factory.h"

#include <memory>

#include "src/entity/entity_registry.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/minigame/06Karaoke/karaoke_talk_module.h"
#include "src/motion/talk_module.h"
#include "tests/src/msg/conversation_fixture.h"

namespace {

class TalkModuleFactory : public msg_test::PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        if (HasFatalFailure()) return;
        hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
        ASSERT_NE(hact, nullptr);
    }
    void TearDown() override {
        conversation->ClearTalkParticipants();
        PeopleWorld::TearDown();
    }
    static TalkModule* ModuleOf(Human* h) { return dynamic_cast<TalkModule*>(h->FindModuleByName(kTalkModuleName)); }

    CActionHActManager* hact = nullptr;
};

TEST_F(TalkModuleFactory, APersonJoiningATalkInTheKaraokeRoomGetsTheRoomsModuleOnce) {
    Human* outside = AddPerson(0x301);
    ASSERT_NE(conversation->AddTalkParticipant(0x301), nullptr);
    // Outside the karaoke game a person gets the adventure talk module.
    EXPECT_NE(dynamic_cast<AdvTalkModule*>(ModuleOf(outside)), nullptr);

    hact->m_wholeFrame = 1;  // the karaoke game runs
    Human* singer = AddPerson(0x302);
    ASSERT_NE(conversation->AddTalkParticipant(0x302), nullptr);
    auto* module = dynamic_cast<KaraokeTalkModule*>(ModuleOf(singer));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->human, singer);
    EXPECT_EQ(module->m_owner, singer);

    // Joining again keeps the module the person has; leaving the talk takes it away.
    ASSERT_EQ(conversation->AddTalkParticipant(0x302), conversation->FindTalkParticipant(0x302));
    EXPECT_EQ(ModuleOf(singer), module);
    conversation->RemoveTalkParticipant(0x302);
    EXPECT_EQ(ModuleOf(singer), nullptr);
    conversation->RemoveTalkParticipant(0x301);
    EXPECT_EQ(ModuleOf(outside), nullptr);
    AttachTalkModule(nullptr);  // no entity: nothing to do
}

}  // namespace
