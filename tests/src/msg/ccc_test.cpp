// The conversation action: its load states, the talk requests and pause hooks of the talk side, the
// participants and the voices.
#include <cmath>
#include <memory>

#include "src/camera/camera_manager.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity_management_method.h"
#include "src/entity/safety_range.h"
#include "src/msg/msg_camera.h"
#include "src/hud/press_notice.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/light_manager/light_manager.h"
#include "src/msg/talk_event.h"
#include "src/motion/talk_module.h"
#include "src/msg/file_ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play_tel.h"
#include "src/msg/talk_state.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/src/msg/commanded_player.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/loadout_save.h"
#include "tests/support/cse_projects.h"
#include "tests/support/hud_layout_writer.h"
#include "tests/support/caption_record_writer.h"
#include "src/hud/start_caption.h"
#include "src/wanderer/turn_chips.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "tests/support/scenario_state_writer.h"
#include "src/msg/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_tables.h"
#include "src/msg/placement_set.h"
#include "src/fighter/fighter.h"
#include "src/wanderer/interest_manager.h"
#include "src/action/action_manager.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_result.h"
#include "src/action/screen_fade.h"
#include "src/action/action_encount_mission.h"
#include "src/action/action_fighter_manager.h"

namespace {

using msg_test::ConversationAction;


// A child manager that records the placement changes it is asked to apply.
struct RecordedSlot {
    // Holds the manager's own id, a marker for which override ran (35 for changes, 36 for
    // deletions) and the reset flag exactly as it was passed. The marker lets one list serve both
    // calls and still tell them apart.
    int32_t id, slot, reset;
};
// Entries are appended in call order, so their sequence shows the order in which the conversation
// visited its children. The list is shared by all recording managers and is not emptied by itself,
// so it has to be cleared before each call that is to be measured.
std::vector<RecordedSlot> g_recordedSlots;
// The overrides only record and do not pass the call on to the base class, so the test sees which
// managers were asked, and with what, without any people being created or removed.
class RecordingManager final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    void SyncAll(int32_t reset) override { g_recordedSlots.push_back({GetId(), 35, reset}); }
    void SyncDeletions(int32_t reset) override { g_recordedSlots.push_back({GetId(), 36, reset}); }
};

TEST_F(ConversationAction, PlacementChangesGoToEveryChildManagerLastToFirstWithItsResetFlag) {
    // The children are replaced by recording managers of the same ids.
    while (CActionBase* child = conversation->GetFirstChild()) child->DestroyNow();
    // The last argument makes the conversation the parent, so the conversation finds these
    // managers among its children. That is also why the pointers need not be kept here. Ids come
    // from the child table, one manager per entry, which is what lets the later loop compare call
    // by call.
    for (const CCCCChildEntry& e : kCCCCChildTable) new RecordingManager(e.actionId, 10, 2, kCCCCActionId);
    g_recordedSlots.clear();
    conversation->ApplyPlacementChanges();
    ASSERT_EQ(g_recordedSlots.size(), size_t(kCCCCChildCount));
    EXPECT_EQ(g_recordedSlots.front().id, 120);  // the last entry first
    EXPECT_EQ(g_recordedSlots.back().id, 112);
    // The walk goes from the last table entry to the first, so recorded call i belongs to entry
    // kCCCCChildCount - 1 - i: call 0 is the last entry (id 120) and the final call is entry 0 (id
    // 112). Each call must carry the reset flag of its own entry, not one common value.
    for (size_t i = 0; i < g_recordedSlots.size(); ++i) {
        const CCCCChildEntry& e = kCCCCChildTable[kCCCCChildCount - 1 - int32_t(i)];
        EXPECT_EQ(g_recordedSlots[i].slot, 35);
        EXPECT_EQ(g_recordedSlots[i].reset, e.reset) << e.actionId;
    }
    // Table entry 5 is action 30. In the reversed walk it is recorded at kCCCCChildCount - 1 - 5,
    // so changing the table's order moves this index as well.
    EXPECT_EQ(g_recordedSlots[kCCCCChildCount - 1 - 5].reset, 0);  // action 30 keeps its people where they are
    g_recordedSlots.clear();
    conversation->ApplyPlacementRemovals();
    ASSERT_EQ(g_recordedSlots.size(), size_t(kCCCCChildCount));
    EXPECT_EQ(g_recordedSlots[0].slot, 36);
    g_recordedSlots.clear();
    conversation->ApplyPlacementChanges30();
    // This variant reaches only the manager of action 30, so one call is recorded where the
    // general one records one per table entry.
    ASSERT_EQ(g_recordedSlots.size(), 1u);
    EXPECT_EQ(g_recordedSlots[0].id, 30);
    // Ending an area that keeps its people asks for the removals and closes the area.
    g_recordedSlots.clear();
    // Set by hand so that the check below sees EndArea clear the switch, instead of finding it 0
    // from the start.
    conversation->talksEnabled = 1;
    conversation->EndArea(1);
    EXPECT_EQ(g_recordedSlots.size(), size_t(kCCCCChildCount));
    EXPECT_EQ(conversation->talksEnabled, 0u);
    EXPECT_EQ(conversation->state, kCCCCStateClosed);
    EXPECT_NE(conversation->switchTrigger & 4u, 0u);
}

TEST_F(ConversationAction, AnOpenShopOrChoiceWindowRefusesThePause) {
    // GetKind is the conversation's vote on a pause request. With no window open it has no opinion
    // and leaves the decision to others; an existing shop or choice window turns the answer into a
    // refusal.
    EXPECT_EQ(conversation->GetKind(), kPauseNoOpinion);
    conversation->shopWindow = reinterpret_cast<CMsgShopBase*>(conversation);  // any open window
    EXPECT_EQ(conversation->GetKind(), kPauseBlocked);
    // The pointer has to go before the choice part, because it would keep blocking the pause on
    // its own and hide whether the choice window does so too.
    conversation->shopWindow = nullptr;
    SMsgChoiceRequest request{};
    request.count = 2;
    // The blocked answer is checked only if a window was really opened. The last expectation holds
    // either way: after CloseChoice, or with no window at all, the conversation has no opinion
    // again.
    if (conversation->OpenChoice(request) != nullptr) {
        EXPECT_EQ(conversation->GetKind(), kPauseBlocked);
        conversation->CloseChoice();
    }
    EXPECT_EQ(conversation->GetKind(), kPauseNoOpinion);
}

TEST_F(ConversationAction, StoppingWhileThePlacementLoadsDiscardsTheLoad) {
    // An empty placement is enough here. What matters is that a load is under way, so that
    // StopArea is called in the waiting state with a file object still held.
    WritePlacement({});
    conversation->StartArea(0);
    EXPECT_EQ(conversation->state, kCCCCStateWaitPlacement);
    ASSERT_NE(conversation->placementFile, nullptr);
    conversation->StopArea();
    EXPECT_EQ(conversation->placementFile, nullptr);
    EXPECT_EQ(conversation->state, kCCCCStateClosed);
    // Two further frames give a load that outlived the stop the chance to finish. It must neither
    // move the state on from closed nor leave a talk database behind.
    Frame();
    Frame();
    EXPECT_EQ(conversation->state, kCCCCStateClosed);
    EXPECT_EQ(conversation->talkDb, nullptr);
}

TEST_F(ConversationAction, AStageWithoutPlacementStillReachesTheReadyState) {
    stage->m_stageId = 200;  // no placement file for it
    conversation->StartArea(1);
    // With no file to wait for, StartArea reaches the built state within the call itself instead
    // of stopping at the placement wait as in the test above. The argument is kept in
    // areaArgument.
    EXPECT_EQ(conversation->state, kCCCCStateBuilt);
    EXPECT_EQ(conversation->nearTalkChecked, 1u);
    EXPECT_EQ(conversation->areaArgument, 1u);
    Frame();
    EXPECT_EQ(conversation->state, kCCCCStateBuilt);  // talks not enabled yet
    // The step from built to ready waits for talksEnabled. The frame before this one shows that
    // time alone does not bring it about, and the next one takes it.
    conversation->talksEnabled = 1;
    Frame();
    EXPECT_EQ(conversation->state, kCCCCStateReady);
    EXPECT_EQ(conversation->offeredSpeaker, -1);
    // With no database there is nothing to re-evaluate: the mark of a change goes, and the talks a game
    // starts itself (a minigame table's, say) can start.
    conversation->talkCooldown = 0.0f;
    conversation->talkDbDirty = 1;
    Frame();
    EXPECT_EQ(conversation->talkDbDirty, 0u);
    EXPECT_TRUE(conversation->CanStartTalk());
}

TEST_F(ConversationAction, ThePlacementBuildsOneEntryPerRecordAndSortsThemByConditions) {
    // Time of day 2 becomes the bit 1 << 2 = 4, which is checked below as timeMask. An image mask
    // of 15 contains that bit, while 3 (binary 0011) does not, so entry 0x102 is ruled out and
    // filed in list 5.
    stage->timeOfDay = 2;
    zelk_test::PlacementRecordSpec evening, night, plain, high;
    evening.id = 0x00000101;
    evening.hasImage = true;
    evening.image = Talks(1, 15);
    night.id = 0x00000102;
    night.hasImage = true;
    night.image = Talks(1, 3);  // night and day only
    plain.id = 0x05000103;      // no talk: every time of day, kind 2
    high.id = 0x40000104;       // a kind above the kind lists
    WritePlacement({evening, night, plain, high});
    BringUp();
    WandererTalkDb* db = conversation->talkDb;
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->entryCount, 4u);
    EXPECT_EQ(conversation->timeMask, 4);
    WandererTalkEntry* n = FindTalkEntryById(db, 0x102);
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(IsEntryAvailable(*conversation, n));
    EXPECT_EQ(n->List(0), 5u);
    WandererTalkEntry* e = FindTalkEntryById(db, 0x101);
    EXPECT_TRUE(IsEntryAvailable(*conversation, e));
    EXPECT_NE(e->List(0), 5u);
    // Link 2 files an entry by its kind, which is the top byte of the id: 0x00000101 goes to the
    // first kind list and 0x05000103 to the one 5 further on. Kind 0x40 has no such list, so it
    // must fall back to the first instead of indexing past the last one.
    EXPECT_EQ(e->List(2), kTalkDbKindLists + 0);
    EXPECT_EQ(FindTalkEntryById(db, 0x05000103)->List(2), kTalkDbKindLists + 5);
    EXPECT_EQ(FindTalkEntryById(db, 0x05000103)->TalkKind(), 2);
    // A kind with no kind list keeps its link in the first one.
    EXPECT_EQ(FindTalkEntryById(db, 0x40000104)->List(2), kTalkDbKindLists);
    EXPECT_EQ(conversation->talkDbReady, 1u);
}

