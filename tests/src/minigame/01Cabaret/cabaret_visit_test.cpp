/*
 * Drives club visits one step at a time and checks what they leave in the bill, the purse, the
 * hostess's saved record and the named flags. The fixture installs fresh save data and resets the
 * shared globals, and a helper creates the manager action and has it pick a flagged hostess. A
 * test then writes the manager's state by hand (scene, choice, phase, cameras), calls a single
 * step such as choosing the talk, deciding the next scene or running a phase, and reads the
 * result. Script behaviour is reached through the numbered sub-commands of CabaretCommand. Steps
 * follow the visit's order: the talk of a scene is chosen before the next scene is decided, and
 * the leaving step writes the records.
 */
#include "src/minigame/01Cabaret/cabaret_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/input_device_manager.h"
#include "src/item_inventory.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/minigame/01Cabaret/club_gaze.h"
#include "src/minigame/01Cabaret/club_gaze_hits.h"
#include "src/minigame/01Cabaret/club_presentation.h"
#include "src/minigame/01Cabaret/mini01_cabaret.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_camera.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_event.h"
#include "src/msg/msg_play_script.h"
#include "src/msg/talk_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/wanderer/random15.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/hostess_record_writer.h"

namespace {

// The fixture runs this both before and after a test, each time while the test's own save data is
// installed, so a story or club flag raised by one test cannot pick a hostess or a free visit in
// the next.
void ClearNamedFlags() {
    for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
}

// Every global that SetUp saves is put back by TearDown. The bill is different: it is zeroed at
// the start of a test and not restored, so a test outside this fixture must not count on its
// contents.
class CabaretVisit : public ActionManagerTest {
protected:
    // The old values are copied before anything is overwritten, and the new save data is installed
    // before the flags, bill and money are set, so those resets work on the test's data.
    void SetUp() override {
        ActionManagerTest::SetUp();
        savedData = g_pSaveData;
        savedProtagonist = ProtagonistStandIn;
        savedRandom = g_Random15State;
        savedFade = g_ScreenFade;
        // Each visit starts under a clear screen, whatever fade an earlier test left behind.
        ScreenFadeReset();
        data = std::make_unique<CSaveData>();
        // Gives the records their starting values, such as the affection maximum of 40 and the
        // costume 0xFF that later tests rely on.
        data->ResetGameData();
        g_pSaveData = data.get();
        ProtagonistStandIn = 0;
        ClearNamedFlags();
        g_CabaretVisitBill = CabaretVisitBill{};
        GetTalkMenuChoices().Clear();
        // A round purse keeps the expected sums readable: an ordinary nominated entry leaves
        // 100000 - 8400 - 3150 - 3150 = 85300.
        SetMoney(100000);
    }
    // The base teardown comes first, while g_pSaveData still points at the test's data, because
    // tests often end with their manager alive and its end may still need that data. The pointer
    // is moved back before the data member itself is freed with the fixture.
    void TearDown() override {
        ActionManagerTest::TearDown();
        ClearNamedFlags();
        GetTalkMenuChoices().Clear();
        g_pSaveData = savedData;
        ProtagonistStandIn = savedProtagonist;
        g_Random15State = savedRandom;
        g_ScreenFade = savedFade;
    }
    void SetMoney(int32_t v) { data->SetCounterFor(0, v, 4); }
    int32_t Money() const { return data->GetCounter(0); }
    // The returned object is a view onto the bytes in the save data, not a snapshot: a record
    // fetched once shows what the manager writes later, as the affection cap test relies on.
    HostessSaveRecord Record(int32_t h) { return HostessSaveRecord(GetHostessRecordBytes(h)); }
    // A manager in club 0 with hostess h chosen the way the visit chooses her.
    CActCabaretManager* Visit(int32_t h, int32_t club = 0) {
        // The club is written after the action has been created, so work done during creation does
        // not see the club passed here, while the choice of hostess below does.
        auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
        EXPECT_NE(m, nullptr);
        m->param.club = club;
        // A negative h leaves the choice to the test, which is needed for free visits, for a
        // hostess who comes along by herself and for tests that need none.
        if (h >= 0) {
            // The flag stays up after the manager is destroyed. A test that visits again with
            // another hostess, or repeats the visit, has to lower it first.
            SetHostessStory(h, kStoryCurrent, 1);
            m->SelectCurrentHostess();
        }
        return m;
    }
    // Fills the menu result as if the player had picked these items. The choices are cleared
    // first, so a total price or first chosen item has to be set after this call.
    void Choose(std::initializer_list<uint16_t> items) {
        TalkMenuChoices& c = GetTalkMenuChoices();
        c.Clear();
        for (uint16_t i : items) c.items[c.count++] = i;
    }

    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    int32_t savedProtagonist = 0;
    uint32_t savedRandom = 0;
    ScreenFadeState savedFade{};
};

}  // namespace

// Without the discount the entry costs 8400 + 3150 + 3150 = 14700 and leaves 85300. With it the
// set falls to 7400, the entry to 13700, and 86300 is left.
TEST_F(CabaretVisit, NominatedEntryBillsSetServiceAndNominationAndTheDiscountTakesATicket) {
    struct Case {
        bool discount;
        int32_t set;
    };
    for (const Case& c : {Case{false, 8400}, Case{true, 7400}}) {
        SCOPED_TRACE(c.discount);
        g_CabaretVisitBill = CabaretVisitBill{};
        // The running money is a second tally kept beside the purse. It starts equal here so that
        // both can be compared with the same sum after the entry is charged.
        g_CabaretVisitBill.runningMoney = 100000;
        SetMoney(100000);
        CScenarioState::SetNamedFlag(kClubFlagDiscount, c.discount ? 1 : 0);
        // Two tickets are handed out, so taking one (1 left) can be told apart from taking none (2
        // left) and from taking the whole stack.
        ASSERT_NE(AddInventoryItem(0, 0, kClubDiscountTicket, 0xFFFF, 0xFFFF, 2, 4), nullptr);
        CActCabaretManager* m = Visit(0);
        EXPECT_EQ(g_CabaretVisitBill.setCharge, c.set);
        EXPECT_EQ(g_CabaretVisitBill.serviceCharge, 3150);
        EXPECT_EQ(g_CabaretVisitBill.nominationFee, 3150);
        EXPECT_EQ(Money(), 100000 - c.set - 6300);
        EXPECT_EQ(g_CabaretVisitBill.runningMoney, 100000 - c.set - 6300);
        EXPECT_NE(m->flags & kCabaretSeated, 0u);
        // The count and the total go into the saved record here, on leaving. The total is the
        // entry alone, 14700 or 13700, because nothing was ordered.
        m->RecordVisitOnLeave();
        EXPECT_EQ(CountItemInList(0, kClubDiscountTicket), c.discount ? 1 : 2);
        EXPECT_EQ(Record(0).VisitCount(), 1u);
        EXPECT_EQ(Record(0).TotalSpent(), uint32_t(c.set + 6300));
        m->DestroyNow();
        // The second pass repeats the visit with the same hostess, so her count, her total, the
        // leftover tickets and her current flag must all be undone, or it would start from the
        // first pass's figures.
        Record(0).SetVisitCount(0);
        Record(0).SetTotalSpent(0);
        RemoveInventoryItem(FindInventoryItem(0, kClubDiscountTicket, 4), 1, 0);
        SetHostessStory(0, kStoryCurrent, 0);
    }
}

