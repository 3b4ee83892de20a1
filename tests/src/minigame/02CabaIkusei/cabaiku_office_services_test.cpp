// The club-training office and manager as they meet the rest of the game: the office camera as an entity the
// camera manager switches to, and the manager's service event as it reaches the heat actions and the talk.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/fighter/name_key.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/cse/sprite.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/hud/press_notice.h"
#include "src/file/file_cabaiku.h"
#include "src/human.h"
#include "src/file/file_human_pack.h"
#include "src/human_preload.h"
#include "src/human_info.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_story.h"
#include "src/action/action_common_popup.h"
#include "src/cse/layout.h"
#include "src/msg/ccc.h"
#include "src/msg/system_event.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cabaiku_table_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"

namespace {

using cabaiku_test::CabaikuTest;
using namespace cabaiku_block;

// The club-training fixture inside a live action manager, with the camera manager.
class CabaikuInWorld : public CabaikuTest {
protected:
    // The global manager is replaced before the base SetUp runs, because the club-training manager
    // created there has to register with this local one. The camera manager is created afterwards
    // in the same place.
    void SetUp() override {
        savedManager = g_pActionManager;
        g_pActionManager = &actions;
        CabaikuTest::SetUp();
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        Flag(650);
        Girl().Set(kRankAt, 20);
    }
    void TearDown() override {
        actions.DestroyAll();  // the club-training manager is an action here: the manager deletes it
        // DestroyAll has already deleted the club-training manager, so the pointer is cleared
        // before the base TearDown, which would otherwise work on a deleted object. The global
        // pointer is restored last, since the base TearDown may still look actions up.
        manager = nullptr;
        CabaikuTest::TearDown();
        g_pActionManager = savedManager;
    }

    CActionManager actions;
    CActionManager* savedManager = nullptr;
    CActionCameraManager* cameras = nullptr;
};

// The office asks for its camera to be added and later removed, and both requests wait for the
// camera manager's next Update. The test therefore updates once after creating the office and once
// after destroying it.
TEST_F(CabaikuInWorld, TheOfficeCameraIsANamedEntityTheCameraManagerSwitchesToAndDrops) {
    auto office = std::make_unique<CCabaiku>();
    CCameraCabaiku* camera = office->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "CCameraCabaiku");
    const int32_t before = cameras->GetCurrentCameraId();
    cameras->Update();
    EXPECT_EQ(cameras->GetCurrentCamera(), camera) << "the switch queued by the office has run";
    EXPECT_NE(cameras->GetCurrentCameraId(), before);
    // The id is kept because it can still be looked up after the office is gone, when the camera
    // pointer may no longer be used.
    const int32_t officeCamera = cameras->GetCurrentCameraId();
    EXPECT_EQ(cameras->FindCamera(officeCamera), camera);
    office.reset();
    cameras->Update();
    EXPECT_EQ(cameras->FindCamera(officeCamera), nullptr) << "the office's removal request has run";
}

TEST_F(CabaikuInWorld, TheOfficeStaysCoveredUntilTheHostesssCharactersHaveLoaded) {
    // The projects and both tables are declared before the office, so they are destroyed after it
    // and stay valid for as long as the office may refer to them.
    zelk_test::CseProjects projects{
        {{kCabaikuOfficeLayoutName, zelk_test::simple_csb(71, 3)}, {kCabaikuTimeLayoutName, zelk_test::simple_csb(8, 3)}}};
    std::string girlDef = zelk_test::write_cabaiku_girl_def({{{"h0", "5000", "2000"}}});
    std::string dressup = zelk_test::write_cabaiku_dressup_value({{"EYEBLOW", "10", "20", "30", "1", {"1", "2", "3", "4"}}});
    // The set name is read while the office is being constructed, so it is in place for that
    // moment only and emptied right after. The pack path is built from it: cabaiku_set_a becomes
    // data/chara_arc/cabaiku_set_a.par.
    CabaikuPreloadSetNames[0] = "cabaiku_set_a";
    auto office = std::make_unique<CCabaiku>();
    CabaikuPreloadSetNames[0] = "";
    ASSERT_NE(office->GetPreload(), nullptr);
    CFileBase* pack = office->GetPreload()->Pack(CStageHumanPreload::kGeneral);
    ASSERT_NE(pack, nullptr);
    EXPECT_STREQ(pack->path, "data/chara_arc/cabaiku_set_a.par");
    zelk_test::CseProjects::Pump();
    Deliver(office->GetGirlDef(), girlDef);
    Deliver(office->GetDressupValues(), dressup);
    // Layouts and tables have arrived by now, so the pack is the one thing still outstanding.
    // Three updates without the ready flag, then one with it after the pack loads, tie the cover
    // to the characters.
    pack->loaded = false;  // the pack is still streaming in
    for (int32_t f = 0; f < 3; ++f) office->Update(0);
    EXPECT_EQ(office->GetFlags() & kCabaikuReadyShown, 0u) << "covered while the characters load";
    pack->loaded = true;
    office->Update(0);
    EXPECT_NE(office->GetFlags() & kCabaikuReadyShown, 0u);
}