TEST_F(ConversationAction, GroupsExpandWithoutFollowingCyclesOrIndicesPastTheEnd) {
    // Records 0 and 1 are groups naming each other (and themselves); record 2 a plain member; index 9 does
    // not exist. A borrowing record (kind 8) speaks with the kind-7 talk it names.
    zelk_test::PlacementRecordSpec a, b, member, lender, borrower;
    a.id = 0x0A000001;
    a.group = true;
    a.members = {1, 0, 2, 9};
    b.id = 0x0A000002;
    b.group = true;
    b.members = {0, 2};
    member.id = 0x00000003;
    member.hasImage = true;
    member.image = Talks(1);
    lender.id = 0x07000004;
    lender.hasImage = true;
    lender.image = Talks(2);
    borrower.id = 0x08000005;
    borrower.lender = 0x07000004;
    WritePlacement({a, b, member, lender, borrower});
    BringUp();
    WandererTalkDb* db = conversation->talkDb;
    ASSERT_NE(db, nullptr);
    // Group members are named by record index, so the member is fetched by index 2 and not by its
    // id 3. Its zeroed masks are the sign that the expansion reached it, although the groups
    // around it name each other in a circle.
    WandererTalkEntry* m = GetTalkEntry(db, 2);
    EXPECT_EQ(m->masks, 0);  // a group member: no masks, talk kind 2
    EXPECT_EQ(m->TalkKind(), 2);
    WandererTalkEntry* borrowing = FindTalkEntryById(db, 0x08000005);
    ASSERT_NE(borrowing->image, nullptr);
    // The pointers are compared, not the contents: the borrower shares the lender's image and has
    // no copy of its own. Whatever is written into the image through one entry, such as the talk
    // level, is therefore seen through the other.
    EXPECT_EQ(borrowing->image, FindTalkEntryById(db, 0x07000004)->image);
    // Kind 7, 8 and 9 talks get level 1.
    EXPECT_EQ(borrowing->image->Message(0)->Talk(1)->fields[3] & 3, 1);
}

// A group holds fewer than 256 members: 255 are expanded, 256 are not, nor a member table that runs past the
// end of the file.
TEST_F(ConversationAction, AGroupExpandsUpTo255MembersWhoseTableLiesInsideTheFile) {
    const struct {
        const char* name;
        size_t members;
        uint16_t count;  // the member count the file states
        bool expands;
    } cases[] = {{"255 members", 255, 255, true}, {"256 members", 256, 256, false}, {"table past the end", 2, 3, false}};
    for (const auto& c : cases) {
        zelk_test::PlacementRecordSpec member, group;
        member.id = 0x00000001;
        member.hasImage = true;
        member.image = Talks(1);
        group.id = 0x0A000002;
        group.group = true;
        group.members.assign(c.members, 0);  // record 0, the member, every time; the table ends the file
        // The file is built in memory first so that the member count can be altered before it is
        // written out. Record 0 is the member and record 1 the group, which the offsets below rely
        // on.
        std::string file = zelk_test::write_pac_placement({member, group});
        // The sum is a file header of 8 bytes, the 16 bytes of record 0, and 8 bytes into record
        // 1, giving offset 32. Putting another record before the group would shift it by 16.
        const size_t blockField = 8 + 16 + 8;  // the group record's block offset
        // The offset is assembled from its most significant byte down, as the file stores it. The
        // casts through uint8_t matter because a plain char of 0x80 or more could be negative and
        // would spoil the upper bits.
        const size_t block = size_t(uint8_t(file[blockField])) << 24 | size_t(uint8_t(file[blockField + 1])) << 16 |
                             size_t(uint8_t(file[blockField + 2])) << 8 | uint8_t(file[blockField + 3]);
        // The stated count is written separately from the table, so the two can disagree. In the
        // third case the file claims 3 members while only 2 follow, and since the table ends the
        // file, the third would be read from beyond it.
        zelk_test::ccc_put_be16(file, block + 18, c.count);
        char path[260];
        ASSERT_TRUE(BuildPlacementPath(path, sizeof path, 0));
        dir.write(path, file);
        BringUp();
        const WandererTalkEntry* m = FindTalkEntryById(conversation->talkDb, 0x00000001);
        ASSERT_NE(m, nullptr) << c.name;
        // Zero masks mean that the group was expanded, so the comparison must equal c.expands:
        // true for 255 members, false for 256 and for the table that overruns the file. In the
        // refused cases the member stays an ordinary entry with its own masks.
        EXPECT_EQ(m->masks == 0, c.expands) << c.name << ": a group member has no masks";
    }
}

TEST_F(ConversationAction, DisablingWandererTalksRulesTheWaitingPeopleOutUntilTheyAreEnabledAgain) {
    zelk_test::PlacementRecordSpec waiting;
    waiting.id = 0x00000201;
    waiting.hasImage = true;
    waiting.image = Talks(1);
    waiting.image.messages[0].field1 = 1;  // talk kind 1: waits in list 0 for a talk whose attributes hold
    zelk_test::MsgAttrSpec unset;           // story flag (1, 1) must be set, and is not
    unset.code = 3;
    unset.payload[1] = 1;
    unset.payload[3] = 1;
    unset.payload[7] = 1;
    waiting.image.messages[0].talks[0].attrs = {unset};
    WritePlacement({waiting});
    BringUp();
    WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, 0x201);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TalkKind(), 1);
    // The entry's first two links, lists 0 and 10, are noted before the talks are disabled. The
    // same two checks at the end show that enabling puts the entry back where it was instead of
    // just clearing the disabled mark.
    EXPECT_EQ(e->List(0), 0u);
    EXPECT_EQ(e->List(1), 10u);
    DisableAllWandererTalks(*conversation);
    EXPECT_TRUE(e->Disabled());
    EXPECT_FALSE(IsEntryAvailable(*conversation, e));
    EnableAllWandererTalks(*conversation);
    EXPECT_FALSE(e->Disabled());
    EXPECT_EQ(e->List(0), 0u);
    EXPECT_EQ(e->List(1), 10u);
}

TEST_F(ConversationAction, DisablingWandererTalksSparesPlacementsWithAnAttributeBlockAndFollowsReferences) {
    // Parameter blocks of 44 bytes: the id a placement refers to at 16, an attribute block's offset at 40.
    auto block = [](uint32_t refers, uint32_t attributeBlock) {
        // 44 bytes is the smallest block that holds both fields, since the second one occupies
        // bytes 40 to 43. The rest stays zero.
        std::string s(44, '\0');
        zelk_test::ccc_put_be32(s, 16, refers);
        zelk_test::ccc_put_be32(s, 40, attributeBlock);
        return s;
    };
    struct Case {
        uint32_t id;
        uint32_t refers, attributeBlock;
        uint32_t list;  // link 0
        bool disabled;
    };
    // For a placement that refers to another, the other one decides. 0x203 has an attribute block
    // of its own but follows 0x201 and is disabled; 0x204 has none but follows 0x202 and is
    // spared. The first two refer to nobody, so their own attribute block decides.
    const Case cases[] = {
        {0x201, 0, 0, 0, true},        // waiting, no attribute block
        {0x202, 0, 8, 0, false},       // waiting, with one
        {0x203, 0x201, 8, 2, true},    // present, refers to a switched placement
        {0x204, 0x202, 0, 1, false},   // wanted, refers to a spared one
    };
    std::vector<zelk_test::PlacementRecordSpec> records;
    for (const Case& c : cases) {
        zelk_test::PlacementRecordSpec r;
        r.id = c.id;
        r.hasImage = true;
        r.image = Talks(1);
        r.image.messages[0].field1 = 1;  // talk kind 1: waits in list 0
        r.params = block(c.refers, c.attributeBlock);
        records.push_back(r);
    }
    WritePlacement(records);
    BringUp();
    for (const Case& c : cases) {
        WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, c.id);
        ASSERT_NE(e, nullptr);
        // The entries are moved by hand after bring-up so that the table, and not the talks'
        // conditions, decides which of the lists 0, 1 and 2 each one stands in when the talks are
        // disabled.
        conversation->talkDb->Move(e, c.list);
    }
    DisableAllWandererTalks(*conversation);
    // The results are read only after the single call has treated all entries, because the outcome
    // of one can hang on another: 0x203 on 0x201 and 0x204 on 0x202.
    for (const Case& c : cases) EXPECT_EQ(FindTalkEntryById(conversation->talkDb, c.id)->Disabled(), c.disabled) << std::hex << c.id;
    EnableAllWandererTalks(*conversation);
    for (const Case& c : cases) EXPECT_FALSE(FindTalkEntryById(conversation->talkDb, c.id)->Disabled()) << std::hex << c.id;
}

TEST_F(ConversationAction, TheMissionModeLevelPassesOverLevelZeroTalksUnderAnEscape) {
    struct Case {
        int32_t escape;
        int32_t level;
        bool chosen;
    };
    // Only escape 1 with level 0 is passed over. Without an escape both levels are chosen, and
    // under one a level 1 talk still is, so a test of just the level or just the escape would get
    // one of these rows wrong.
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}, {0, 1, true}};
    for (const Case& c : cases) {
        EscapeMissionStandIn = c.escape;
        zelk_test::MsgImageSpec image = Talks(1);
        WandererTalkEntry entry;
        std::vector<uint8_t> bytes;
        const std::string s = zelk_test::write_msg_image(image);
        bytes.assign(s.begin(), s.end());
        // The conversion works in place, and entry.image points straight into this vector. The
        // vector therefore has to live, and must not be resized, for as long as the entry is used.
        ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
        entry.image = reinterpret_cast<SMsgHeader*>(bytes.data());
        SetTalkImageLevel(entry.image, c.level);
        // Computed after this row's escape value is set and then stored, because the choice is
        // made with the conversation's stored level. Leaving the line out would judge a row by the
        // level of the row before.
        conversation->missionModeLevel = ComputeMissionModeLevel();
        EXPECT_EQ(ChooseEntryTalks(*conversation, &entry), c.chosen) << c.escape << " " << c.level;
    }
    // The escape value is global and outlives the fixture, so it is put back for the tests that
    // follow.
    EscapeMissionStandIn = 0;
}

TEST_F(ConversationAction, AnAcceptedRequestThatFindsNoTalkLeavesTheRunningTalkAlone) {
    zelk_test::PlacementRecordSpec person;
    person.id = 0x00000101;
    person.hasImage = true;
    person.image = Talks(2);
    WritePlacement({person});
    AddPerson(0x101);
    AddPerson(0x202);
    BringUp();
    WriteScript(0x101, zelk_test::write_msg_image(Talks(2)));
    WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, 0x101);
    ASSERT_NE(e, nullptr);
    // The request below names list 16, so the entry has to stand in that list to be found. It is
    // put there by hand instead of being brought there by the game's own conditions.
    conversation->talkDb->Move(e, 16);
    ASSERT_EQ(conversation->RequestTalk(0x101, 0, 16, 0x202, 1), 1);
    CMsgPlay* running = conversation->talkPlayer;
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(conversation->talkSpeaker, 0x101);
    // The failing requests are meant to meet a talk that is really under way, so the player is
    // first taken past state 1. The limit of 20 frames and the assertion after it turn a player
    // that never starts into a failure instead of an endless loop.
    for (int i = 0; i < 20 && running->state <= 1; ++i) Frame();
    ASSERT_GT(running->state, 1);
    // Talk index 5 is past the talk count; speaker 0x202 is in no list: both fail and change nothing.
    EXPECT_EQ(conversation->RequestTalk(0x101, 5, 16, 0x202, 1), 0);
    EXPECT_EQ(conversation->RequestTalk(0x202, 0, 16, 0x101, 1), 0);
    EXPECT_EQ(conversation->talkPlayer, running);
    EXPECT_EQ(conversation->talkSpeaker, 0x101);
    // A value of -1 means that no request is being kept. A request that was accepted but found no
    // talk is dropped, whereas one refused because talks cannot start is kept, as the next test
    // shows.
    EXPECT_EQ(conversation->pendingSpeaker, -1);
}