TEST_F(CabaretVisit, FreeVisitBillsNoNominationAndItsEndCountsNoVisit) {
    CScenarioState::SetNamedFlag(kClubFlagFreeVisit, 1);
    // No hostess is flagged as current: on a free visit the cast comes from sub-command 18 below,
    // by club and protagonist.
    CActCabaretManager* m = Visit(-1, 2);
    CabaretCommand(18, 0, 0, 0, 0);
    EXPECT_EQ(m->freeCast[0], 9);
    EXPECT_EQ(m->freeCast[1], 7);
    EXPECT_EQ(m->param.currentHostess, 9);
    EXPECT_EQ(m->param.helpHostess, 7);
    // Hostess 7 has no raised counterpart yet: her substitute ids stand in and her costume flag is up.
    EXPECT_EQ(m->freeSubstitute[1], 1);
    EXPECT_EQ(m->param.castA[7], 0x6C0273);
    EXPECT_EQ(CScenarioState::TestNamedFlag(857, 1), 1);
    EXPECT_EQ(g_CabaretVisitBill.nominationFee, 0);
    EXPECT_EQ(g_CabaretVisitBill.serviceCharge, 1000);
    EXPECT_EQ(m->meterGain, 200);
    // Both leaving steps are run by hand, the record step before the story step. Between them they
    // must add nothing to hostess 9's record and must lower the free visit flag and the costume
    // flag 857, which would otherwise carry over into the next visit.
    m->RecordVisitOnLeave();
    m->UpdateStoryOnLeave();
    EXPECT_EQ(Record(9).VisitCount(), 0u);
    EXPECT_EQ(Record(9).TotalSpent(), 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kClubFlagFreeVisit, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(857, 1), 0);
}

// Hostess 0's saved visit count is still 0, which is what makes this a first visit. The returning
// player's test differs by setting the count to 2.
TEST_F(CabaretVisit, FirstVisitSkipsToDrinksAndEndsAfterTheThirdNormalTalk) {
    CActCabaretManager* m = Visit(0);
    m->currentScene = kSceneGreeting;
    m->ChooseSceneTalk();
    EXPECT_EQ(m->talkNumber, 32);
    m->currentScene = kSceneSitGreeting;
    m->ChooseSceneTalk();
    EXPECT_EQ(m->talkNumber, 41);
    EXPECT_FALSE(m->DecideNextScene());
    EXPECT_EQ(m->nextScene, kSceneDrinkOrder);
    // The scene setting loops back to itself, so the end talk on the third pass can only come from
    // the talk counter reaching 3 and not from the scene table.
    m->param.scenes[kSceneNormalTalk].nextScene = kSceneNormalTalk;
    m->flags |= kCabaretOrderB | kCabaretOrderC;  // her own orders are already done
    std::vector<int32_t> nexts;
    for (int i = 0; i < 3; ++i) {
        m->currentScene = kSceneNormalTalk;
        m->ChooseSceneTalk();
        m->DecideNextScene();
        nexts.push_back(m->nextScene);
    }
    EXPECT_EQ(nexts, (std::vector<int32_t>{kSceneNormalTalk, kSceneNormalTalk, kSceneEndTalk}));
    EXPECT_EQ(g_CabaretVisitBill.talkCounter, 3);
}

// The same third talk that ends a first visit leads to the end check here, because the record
// already holds two visits.
TEST_F(CabaretVisit, ReturningPlayerIsOfferedTheExtensionWhichChargesTheSetFeeAgain) {
    Record(0).SetVisitCount(2);
    CActCabaretManager* m = Visit(0);
    m->param.scenes[kSceneNormalTalk].nextScene = kSceneNormalTalk;
    m->flags |= kCabaretOrderB | kCabaretOrderC;
    // Stands for two talks already held. Choosing the next one brings the counter to 3, the point
    // where the end check is due.
    g_CabaretVisitBill.talkCounter = 2;
    m->currentScene = kSceneNormalTalk;
    m->ChooseSceneTalk();
    m->DecideNextScene();
    EXPECT_EQ(m->nextScene, kSceneEndCheck);
    const int32_t before = Money();
    m->currentScene = kSceneEndCheck;
    // Choice 0 accepts the extension. One more set fee is taken, 8400 + 8400 = 16800 in the bill,
    // while service and nomination are not charged a second time.
    m->choice = 0;
    m->DecideNextScene();
    EXPECT_EQ(m->nextScene, kSceneDrinkOrder);
    EXPECT_EQ(Money(), before - 8400);
    EXPECT_EQ(g_CabaretVisitBill.setCharge, 16800);
}

// The worn items' values are added up and the step is limited to 4: 6 + 6 - 1 = 11 becomes 4, a
// lone -1 stays -1, and an item in neither list counts 0, like wearing nothing.
TEST_F(CabaretVisit, FashionCheckSumsSignedAccessoryValuesAndClampsTheHeartStep) {
    CActCabaretManager* m = Visit(0);
    m->param.hostesses[0].accessories.Append({73, 6});
    m->param.common.accessories.Append({75, 6});
    // The value field is an unsigned byte, so -1 is stored as 255. Reading it without the sign
    // would turn the penalty into a large bonus, and the {83} case would no longer give -1.
    m->param.common.accessories.Append({83, uint8_t(int8_t(-1))});
    m->param.common.accessories.Append({73, 1});  // the hostess's own value wins
    struct Case {
        std::vector<uint16_t> worn;
        uint16_t talk;
        int8_t step;
    };
    // The {73} case shows which list wins: the hostess's own value 6 is limited to step 4, whereas
    // the common value 1 would give step 1.
    const Case cases[] = {{{73, 75, 83}, 56, 4}, {{83}, 54, -1}, {{}, 53, 0}, {{73}, 51, 4}, {{0x300}, 53, 0}};
    for (const Case& c : cases) {
        // Slots 3 to 5 hold the worn accessories. They are emptied for each case so that items
        // from the one before are not added to the sum.
        for (int32_t slot = 3; slot <= 5; ++slot) data->ClearEquipSlot(slot, 4);
        for (size_t i = 0; i < c.worn.size(); ++i) {
            InventoryEntry* worn = AddInventoryItem(0, int32_t(i), c.worn[i], 0xFFFF, 0xFFFF, 1, 4);
            ASSERT_NE(worn, nullptr);
            data->SetEquipSlot(int32_t(3 + i), worn, 4);
        }
        m->currentScene = kSceneFashionCheck;
        m->ChooseSceneTalk();
        EXPECT_EQ(m->talkNumber, c.talk) << c.worn.size();
        EXPECT_EQ(m->fashionHeartStep, c.step) << c.worn.size();
    }
}