TEST_F(CabaikuInWorld, TheOfficeStaysCoveredUntilThePeopleCanBeShown) {
    zelk_test::CseProjects projects{
        {{kCabaikuOfficeLayoutName, zelk_test::simple_csb(71, 3)}, {kCabaikuTimeLayoutName, zelk_test::simple_csb(8, 3)}}};
    std::string girlDef = zelk_test::write_cabaiku_girl_def({{{"h0", "5000", "2000"}}});
    std::string dressup = zelk_test::write_cabaiku_dressup_value({{"EYEBLOW", "10", "20", "30", "1", {"1", "2", "3", "4"}}});
    // No preload set is named here, so the wait in this test does not come from a character pack.
    auto office = std::make_unique<CCabaiku>();
    zelk_test::CseProjects::Pump();
    Deliver(office->GetGirlDef(), girlDef);
    Deliver(office->GetDressupValues(), dressup);
    // Everything the office loads has been delivered, which leaves g_worldReady as the single
    // condition that changes between the covered frames and the shown one.
    g_worldReady = 0;  // the visibility pass has not shown the scene yet
    for (int32_t f = 0; f < 3; ++f) office->Update(0);
    EXPECT_EQ(office->GetFlags() & kCabaikuReadyShown, 0u) << "covered until the scene's people can be shown";
    g_worldReady = 1;
    office->Update(0);
    EXPECT_NE(office->GetFlags() & kCabaikuReadyShown, 0u);
}

// The club floor at night: the entity registry, the heat actions with the table of the service event's heat
// action, the conversation action and the action-button prompt.
class CabaikuServiceEvent : public CabaikuInWorld {
protected:
    static constexpr uint8_t kAngryEvent = 19;  // heat action 26320
    // Builds what a service event needs on top of the world fixture: an entity registry, a heat
    // action manager with a table of one entry, a conversation and the button prompt. The table
    // bytes are kept in a member so that they live on after this function returns.
    void SetUp() override {
        CabaikuInWorld::SetUp();
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "TO_26320";
        e.archiveNo = 26320;
        spec.entries.push_back(e);
        table = zelk_test::write_hact_table(spec);
        heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        ASSERT_TRUE(zelk_test::InstallHActTable(heat, table));
        talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
        ASSERT_NE(talk, nullptr);
        button = new CActionButton(kButtonActionId, 0, 0, kActionNoParent);
        // The list of submitted sprite commands is global, so it is emptied here and again in
        // TearDown to keep one test's prompts out of the next.
        ClearSubmittedSpriteCommands();
    }
    void TearDown() override {
        ClearSubmittedSpriteCommands();
        CabaikuInWorld::TearDown();
    }
    // The event chosen and its archive delivered, as the countdown leaves it.
    void Arm(uint8_t event) {
        manager->m_serviceEvent = event;
        // The preload looks at m_serviceEvent to find the archive, so the event must be set first.
        // It creates the slot that is searched for next.
        manager->PreloadServiceEvent();
        HActArchiveSlot* slot = heat->GetResources()->FindSlot(GetCabaikuEventNumber(event));
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->loader, nullptr);
        // No file is read in the test; marking the loader as loaded with result 1 lets
        // RunServiceEvent find the archive ready.
        slot->loader->loaded = true;
        slot->loader->result = 1;
    }
    // Flattens the submitted commands into one list in the order they were sent and leaves out
    // zero words, so tests need not know how many words a command carries. A value of 0 can
    // therefore never be seen through this helper.
    static std::vector<int32_t> SubmittedWords() {
        std::vector<int32_t> words;
        for (const SpriteCommandRecord& c : GetSubmittedSpriteCommands())
            for (int32_t w : c.words)
                if (w != 0) words.push_back(w);
        return words;
    }

    std::string table;
    CActionHActManager* heat = nullptr;
    CCCC* talk = nullptr;
    CActionButton* button = nullptr;
};