TEST_F(ConversationAction, ARefusedRequestIsKeptPendingAndALaterOneReplacesIt) {
    AddPerson(0x00000101);
    AddPerson(0x00000202);
    // Talks are not enabled: both requests are refused and kept, the second replacing the first.
    EXPECT_EQ(conversation->RequestTalk(0x101, 2, 16, 0x202, 1), 0);
    EXPECT_EQ(conversation->RequestTalk(0x202, 5, 17, 0x101, 1), 0);
    EXPECT_EQ(conversation->pendingSpeaker, 0x202);
    EXPECT_EQ(conversation->pendingPartner, 0x101);
    EXPECT_EQ(conversation->pendingTalk, 5);
    EXPECT_EQ(conversation->talkPlayer, nullptr);
    // The pending request is asked again each frame (lists 16, then 17) and stays until it is found.
    const int32_t before = conversation->m_talkRequests;
    Frame();
    // Each list asked counts as a request of its own, so one pending request adds 2 to the counter
    // in a frame. The last number seen is 17 because that list comes second.
    EXPECT_EQ(conversation->m_talkRequests, before + 2);
    EXPECT_EQ(conversation->m_lastTalk.number, 17);
    EXPECT_EQ(conversation->pendingSpeaker, 0x202);
}

TEST_F(ConversationAction, TheTalkBlockAndCoolDownOfOtherSubsystemsHoldTheConversationsTalks) {
    zelk_test::PlacementRecordSpec person;
    person.id = 0x00000101;
    person.hasImage = true;
    person.image = Talks(2);
    WritePlacement({person});
    AddPerson(0x101);
    BringUp();
    ASSERT_TRUE(conversation->CanStartTalk());
    AddTalkBlock(0);  // as a mission command or a screen blocks talks
    EXPECT_EQ(conversation->talkBlockCount, 1);
    EXPECT_EQ(GetTalkBlockCount(), 1);
    EXPECT_FALSE(conversation->CanStartTalk());
    // Argument 0 adds a block and 1 takes one away. From a count of 1, two removals lead to -1,
    // and talks may start again at that value: it is a count above 0 that holds them back.
    AddTalkBlock(1);
    AddTalkBlock(1);  // the conversation's count may go below 0
    EXPECT_EQ(GetTalkBlockCount(), -1);
    EXPECT_TRUE(conversation->CanStartTalk());
    // Two more blocks take the count from -1 to 1, so the reset that follows has a blocking count
    // to clear and not one that would let talks through anyway.
    AddTalkBlock(0);
    AddTalkBlock(0);
    manager.ResetHudHide();  // the action manager's reset zeroes the block too
    EXPECT_EQ(conversation->talkBlockCount, 0);
    // The cool-down is a gate of its own. The block count is 0 at this point, yet no talk may
    // start while the time is still running.
    StartTalkCoolDown();
    EXPECT_FLOAT_EQ(conversation->talkCooldown, 1.0f);
    EXPECT_FALSE(conversation->CanStartTalk());
    EXPECT_EQ(GetTalkState().blockCount, 0) << "the stand-in state is left alone";
    EXPECT_FLOAT_EQ(GetTalkState().coolDown, 0.0f);
}

TEST_F(ConversationAction, TheEndFlagsResumeWordAndMenuChoicesAreTheConversationsOwn) {
    zelk_test::PlacementRecordSpec person;
    person.id = 0x00000101;
    person.hasImage = true;
    person.image = Talks(2);
    WritePlacement({person});
    AddPerson(0x101);
    AddPerson(0x202);
    BringUp();
    WriteScript(0x101, zelk_test::write_msg_image(Talks(2)));
    WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, 0x101);
    ASSERT_NE(e, nullptr);
    conversation->talkDb->Move(e, 16);
    ASSERT_EQ(conversation->RequestTalk(0x101, 0, 16, 0x202, 1), 1);
    CMsgPlay* running = conversation->talkPlayer;
    ASSERT_NE(running, nullptr);
    // The call raises the second flag only when the first is already set. With holdFlagsA at 0 it
    // does nothing, and after it is set to 1 the same call sets holdFlagsB.
    HoldTalkEndFlags();
    EXPECT_EQ(running->holdFlagsB, 0) << "the first flag is clear";
    running->holdFlagsA = 1;
    HoldTalkEndFlags();
    EXPECT_EQ(running->holdFlagsB, 1);

    conversation->resumeWord = 0;
    SetTalkResumeFlag();
    EXPECT_EQ(conversation->resumeWord, 1);

    conversation->ResetShopResult();
    conversation->AddShopResult(389);
    conversation->AddShopResult(402);
    conversation->lastTotal = 1200;
    // The menu choices reflect the conversation's shop result. Two added items give a count of 2,
    // the first one added (389) is reported as the first choice, and the total price comes from
    // lastTotal.
    const TalkMenuChoices& menu = GetTalkMenuChoices();
    EXPECT_EQ(menu.count, 2);
    EXPECT_EQ(menu.items[1], 402);
    EXPECT_EQ(menu.totalPrice, 1200);
    EXPECT_EQ(menu.firstChosen, 389);
    GetTalkMenuChoices().Clear();  // the club before its menu scenes
    // Clearing through the menu choices empties the conversation's own item list as well, so a
    // caller that clears them also discards the shop result the conversation holds.
    EXPECT_EQ(conversation->m_shopItemCount, 0);
    EXPECT_EQ(GetTalkMenuChoices().count, 0);
    EXPECT_EQ(GetTalkMenuChoices().totalPrice, 0);
}

TEST_F(ConversationAction, PauseHookAIsReleasedOnTheNineteenthReadyFrame) {
    // Requests are counted from this starting value, so the test does not depend on the queue
    // being empty. The same value is also the index at which the first new request is found.
    const int32_t before = manager.m_speedRequestCount;
    conversation->RequestPauseA();
    EXPECT_EQ(conversation->pauseRequestA, 1);
    ASSERT_EQ(manager.m_speedRequestCount, before + 1);
    EXPECT_EQ(manager.m_speedRequests[before], 0) << "request 0 pushed on the action manager";
    for (int i = 0; i < 10; ++i) Frame();
    conversation->RequestPauseA();  // held: neither a second push nor a restart of the count
    EXPECT_EQ(manager.m_speedRequestCount, before + 1);
    EXPECT_EQ(conversation->pauseHoldFrames, 10u);
    // Ten frames have passed and eight more follow, which gives the 18 checked below. Had the
    // repeated request restarted the count, it would stand at 8 and the hook would be released ten
    // frames late.
    for (int i = 10; i < 18; ++i) {
        Frame();
        ASSERT_EQ(conversation->pauseRequestA, 1) << i;
    }
    EXPECT_EQ(conversation->pauseHoldFrames, 18u);
    Frame();
    EXPECT_EQ(conversation->pauseRequestA, 0) << "the 19th frame since the first request";
    EXPECT_EQ(conversation->pauseHoldFrames, 0u);
    ASSERT_EQ(manager.m_speedRequestCount, before + 2);
    EXPECT_EQ(manager.m_speedRequests[before + 1], kSpeedPop) << "and popped again";
    // In another load state the hook stays.
    conversation->state = kCCCCStateBuilt;
    conversation->RequestPauseA();
    // Thirty frames are well beyond the 19 that release the hook in the ready state, so in the
    // built state the release does not come with time. TearDownTalk lets go of it regardless of
    // the load state.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(conversation->pauseRequestA, 1);
    conversation->TearDownTalk();
    EXPECT_EQ(conversation->pauseRequestA, 0);
}

TEST_F(ConversationAction, TearingDownWithNoTalkStillClosesWindowsAndWithdrawsTheOffer) {
    SMsgChoiceRequest request{};
    request.count = 2;
    conversation->OpenChoice(request);
    // These are the traces a talk or an offer leaves behind, set by hand because no talk is
    // opened. The teardown has to undo them even though there is no talk player to take down.
    conversation->promptIndex = 3;
    conversation->offeredSpeaker = 0x101;
    conversation->offeredLookAt = conversation->offeredVisible = 1;
    conversation->RequestPauseA();
    conversation->RequestPauseB();
    conversation->talkHandOver = 1;
    conversation->TearDownTalk();
    EXPECT_EQ(conversation->m_choice, nullptr);
    EXPECT_EQ(conversation->choiceResult, -1);
    EXPECT_EQ(conversation->promptIndex, -1);
    EXPECT_EQ(conversation->offeredSpeaker, -1);
    EXPECT_EQ(conversation->offeredLookAt, 0u);
    EXPECT_EQ(conversation->offeredVisible, 0u);
    EXPECT_EQ(conversation->pauseRequestA, 0);
    EXPECT_EQ(conversation->pauseRequestB, 0);
    // The hand-over mark outlives the teardown, so whoever sets it also has to clear it. The later
    // tests that set it put it back to 0 themselves for that reason.
    EXPECT_EQ(conversation->talkHandOver, 1);  // left as it is
    EXPECT_EQ(conversation->soundSysFlag, 1);
}

TEST_F(ConversationAction, ParticipantsStopAtThirtyOneAndOneEntityIsOneParticipant) {
    for (uint32_t i = 0; i < 32; ++i) AddPerson(0x00000300u + i);
    // Ids 0x300 to 0x31E fill the 31 places. 0x31F, the 32nd person, then gets null and leaves the
    // count as it is, so a caller has to be prepared for a null record.
    for (uint32_t i = 0; i < 31; ++i) ASSERT_NE(conversation->AddTalkParticipant(int32_t(0x300 + i)), nullptr) << i;
    EXPECT_EQ(conversation->participantCount, 31);
    EXPECT_EQ(conversation->AddTalkParticipant(0x31F), nullptr);
    EXPECT_EQ(conversation->participantCount, 31);
    // The same id again is the same record.
    EXPECT_EQ(conversation->AddTalkParticipant(0x300), &conversation->participants[0]);
    conversation->RemoveTalkParticipant(0x300);
    EXPECT_EQ(conversation->participantCount, 30);
    // Removing the first participant moves the others up, so record 0 now belongs to 0x301. A
    // pointer or index into the participants that is kept across a removal may therefore refer to
    // somebody else.
    EXPECT_EQ(conversation->participants[0].entityId, 0x301);
    EXPECT_FALSE(conversation->IsTalkParticipant(0x300));
    // A kind other than 0, 6 or 54 is refused.
    AddPerson(0x07000001);
    conversation->ClearTalkParticipants();
    // The kind is the top byte of the id, here 7. The list has just been emptied, so lack of room
    // cannot be the reason for the refusal.
    EXPECT_EQ(conversation->AddTalkParticipant(0x07000001), nullptr);
}