TEST_F(CabaretVisit, RumourAskedTwiceTellsItThenItsRetelling) {
    CActCabaretManager* m = Visit(0);
    std::vector<uint16_t> talks;
    // The first request for rumour 4 plays talk 4 and sets its bit; the second finds the bit set
    // and plays 4 + 11 = 15. 63 is the last number with a bit. 64 and -3 have none and take the
    // retelling, 64 + 11 = 75 and -3 + 11 = 8.
    for (int16_t n : {4, 4, 63, 64, -3}) {
        m->currentScene = kSceneRumour;
        m->choice = n;
        m->ChooseSceneTalk();
        talks.push_back(m->talkNumber);
    }
    // A number outside the 64 rumour bits never touches the mask.
    EXPECT_EQ(talks, (std::vector<uint16_t>{4, 15, 63, 75, 8}));
    // The one has to be widened to 64 bits before the shift, since shifting a plain int by 63 is
    // undefined.
    EXPECT_EQ(Record(0).RumourMask(), (uint64_t(1) << 4) | (uint64_t(1) << 63));
    EXPECT_EQ(m->speakerId, m->param.CastA(2, 0));
}

TEST_F(CabaretVisit, OwnPresentOfValueZeroDressesTheHostessAndRepeatsAsTalk62) {
    CActCabaretManager* m = Visit(0);
    m->param.hostesses[0].presents.Append({551, 0});
    m->param.hostesses[0].presents.Append({564, 3});
    Choose({551});
    m->currentScene = kScenePresentReaction;
    m->ChooseSceneTalk();
    EXPECT_EQ(m->talkNumber, 57);
    EXPECT_EQ(m->costume, 3);
    EXPECT_EQ(m->colour, 0);
    // The choice is left as it was, so the same present is given a second time and must get the
    // repeat talk instead of another dress change.
    m->ChooseSceneTalk();
    EXPECT_EQ(m->talkNumber, 62);
    // Item 999 is in neither present list and gets its own talk. It must not displace 551 as the
    // last present recorded on leaving.
    Choose({999});
    m->ChooseSceneTalk();
    EXPECT_EQ(m->talkNumber, 59);
    m->RecordVisitOnLeave();
    EXPECT_TRUE(Record(0).Has(kHostessDressPending));
    EXPECT_EQ(Record(0).Costume(), 3);
    EXPECT_EQ(Record(0).LastPresent(), 551);
    // The next visit plays the dress change after the seating talk.
    m->DestroyNow();
    // Visit raises the current flag again. What passes from one manager to the next is the saved
    // record, with the pending dress bit in it.
    SetHostessStory(0, kStoryCurrent, 0);
    CActCabaretManager* next = Visit(0);
    next->currentScene = kSceneSitGreeting;
    next->DecideNextScene();
    EXPECT_EQ(next->nextScene, kSceneDressChange);
}

TEST_F(CabaretVisit, DrinkTalkChargesTheMenuAndPicksTheToast) {
    CActCabaretManager* m = Visit(0);
    // This entry in her own drink list is what gives talk 69. With just the menu entry, as in the
    // retried start further down, the same order gets talk 68.
    m->param.hostesses[0].drinks.Append({389, 3});
    m->param.common.menu.Append({389, 10, 10});
    Choose({389});
    GetTalkMenuChoices().totalPrice = 1200;
    GetTalkMenuChoices().firstChosen = 389;
    m->currentScene = kSceneDrinkOrder;
    // Deciding after the order holds the drink-making scene back in drinkScene, because the
    // waiter's scene has to be played in between.
    m->DecideNextScene();
    EXPECT_EQ(m->drinkScene, kSceneMakeSake);
    // The choices are filled in again so that the reaction does not depend on what deciding the
    // scene left in them.
    Choose({389});
    GetTalkMenuChoices().totalPrice = 1200;
    GetTalkMenuChoices().firstChosen = 389;
    const int32_t before = Money();
    m->currentScene = kSceneDrinkReaction;
    m->ChooseSceneTalk();
    EXPECT_EQ(m->talkNumber, 69);
    EXPECT_EQ(g_CabaretVisitBill.foodAndDrink, 1200);
    EXPECT_EQ(Money(), before - 1200);
    EXPECT_EQ(m->orderedItem, 389);
    EXPECT_EQ(m->meterGain, 10);
    // After the waiter's scene the held drink scene becomes the next one and the holder is
    // emptied, so the drink is not made twice.
    m->currentScene = kSceneOrderBoy;
    EXPECT_FALSE(m->DecideNextScene());
    EXPECT_EQ(m->nextScene, kSceneMakeSake);
    EXPECT_EQ(m->drinkScene, kCabaretSceneNone);
}

TEST_F(CabaretVisit, EndOfVisitRefundsSilentlyAndTheShownPaymentTakesTheWholeBill) {
    CActCabaretManager* m = Visit(0);
    m->ChargeHostessOrder(1);  // hostess 0's money C goes to the food charge
    EXPECT_EQ(g_CabaretVisitBill.food, 3000);
    const int32_t charged = Money();
    // Deciding at the end talk gives the whole bill back, and sub-command 8 then takes it in one
    // sum. The purse must end at the figure it had before the refund: a lower one would mean
    // something was charged twice.
    m->currentScene = kSceneEndTalk;
    m->DecideNextScene();
    EXPECT_EQ(Money(), 100000);
    CabaretCommand(8, 0, 0, 0, 0);
    EXPECT_EQ(Money(), charged);
    EXPECT_NE(m->flags & kCabaretBillPaid, 0u);
    // The food order restores 30% of the stored health at the end.
    CProtagonistRecord* p = data->GetProtagonistRecord(4);
    // The 30% is taken from the maximum, not from the current health: 100 + 300 = 400, where 30%
    // of the current value would give just 130.
    p->maxHealth = 1000;
    p->health = 100;
    m->RecordVisitOnLeave();
    EXPECT_EQ(p->health, 400);
}