TEST_F(CabaikuServiceEvent, AWalkingCustomerTakesTheCustomersPartOfTheHeatAction) {
    struct Case {
        bool walker;
        uint32_t id;
    };
    // Three cases separate the conditions: no identified walker, a walker with id 0xEE0481 and one
    // with the next id. Only 0xEE0481 lends its model name to the heat action; the other two fall
    // back to the customer the manager picked.
    for (const Case c : {Case{false, 0}, Case{true, 0xEE0481}, Case{true, 0xEE0482}}) {
        uint8_t key[32];
        MakeNameKey(key, "c_em_walker_07");  // an info record's key: its sum, then the name
        human_draw::CHumanInfo info(nullptr, key);
        Human walker;
        if (c.walker) {
            walker.SetIdFromValue(c.id);
            walker.m_info = &info;
        }
        // The requested bit from the previous case would make the assertion below pass without a
        // new request, so the flags start from 0 each time.
        manager->m_flags = 0;
        Arm(4);
        manager->RunServiceEvent();
        ASSERT_NE(manager->m_flags & kCbmEventRequested, 0u) << c.id;
        const std::string customer = GetCabaikuCustomerModelName(manager->m_customer);
        // Slot 3 holds the customer, slot 4 the extra and slot 2 the colleague. The walker changes
        // slot 3 alone; the other two still come from the manager's own choices.
        EXPECT_EQ(heat->GetNameSlot(3), c.id == 0xEE0481 ? std::string("c_em_walker_07") : customer) << c.id;
        EXPECT_STREQ(heat->GetNameSlot(4), GetCabaikuExtraModelName(manager->m_extra)) << c.id;
        EXPECT_STREQ(heat->GetNameSlot(2), GetCabaikuColleagueModelName(manager->m_colleague)) << c.id;
        // The info record is a local that the walker merely borrows, so the link is cut before
        // either of them is destroyed.
        walker.m_info = nullptr;
    }
}