TEST(TalkTurning, TurnTowardTakesTheShorterWay) {
    struct Case {
        uint16_t from, to, step, result;
    };
    // Headings are 16-bit and a step of 2560 is 0x0A00. From 0x1000 towards 0x3000 one step gives
    // 0x1A00; towards 0x1800 only 0x0800 is left, less than a step, so the target itself is
    // returned.
    const Case cases[] = {
        {0x0100, 0xFF00, 2560, 0xF700},  // through 0, never near 0x8000
        {0xFF00, 0x0100, 2560, 0x0900},
        {0x1000, 0x3000, 2560, 0x1A00},
        {0x1000, 0x1800, 2560, 0x1800},  // less than a step left: arrive
        {0x2000, 0x2000, 2560, 0x2000},
    };
    for (const Case& c : cases) EXPECT_EQ(TurnToward(c.from, c.to, c.step), c.result) << std::hex << c.from << " " << c.to;
}

TEST_F(ConversationAction, AFacingTurnSettlesOnArrivalOrAtOnceWithSnappedHeadings) {
    Human* a = AddPerson(0x00000401);
    Human* b = AddPerson(0x00000402);
    a->SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
    b->SetPositionRaw({0.0f, 0.0f, -5.0f, 1.0f});  // behind: heading 0x8000
    a->SetAngle(0);
    for (int32_t blend : {1, 3}) {
        // Clearing the participants makes the second round build its record anew, so it does not
        // begin with the first round's settled mark or turn mode.
        conversation->ClearTalkParticipants();
        a->SetAngle(0);
        TalkTargetSpec spec;
        spec.targetId = 0x402;
        spec.turnMode = 1;
        spec.blendKind = blend;
        spec.refreshFacing = 0;
        conversation->SetParticipantTarget(0x401, &spec);
        TalkParticipant* p = conversation->FindTalkParticipant(0x401);
        ASSERT_NE(p, nullptr);
        if (blend != 3) {
            EXPECT_EQ(p->turnMode, 6);  // a person turns with a turn chip
            // The turn chip is the usual way for a person to turn. Mode 1 is written into the
            // record so that UpdateTalkParticipants steps the heading itself and the number of
            // steps can be counted.
            p->turnMode = 1;            // step the heading here instead
            conversation->RecomputeFacing(*p);
        }
        int frames = 0;
        // The limit of 200 keeps a turn that never settles from hanging the test; the frame count
        // checked below would then report it.
        while (p->settled == 0 && frames < 200) {
            conversation->UpdateTalkParticipants();
            ++frames;
        }
        EXPECT_EQ(a->GetAngle() & 0xFFFF, 0x8000) << blend;
        // Half a turn is 0x8000 = 32768. At 2560 per update that makes 12.8 steps, hence 13
        // updates, the last one shorter and landing exactly on the target. Blend kind 3 sets the
        // heading at once and settles in one update.
        EXPECT_EQ(frames, blend == 3 ? 1 : 13) << blend;
    }
}

TEST_F(ConversationAction, TwoVoiceAttributesQueueTheVoiceModeOnceAndPopItOnce) {
    zelk_test::MsgImageSpec image = Talks(1);
    // A name splits at the slash: the first part is the voice set, and the second, with .ahx
    // added, is the file the controller is given. So "set_a/line01" yields "line01.ahx".
    image.names = {"set_a/line01", "set_b/FaceMotion"};
    const std::string s = zelk_test::write_msg_image(image);
    std::vector<uint8_t> bytes(s.begin(), s.end());
    ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
    const auto* h = reinterpret_cast<const SMsgHeader*>(bytes.data());
    const int32_t requests = manager.m_modeRequestCount;
    conversation->ApplyVoiceAttribute(h, 0);
    // The cue-sheet path hands the voice set and its file to the talk voice controller.
    EXPECT_TRUE(GetAdvVoiceTalk().IsCreated());
    EXPECT_EQ(GetAdvVoiceTalk().GetNameCount(), 1);
    EXPECT_STREQ(GetAdvVoiceTalk().GetNextName(), "line01.ahx");
    conversation->ApplyVoiceAttribute(h, 1);
    // The second attribute finds the voice mode already requested and must not push it again. A
    // second push would need a second pop, and the single stop below would then leave the mode one
    // level too deep.
    EXPECT_EQ(manager.m_modeRequestCount, requests + 1);
    EXPECT_EQ(conversation->voiceMode, 1);
    EXPECT_EQ(conversation->voicesPrepared, 1);
    // The second set reopens the controller with its own file.
    EXPECT_EQ(GetAdvVoiceTalk().GetNameCount(), 1);
    EXPECT_STREQ(GetAdvVoiceTalk().GetNextName(), "FaceMotion.ahx");
    // Not in mode 15 yet: nothing is popped, and the push still queued is taken back.
    conversation->StopTalkVoices();
    EXPECT_EQ(manager.m_modeRequestCount, requests);
    EXPECT_EQ(conversation->voicesPrepared, 0);
    EXPECT_FALSE(GetAdvVoiceTalk().IsCreated());
    EXPECT_EQ(GetAdvVoiceTalk().GetNameCount(), 0);
    // A cue the talk waits for whose sheet is not loaded holds the talk.
    conversation->talkCueCount = 1;
    conversation->talkCues[0] = 0x30005;
    EXPECT_FALSE(conversation->AreTalkCuesLoaded());
    conversation->talkCueCount = 0;
    EXPECT_TRUE(conversation->AreTalkCuesLoaded());
    // The stream path keeps a preload list; a facial motion has no voice file.
    conversation->StartTalkVoices(0, "bgm");
    conversation->AddTalkVoice("ADV/line01");
    conversation->AddTalkVoice("ADV/line01");
    conversation->AddTalkVoice("ADV/FaceMotion");
    // Three calls leave one entry: the repeated line is not stored twice, and the facial motion is
    // left out. The cue-sheet path above differs here, as it does pass the name FaceMotion on as a
    // file.
    EXPECT_EQ(conversation->voiceListCount, 1);
    // The mode is set by hand as if the queued request had already landed. Stopping the voices
    // must then queue a pop, so the request count rises by 1, whereas above, with the push still
    // queued, it went back down.
    manager.m_gameMode = 15;
    const int32_t before = manager.m_modeRequestCount;
    conversation->StopTalkVoices();
    EXPECT_EQ(manager.m_modeRequestCount, before + 1);
    EXPECT_EQ(conversation->voiceList, nullptr);
    manager.m_gameMode = 0;
}

TEST_F(ConversationAction, VoicesStoppedInTheFrameTheyStartedLeaveTheGameModeAsItWas) {
    // With an empty queue, the game mode updates in this test act on nothing but the requests that
    // starting and stopping the voices make.
    manager.m_modeRequestCount = 0;
    const uint32_t mode = manager.m_gameMode;
    const int32_t depth = manager.m_modeDepth;
    // Stopped before the mode landed: the next frame's mode stays where it was.
    conversation->StartTalkVoices(1, "set_a");
    conversation->StopTalkVoices();
    // The stop took the queued push back, so this update has nothing to apply. Popping instead
    // would have removed a mode that was never entered and changed the depth.
    manager.UpdateGameModes();
    EXPECT_EQ(manager.m_gameMode, mode);
    EXPECT_EQ(manager.m_modeDepth, depth);
    // Stopped after it landed: the voice mode is popped again.
    conversation->StartTalkVoices(1, "set_a");
    // Here the update runs between start and stop, so the mode has really changed and there is no
    // longer a queued push to withdraw. The stop has to queue a pop, which the next update carries
    // out.
    manager.UpdateGameModes();
    EXPECT_EQ(manager.m_gameMode, kVoiceGameMode);
    conversation->StopTalkVoices();
    manager.UpdateGameModes();
    EXPECT_EQ(manager.m_gameMode, mode);
    EXPECT_EQ(manager.m_modeDepth, depth);
}

}  // namespace

TEST_F(ConversationAction, TheTalkCameraIsRegisteredWithTheCurrentViewAndRemovedOnRequest) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    CCameraBase* current = cameras->GetCurrentCamera();
    ASSERT_NE(current, nullptr);
    // The components differ so that a single one identifies its source: x = 1 can only come from
    // this eye and z = 6 only from this target. Neither is the -1 that GetTalkCameraEye reports
    // while there is no talk camera.
    const float eye[4] = {1.0f, 2.0f, 3.0f, 1.0f}, target[4] = {4.0f, 1.0f, 6.0f, 1.0f};
    current->SetEye(eye);
    current->SetTarget(target);
    float got[4];
    conversation->GetTalkCameraEye(got);
    EXPECT_EQ(got[2], -1.0f);  // none yet
    // The talk events ask for the camera through the same creation.
    CMsgCamera* camera = s_CreateTalkCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(conversation->talkCamera, camera);
    EXPECT_EQ(cameras->FindCamera(conversation->talkCameraId), camera);
    EXPECT_STREQ(camera->GetName(), "CMsgCamera");
    conversation->GetTalkCameraEye(got);
    EXPECT_EQ(got[0], 1.0f);
    conversation->GetTalkCameraTarget(got);
    EXPECT_EQ(got[2], 6.0f);
    conversation->CreateTalkCamera();  // only one
    EXPECT_EQ(conversation->talkCamera, camera);
    for (int32_t mode : {0, 1}) {
        // The first round uses the camera created above. RemoveTalkCamera sets the id to -1, so
        // the second round has to create a new one before it can try the other mode.
        if (conversation->talkCameraId == -1) conversation->CreateTalkCamera();
        const int32_t id = conversation->talkCameraId;
        ASSERT_NE(id, -1);
        conversation->cameraRemoveMode = mode;
        const uint32_t before = cameras->GetPendingRemovals();
        conversation->RemoveTalkCamera();
        EXPECT_EQ(conversation->talkCameraId, -1);
        ASSERT_EQ(cameras->GetPendingRemovals(), before + 1);
        // Removal is only queued with the camera manager, so the new entry sits at the old queue
        // length. The Update at the end of the round carries it out, which keeps the next round's
        // removal apart from this one.
        EXPECT_EQ(cameras->GetPendingRemoval(before).id, id);
        EXPECT_EQ(cameras->GetPendingRemoval(before).transition, mode != 0 ? 0 : 1) << mode;
        cameras->Update();
    }
}

TEST_F(ConversationAction, TheFreeCameraComesBackAsItWasSaved) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* free = new CCameraStatic(kCameraKindFree);
    free->SetNameAndRegister("CCameraFree");
    ASSERT_NE(cameras->AddCamera(free), kCameraIdFailure);
    CCameraBase* f = cameras->FindFreeCamera();
    ASSERT_EQ(f, free);
    const float eye[4] = {5.0f, 1.0f, 0.0f, 1.0f}, target[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    f->SetEye(eye);
    f->SetTarget(target);
    f->SetFovAngle16(6000);
    conversation->SaveFreeCamera();
    // The camera is moved after the save, so the restore has something to undo. The eye and the
    // field of view are both changed because they are checked separately.
    const float moved[4] = {9.0f, 9.0f, 9.0f, 1.0f};
    f->SetEye(moved);
    f->SetFovAngle16(9000);
    conversation->RestoreFreeCamera();
    EXPECT_EQ(f->GetEye()[0], 5.0f);
    // The field of view is set and read in 16-bit angle units, and the tolerance of one unit
    // leaves room for rounding on the way through the camera.
    EXPECT_NEAR(f->GetFovAngle16(), 6000, 1);
}