TEST_F(CabaretVisit, MailKeysComeOneAVisitAndTheFinalKeyWaitsForTheFinalStory) {
    CActCabaretManager* m = Visit(2);
    // Each call stands for the end of one visit. The fifth awards the key with index 4, whose
    // record bit is the first key's bit shifted by 4.
    for (int t = 0; t < 5; ++t) m->AwardHostessKeys();
    EXPECT_TRUE(Record(2).Has(kHostessMailKey0 << 4));
    EXPECT_NE(data->FindProtagonistValue(15 + 4), 0u);
    // The mail keys are used up at this point, so a sixth call must not fall through to the final
    // key while the final story flag is down.
    m->AwardHostessKeys();
    EXPECT_FALSE(Record(2).Has(kHostessFinalKey));
    SetHostessStory(2, kStoryFinalReached, 1);
    m->AwardHostessKeys();
    EXPECT_TRUE(Record(2).Has(kHostessFinalKey));
}

// The maximum goes 40, 60, 80, and a step is due only once its story flag is up: A1 for 60, B1 for
// 80. Asking for another raise at 80 changes nothing.
TEST_F(CabaretVisit, AffectionCapRisesInTwentyQuarterStepsAndStopsAtEighty) {
    CActCabaretManager* m = Visit(1);
    HostessSaveRecord r = Record(1);
    ASSERT_EQ(r.MaxAffection(), 40);
    EXPECT_FALSE(m->IsAffectionCapDue());
    SetHostessStory(1, kStoryA1, 1);
    ASSERT_TRUE(m->IsAffectionCapDue());
    m->RaiseAffectionCap();
    EXPECT_EQ(r.MaxAffection(), 60);
    SetHostessStory(1, kStoryB1, 1);
    m->RaiseAffectionCap();
    EXPECT_EQ(r.MaxAffection(), 80);
    EXPECT_FALSE(m->IsAffectionCapDue());
    m->RaiseAffectionCap();
    EXPECT_EQ(r.MaxAffection(), 80);
}

TEST_F(CabaretVisit, CommandRangeChecksAndForcedScenes) {
    CActCabaretManager* m = Visit(0);
    const int8_t before[32] = {};
    // scriptBytes has 32 entries, so 40 and -1 must both be dropped without a write, while 31 is
    // the last index accepted.
    CabaretCommand(16, 40, 9, 0, 0);
    CabaretCommand(16, -1, 9, 0, 0);
    EXPECT_EQ(std::memcmp(before, m->scriptBytes, sizeof before), 0);
    CabaretCommand(16, 31, -5, 0, 0);
    EXPECT_EQ(m->scriptBytes[31], -5);
    // Actor numbers 7 and -1 lie outside the actor array. No actor may come out of these two calls
    // with a flag set.
    CabaretCommand(2, 7, 50, 10, 20);
    CabaretCommand(3, -1, 1, 2, 0);
    for (const CabaretActorRecord& a : m->actors) EXPECT_EQ(a.flags, 0);
    // The weight is 1 plus the signed byte in hundredths: 250 - 256 = -6 gives 0.94. The last
    // argument is signed in the same way, so 200 becomes -56.
    CabaretCommand(2, 1, 250, 10, 200);  // a is a signed byte: -6
    EXPECT_FLOAT_EQ(m->actors[1].lookWeight, 0.94f);
    EXPECT_EQ(m->actors[1].eyePitch, -56);
    m->image = 0xFF;
    // Image number 8 is refused and the earlier value 0xFF stays.
    CabaretCommand(20, 8, 0, 0, 0);
    EXPECT_EQ(m->image, 0xFF);
    // The forced scene overrides the one the normal talk would have led to, and it is spent by
    // being used: forcedNextScene is empty again after one decision.
    CabaretCommand(7, 0, 0, 0, 0);
    m->currentScene = kSceneNormalTalk;
    EXPECT_TRUE(m->DecideNextScene());
    EXPECT_EQ(m->nextScene, kSceneRumourIn);
    EXPECT_EQ(m->forcedNextScene, kCabaretSceneNone);
}

// No manager is created, so the command has to work from the saved records alone. Without a
// flagged hostess it still returns 1 but leaves the affection at 10. Once she is flagged, 10 + 50
// stops at her maximum of 40, and -100 stops at 0.
TEST_F(CabaretVisit, AffectionCommandWithoutGaugeOrFlaggedHostessChangesNothing) {
    HostessSaveRecord r = Record(4);
    r.SetAffection(10);
    EXPECT_EQ(CabaretCommand(11, 5, 0, 0, 0), 1);
    EXPECT_EQ(r.Affection(), 10);
    SetHostessStory(4, kStoryCurrent, 1);
    CabaretCommand(11, 50, 0, 0, 0);
    EXPECT_EQ(r.Affection(), 40);
    CabaretCommand(11, -100, 0, 0, 0);
    EXPECT_EQ(r.Affection(), 0);
}

TEST_F(CabaretVisit, NoTalkSceneMovesOnInsteadOfWaiting) {
    CActCabaretManager* m = Visit(0);
    m->flags |= kCabaretReady;
    m->param.scenes[kSceneHostessOrder].nextScene = kSceneFoodOrder;
    m->currentScene = kSceneHostessOrder;
    m->ChooseSceneTalk();
    ASSERT_EQ(m->talkNumber, kCabaretNoTalk);
    // In phase 4 the visit waits for the running talk. This scene has none, so waiting for one to
    // finish would hold the visit here; the phase must decide the next scene in the same call.
    m->phase = 4;
    m->RunPhase();
    EXPECT_EQ(m->phase, 0);
    EXPECT_EQ(m->currentScene, kSceneNormalTalk);  // decided as the normal talk it stands for
}