// RunServiceEvent is called twice because it works in two stages: the first call requests the heat
// action and the second, with the request already made, deals with its outcome. For an angry
// customer that means setting flag 769 and adding eight button prompts to the talk.
TEST_F(CabaikuServiceEvent, AnAngeredCustomerCanBeSpokenToThroughTheEightCustomerPrompts) {
    Arm(kAngryEvent);
    manager->RunServiceEvent();
    ASSERT_NE(manager->m_flags & kCbmEventRequested, 0u);
    ClearSubmittedSpriteCommands();
    // The heat action is not played here, so the bit that reports its outcome is set by hand
    // between the two calls.
    manager->m_flags |= kCbmCustomerAngry;
    manager->RunServiceEvent();  // the heat action is over
    EXPECT_TRUE(IsSet(769));
    EXPECT_FALSE(IsSet(767));
    ASSERT_EQ(talk->buttonGuideCount, 8);
    const uint32_t ids[8] = {0xEE047E, 0xEE047B, 0xEE0482, 0xEE0483, 0xEE04FA, 0xEE04FB, 0xEE04FC, 0xEE04FD};
    // Each prompt submits its button and its text id, so the list runs 1, 0xEE047E, 1, 0xEE047B
    // and so on to sixteen words. The order must match the order in which the prompts were added.
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(talk->buttonGuides[i].button, 1u) << i;
        EXPECT_EQ(talk->buttonGuides[i].textId, ids[i]) << i;
        EXPECT_EQ(talk->buttonGuides[i].option, 1) << i;
        expected.push_back(1);
        expected.push_back(int32_t(ids[i]));
    }
    EXPECT_EQ(talk->promptBit, 1);
    EXPECT_EQ(SubmittedWords(), expected) << "the prompts are shown at once";
    // The eight prompts fill the list completely, so a ninth is refused and reported with false
    // instead of overwriting one.
    EXPECT_FALSE(talk->AddButtonGuide(1, 1, 1)) << "eight at most";
    // Each frame the talk shows them again; a talk offered at the same time shows its own prompt first.
    ClearSubmittedSpriteCommands();
    talk->promptIndex = 2;
    talk->UpdateTalkPrompt();
    // A talk at index 2 is submitted as the single word 3, one more than its index, and comes
    // before the customers' prompts.
    std::vector<int32_t> withOffer = {3};
    withOffer.insert(withOffer.end(), expected.begin(), expected.end());
    EXPECT_EQ(SubmittedWords(), withOffer);
    // While the button action shows a prompt of its own, the talk shows none.
    ClearSubmittedSpriteCommands();
    // The talk's prompts are held back and not removed while the button action shows its own; the
    // next step has to get rid of that one first.
    button->ShowActionButton(2, 5);
    talk->UpdateTalkPrompt();
    EXPECT_TRUE(SubmittedWords().empty());
    // A new talk list drops the customers' prompts.
    button->ShowActionButton(0, 0);
    // Both other sources are switched off first, the button prompt above and the offered talk
    // here. An empty list after UpdateTalk then means that the customers' prompts themselves were
    // dropped.
    talk->promptIndex = -1;
    talk->UpdateTalk();
    talk->UpdateTalkPrompt();
    EXPECT_TRUE(SubmittedWords().empty());
}

// The same two calls with the pleased bit set flag 767 instead of 769 and leave the talk without
// prompts, so the prompts depend on the outcome and not on the heat action having run.
TEST_F(CabaikuServiceEvent, APleasedCustomerNeedsNoPrompts) {
    Arm(23);
    manager->RunServiceEvent();
    manager->m_flags |= kCbmCustomerPleased;
    manager->RunServiceEvent();
    EXPECT_TRUE(IsSet(767));
    EXPECT_FALSE(IsSet(769));
    EXPECT_EQ(talk->buttonGuideCount, 0);
    EXPECT_EQ(talk->promptBit, 0);
}

// The story's evaluation of the day's last part picks tonight's event through the office's hook; asked with a
// non-zero mode it only answers whether a good one would apply and leaves the chosen event as it is.
TEST_F(CabaikuServiceEvent, TheStoryPicksTonightsEventAndAProbeLeavesItAlone) {
    auto office = std::make_unique<CCabaiku>();  // the office installs the club's hooks
    ASSERT_NE(g_CabaikuStoryHooks.pickEvent, nullptr);
    // High skills and motivation with no stress rule out a bad event, and generator state 0 makes
    // the draw repeatable, so mode 0 must answer 1.
    for (uint32_t at : {kLooksAt, kIntelligenceAt, kConversationAt}) Girl().Set(at, 10000);
    Girl().Set(kMotivationAt, 10000);
    Girl().Set(kStressAt, 0);
    Girl().Set(kLuckAt, 10000);
    manager->m_requestsMet = 2;
    g_Random15State = 0;
    EXPECT_EQ(g_CabaikuStoryHooks.pickEvent(0), 1);
    // The event and its level are remembered so that the probe, which draws again from a generator
    // that has moved on, can be shown to change neither.
    const uint8_t chosen = manager->GetServiceEvent();
    EXPECT_NE(chosen, kCabaikuNoServiceEvent) << "mode 0 chooses tonight's event";
    const uint8_t good = manager->GetGoodLevel();
    EXPECT_EQ(g_CabaikuStoryHooks.pickEvent(1), 1) << "the probe answers what would be chosen";
    EXPECT_EQ(manager->GetServiceEvent(), chosen) << "and keeps the event";
    EXPECT_EQ(manager->GetGoodLevel(), good);
    // With no request met, mode 0 does more than answer 0: it also replaces the event chosen
    // earlier with the value for none, unlike a probe.
    manager->m_requestsMet = 0;
    EXPECT_EQ(g_CabaikuStoryHooks.pickEvent(0), 0) << "no request met: nothing";
    EXPECT_EQ(manager->GetServiceEvent(), kCabaikuNoServiceEvent);
}