namespace placement_test {
// The lookup is a plain function that receives only an id, so the player has to reach it through a
// global. A test that installs Lookup must set this pointer first.
Human* g_player = nullptr;
Entity* Lookup(int32_t id) {
    // Id 0 stands for the player, whose own registered id in these tests is 0x100. Without this
    // line a talk partner of 0 would be looked up in the registry under an id he does not have.
    if (id == 0) return g_player;
    return g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr;
}
}  // namespace placement_test

TEST_F(ConversationAction, ThePlayerStepsOntoTheLineToTheSpeakerEvenWhenAlreadyAtTalkingDistance) {
    Human* player = AddPerson(0x00000100);
    Human* speaker = AddPerson(0x00000501);
    placement_test::g_player = player;
    auto* saved = TalkEntityLookupStandIn;
    TalkEntityLookupStandIn = &placement_test::Lookup;
    struct Case {
        float x, z;  // the player, around a speaker at the origin
    };
    for (const Case& c : {Case{1.2f, 0.0f}, Case{0.0f, -4.0f}, Case{3.0f, 4.0f}}) {
        speaker->SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
        player->SetPositionRaw({c.x, 0.0f, c.z, 1.0f});
        SMsgTalk talk{};
        talk.fields[2] = 2 << 3;  // approach mode 2
        conversation->talkRecord = &talk;
        conversation->talkSpeaker = 0x501;
        conversation->talkPartner = 0;
        conversation->participantsPlaced = 0;
        // Phase 3 is the placement step. Setting it by hand runs that step alone, without opening
        // a talk, so what it needs (the record, the speaker and the partner) has to be filled in
        // first.
        conversation->talkPhase = 3;
        conversation->UpdateTalkPhase();
        EXPECT_EQ(conversation->talkPhase, 4);
        EntityVec4 at{};
        player->GetPosition(&at);
        // The player's offset from the speaker is scaled to the talking distance of 1.2. For (3,
        // 4) the length is 5, so he ends at (0.72, 0.96); for (1.2, 0) the length is 1.2 and he
        // stays where he is.
        const float len = std::sqrt(c.x * c.x + c.z * c.z);
        EXPECT_NEAR(at.x, 1.2f * c.x / len, 1e-4f) << c.x << "," << c.z;
        EXPECT_NEAR(at.z, 1.2f * c.z / len, 1e-4f) << c.x << "," << c.z;
        // Facing each other: the headings are half a turn apart.
        EXPECT_EQ((player->GetAngle() - speaker->GetAngle()) & 0xFFFF, 0x8000);
        EXPECT_EQ(conversation->participantsPlaced, 1);
        // Both take part and face each other.
        EXPECT_NE(conversation->FindTalkParticipant(0), nullptr);
        EXPECT_NE(conversation->FindTalkParticipant(0x501), nullptr);
    }
    // The record pointer refers to a talk that is local to the loop body, so it must not remain
    // set once the loop is over. The other fields go back to the idle values a later frame
    // expects.
    conversation->talkRecord = nullptr;
    conversation->talkSpeaker = 0;
    conversation->talkPhase = 0;
    conversation->ClearTalkParticipants();
    // The lookup is a global function pointer. It is put back so that later tests do not resolve
    // ids through this test's player.
    TalkEntityLookupStandIn = saved;
}

TEST_F(ConversationAction, AStagedStreetTalkBringsBothIntoTheNearestStagingAreaOnce) {
    auto* ranges = new CActSeamlessEncountSafetyRangeManager(34, 11, 6, kActionNoParent);
    ASSERT_NE(ranges->CreateRange({10.0f, 0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 2.0f, 0.0f}), nullptr);
    Human* player = AddPerson(0x00000100);
    Human* speaker = AddPerson(0x00000501);
    player->SetPositionRaw({14.0f, 0.0f, 0.0f, 1.0f});
    speaker->SetPositionRaw({10.0f, 0.0f, 5.0f, 1.0f});
    ASSERT_TRUE(CCCC::AddTalkCallback(conversation->placeCallbacks, TalkAreaPlacementCallback));
    // The callback is called straight from its slot, and the test itself does not touch the slot
    // afterwards. The null found below was therefore written by the callback taking itself out.
    conversation->placeCallbacks[0].function(conversation, player, speaker);
    for (Human* h : {player, speaker}) {
        EntityVec4 at{};
        h->GetPosition(&at);
        // Positions carry 1 in w while the range was created with 0 there. Clearing it gives the
        // containment query a point of the same form as the range's centre.
        at.w = 0.0f;
        EXPECT_NE(ranges->FindRangeContaining(at), nullptr) << at.x << "," << at.z;
        // The range lies around x = 10, z = 0 with an extent of 2. The bound of 1.65 is stricter
        // than the range itself, so both people must stand at least 0.35 inside the edge and not
        // on it.
        EXPECT_LE(std::fabs(at.x - 10.0f), 1.65f + 1e-4f);
        EXPECT_LE(std::fabs(at.z), 1.65f + 1e-4f);
    }
    EXPECT_NE(speaker->GetFlags() & 0x80000000u, 0u);
    EXPECT_EQ(conversation->placeCallbacks[0].function, nullptr);  // it runs once
    // People already inside an area stay where they are.
    player->SetPositionRaw({11.0f, 0.0f, 1.0f, 1.0f});
    TalkAreaPlacementCallback(conversation, player, speaker);
    EntityVec4 at{};
    player->GetPosition(&at);
    EXPECT_EQ(at.x, 11.0f);
    // The manager was created without a parent, so it does not go away with another action. It is
    // destroyed here so that later talks find no staging area.
    ranges->DestroyNow();
}

// A staged street talk's fight draws onlookers: the placement step of its set-up opens one crowd spot at the
// player with the interest manager; a talk that stages nothing opens none.
TEST_F(ConversationAction, AStagedStreetTalksPlacementGathersOnlookersAtThePlayer) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    player.SetPositionRaw({3.0f, 0.0f, 4.0f, 1.0f});
    AddPerson(0x00000501);
    auto* interests = new CActInterestManager(kInterestManagerActionId, 11, 6, kActionNoParent);
    struct Case {
        const char* name;
        bool staged;  // the talk has attribute 47 with sub-command 0
    };
    for (const Case& c : {Case{"a staged talk", true}, Case{"an ordinary talk", false}}) {
        zelk_test::MsgImageSpec spec = Talks(1);
        if (c.staged) spec.messages[0].talks[0].attrs = {{47, {0, 0, 0, 0, 0, 0, 0, 0}}};
        std::vector<uint8_t> bytes;
        SMsgHeader* image = Converted(spec, bytes);
        ASSERT_NE(image, nullptr) << c.name;
        MissionAttributeStandIn = 0;  // the set-up runs at once
        ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1) << c.name;
        // The placement phase ends by moving on to phase 4. Having reached it inside OpenTalk
        // shows that the placement has run, so a crowd count of 0 for the ordinary talk means that
        // none was opened and not that the step is still to come.
        EXPECT_GE(conversation->talkPhase, 4) << c.name << ": placed";
        EXPECT_EQ(interests->CrowdListCount(0), c.staged ? 1 : 0) << c.name;
        conversation->EndTalk();
        MissionAttributeStandIn = 0xFFFFFFFFu;
        interests->DeleteAllDynamicCrowds();
        // The callbacks and the speaker lock of a staged talk are cleared by hand, so that the
        // next case starts without them and its result depends on its own attributes alone.
        for (TalkCallback& cb : conversation->sceneCallbacks) cb.function = nullptr;
        conversation->talkLockSpeaker = 0;
    }
    interests->DestroyNow();
}

// The crowd a staged fight drew goes when the fight is over: the after-fight talk (attribute 47, sub-command 1)
// removes the spot its fight opened, in whatever state the spot has reached, and a second fight opens a
// fresh one.
TEST_F(ConversationAction, TheTalkAfterAStagedFightRemovesTheCrowdSpotTheFightOpened) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    player.SetPositionRaw({3.0f, 0.0f, 4.0f, 1.0f});
    AddPerson(0x00000501);
    auto* interests = new CActInterestManager(kInterestManagerActionId, 11, 6, kActionNoParent);
    auto crowds = [&] {
        int64_t n = 0;
        // A spot moves from one state list to another as the manager updates. Counting over the
        // six lists finds it wherever it has got to, while list 0 alone would lose it after a few
        // frames.
        for (int32_t state = 0; state < 6; ++state) n += interests->CrowdListCount(state);
        return n;
    };
    auto open = [&](uint8_t sub) {
        zelk_test::MsgImageSpec spec = Talks(1);
        spec.messages[0].talks[0].attrs = {{47, {0, 0, 0, sub, 0, 0, 0, 0}}};  // sub-command, big-endian
        std::vector<uint8_t> bytes;
        SMsgHeader* image = Converted(spec, bytes);
        // An ASSERT inside this lambda leaves only the lambda. The test goes on after a failure
        // here, and the crowd checks that follow report it as well.
        ASSERT_NE(image, nullptr);
        MissionAttributeStandIn = 0;
        ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1) << sub;
        // The talk is ended at once, yet the spot has to remain, because it belongs to the fight
        // that follows the talk and not to the talk itself. Only the later talk with sub-command 1
        // takes it away.
        conversation->EndTalk();
        MissionAttributeStandIn = 0xFFFFFFFFu;
        for (TalkCallback& cb : conversation->sceneCallbacks) cb.function = nullptr;
        conversation->talkLockSpeaker = 0;
    };
    struct Case {
        const char* name;
        int32_t framesBetween;  // interest-manager frames run while the fight goes on
    };
    for (const Case& c : {Case{"ended at once", 0}, Case{"ended after the spot moved on", 8}}) {
        open(0);
        ASSERT_EQ(crowds(), 1) << c.name;
        for (int32_t i = 0; i < c.framesBetween; ++i) interests->Update();
        EXPECT_EQ(crowds(), 1) << c.name;
        open(1);
        EXPECT_EQ(crowds(), 0) << c.name << ": the fight is over";
    }
    // An ordinary talk leaves a running fight's crowd alone; a second fight replaces it.
    open(0);
    zelk_test::MsgImageSpec plain = Talks(1);
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(plain, bytes);
    ASSERT_NE(image, nullptr);
    MissionAttributeStandIn = 0;
    ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, image->Message(0)->Talk(0), 0), 1);
    conversation->EndTalk();
    MissionAttributeStandIn = 0xFFFFFFFFu;
    EXPECT_EQ(crowds(), 1);
    open(0);
    EXPECT_EQ(crowds(), 1);
    // A spot the manager deleted itself is not touched again when the fight ends.
    interests->DeleteAllDynamicCrowds();
    open(1);
    EXPECT_EQ(crowds(), 0);
    interests->DestroyNow();
}