TEST_F(CabaretVisit, LeavingWritesTheRecordsClearsTheFlagsAndCountsTheVisit) {
    CActCabaretManager* m = Visit(3);
    CScenarioState::SetNamedFlag(1607, 1);
    CScenarioState::SetNamedFlag(110, 1);
    // Alpha and target both at 1 mean that the fade to black is complete, so the leaving phase can
    // do its work in this single call.
    g_ScreenFade.alpha = 1.0f;
    g_ScreenFade.target = 1.0f;
    m->phase = 8;
    m->RunPhase();
    EXPECT_EQ(m->phase, 9);
    EXPECT_EQ(Record(3).VisitCount(), 1u);
    // Leaving turns the current hostess into one of the player's own and lowers the current flag,
    // so the next visit does not start with her already chosen.
    EXPECT_TRUE(HostessStoryHolds(3, kStoryOwn));
    EXPECT_FALSE(HostessStoryHolds(3, kStoryCurrent));
    EXPECT_EQ(CScenarioState::TestNamedFlag(1607, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(110, 1), 0);
    EXPECT_TRUE(Record(3).Has(kHostessMailKey0));
}

TEST_F(CabaretVisit, MinigameActionRaisesTheClubFlagAndTearsTheManagerDown) {
    auto* game = dynamic_cast<CActionMini01Cabaret*>(CreateAction(kMini01CabaretActionId, nullptr));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kClubFlagVisit, 1), 1);
    ASSERT_NE(GetCabaretManager(), nullptr);
    // The first scene is set up under a black screen: not ready while the fade runs, then ready for good.
    EXPECT_FALSE(game->IsReady());
    int32_t frames = 0;
    // The loop steps the fade by hand because no frame loop runs here. The limit of 200 turns a
    // fade that does not finish into a failed check instead of an endless loop.
    while (!game->IsReady() && frames < 200) {
        ScreenFadeUpdate();
        ++frames;
    }
    EXPECT_TRUE(game->IsReady());
    // More than one frame shows that the action really waited for the fade and was not merely late
    // by a single poll.
    EXPECT_GT(frames, 1);
    EXPECT_EQ(GetCabaretManager()->currentScene, kSceneSelectHostess);
    EXPECT_EQ(GetCabaretManager()->talkNumber, 0);  // the waiter's choice of hostess
    game->DestroyNow();
    EXPECT_EQ(CScenarioState::TestNamedFlag(kClubFlagVisit, 1), 0);
    EXPECT_EQ(GetCabaretManager(), nullptr);
    // Destroyed after the manager has gone: only the flag is cleared.
    game = dynamic_cast<CActionMini01Cabaret*>(CreateAction(kMini01CabaretActionId, nullptr));
    GetCabaretManager()->DestroyNow();
    // The manager's pointer is already empty here, so the action must look it up again and cope
    // with finding none.
    game->DestroyNow();
    EXPECT_EQ(CScenarioState::TestNamedFlag(kClubFlagVisit, 1), 0);
}

// Two story flags are enough to seat hostess 4: no current flag is raised and no selection is made
// by the test. The entry is charged in the same step and leaves 100000 - 14700 = 85300.
TEST_F(CabaretVisit, AnAccompanyingHostessIsSeatedAtOnceWithHerGaugeAndTheEntryCharged) {
    SetHostessStory(4, kStoryBStarted, 1);
    SetHostessStory(4, kStoryB1, 1);
    CActCabaretManager* m = Visit(-1);
    EXPECT_EQ(m->nextScene, kSceneSitGreeting);
    EXPECT_EQ(m->param.currentHostess, 4);
    EXPECT_NE(m->Heart(), nullptr);
    EXPECT_EQ(g_CabaretVisitBill.setCharge, 8400);
    EXPECT_EQ(Money(), 100000 - 8400 - 6300);
    m->DestroyNow();
    // The gauge must go together with the manager, or it would stay behind without a visit to
    // belong to.
    EXPECT_EQ(GetActionById(kCabaretHeartActionId), nullptr);
    // Once her story B is recorded as done she no longer comes along.
    Record(4).Set(kHostessStoryBDone);
    EXPECT_EQ(FindAccompanyingHostess(), -1);
}

TEST_F(CabaretVisit, HeartGaugeAppearsAfterTheFadeInOfTalkScenesAndGoesAtThePayment) {
    CActCabaretManager* m = Visit(0);
    m->flags |= kCabaretReady;
    m->phase = 9;
    g_ScreenFade = ScreenFadeState{};
    struct Case {
        int32_t scene;
        bool gauge;
    };
    // The order of the cases matters. The greeting creates the gauge, so finding none at the
    // payment talk shows that it was removed and not just never made.
    for (const Case& c : {Case{kSceneSelectHostess, false}, Case{kSceneLeaveShop, false}, Case{kSceneGreeting, true},
                          Case{kScenePaymentTalk, false}}) {
        m->currentScene = c.scene;
        m->PostUpdate();
        // One frame of the action manager lets the creation or removal asked for by PostUpdate
        // take effect before the lookup.
        manager->RunFrame();
        EXPECT_EQ(GetActionById(kCabaretHeartActionId) != nullptr, c.gauge) << c.scene;
    }
    // The halt flag stops the visit loop.
    m->halt = 1;
    m->phase = 4;
    m->PostUpdate();
    EXPECT_EQ(m->phase, 4);
}

TEST_F(CabaretVisit, AMissingActorKeepsTheSceneWaitingUnderBlack) {
    CActCabaretManager* m = Visit(0);
    CabaretSceneSetting& s = m->param.scenes[kSceneGreeting];
    // The scene now demands an actor that nobody has created. The start has to keep answering
    // false, so the screen is not opened on an incomplete scene.
    s.actorCount = 1;
    s.actors[0] = {0, 5, 1, 0};
    g_ScreenFade.alpha = 1.0f;
    g_ScreenFade.target = 1.0f;
    for (int i = 0; i < 3; ++i) {
        m->nextScene = kSceneGreeting;
        EXPECT_FALSE(m->StartSceneFaded());
    }
    EXPECT_EQ(m->currentScene, kSceneGreeting);
    // With the demand gone the same start succeeds. Only then is nextScene emptied, which marks
    // the scene as started.
    s.actorCount = 0;
    m->nextScene = kSceneGreeting;
    EXPECT_TRUE(m->StartSceneFaded());
    EXPECT_EQ(m->nextScene, kCabaretSceneNone);
    EXPECT_NE(m->talkNumber, kCabaretNoTalk);
}

TEST_F(CabaretVisit, SavedRecordsSitInTheGameDataAtTheirOffsetsAndAnswerTheQueries) {
    zelk_test::HostessRecordDesc d;
    d.affection = 57;
    d.maximum = 60;
    d.flags = kHostessDressPending | 0x4000 | 0x20000 | 0x40000;
    d.costume = 11;
    d.colour = 3;
    d.image = 0x0E;
    d.accessoryMask = uint64_t(1) << 41;
    d.visits = 999;
    d.spent = 99999999;
    d.lastPresent = 551;
    const std::string bytes = zelk_test::write_hostess_record(d);
    // Records are 72 bytes long and lie one after another, so hostess 8 starts 576 bytes after the
    // first. The bytes come from a separate writer, so a wrong field offset in the record class
    // shows up here instead of cancelling itself out.
    uint8_t* at = data->Section(kHostessRecordSection) + kHostessRecordsAt + 72 * 8;
    std::memcpy(at, bytes.data(), bytes.size());
    ASSERT_EQ(GetHostessRecordBytes(8), at);
    const HostessSaveRecord r = Record(8);
    EXPECT_EQ(r.Affection(), 57);
    EXPECT_EQ(r.MaxAffection(), 60);
    EXPECT_EQ(r.LastPresent(), 551);
    EXPECT_EQ(GetHostessCostume(8), 11);
    EXPECT_EQ(GetHostessCostumeColour(8), 3);
    EXPECT_EQ(GetHostessImage(8), 0x0E);
    EXPECT_EQ(GetHostessAccessoryMask(8), uint64_t(1) << 41);
    EXPECT_FALSE(IsSpecialEndingDue(8));  // affection below 80
    // Indexes outside 0-9 answer the defaults and reach no record.
    for (int32_t h : {-1, 10, 11}) {
        EXPECT_EQ(GetHostessSaveRecord(h), nullptr) << h;
        EXPECT_EQ(GetHostessCostume(h), 0xFF) << h;
        EXPECT_EQ(GetHostessCostumeColour(h), 0) << h;
        EXPECT_EQ(GetHostessImage(h), 0) << h;
        EXPECT_EQ(GetHostessAccessoryMask(h), 0u) << h;
    }
    // Counts at their caps stay there when a visit ends.
    SetHostessStory(8, kStoryCurrent, 1);
    CActCabaretManager* m = Visit(-1);
    // The charged entry would push both figures past 999 and 99999999, so equal values afterwards
    // prove the limits.
    m->SelectCurrentHostess();
    m->RecordVisitOnLeave();
    EXPECT_EQ(Record(8).VisitCount(), 999u);
    EXPECT_EQ(Record(8).TotalSpent(), 99999999u);
    // The reset game data starts every hostess at a maximum of 40 with no costume.
    EXPECT_EQ(Record(0).MaxAffection(), 40);
    EXPECT_EQ(Record(0).Costume(), 0xFF);
}