// The talk scripts reach the club-training game through their system events.
class CabaikuScriptEvents : public CabaikuServiceEvent {
protected:
    // Clears the whole field before copying, so a shorter name leaves nothing of a longer one
    // behind. No terminator is copied; a name that fills the field ends without one, and the text
    // must not be longer than kNameBytes.
    static void Name(const char* text) {
        uint8_t* at = GetCurrentCabaikuGirl().Values().Bytes() + kNameAt;
        std::memset(at, 0, kNameBytes);
        std::memcpy(at, text, std::strlen(text));
    }
};

TEST_F(CabaikuScriptEvents, TheTraineesNameIsCheckedAndShown) {
    struct Case {
        const char* name;
        bool usable;
        const char* shown;
    };
    const Case kCases[] = {
        {"", false, "\x83\x4C\x83\x83\x83\x6F\x8E\x71"},  // the default name, in the scripts' own encoding
        {"Mika", true, "Mika"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},  // a full field, no terminator
    };
    for (const Case& c : kCases) {
        Name(c.name);
        // Both flags start at the opposite of what is expected, so the event has to set one and
        // clear the other. For "Mika", 752 starts set and 649 clear, and afterwards 649 is set and
        // 752 clear.
        Flag(752, c.usable ? 1 : 0);
        Flag(649, c.usable ? 0 : 1);
        EXPECT_EQ(RunSystemEvent(72), 1) << c.name;
        EXPECT_EQ(IsSet(649), c.usable) << c.name;
        EXPECT_EQ(IsSet(752), !c.usable) << c.name;
        // Event 73 puts the name into the first text parameter of the talk. The 32-letter name
        // shows that reading stops at the end of the field, and an empty one is replaced by the
        // default.
        RunSystemEvent(73);
        EXPECT_STREQ(talk->paramTexts[0], c.shown) << c.name;
    }
}

TEST_F(CabaikuScriptEvents, TheRivalsNameComesFromTheStringTable) {
    const char* const bound = ClubRivalHostessNameText;
    RunSystemEvent(74);
    EXPECT_STREQ(talk->paramTexts[0], bound) << "unbound: the built-in text";
    // The pointer is changed between two runs of the same event, which shows that the name is
    // looked up on each run and not kept from the first. It is restored at the end because it is
    // global.
    ClubRivalHostessNameText = "Reina";  // as the string table binds it
    EXPECT_STREQ(GetCabaikuFixedName(), "Reina");
    RunSystemEvent(74);
    EXPECT_STREQ(talk->paramTexts[0], "Reina");
    ClubRivalHostessNameText = bound;
}

TEST_F(CabaikuScriptEvents, TheNameEntryOpensOnceIntoTheTraineesNameField) {
    // Flag 649 guards the name entry: while it is set, event 71 opens nothing. The event sets it
    // as soon as the popup opens, before a name has been typed, so a second call would not open
    // another.
    Flag(649, 1);
    RunSystemEvent(71);
    EXPECT_EQ(GetActionById(kCommonPopupId), nullptr) << "a usable name is not asked for again";
    Flag(649, 0);
    RunSystemEvent(71);
    EXPECT_TRUE(IsSet(649));
    auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(kCommonPopupId));
    ASSERT_NE(popup, nullptr);
    // The popup is given the address of the name field in the hostess's saved values, so what the
    // player enters goes straight into the record without a copying step.
    EXPECT_EQ(popup->m_result, reinterpret_cast<char*>(GetCurrentCabaikuGirl().Values().Bytes() + kNameAt));
    EXPECT_STREQ(popup->m_text[0], "名前を入力してください");
}