TEST_F(ConversationAction, ASentenceEndsTheRunningTalkButWaitsForTheConversationData) {
    zelk_test::PlacementRecordSpec person;
    person.id = 0x00000101;
    person.hasImage = true;
    person.image = Talks(1);
    WritePlacement({person});
    BringUp();
    ASSERT_NE(conversation->talkDb, nullptr);
    SentenceRequest request;
    request.text = "a line";
    // While the data is being rebuilt the sentence is refused and the running talk stays.
    CMsgPlay* running = StartUid(0x123);
    conversation->talkKind = kTalkKindConversation;
    conversation->talkDbDirty = 1;
    // The refusal comes before anything is torn down: the caller gets null and the player pointer
    // stays the same, so the request can be made again once the data is rebuilt. When accepted,
    // the sentence takes the running talk's place.
    EXPECT_EQ(conversation->OpenSentenceTalk(request), nullptr);
    EXPECT_EQ(conversation->talkPlayer, running);
    conversation->talkDbDirty = 0;
    CMsgPlay* sentence = conversation->OpenSentenceTalk(request);
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(conversation->talkPlayer, sentence);
    EXPECT_EQ(conversation->talkKind, kTalkKindSentence);
    // A sentence stands at phase 7 as soon as it is opened, so the set-up phases that place people
    // and apply attributes do not have to be run for it in later frames.
    EXPECT_EQ(conversation->talkPhase, 7);
    EXPECT_EQ(conversation->promptIndex, -1);
    conversation->EndTalk();
}

TEST_F(ConversationAction, TheStreetIsPopulatedOnceTheAreaDataIsInOrBeingBuilt) {
    alignas(8) static uint8_t data[16];
    struct Case {
        uint32_t ready;
        bool hasData;
        int32_t state;
        bool allows;
    };
    // Two conditions are enough on their own: the database is ready, or the placement data is
    // loaded and the state has reached the first build. Data alone while the state still waits is
    // not enough, nor is the build state without data.
    const Case cases[] = {
        {0, false, kCCCCStateIdle, false},
        {0, false, kCCCCStateBuildFirst, false},  // nothing loaded yet
        {0, true, kCCCCStateWaitPlacement, false},
        {0, true, kCCCCStateBuildFirst, true},
        {1, false, kCCCCStateReady, true},
    };
    for (const Case& c : cases) {
        conversation->talkDbReady = c.ready;
        conversation->placementData = c.hasData ? reinterpret_cast<SCCCDispose*>(data) : nullptr;
        conversation->state = c.state;
        EXPECT_EQ(conversation->AllowsStreetPopulation(), c.allows) << c.ready << " " << c.hasData << " " << c.state;
    }
    // The buffer is no real placement, so the pointer is dropped before the conversation runs
    // another frame or is destroyed.
    conversation->placementData = nullptr;
    conversation->talkDbReady = 0;
    conversation->state = kCCCCStateReady;
}

TEST_F(ConversationAction, TheEndOfATalkReleasesItsCameraUnlessTheTalkHandsItOver) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    for (int32_t handOver : {0, 1}) {
        StartUid(0x123);
        conversation->talkKind = kTalkKindConversation;
        conversation->CreateTalkCamera();
        ASSERT_NE(conversation->talkCameraId, -1);
        conversation->talkHandOver = handOver;
        conversation->EndTalk();
        // One comparison covers both rounds: without a hand-over the id must be -1 after the end
        // of the talk, and with it the camera must still be registered.
        EXPECT_EQ(conversation->talkCameraId == -1, handOver == 0) << handOver;
        conversation->talkHandOver = 0;
        // In the hand-over round the camera is still there. Since CreateTalkCamera makes no second
        // one while a talk camera exists, it has to be removed before another round could start
        // with a fresh camera.
        conversation->RemoveTalkCamera();
        cameras->Update();
    }
}

TEST_F(ConversationAction, ATalkHoldsItsPeoplesFacesAndGivesThemBackUnlessHandedOver) {
    Human* person = AddPerson(0x00000601);
    auto* emotion = EnsureEntityModule<HumanTalkEmotion>(person, kHumanTalkEmotionName);
    ASSERT_NE(emotion, nullptr);
    for (int32_t handOver : {0, 1}) {
        // Hold and idle are cleared each round because the hand-over round ends with the hold
        // still set. Emotion 3 is a value the talk must replace, so the 5 found after leaving
        // cannot be a leftover.
        emotion->SetHold(false);
        emotion->SetIdle(false);
        emotion->SetEmotion(3);
        ASSERT_NE(conversation->AddTalkParticipant(0x601), nullptr);
        EXPECT_NE(emotion->flags & HumanTalkEmotion::kHold, 0u);
        EXPECT_FALSE(emotion->IsPlaying());
        EXPECT_NE(person->GetFlags() & (1u << 23), 0u);  // in the talk
        conversation->talkHandOver = handOver;
        conversation->RemoveTalkParticipant(0x601);
        // The hold is the only thing that depends on the hand-over: it is released when the talk
        // simply ends and kept when the talk is handed on. The emotion and the in-talk flag of the
        // person are reset in both rounds.
        EXPECT_EQ((emotion->flags & HumanTalkEmotion::kHold) != 0, handOver != 0) << handOver;
        EXPECT_EQ(emotion->emotion, 5);
        EXPECT_EQ(person->GetFlags() & (1u << 23), 0u);
    }
    conversation->talkHandOver = 0;
    RemoveEntityModule(person, kHumanTalkEmotionName);
}

namespace {
// The set-up's fifth phase runs the gesture, talk-motion and light attributes as the talk events they name.
TEST_F(ConversationAction, TheCameraPhaseRunsGestureTalkMotionAndLightAttributesAsTalkEvents) {
    Human* speaker = AddPerson(0x00000501);
    auto* lights = new CActLightManager(kLightManagerActionId, 11, 6, kActionNoParent);
    zelk_test::MsgImageSpec spec = Talks(1);
    spec.names = {"no_such_gesture", "walk_talk"};
    zelk_test::MsgTalkSpec& talk = spec.messages[0].talks[0];
    // 40: entity 0x501, name 0, play (a 0), blend kind t 2; 59: entity 0x501, name 1; 45: set 7, load (selector 2).
    talk.attrs = {{40, {0, 0, 5, 1, 0, 0, 0, 2}}, {59, {0, 0, 5, 1, 0, 1, 0, 0}}, {45, {0, 7, 0, 2, 0, 0, 0, 0}}};
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(spec, bytes);
    ASSERT_NE(image, nullptr);
    WandererTalkEntry node;
    node.image = image;
    // The staging record is global. Resetting it makes sure that the gesture and motion read below
    // were written by this phase and not by an earlier test.
    g_TalkStagingRecord = TalkStagingRecord{};
    conversation->AddTalkParticipant(0x501);
    conversation->talkEntry = &node;
    conversation->talkRecord = image->Message(0)->Talk(0);
    conversation->talkSpeaker = 0x501;
    conversation->talkPhase = 5;
    conversation->UpdateTalkPhase();
    EXPECT_EQ(conversation->talkPhase, 6);
    EXPECT_EQ(g_TalkStagingRecord.gesture, 95) << "an unknown gesture name plays the default gesture";
    EXPECT_EQ(g_TalkStagingRecord.gestureBlend, 6);
    // Name 1 of the image is looked up and given the prefix ADV/, so "walk_talk" becomes
    // "ADV/walk_talk" in the staging record.
    EXPECT_STREQ(g_TalkStagingRecord.motionName, "ADV/walk_talk");
    EXPECT_EQ(lights->requestedFileNo, 7);
    EXPECT_NE(speaker->FindModuleByName(kTalkModuleName), nullptr);
    // The context set around the commands is dropped again.
    EXPECT_EQ(conversation->talkContextSet, nullptr);
    conversation->talkEntry = nullptr;
    conversation->talkRecord = nullptr;
    conversation->talkSpeaker = 0;
    conversation->talkPhase = 0;
    conversation->ClearTalkParticipants();
    lights->DestroyNow();
}
}  // namespace

namespace {
// As the talk opens, the fifth phase applies the talk data's copy of the talk at once with the talk context
// set: its talk events run and its flag changes are queued, not flushed (the talk's end does that).
TEST_F(ConversationAction, TheCameraPhaseAppliesTheTalkDataCopysEventsWithoutFlushingItsFlags) {
    AddPerson(0x00000501);
    zelk_test::MsgImageSpec spec = Talks(1);
    zelk_test::MsgEventSpec flag, option;
    flag.kind = 1;
    flag.code = 5;
    flag.a = 1;
    flag.x = 2;
    flag.y = 3;
    // An event of kind 3 with code 82 stores its value a in talkOption, so the 6 found there later
    // shows that the event was run. The kind 1 event beside it changes a flag and is expected to
    // wait in the queue.
    option.kind = 3;
    option.code = 82;
    option.a = 6;
    spec.messages[0].talks[0].steps[0].events = {flag, option};
    std::vector<uint8_t> bytes;
    SMsgHeader* image = Converted(spec, bytes);
    ASSERT_NE(image, nullptr);
    WandererTalkEntry node;
    node.image = image;
    CScenarioState::s_queued = 0;
    conversation->talkOption = 0;
    conversation->AddTalkParticipant(0x501);
    conversation->talkEntry = &node;
    conversation->talkRecord = image->Message(0)->Talk(0);
    conversation->talkSpeaker = 0x501;
    conversation->talkPhase = 5;
    conversation->UpdateTalkPhase();
    EXPECT_EQ(conversation->talkPhase, 6);
    EXPECT_EQ(conversation->talkOption, 6) << "the talk event ran";
    EXPECT_EQ(CScenarioState::s_queued, 1) << "the flag change waits for the talk's end";
    EXPECT_EQ(conversation->talkContextSet, nullptr);
    // The queued flag change is discarded instead of being flushed, so that no later test applies
    // it. The counter is static and would otherwise carry over.
    CScenarioState::s_queued = 0;
    conversation->RemoveTalkCamera();
    conversation->talkEntry = nullptr;
    conversation->talkRecord = nullptr;
    conversation->talkSpeaker = 0;
    conversation->talkPhase = 0;
    conversation->ClearTalkParticipants();
}
}  // namespace