TEST_F(CabaretVisit, TheManagerListensOnPadSlotZeroRowSevenUntilItGoes) {
    // Made before the cabaret manager and deleted after it, so the listener has a device manager
    // for as long as it lives. The constructor sets the global pointer, and the last check shows
    // that deleting clears it.
    auto* input = new CActInputDeviceManager();
    CActCabaretManager* m = Visit(-1);
    ASSERT_NE(m->listener, nullptr);
    EXPECT_EQ(m->listener->m_row, 7);
    ASSERT_NE(m->listener->m_slot, nullptr);
    // -1 has every bit set, which makes the claim cover all buttons.
    EXPECT_EQ(m->listener->m_claim.buttons, -1);
    m->DestroyNow();
    delete input;
    EXPECT_EQ(g_pInputDeviceManager, nullptr);
}

// With club image 0, hostesses 8 and 7 count as wearing the training style 3. That equals entry 0
// of the list, so entry 1 is offered and the talk is 1.
TEST_F(CabaretVisit, ARaisedHostessWithoutAClubImageChangesFromHerTrainingHairStyle) {
    for (int32_t g = 0; g < 3; ++g) GetCabaikuGirlRecord(g).SetSelection(cabaiku_block::kSelectionsAt, 3);
    struct Case {
        int32_t hostess;
        uint8_t image;
        uint16_t talk;
    };
    // Entry 0 of the image list is style 3: skipped only while she already wears it.
    for (const Case& c : {Case{8, 0, 1}, Case{7, 0, 1}, Case{8, 5, 0}, Case{2, 0, 0}}) {
        CActCabaretManager* m = Visit(c.hostess);
        const uint8_t styles[8] = {3, 5, 7, 9, 11, 0, 0, 0};
        std::memcpy(m->param.hostesses[c.hostess].extra, styles, sizeof styles);
        Record(c.hostess).SetImage(c.image);
        // Clearing the used images leaves the style she is wearing as the one reason for an entry
        // to be skipped.
        Record(c.hostess).SetUsedImageMask(0);
        m->currentScene = kSceneImageChangeIn;
        m->ChooseSceneTalk();
        EXPECT_EQ(m->talkNumber, c.talk) << c.hostess << " " << int(c.image);
        m->DestroyNow();
        SetHostessStory(c.hostess, kStoryCurrent, 0);
    }
}

// Creating the manager is enough to trigger the change. Girl 0 has no story flag and keeps -1,
// girl 1 goes from -1 to a dress, and girl 2 keeps the 4 she had, so an existing choice is not
// overwritten.
TEST_F(CabaretVisit, RaisedHostessesWhoseStoryBeganLeaveTheirEverydayClothesForTheirDress) {
    const uint32_t dressAt = cabaiku_block::kSelectionsAt + 2;
    const int8_t before[3] = {-1, -1, 4};
    for (int32_t g = 0; g < 3; ++g) GetCabaikuGirlRecord(g).SetSelection(dressAt, before[g]);
    CScenarioState::SetNamedFlag(253, 1);  // raised hostess 1
    CScenarioState::SetNamedFlag(272, 1);  // raised hostess 2, already dressed
    Visit(-1);
    EXPECT_EQ(GetCabaikuGirlRecord(0).Selection(dressAt), -1);
    EXPECT_EQ(GetCabaikuGirlRecord(1).Selection(dressAt), 1);
    EXPECT_EQ(GetCabaikuGirlRecord(2).Selection(dressAt), 4);
}

// Mode 9 is kept and mode 0 becomes 1, but in both the view, the lens and the cleared focus are
// taken over.
TEST_F(CabaretVisit, AStartingTalkCameraTakesTheClubViewFreeAndUnblendedUnlessItsScriptKeepsIt) {
    CActCabaretManager* m = Visit(0);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    CMsgCamera talkCamera;
    talk->talkCamera = &talkCamera;
    CCameraStatic clubCamera;
    const float eye[3] = {1.0f, 1.5f, 2.0f}, target[3] = {0.0f, 1.2f, -1.0f};
    SetCameraEyeTarget(&clubCamera, eye, target);
    clubCamera.SetFovDegrees(34.0f);
    m->presentation.camera = &clubCamera;
    for (int32_t before : {0, 9}) {
        talkCamera.mode = before;
        // Puts in a focus that differs from the expected 0, 128 and 0, so the checks below show
        // that it was dropped, not that it was never set.
        talkCamera.SetFocus(2, 40, 10.0f);
        CabaretHandViewToTalkCamera(*m);
        EXPECT_EQ(talkCamera.mode, before == 9 ? 9 : 1);
        EXPECT_NEAR(talkCamera.GetFovDegrees(), 34.0f, 1e-4f);
        EXPECT_FLOAT_EQ(talkCamera.m_tanHalfFov, clubCamera.m_tanHalfFov) << "the lens follows the angle";
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(talkCamera.m_eye[i], eye[i]);
            EXPECT_FLOAT_EQ(talkCamera.m_target[i], target[i]);
        }
        EXPECT_EQ(talkCamera.focusKind, 0);
        EXPECT_EQ(talkCamera.focusAmount, 128);
        EXPECT_EQ(talkCamera.focusFrames, 0.0f);
    }
    // Both cameras are locals that end with this function, while the manager and the conversation
    // live on until TearDown. The pointers must be emptied first or teardown could reach destroyed
    // objects.
    m->presentation.camera = nullptr;
    talk->talkCamera = nullptr;
}