TEST_F(CabaikuScriptEvents, TheTimePanelShowsThePartOfTheDayFromItsFlags) {
    // Object 1 of the time panel: the day-part marks 1-3 in top-level sibling 0 and 1.
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(8, 3);
    zelk_test::CsbObjectSpec marks;
    for (int16_t group = 0; group < 2; ++group) {
        zelk_test::CsbNodeSpec g;
        g.kind = kCsbNodeGroup;
        // The group's index is taken before it is appended, when the size equals the position it
        // will get: 0 for the first group and 4 for the second, after one group and three marks.
        const int16_t at = int16_t(marks.nodes.size());
        marks.nodes.push_back(g);
        for (uint8_t n = 1; n <= 3; ++n) {
            zelk_test::CsbNodeSpec m;
            m.parent = at;
            m.number = n;
            marks.nodes.push_back(m);
        }
    }
    marks.anims.push_back({});
    spec.objects[1] = marks;
    zelk_test::CseProjects projects{{{kCabaikuTimeLayoutName, spec}}};
    manager->StartTimeDisplay();
    // Pumping delivers the layout file and the Update after it lets the manager take it up, so
    // both are needed before the panel's objects can be found.
    zelk_test::CseProjects::Pump();
    manager->Update();
    ASSERT_TRUE(manager->HasTimeLayout());
    CSEObj* panel = manager->GetTimeLayout()->GetObj(1);
    ASSERT_NE(panel, nullptr);
    struct Case {
        bool f651, f652;
        int hidden[6];  // nodes 0x10001-0x10003, 0x10101-0x10103
    };
    // The first group fills up as the day goes on, while the second shows the current part alone.
    // With flag 651 the first shows marks 1 and 2 and the second just mark 2. Flag 652 stands for
    // the third part and outranks 651, so the last two cases are alike.
    const Case cases[] = {
        {false, false, {0, 1, 1, 0, 1, 1}},
        {true, false, {0, 0, 1, 1, 0, 1}},
        {false, true, {0, 0, 0, 1, 1, 0}},
        {true, true, {0, 0, 0, 1, 1, 0}},
    };
    // The node ids combine the top-level sibling and the mark number: 0x10002 is mark 2 in sibling
    // 0 and 0x10103 is mark 3 in sibling 1.
    const uint32_t nodes[6] = {0x10001, 0x10002, 0x10003, 0x10101, 0x10102, 0x10103};
    for (const Case& c : cases) {
        Flag(651, c.f651 ? 1 : 0);
        Flag(652, c.f652 ? 1 : 0);
        CabaikuUpdateTimePanel();
        for (int k = 0; k < 6; ++k) {
            const CSENodeRecord* r = panel->FindNode(nodes[k]);
            ASSERT_NE(r, nullptr) << std::hex << nodes[k];
            EXPECT_EQ((r->flags & kCseNodeForcedHidden) != 0, c.hidden[k] != 0)
                << c.f651 << c.f652 << " node " << std::hex << nodes[k];
        }
        EXPECT_TRUE(manager->IsTimeDisplayOn());
    }
}

TEST_F(CabaikuScriptEvents, TheScriptsCloseTheTimePanelAndPlayItsClosingNotice) {
    zelk_test::CseProjects projects{{{kCabaikuTimeLayoutName, zelk_test::simple_csb(8, 3)}}};
    manager->StartTimeDisplay();
    zelk_test::CseProjects::Pump();
    manager->Update();
    ASSERT_TRUE(manager->HasTimeLayout());
    CSEObj* closing = manager->GetTimeLayout()->GetObj(4);
    ASSERT_NE(closing, nullptr);
    // The notice is switched off first, so finding it active later proves that event 76 turned it
    // on. The text set next must survive, since the event shows the notice without rewriting it.
    closing->m_active = false;
    std::strcpy(manager->m_notice, "kept");
    RunSystemEvent(76);
    EXPECT_TRUE(closing->m_active) << "the closing notice is shown";
    EXPECT_STREQ(manager->GetNoticeText(), "kept");
    // This has to come after the notice check: event 75 takes the whole layout away, and the
    // closing object belongs to it.
    RunSystemEvent(75);
    EXPECT_EQ(manager->GetTimeLayout(), nullptr);
    EXPECT_FALSE(manager->IsTimeDisplayOn());
}

}  // namespace