namespace {

TEST_F(ConversationAction, ASmokingBreakPosesThePlayerAndHandsHisControllerTheSmokeResult) {
    CommandedPlayer player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    struct Case {
        const char* name;
        int32_t free;
        int32_t result;      // no smoking place without a loaded stage
        int32_t poseValue;
        int32_t external;
    };
    for (const Case& c : {Case{"free: lights up where he stands", 1, 0, 1, 1}, Case{"not free: stands for it", 0, 2, 0, 0}}) {
        player.freeToConverse = c.free;
        // The player records the commands he receives, and the same player serves both cases.
        // Emptying the list keeps the expected size of exactly one command true for the second
        // case.
        player.commands.clear();
        conversation->OpenSmokingTalk();
        ASSERT_NE(conversation->talkPlayer, nullptr) << c.name;
        EXPECT_EQ(conversation->smokeResult, c.result) << c.name;
        ASSERT_EQ(player.commands.size(), 1u) << c.name;
        EXPECT_EQ(player.commands[0].index, 12) << c.name;
        EXPECT_EQ(player.commands[0].value, c.result) << c.name;
        EXPECT_TRUE(player.IsInTalkState()) << c.name;
        EXPECT_EQ(player.talkPoseValue, c.poseValue) << c.name;
        EXPECT_EQ(conversation->externalPlayerStance, c.external) << c.name;
        conversation->EndTalk();
        EXPECT_FALSE(player.IsInTalkState()) << c.name;
        // The smoking break's end hands the player back to his own state.
        EXPECT_EQ(player.talkReturnState, 1) << c.name;
    }
}

// A player who is not free to converse but holds somebody in a grab is busy: the break hands his controller
// result 0, as for a free player. The fighter's busy answer is his grab, not the partner link of his motion.
TEST_F(ConversationAction, ASmokingBreakFindsAGrabbingPlayerBusy) {
    // The services are global, and a failing ASSERT leaves the test early. Restoring them in a
    // destructor puts the saved set back on that path too.
    struct RestoreServices {
        HumanMotionServices saved = g_HumanMotionServices;
        ~RestoreServices() { g_HumanMotionServices = saved; }
    } restore;
    // The answer is true for whatever motion is asked about, so the last case counts as linked as
    // soon as the player has a motion. Its result of 2 then shows that the link plays no part in
    // whether he is busy.
    g_HumanMotionServices.isPartnerLinked = [](Motion::HumanMotion*) { return true; };
    struct Case {
        const char* name;
        uint32_t stateFlags;
        int32_t grabValue;
        bool partnerLinked;  // the player's motion is linked to a partner
        int32_t result;      // no smoking place without a loaded stage
    };
    // Any one sign of a grab gives result 0: either of the two state bits, or a grab value other
    // than 0 with neither bit set. Without such a sign the player counts as merely not free and
    // the result is 2.
    const Case cases[] = {
        {"neither grabbing nor linked", 0, 0, false, 2},
        {"grab bit 18", kStateFlagGrab18, 0, false, 0},
        {"grab bit 19", kStateFlagGrab19, 0, false, 0},
        {"a grab partner held", 0, 5, false, 0},
        {"linked to a partner without a grab", 0, 0, true, 2},
    };
    for (const Case& c : cases) {
        CommandedPlayer player;
        zelk_test::TestFighterSlots slots;
        slots.SetPlayer(&player);
        std::unique_ptr<Motion::HumanMotion> motion;
        if (c.partnerLinked) {
            motion.reset(Motion::CreateMotion<Motion::HumanMotion>(nullptr, -1));
            player.m_motion = motion.get();
        }
        player.freeToConverse = 0;
        player.stateFlags |= c.stateFlags;
        player.grabValue = c.grabValue;
        conversation->OpenSmokingTalk();
        EXPECT_EQ(conversation->smokeResult, c.result) << c.name;
        ASSERT_EQ(player.commands.size(), 1u) << c.name;
        EXPECT_EQ(player.commands[0].value, c.result) << c.name;
        conversation->EndTalk();
        // The motion is declared after the player and is therefore destroyed before him. Clearing
        // the pointer keeps him from holding a motion that is already gone when his own destructor
        // runs.
        player.m_motion = nullptr;
    }
}

TEST_F(ConversationAction, TheAttributePhasePosesThePlayerByTheTalksPoseFieldUnlessTheCallerPosesHim) {
    Fighter player;
    zelk_test::TestFighterSlots slots;
    slots.SetPlayer(&player);
    struct Case {
        uint8_t field15;
        int32_t external;
        bool posed;
        int32_t poseValue;
    };
    // Bit 0x20 of fields[3] becomes the pose value: 0x20 gives 1 and 0x00 gives 0. In the last row
    // the caller has posed the player himself, so the phase must leave him alone despite the bit,
    // and the value stays 0.
    for (const Case& c : {Case{0x20, 0, true, 1}, Case{0x00, 0, true, 0}, Case{0x20, 1, false, 0}}) {
        player.LeaveTalkState(0);
        SMsgTalk talk{};
        talk.fields[3] = c.field15;
        conversation->talkRecord = &talk;
        conversation->talkPartner = 0;
        conversation->externalPlayerStance = c.external;
        conversation->talkPhase = 2;
        conversation->UpdateTalkPhase();
        EXPECT_EQ(conversation->talkPhase, 3);
        EXPECT_EQ(player.IsInTalkState(), c.posed) << int(c.field15) << "," << c.external;
        EXPECT_EQ(player.talkPoseValue, c.poseValue) << int(c.field15) << "," << c.external;
        conversation->hudHideCount = 0;
    }
    conversation->talkRecord = nullptr;
    conversation->talkPhase = 0;
    conversation->externalPlayerStance = 0;
}
}  // namespace

namespace {
TEST_F(ConversationAction, AFighterOfKind54StandsInItsNeutralPoseWhileItTakesPart) {
    Fighter posed, other;
    // The top byte of the id is the kind: 0x36 is 54 and 0x06 is 6. Both may take part in a talk,
    // but only the one of kind 54 is put into the talk state, and leaving takes him out of it
    // again.
    posed.SetIdFromValue(0x36000010u);
    other.SetIdFromValue(0x06000011u);
    registry.RegisterId(&posed);
    registry.RegisterId(&other);
    ASSERT_NE(conversation->AddTalkParticipant(0x36000010), nullptr);
    ASSERT_NE(conversation->AddTalkParticipant(0x06000011), nullptr);
    EXPECT_TRUE(posed.IsInTalkState());
    EXPECT_EQ(posed.talkPoseValue, 0);
    EXPECT_FALSE(other.IsInTalkState());
    conversation->RemoveTalkParticipant(0x36000010);
    EXPECT_FALSE(posed.IsInTalkState());
    conversation->ClearTalkParticipants();
    // Both fighters live on this test's stack. The registry has to forget them before they go out
    // of scope, and the participants are cleared first so that no record refers to them either.
    registry.UnregisterId(&posed);
    registry.UnregisterId(&other);
}
}  // namespace

namespace {
TEST_F(ConversationAction, TearingDownFreezesTheTalkCameraAndStopsItFollowingThePeople) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    conversation->CreateTalkCamera();
    // The pointer is fetched before the teardown, because GetTalkCamera returns null afterwards.
    // It can still be read then, since the camera's removal is only queued until the manager's
    // next update.
    CMsgCamera* camera = conversation->GetTalkCamera();
    ASSERT_NE(camera, nullptr);
    conversation->TearDownTalk();
    EXPECT_EQ(camera->freeze, 1);
    EXPECT_EQ(camera->refreshParticipants, 0);
    EXPECT_EQ(conversation->talkCameraId, -1);
    EXPECT_EQ(conversation->GetTalkCamera(), nullptr);
    cameras->DestroyNow();
}
}  // namespace

namespace {
TEST_F(ConversationAction, AFinishedTalkHandsItsCurrentCameraBackOnceWithRequestZero) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    EXPECT_FALSE(conversation->HandTalkCameraBack()) << "no talk camera";
    conversation->CreateTalkCamera();
    CMsgCamera* camera = conversation->GetTalkCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(conversation->HandTalkCameraBack()) << "the talk camera is not the one in use";
    // Creating the talk camera registers it but does not make it the current one. The hand-back is
    // refused until this switch, as there is nothing to hand back while another camera is in use.
    cameras->SwitchNow(conversation->talkCameraId, 0);
    ASSERT_EQ(cameras->GetCurrentCamera(), camera);
    const int32_t requests = manager.m_speedRequestCount;
    EXPECT_TRUE(conversation->HandTalkCameraBack());
    EXPECT_EQ(camera->holdsRequest, 1);
    EXPECT_EQ(manager.m_speedRequestCount, requests + 1);
    EXPECT_EQ(manager.m_speedRequests[requests], 0);
    // Holding its request already, the camera cannot take the talk over again: the talk ends.
    EXPECT_FALSE(conversation->HandTalkCameraBack());
    EXPECT_EQ(manager.m_speedRequestCount, requests + 1);
    conversation->RemoveTalkCamera();
    cameras->DestroyNow();
}

// Through the frames: a finished talk whose camera is the one in use first hands it back (the talk goes on for
// that frame) and ends on the next; a talk that hands its scene over, or whose camera is not in use, ends at once.
TEST_F(ConversationAction, AFinishedTalkHandsItsCameraBackForOneFrameBeforeItEnds) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    struct Case {
        int32_t handOver;
        bool cameraInUse;
        int32_t framesToEnd;
    };
    for (const Case& c : {Case{0, true, 2}, Case{1, true, 1}, Case{0, false, 1}}) {
        CMsgPlay* player = StartUid(0x123);
        player->state = 7;  // finished
        conversation->talkKind = kTalkKindConversation;
        conversation->talkPhase = 7;
        conversation->CreateTalkCamera();
        CMsgCamera* camera = conversation->GetTalkCamera();
        ASSERT_NE(camera, nullptr);
        if (c.cameraInUse) cameras->SwitchNow(conversation->talkCameraId, 0);
        conversation->talkHandOver = c.handOver;
        const int32_t requests = manager.m_speedRequestCount;
        int32_t frames = 0;
        while (conversation->talkPlayer != nullptr && frames < 5) {
            Frame();
            ++frames;
            // Only the case of two frames still has its player after the first one. The cases that
            // end at once skip this block, so the hand-back and its request 0 are checked only
            // where they are expected.
            if (frames == 1 && conversation->talkPlayer != nullptr) {
                EXPECT_EQ(camera->holdsRequest, 1) << "handed back, holding request 0";
                EXPECT_EQ(manager.m_speedRequestCount, requests + 1);
                EXPECT_EQ(manager.m_speedRequests[requests], 0);
            }
        }
        EXPECT_EQ(frames, c.framesToEnd) << c.handOver << " " << c.cameraInUse;
        EXPECT_EQ(conversation->talkPhase, 0);
        conversation->talkHandOver = 0;
        conversation->RemoveTalkCamera();
        cameras->Update();
    }
    cameras->DestroyNow();
}

TEST_F(ConversationAction, AStepwiseTalkRunsItsTalkOptionEventsWhenItOpens) {
    AddPerson(0x00000501);
    zelk_test::MsgImageSpec spec = Talks(1);
    zelk_test::MsgEventSpec option;
    option.kind = 3;
    option.code = 82;
    option.a = 5;
    spec.messages[0].talks[0].steps[0].events = {option};
    const std::string s = zelk_test::write_msg_image(spec);
    std::vector<uint8_t> bytes(s.begin(), s.end());
    ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
    auto* image = reinterpret_cast<SMsgHeader*>(bytes.data());
    SMsgTalk* talk = image->Message(0)->Talk(0);
    MissionAttributeStandIn = 1u << 31;  // a story mission: the set-up runs one phase a frame
    ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, talk, 0), 1);
    EXPECT_EQ(conversation->talkPhase, 2);
    EXPECT_EQ(conversation->talkOption, 5);
    // The event has run within OpenTalk although the set-up has got no further than phase 2. Its
    // done mark is what records that, so the step can tell it apart from an event still to be run.
    EXPECT_TRUE(talk->Step(0)->Events()[0].Done());
    conversation->EndTalk();
    MissionAttributeStandIn = 0xFFFFFFFFu;
}
}  // namespace