TEST_F(CabaretVisit, TheCabaretCommandsCameraChoicesRestartTheBlendWhateverTheValue) {
    CActCabaretManager* m = Visit(0);
    m->sceneCamera = 16;
    struct Case {
        int32_t sub, value, current, paired, wantCurrent, wantPaired;
    };
    // Sub-command 14 sets the current camera and leaves the paired one, 15 sets the paired one. A
    // paired camera of 29 stands for no blend: from 16 and 29 the current camera stays 16, but
    // from 16 and 20 the 20 is first promoted to current.
    const Case cases[] = {
        {14, -1, 22, 29, 16, 29}, {14, 0, 16, 29, 22, 29}, {14, 2, 16, 29, 26, 29},
        {14, 5, 24, 29, 24, 29},   // any other value only restarts the pan
        {15, 1, 16, 29, 16, 18}, {15, -1, 18, 29, 18, 16},  // 255 in the script's byte: the scene set-up
        {15, 0, 16, 20, 20, 16},   // a blend still on its way is finished first
        {15, 9, 16, 20, 20, 20},   // any other value: the promotion and the timer only
    };
    for (const Case& c : cases) {
        m->currentCamera = c.current;
        m->pairedCamera = c.paired;
        // Any non-zero start will do; it makes the reset visible even in the rows where no camera
        // number changes.
        m->presentation.cameraTimer = 77.0f;
        EXPECT_EQ(CabaretCommand(c.sub, c.value, 0, 0, 0), 1);
        EXPECT_EQ(m->currentCamera, c.wantCurrent) << c.sub << " " << c.value;
        EXPECT_EQ(m->pairedCamera, c.wantPaired) << c.sub << " " << c.value;
        EXPECT_EQ(m->presentation.cameraTimer, 0.0f) << c.sub << " " << c.value;
    }
}

TEST_F(CabaretVisit, ResettingToTheSceneCameraDropsTheTalkCamerasScriptedMove) {
    CActCabaretManager* m = Visit(0);
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    CMsgCamera talkCamera;
    talk->talkCamera = &talkCamera;
    const float eye[4] = {1.0f, 1.5f, 2.0f, 0.0f}, target[4] = {0.0f, 1.2f, -1.0f, 0.0f};
    // The script key is what must disappear: left in place, it could go on moving the talk camera
    // after the reset to the scene camera.
    talkCamera.AddKey(0, 30.0f, eye, target, 0);
    ASSERT_TRUE(talkCamera.HasKeyPair());
    m->sceneCamera = 16;
    m->currentCamera = 22;
    m->presentation.cameraTimer = 40.0f;
    EXPECT_EQ(CabaretCommand(4, 0, 0, 0, 0), 1);
    EXPECT_FALSE(talkCamera.HasKeyPair());
    EXPECT_EQ(m->currentCamera, 16);
    EXPECT_EQ(m->presentation.cameraTimer, 0.0f);
    talk->talkCamera = nullptr;
}

// The timer moves by the inverse frame rate ratio, not by 1 per call. With 2.0, half the usual
// rate, it goes from 10 to 12 and the return brings it back to 10, so a cut-in lasts equally long
// at both rates.
TEST_F(CabaretVisit, TheCutInTimerCountsSixtyHertzFramesAtEitherFrameRate) {
    CActCabaretManager* m = Visit(0);
    const float saved = g_FrameRateRatioInverse;
    for (const float inverse : {1.0f, 2.0f}) {
        g_FrameRateRatioInverse = inverse;
        m->cutInCamera = 7;
        m->presentation.cutInReturning = false;
        m->presentation.cameraTimer = 10.0f;
        m->UpdateCamera();
        EXPECT_FLOAT_EQ(m->presentation.cameraTimer, 10.0f + inverse);
        m->presentation.cutInReturning = true;
        m->UpdateCamera();
        EXPECT_FLOAT_EQ(m->presentation.cameraTimer, 10.0f);
    }
    // A global that the fixture does not save, so the test has to put it back itself.
    g_FrameRateRatioInverse = saved;
}

TEST_F(CabaretVisit, AStartRetriedForAMissingCameraAnchorChoosesAndChargesTheTalkOnce) {
    CActCabaretManager* m = Visit(0);
    m->param.common.menu.Append({389, 10, 10});
    // The scene is filmed from a club camera set-up whose anchors the stage has not placed yet.
    m->param.scenes[kSceneDrinkReaction].cameraSetup = 0;
    Choose({389});
    GetTalkMenuChoices().totalPrice = 1200;
    GetTalkMenuChoices().firstChosen = 389;
    g_ScreenFade.alpha = 1.0f;
    g_ScreenFade.target = 1.0f;
    const int32_t before = Money();
    m->nextScene = kSceneDrinkReaction;
    // Each failed start is tried again with the same nextScene. The talk must be chosen on the
    // first try only: choosing it each time would charge 3600 instead of 1200 and raise the meter
    // three times.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->StartSceneFaded());
    EXPECT_EQ(m->currentScene, kSceneDrinkReaction);
    EXPECT_EQ(m->talkNumber, 68);
    EXPECT_EQ(g_CabaretVisitBill.foodAndDrink, 1200);
    EXPECT_EQ(Money(), before - 1200);
    EXPECT_EQ(m->meterGain, 10);
    // The normal talk, retried likewise, counts one talk and takes one topic.
    m->param.scenes[kSceneNormalTalk].cameraSetup = 0;
    // Decides the drink scene as the visit would before the next start, so the normal talk is a
    // new start and not one more retry.
    m->DecideNextScene();
    m->nextScene = kSceneNormalTalk;
    const uint32_t seenBefore = Record(0).SeenMask();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->StartSceneFaded());
    EXPECT_EQ(g_CabaretVisitBill.talkCounter, 1);
    // The exclusive or keeps just the bits that changed, so a count of one means exactly one topic
    // was marked as seen over the three tries.
    EXPECT_EQ(__builtin_popcount(Record(0).SeenMask() ^ seenBefore), 1);
}