namespace {
TEST_F(ConversationAction, PhoneAndRadioTalksOpenTheirCallPlayers) {
    AddPerson(0x00000501);
    struct Case {
        uint8_t kind;
        int32_t talkKind;
        bool call;
        bool radio;
    };
    for (const Case& c : {Case{6, kTalkKindPhone, true, false}, Case{7, kTalkKindRadio, true, true}, Case{4, kTalkKindConversation, false, false}}) {
        zelk_test::MsgImageSpec spec = Talks(1);
        spec.messages[0].talks[0].fields[0] = c.kind;
        const std::string s = zelk_test::write_msg_image(spec);
        std::vector<uint8_t> bytes(s.begin(), s.end());
        ASSERT_TRUE(ConvertMsgImage(bytes.data(), bytes.size(), true));
        SMsgTalk* talk = reinterpret_cast<SMsgHeader*>(bytes.data())->Message(0)->Talk(0);
        ASSERT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, talk, 0), 1) << int(c.kind);
        EXPECT_EQ(conversation->talkKind, c.talkKind) << int(c.kind);
        // Field 0 of the talk picks the player: 6 the phone, 7 the radio, 4 the ordinary one. The
        // radio player is also a CMsgPlayTelBase, so for 7 both casts must succeed, while for 6
        // only this one does.
        EXPECT_EQ(dynamic_cast<CMsgPlayTelBase*>(conversation->talkPlayer) != nullptr, c.call) << int(c.kind);
        EXPECT_EQ(dynamic_cast<CMsgPlayRadio*>(conversation->talkPlayer) != nullptr, c.radio) << int(c.kind);
        conversation->EndTalk();
    }
}
}  // namespace

namespace {
// A placement record whose payload (at 16) names no motion set.
struct PlacedRecord {
    uint8_t data[64] = {};
    PlacementRecord record;
    PlacedRecord() {
        // The distance to the payload is stored at offset 8 of the header and counted from that
        // field, so 8 + 8 gives the payload at 16.
        const int32_t toPayload = 8;
        std::memcpy(data + 8, &toPayload, 4);
        // The record points into the data of the very same object. A copied or moved PlacedRecord
        // would still point at the original, so it has to be used in place and outlive the person
        // it is attached to.
        record.header = data;
        record.extent = sizeof data;
    }
};

int32_t g_motionPlacements = 0;

// The set-up places the player before the speaker through his motion only in the placement modes that ask for
// it; otherwise only his position is set, on the ground: placement modes 0-1 before a placed speaker, mode 1
// (or a talk with area callbacks outside the staging areas) stepping to a speaker.
TEST_F(ConversationAction, ThePlayerIsPlacedBeforeTheSpeakerThroughHisMotionOnlyWhenThePlacementModeAsks) {
    Human* player = AddPerson(0x00000100);
    Human* speaker = AddPerson(0x00000501);
    placement_test::g_player = player;
    auto* saved = TalkEntityLookupStandIn;
    TalkEntityLookupStandIn = &placement_test::Lookup;
    Motion::HumanMotion motion(player, 41);
    player->m_motion = &motion;
    const HumanMotionServices savedServices = g_HumanMotionServices;
    g_HumanMotionServices.placeMotion = [](Motion::HumanMotion*, const float*, int32_t) { ++g_motionPlacements; };
    // Approach mode 1 stands the player 1.2 in front of the speaker's placement point (the origin, heading 0).
    PlacedRecord record;
    speaker->SetPlacementRecord(&record.record);
    struct Case {
        int32_t approach, placement, callbackMode;
        bool throughMotion;
        float y;  // his height (no ground under him: the point stays)
    };
    // For approach mode 1 the motion is used with placement modes 2 and 3. For approach mode 2 it
    // is used with 0, 2 and 3, but callback mode 1 turns placement mode 0 into a plain change of
    // position. Placement mode 1 leaves the motion alone in all of these rows.
    const Case cases[] = {
        {1, 0, 0, false, 0.3f}, {1, 1, 0, false, 0.3f}, {1, 2, 0, true, 0.3f}, {1, 3, 0, true, 0.3f},
        {2, 0, 0, true, 0.5f},  {2, 2, 0, true, 0.5f},  {2, 3, 0, true, 0.5f},  {2, 1, 0, false, 0.5f},
        {2, 0, 1, false, 0.5f}, {2, 1, 1, false, 0.5f},
    };
    for (const Case& c : cases) {
        speaker->SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
        // He is set back to z = 5 each time, so that the 1.2 expected later can only come from
        // this row's placement and not from the row before.
        player->SetPositionRaw({0.0f, 0.0f, 5.0f, 1.0f});
        SMsgTalk talk{};
        // The approach mode starts at bit 3 and the placement mode at bit 5. Approach 2 with
        // placement 3 gives 16 + 96 = 112, so the largest pair used here still fits the byte.
        talk.fields[2] = uint8_t(c.approach << 3 | c.placement << 5);
        conversation->talkRecord = &talk;
        conversation->talkSpeaker = 0x501;
        conversation->talkPartner = 0;
        conversation->callbackMode = c.callbackMode;
        conversation->talkPhase = 3;
        g_motionPlacements = 0;
        conversation->UpdateTalkPhase();
        ASSERT_EQ(conversation->talkPhase, 4);
        EXPECT_EQ(g_motionPlacements > 0, c.throughMotion) << c.approach << "/" << c.placement << "/" << c.callbackMode;
        EntityVec4 at{};
        player->GetPosition(&at);
        EXPECT_NEAR(at.z, 1.2f, 1e-4f) << c.approach << "/" << c.placement;  // 1.2 in front of the speaker
        EXPECT_FLOAT_EQ(at.y, c.y) << c.approach << "/" << c.placement;
    }
    // The record is local to this test, so it is taken off the speaker before it goes out of
    // scope.
    speaker->SetPlacementRecord(nullptr);
    conversation->talkRecord = nullptr;
    conversation->talkSpeaker = 0;
    conversation->talkPhase = 0;
    conversation->callbackMode = 0;
    conversation->ClearTalkParticipants();
    g_HumanMotionServices = savedServices;
    // The talk module the set-up gave the player points at this test's motion: it goes before the motion.
    while (EntityModule* module = player->RemoveModuleByName(kTalkModuleName)) delete module;
    player->m_motion = nullptr;
    TalkEntityLookupStandIn = saved;
}

TEST_F(ConversationAction, APlacedPersonLeavingATalkGoesBackToItsKindsOrdinaryMotionSet) {
    Human* placed = AddPerson(0x00000601);
    Human* walker = AddPerson(0x00000602);
    Motion::HumanMotion placedMotion(placed, 41), walkerMotion(walker, 41);
    placed->m_motion = &placedMotion;
    walker->m_motion = &walkerMotion;
    placed->m_kindByte = 3;
    PlacedRecord record;
    placed->SetPlacementRecord(&record.record);
    // Both motions start from the same set, a value that is easy to recognise. The placed person's
    // must have changed after he leaves the talk, and the walker's must not.
    placedMotion.actionSet = walkerMotion.actionSet = 77;
    for (uint32_t id : {0x601u, 0x602u}) ASSERT_NE(conversation->AddTalkParticipant(int32_t(id)), nullptr);
    conversation->RemoveTalkParticipant(0x601);
    conversation->RemoveTalkParticipant(0x602);
    EXPECT_EQ(placedMotion.actionSet, GetHumanKindMotionSet(3, 1));
    EXPECT_EQ(walkerMotion.actionSet, 77) << "a person who was not placed keeps its set";
    // The record and the motions are local, while the two people belong to the fixture and live
    // longer. They are detached here so that nothing refers to them once the test returns.
    placed->SetPlacementRecord(nullptr);
    placed->m_motion = nullptr;
    walker->m_motion = nullptr;
}
}  // namespace

namespace {
// Named flag 60 in group 0; groups 1-3 are the ladder's rungs (the last flag of each marks it done).
TEST_F(ConversationAction, AStagedStreetTalkOfTheFirstProtagonistOpensTheNextRungOfItsLadder) {
    zelk_test::ScenarioStateDesc d;
    d.groups.push_back({"BASE", {"B"}});
    // Each rung has two flags: index 0 opens it and index 1 marks it done. The groups are added in
    // order after the base group, so rung k is group k in the flag calls below.
    for (int k = 1; k <= 3; ++k) d.groups.push_back({"RUNG" + std::to_string(k), {"OPEN", "DONE"}});
    // 61 entries are needed for index 60 to exist. All of them refer to flag 0 of group 0, which
    // this test leaves clear.
    d.namedFlags.assign(61, {0, 0});
    d.counters = {{"C0", -100, 100}};
    d.namedCounters.assign(4, {0, 0});
    std::vector<uint8_t> image = zelk_test::write_scenario_state(d);
    ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
    ASSERT_TRUE(CScenarioState::IsReady());
    SMsgTalk talk{};
    SMsgTalkAttr attr{};
    attr.code = 47;  // sub-command 0: the staged talk's start
    // The talk and its attribute share one buffer because the talk finds its attributes through an
    // offset and not through a pointer, so they have to lie in the same block.
    std::vector<uint8_t> block(sizeof talk + sizeof attr);
    struct Case {
        bool firstDone, secondDone;
        int32_t opened;  // the rung whose flag 0 is set, -1 none
    };
    // The staged talk opens the rung after the last one done: with rung 1 done it opens 2, and
    // with 1 and 2 done it opens 3. With none done it opens nothing, so the first rung is not
    // started from here.
    for (const Case& c : {Case{false, false, -1}, Case{true, false, 2}, Case{true, true, 3}}) {
        // The scenario state lives on from case to case, so all six flags are cleared first.
        // Otherwise a rung opened by the case before would be taken for one opened by this case.
        for (int g = 1; g <= 3; ++g)
            for (int b = 0; b < 2; ++b) CScenarioState::SetFlag(g, b, 0);
        CScenarioState::SetFlag(1, 1, c.firstDone ? 1 : 0);
        CScenarioState::SetFlag(2, 1, c.secondDone ? 1 : 0);
        std::memcpy(block.data(), &talk, sizeof talk);
        std::memcpy(block.data() + sizeof talk, &attr, sizeof attr);
        auto* t = reinterpret_cast<SMsgTalk*>(block.data());
        // The talk's first four bytes hold the distance from its start to the attributes. The
        // attribute directly follows the talk, so that distance is the size of the talk itself.
        const int32_t toAttrs = int32_t(sizeof talk);
        std::memcpy(block.data(), &toAttrs, 4);
        t->attrCount = 1;
        conversation->talkRecord = t;
        conversation->talkPhase = 2;
        conversation->UpdateTalkPhase();
        for (int g = 1; g <= 3; ++g)
            EXPECT_EQ(CScenarioState::TestFlag(g, 0, 1) != 0, g == c.opened) << c.firstDone << c.secondDone << " rung " << g;
        // The staged talk puts callbacks into these slots. They are emptied so that the cases do
        // not pile them up and no later frame runs one for a talk that was never really opened.
        for (TalkCallback& cb : conversation->placeCallbacks) cb.function = nullptr;
        for (TalkCallback& cb : conversation->sceneCallbacks) cb.function = nullptr;
    }
    conversation->talkRecord = nullptr;
    conversation->talkPhase = 0;
    conversation->talkLockSpeaker = 0;
    conversation->callbackMode = 0;
    conversation->hudHideCount = 0;
    // The scenario state is global. It is destroyed while the image buffer it was created from
    // still exists, and later tests then start without one.
    CScenarioState::Destroy();
}
}  // namespace