TEST_F(CabaretVisit, AfterTheHostessChangeTheThirdFreeHostessIsJudgedOwnByHerOwnRecord) {
    // Protagonist 0 in club 0: the free cast is hostesses 1, 2 and 3.
    struct Case {
        bool firstOwn, thirdOwn;
        uint16_t greeting, talk;
    };
    // The two passes give the first and third hostess opposite answers. If the first one's answer
    // were reused after the change, the greetings 8 and 6 and the talks 14 and 10 would come out
    // swapped.
    for (const Case& c : {Case{false, true, 8, 14}, Case{true, false, 6, 10}}) {
        SCOPED_TRACE(c.thirdOwn);
        ClearNamedFlags();
        CScenarioState::SetNamedFlag(kClubFlagFreeVisit, 1);
        CActCabaretManager* m = Visit(-1);
        m->param.hostesses[1].type = 0;  // the first can be the protagonist's own hostess too
        SetHostessStory(1, kStoryOwn, c.firstOwn ? 1 : 0);
        SetHostessStory(3, kStoryOwn, c.thirdOwn ? 1 : 0);
        CabaretCommand(18, 0, 0, 0, 0);
        ASSERT_EQ(m->param.currentHostess, 1);
        // The help hostess's second talk hands the table to the third hostess at the next scene start.
        m->currentScene = kSceneFreeTalk2_2;
        // Deciding only raises the change flag. The current hostess is replaced later, in
        // StartSceneFaded, before the greeting is chosen, which is why the greeting can already
        // depend on hostess 3.
        m->DecideNextScene();
        ASSERT_NE(m->flags & kCabaretHostessChange, 0u);
        g_ScreenFade.alpha = 1.0f;
        g_ScreenFade.target = 1.0f;
        m->nextScene = kSceneFreeGreeting3;
        ASSERT_TRUE(m->StartSceneFaded());
        EXPECT_EQ(m->param.currentHostess, 3);
        EXPECT_EQ(m->talkNumber, c.greeting);
        m->DecideNextScene();
        m->nextScene = kSceneFreeTalk3_1;
        ASSERT_TRUE(m->StartSceneFaded());
        EXPECT_EQ(m->talkNumber, c.talk);
        m->DestroyNow();
    }
}

TEST_F(CabaretVisit, AForcedSceneStillLetsTheDeclinedRumourReturnToTheNormalTalk) {
    CActCabaretManager* m = Visit(0);
    struct Case {
        int32_t scene;
        int16_t choice;
        int32_t next, currentAfter;
        bool cut;
    };
    // The rumour intro declined (choice 100) goes back to the normal talk, forced scene or not; a scene that
    // stands for the normal talk is decided as one.
    for (const Case& c : {Case{kSceneRumourIn, 100, kSceneNormalTalk, kSceneNormalTalk, false},
                          Case{kSceneRumourIn, 0, kSceneGaze, kSceneRumourIn, false},
                          Case{kSceneRumour, 0, kSceneGaze, kSceneNormalTalk, false}}) {
        SCOPED_TRACE(c.scene);
        m->currentScene = c.scene;
        m->choice = c.choice;
        // Forces the gaze scene for each case. The declined rumour ignores it, yet the forced
        // scene is still used up, so it cannot surface at a later decision.
        CabaretCommand(6, 0, 0, 0, 0);
        EXPECT_EQ(m->DecideNextScene(), c.cut);
        EXPECT_EQ(m->nextScene, c.next);
        EXPECT_EQ(m->currentScene, c.currentAfter);
        EXPECT_EQ(m->forcedNextScene, kCabaretSceneNone);
    }
}

TEST_F(CabaretVisit, TheReceiptLayoutStartsLoadingWithTheVisit) {
    CActCabaretManager* m = Visit(-1);
    EXPECT_NE(m->presentation.receipt, nullptr);
    m->DestroyNow();
}

TEST_F(CabaretVisit, TalkEvent62HandsTheScriptsBytesToTheCabaretCommand) {
    CActCabaretManager* m = Visit(0);
    // Fills a talk instruction of kind 3 and code 62 the way a script would hold it, so the test
    // covers the unpacking of the fields as well as the command itself.
    const auto event = [](uint8_t sub, uint8_t value, uint8_t a, uint16_t b, uint16_t c) {
        SMsgInstr e{};
        e.kind = 3;
        e.code = 62;
        e.a = sub;
        e.t = value;
        e.f = a;
        e.x = b;
        e.y = c;
        DispatchTalkEvent(&e);
    };
    // Byte 3 the sub-command, byte 4 the value (signed), byte 5 a, the low bytes of the fields at 8 and 10.
    event(5, 0xFF, 0, 0, 0);
    EXPECT_EQ(m->choice, -1);
    event(16, 3, 0xFB, 0, 0);
    EXPECT_EQ(m->scriptBytes[3], -5);
    // Only the low bytes of the last two fields count: 0x010A gives 10, and 0x02C8 gives 200,
    // which read as a signed byte is -56.
    event(2, 1, 250, 0x010A, 0x02C8);
    EXPECT_FLOAT_EQ(m->actors[1].lookWeight, 0.94f);
    EXPECT_EQ(m->actors[1].eyeYaw, 10);
    EXPECT_EQ(m->actors[1].eyePitch, -56);
}

TEST_F(CabaretVisit, TheVisitsMotionTableAndTheGazeTestsNameTablesAreMadeInTheTemporaryHeapCategory) {
    // The game heap for this visit only: the manager and its gaze test are made and destroyed on it.
    const uint32_t depth = vqd::g_heap_category_stack.top;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x800000), 0u);
    const vqd::block_heap& temp = vqd::g_game_heap.sub_heaps[vqd::eHEAP_CATEGORY_TEMP][0];
    // A block belongs to the temporary category when it lies in the game heap and between the
    // first block and the end of that sub-heap. The null test comes first because a table that was
    // not made has no address to compare.
    const auto inTemp = [&temp](const void* block) {
        const char* p = static_cast<const char*>(block);
        return p != nullptr && vqd::heap_contains(p) && p >= reinterpret_cast<const char*>(temp.first_block) &&
               p < temp.end;
    };
    CActCabaretManager* m = Visit(0);
    ASSERT_NE(m, nullptr);
    // The answers are kept as plain values while the tables exist. Once the actions are destroyed
    // and the heap is shut down, the addresses can no longer be asked about.
    const bool table = inTemp(m->presentation.motions.Entry(0));
    const uint32_t afterManager = vqd::g_heap_category_stack.top;
    CActionBase* gaze = CreateAction(kCabaretHeatEyesActionId, m);
    const bool names = inTemp(GazeBodyPartName(0)) && inTemp(GazeBoneName(52));
    const uint32_t afterGaze = vqd::g_heap_category_stack.top;
    // The gaze test goes before its parent manager, and both before the heap, since their memory
    // was taken from it. The checks on the saved answers follow the shutdown.
    if (gaze != nullptr) gaze->DestroyNow();
    m->DestroyNow();
    vqd::heap_shutdown();
    EXPECT_NE(gaze, nullptr);
    EXPECT_TRUE(table) << "the motion table";
    EXPECT_TRUE(names) << "the gaze test's name tables";
    EXPECT_EQ(afterManager, depth) << "the category is popped again";
    EXPECT_EQ(afterGaze, depth);
}
