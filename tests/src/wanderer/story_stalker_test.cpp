#include <gtest/gtest.h>

#include <memory>
#include "src/save_data/save_data.h"
#include <algorithm>
#include "src/wanderer/guide_chips.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/story_chip_start.h"
#include "src/entity/translator.h"
#include "src/motion/talk_module.h"
#include "src/wanderer/display_chips.h"
#include "tests/src/wanderer/collision_setup_body.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

std::vector<uint32_t> g_stalkerCues;
std::vector<int32_t> g_stalkerGestures;
int32_t g_stalkerTalk = 0;

class StoryStalkerTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        freeAtStart = AIChipPool::FreeCount();
        slots.SetPlayer(&player);
        player.m_position = EntityVec4{0, 0, 0, 0};
        g_stalkerCues.clear();
        g_stalkerGestures.clear();
        g_stalkerTalk = 0;
        GetStalkerChipHooks() = StalkerChipHooks{};
        GetStalkerChipHooks().playCueAt = [](uint32_t cue, const float*) { g_stalkerCues.push_back(cue); };
        GetStalkerChipHooks().hactActive = []() { return 0; };
        GetStalkerChipHooks().playGesture = [](Human*, int32_t key) { g_stalkerGestures.push_back(key); };
        GetStoryChipHooks() = StoryChipHooks{};
        GetStoryChipHooks().talkActive = []() { return g_stalkerTalk; };
        AIChipRunner::SetCurrentOwner(&walker);
    }
    void TearDown() override {
        AIChipRunner::SetCurrentOwner(&walker);
        AIChipRunner::ReleaseTree(&slot);
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), freeAtStart);
        GetStalkerChipHooks() = StalkerChipHooks{};
        GetStoryChipHooks() = StoryChipHooks{};
        slots.Reset();
        EntityWorldTest::TearDown();
    }
    void WalkerAt(float z) { walker.SetPositionRaw(EntityVec4{0, 0, z, 0}); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            AIChipRunner::SetCurrentOwner(&walker);
            AIChipRunner::Step(&slot);
        }
    }

    zelk_test::TestFighterSlots slots;
    Fighter player;
    Human walker;
    AIChip* slot = nullptr;
    uint32_t freeAtStart = 0;
};

TEST_F(StoryStalkerTest, AFarCallIsFollowedByExactlyOneNearCue) {
    struct Case {
        int32_t type;
        float callFrom;
        std::vector<uint32_t> want;  // every cue, the first call and then what comes within 3.0
    };
    const Case kCases[] = {
        {0, 12.0f, {0x6250007u, 0x6250001u}},
        {0, 10.0f, {0x6250007u, 0x6250001u}},
        {0, 9.0f, {0x6250006u, 0x6250001u}},
        {0, 7.0f, {0x6250005u, 0x6250001u}},
        {0, 5.0f, {0x6250000u}},  // called from within 6.0: no near cue
        {1, 5.0f, {0x6230000u, 0x6230001u}},
        {3, 12.0f, {0x6240000u, 0x6240001u}},
        {2, 12.0f, {}},  // no voice
        {9, 12.0f, {}},
        {-1, 12.0f, {}},
    };
    for (const Case& c : kCases) {
        g_stalkerCues.clear();
        WalkerAt(c.callFrom);
        auto* voice = static_cast<AIChip_StalkAimVoice*>(CreateAIChipStalkAimVoice());
        ASSERT_NE(voice, nullptr);
        voice->Begin(c.type);
        slot = voice;
        Steps(300);  // the first call comes within 240 steps
        WalkerAt(2.0f);
        Steps(2000);  // near for longer than the call interval
        EXPECT_EQ(g_stalkerCues, c.want) << c.type << " " << c.callFrom;
        AIChipRunner::ReleaseTree(&slot);
    }
}

TEST_F(StoryStalkerTest, TheVoiceIsSilentDuringAConversation) {
    g_stalkerTalk = 1;
    WalkerAt(12.0f);
    auto* voice = static_cast<AIChip_StalkAimVoice*>(CreateAIChipStalkAimVoice());
    voice->Begin(0);
    slot = voice;
    Steps(300);
    EXPECT_TRUE(g_stalkerCues.empty());
    g_stalkerTalk = 0;
    Steps(2);
    EXPECT_EQ(g_stalkerCues, (std::vector<uint32_t>{0x6250007u}));
}

bool StalkerNoKeys(int32_t) { return false; }
bool StalkerAllKeys(int32_t) { return true; }

TEST_F(StoryStalkerTest, SmokingGestureKeysComeFromTheTableOnly) {
    struct Case {
        int32_t type, index;
        bool (*hasKey)(int32_t);
        int32_t want;
    };
    const Case kCases[] = {
        {1, 0, StalkerAllKeys, 282}, {1, 1, StalkerAllKeys, 279}, {6, 0, StalkerAllKeys, 266},
        {6, 0, StalkerNoKeys, 263},  // the fallback start key
        {1, 0, StalkerNoKeys, kTalkSmokingNoKey}, {0, 0, StalkerAllKeys, kTalkSmokingNoKey},
        {7, 0, StalkerAllKeys, kTalkSmokingNoKey}, {7, 1, StalkerAllKeys, kTalkSmokingNoKey},
        {1000, 1, StalkerAllKeys, kTalkSmokingNoKey}, {-1, 0, StalkerAllKeys, kTalkSmokingNoKey},
    };
    for (const Case& c : kCases) EXPECT_EQ(TalkSmokingGestureKey(c.type, c.index, c.hasKey), c.want) << c.type << " " << c.index;
}

// A talk module that talks until the test says it stopped.
class SmokerTalk : public TalkModule {
public:
    int32_t IsIdle() override { return talking ? 0 : 1; }
    bool talking = true;
};

TEST_F(StoryStalkerTest, ASmokerPlaysItsGesturesAndEndsWhenTheTalkEnds) {
    GetStalkerChipHooks().hasKey = [](Human*, int32_t) { return 1; };  // the smoker's set holds every key
    SmokerTalk talk;
    uint8_t talkKey[32] = {};
    AttachEntityModule(&walker, talkKey, kTalkModuleName, &talk);
    g_stalkerTalk = 1;
    g_Random15State = 0;
    auto* smoke = static_cast<AIChip_TalkSmoking*>(CreateAIChipTalkSmoking());
    smoke->Begin(5);
    slot = smoke;
    Steps(1);
    EXPECT_EQ(g_stalkerGestures, (std::vector<int32_t>{314}));  // the start of type 5
    auto save = std::make_unique<CSaveData>();
    g_pSaveData = save.get();
    Steps(2500);  // past the longest gesture time: the end gesture, then the next start
    ASSERT_GE(g_stalkerGestures.size(), 3u);
    EXPECT_EQ(g_stalkerGestures[1], 311);
    // Each finished type-5 smoke counts once in the game data's fighter-event tally.
    std::vector<uint8_t> image(CSaveData::kImageSize);
    save->WriteImage(image.data());
    EXPECT_GE(image[game_data::kCompletionAt + game_data::kFighterEventTallyAt], 1u);
    g_pSaveData = nullptr;
    g_stalkerTalk = 0;
    Steps(1);
    EXPECT_EQ(g_stalkerGestures.back(), TalkSmokingGestureKey(smoke->m_current, 1, StalkerAllKeys));
    Steps(10);
    EXPECT_EQ(slot, nullptr);

    // A type no table row has: no gesture, no fault.
    g_stalkerTalk = 1;
    g_stalkerGestures.clear();
    smoke = static_cast<AIChip_TalkSmoking*>(CreateAIChipTalkSmoking());
    smoke->Begin(7);
    slot = smoke;
    Steps(5);
    EXPECT_TRUE(g_stalkerGestures.empty());
    AIChipRunner::ReleaseTree(&slot);
    walker.Modules().erase(&talk.m_node);
}

// The smoker smokes only while its own talk module talks: it ends the step that module falls idle (or at
// once without one), and a smoker that saw the conversation out stands idle.
TEST_F(StoryStalkerTest, ASmokerEndsWithItsTalkModuleAndStandsIdleAfterTheConversation) {
    GetStalkerChipHooks().hasKey = [](Human*, int32_t) { return 1; };
    CollisionSetupBody body;
    SetReactBody(&body);
    struct Case {
        const char* what;
        bool module;
        bool talking;
        bool conversation;
        bool running;  // after 20 steps
        const char* queued;
    };
    const Case kCases[] = {
        {"talking in the conversation", true, true, true, true, ""},
        {"talk module idle", true, false, true, false, ""},
        {"no talk module", false, false, true, false, ""},
        {"the conversation over, still talking", true, true, false, false, "i"},
    };
    for (const Case& c : kCases) {
        SmokerTalk talk;
        talk.talking = c.talking;
        uint8_t talkKey[32] = {};
        if (c.module) AttachEntityModule(&walker, talkKey, kTalkModuleName, &talk);
        body.queued.clear();
        g_stalkerTalk = 1;
        auto* smoke = static_cast<AIChip_TalkSmoking*>(CreateAIChipTalkSmoking());
        ASSERT_NE(smoke, nullptr);
        smoke->Begin(5);
        slot = smoke;
        Steps(1);
        if (!c.conversation) g_stalkerTalk = 0;
        Steps(20);
        EXPECT_EQ(slot != nullptr, c.running) << c.what;
        EXPECT_EQ(body.queued, c.queued) << c.what;
        AIChipRunner::ReleaseTree(&slot);
        if (c.module) walker.Modules().erase(&talk.m_node);
    }
    SetReactBody(nullptr);
}

// The smoker's type comes from its placement block: one of no type, or a negative one from a bad block,
// plays no gesture and ends with the conversation.
TEST_F(StoryStalkerTest, ASmokerOfNoTypeFromItsBlockOnlyWaitsOutTheConversation) {
    GetStalkerChipHooks().hasKey = [](Human*, int32_t) { return 1; };
    for (const uint32_t type : {0u, uint32_t(-1), 0x80000000u}) {
        SmokerTalk talk;
        uint8_t talkKey[32] = {};
        AttachEntityModule(&walker, talkKey, kTalkModuleName, &talk);
        g_stalkerTalk = 1;
        g_stalkerGestures.clear();
        auto* smoke = static_cast<AIChip_TalkSmoking*>(CreateAIChipTalkSmoking());
        WandererCommandBlock b{};
        b.w[0] = type;
        smoke->BeginWithBlock(b);
        slot = smoke;
        Steps(2500);  // past the longest gesture time
        EXPECT_NE(slot, nullptr) << type;
        EXPECT_TRUE(g_stalkerGestures.empty()) << type;
        g_stalkerTalk = 0;
        Steps(1);
        EXPECT_EQ(slot, nullptr) << type;
        AIChipRunner::ReleaseTree(&slot);
        walker.Modules().erase(&talk.m_node);
    }
}

TEST_F(StoryStalkerTest, AStalkerStandsBehindThePlayerOnItsSlotsSideOnlyFromBeyondTwo) {
    auto* stalkers = new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;  // no mission keeps the stalkers where they are
    player.SetAngle(0);
    struct Case {
        uint32_t id;
        float x, z;
        float wantX, wantZ;
        int32_t slot;
    };
    const Case kCases[] = {
        {0x0A000001, 1.0f, 1.0f, 1.0f, 1.0f, 0},      // within 2.0: stays
        {0x0A000002, 5.0f, 5.0f, -0.65f, -0.65f, 1},  // the second slot: the other side
    };
    std::vector<Human*> made;
    std::vector<AIChip*> roots;
    for (const Case& c : kCases) {
        auto* h = new Human();
        made.push_back(h);
        h->SetIdFromValue(c.id);
        h->SetPositionRaw(EntityVec4{c.x, 0, c.z, 0});
        AIChipRunner::SetCurrentOwner(h);
        AIChip_Stalk* stalk = AIChip_Stalk::Create();
        AIChip_Stalk::Begin(stalk, h);
        EXPECT_EQ(stalk->m_slot, c.slot);
        EntityVec4 p{};
        h->GetPosition(&p);
        EXPECT_NEAR(p.x, c.wantX, 1e-4f) << c.id;
        EXPECT_NEAR(p.z, c.wantZ, 1e-4f) << c.id;
        EXPECT_NE(h->m_statusWord & 0x100000u, 0u);
        roots.push_back(stalk);
    }
    EXPECT_EQ(stalkers->count, 2u);
    for (AIChip*& root : roots) AIChipRunner::ReleaseTree(&root);  // each leaves the manager at exit
    EXPECT_EQ(stalkers->count, 0u);
    MissionAttributeStandIn = savedAttributes;
    // A stalker the manager registered keeps its slot.
    stalkers->RegisterStalker(0x0A000001, 2);
    stalkers->RegisterStalker(0x0A000002, 2);
    AIChipRunner::SetCurrentOwner(made[1]);
    AIChip_Stalk* stalk = AIChip_Stalk::Create();
    stalk->Begin();
    EXPECT_EQ(stalk->m_slot, 1);
    EXPECT_EQ(stalkers->count, 2u);
    AIChip* root = stalk;
    AIChipRunner::ReleaseTree(&root);
    for (Human* h : made) delete h;
}

// In a battle mission the stalker stays where it is unless the current scenario is an encounter of the first
// kind whose parameter 28 is 0, 2 or not given.
TEST_F(StoryStalkerTest, ABattleMissionPlacesTheStalkerBehindOnlyInTheEncounterScenariosThatAskForIt) {
    new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
    const uint32_t savedAttributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 1u << 30;
    CScenarioManager scenarios;
    scenarios.m_groups.push_back(CScenarioManager::Group{});
    scenarios.m_groups[0].scenarios.resize(1);
    CScenarioManager::Scenario& scenario = scenarios.m_groups[0].scenarios[0];
    g_pScenarioManager = &scenarios;
    player.SetAngle(0);
    struct Case {
        const char* what;
        int32_t kind, p35, p28;  // p28 -1: not given
        bool behind;
    };
    const Case kCases[] = {
        {"no encounter scenario", 0, 1, 0, false}, {"parameter 35 not 1", 1, 0, 0, false},
        {"parameter 28 is 1", 1, 1, 1, false},    {"parameter 28 is 0", 1, 1, 0, true},
        {"parameter 28 is 2", 1, 1, 2, true},     {"parameter 28 not given", 1, 1, -1, true},
    };
    for (const Case& c : kCases) {
        scenario.kind = c.kind;
        scenario.ints.clear();
        scenario.ints[35] = c.p35;
        if (c.p28 != -1) scenario.ints[28] = c.p28;
        Human h;
        h.SetIdFromValue(0x0A000011);
        h.SetPositionRaw(EntityVec4{5, 0, 5, 0});
        AIChipRunner::SetCurrentOwner(&h);
        AIChip_Stalk* stalk = AIChip_Stalk::Create();
        stalk->Begin();
        EntityVec4 p{};
        h.GetPosition(&p);
        EXPECT_EQ(std::abs(p.x - 0.65f) < 1e-4f && std::abs(p.z + 0.65f) < 1e-4f, c.behind) << c.what;
        AIChip* root = stalk;
        AIChipRunner::ReleaseTree(&root);
    }
    g_pScenarioManager = nullptr;
    MissionAttributeStandIn = savedAttributes;
}

TEST_F(StoryStalkerTest, ADashInterruptedByAConversationBecomesAWalkNextTime) {
    GetStalkerChipHooks().createOutOfSight = [](Entity*) { return CreateAIChipDummyIdle(); };
    walker.SetIdFromValue(0x0A000007);
    WalkerAt(1.0f);
    AIChip_Stalk* stalk = AIChip_Stalk::Create();
    stalk->Begin();
    slot = stalk;
    Steps(2);
    ASSERT_EQ(stalk->State(), 416u);
    AIChip::Abandon(&stalk->m_handles[AIChip_Stalk::eOutOfSight]);  // the player got away
    Steps(1);
    ASSERT_EQ(stalk->State(), 473u);
    EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eWalkOrDash].chip->m_kind, AIChip_DashToEntity::kKind);
    EXPECT_NE(stalk->m_handles[AIChip_Stalk::eVoice].chip, nullptr);
    g_stalkerTalk = 1;
    Steps(1);
    EXPECT_EQ(stalk->m_walkMode, 1);
    g_stalkerTalk = 0;
    for (int i = 0; i < 8 && stalk->State() != 416u; ++i) Steps(1);
    ASSERT_EQ(stalk->State(), 416u);
    EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eVoice].chip, nullptr);  // the voice stopped at the turn
    AIChip::Abandon(&stalk->m_handles[AIChip_Stalk::eOutOfSight]);
    Steps(1);
    EXPECT_EQ(stalk->State(), 453u);
    ASSERT_NE(stalk->m_handles[AIChip_Stalk::eWalkOrDash].chip, nullptr);
    EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eWalkOrDash].chip->m_kind, AIChip_WalkToEntity::kKind);
}

// The walk that replaces an interrupted dash only bridges the conversation: it goes on while the conversation
// does and is given up the step after it ends, and the stalker turns and follows again with its next chase a
// dash.
TEST_F(StoryStalkerTest, TheWalkAfterAnInterruptedDashLastsOnlyAsLongAsTheConversation) {
    GetStalkerChipHooks().createOutOfSight = [](Entity*) { return CreateAIChipDummyIdle(); };
    walker.SetIdFromValue(0x0A000008);
    WalkerAt(1.0f);
    AIChip_Stalk* stalk = AIChip_Stalk::Create();
    stalk->Begin();
    slot = stalk;
    Steps(2);
    ASSERT_EQ(stalk->State(), 416u);
    stalk->m_walkMode = 1;  // a dash was interrupted before
    WalkerAt(2.6f);         // beyond the walk's arrival radius, within its sight
    g_stalkerTalk = 1;
    AIChip::Abandon(&stalk->m_handles[AIChip_Stalk::eOutOfSight]);
    Steps(1);
    ASSERT_EQ(stalk->State(), 453u);
    AIChipHandle& handle = stalk->m_handles[AIChip_Stalk::eWalkOrDash];
    ASSERT_NE(handle.chip, nullptr);
    // A walk that never arrives stands in for the real one, which here has nobody to walk to.
    AIChip::Abandon(&handle);
    AIChip* walk = CreateAIChipDummyIdle();
    ASSERT_NE(walk, nullptr);
    handle.chip = walk;
    walk->m_handle = &handle;
    Steps(3);
    EXPECT_EQ(stalk->State(), 453u) << "walking while the conversation goes on";
    EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eWalkOrDash].chip, walk);
    g_stalkerTalk = 0;
    Steps(1);
    EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eWalkOrDash].chip, nullptr) << "given up once the conversation ended";
    EXPECT_EQ(stalk->m_walkMode, 0);
    EXPECT_EQ(walk->m_handle, nullptr);
    delete walk;
    for (int i = 0; i < 8 && stalk->State() != 416u; ++i) Steps(1);
    EXPECT_EQ(stalk->State(), 416u);
}

// A stalker starts looking around at its full chance and wears the shoes that keep its footsteps matched to
// the ground under it.
// The stalker keeps its height itself, whatever turned the ground collision on in between: off when it
// starts, when it starts tracing, when it runs after the player and when it turns to him.
TEST_F(StoryStalkerTest, TheStalkerSwitchesGroundCollisionOffAtEachOfItsSteps) {
    GetStalkerChipHooks().createOutOfSight = [](Entity*) { return CreateAIChipDummyIdle(); };
    GetStalkerChipHooks().createTurn = nullptr;
    CollisionSetupBody body;
    SetReactBody(&body);
    int32_t& ground = body.of[&walker].ground;
    walker.SetIdFromValue(0x0A00000B);
    WalkerAt(1.0f);
    AIChip_Stalk* stalk = AIChip_Stalk::Create();
    ground = 1;
    stalk->Begin();
    EXPECT_EQ(ground, 0) << "begin";
    slot = stalk;
    ground = 1;
    Steps(1);
    EXPECT_EQ(ground, 0) << "the trace starts";
    EXPECT_EQ(stalk->m_tracing, 1);
    Steps(1);
    ASSERT_EQ(stalk->State(), 416u);
    ground = 1;
    AIChip::Abandon(&stalk->m_handles[AIChip_Stalk::eOutOfSight]);  // the player got away
    Steps(1);
    ASSERT_EQ(stalk->State(), 473u);
    EXPECT_EQ(ground, 0) << "the chase starts";
    // A conversation keeps the follow step from switching it off again, so only the turn can.
    g_stalkerTalk = 1;
    AIChip::Abandon(&stalk->m_handles[AIChip_Stalk::eWalkOrDash]);
    Steps(1);
    ASSERT_EQ(stalk->State(), 483u);
    ground = 1;
    for (int i = 0; i < 4 && stalk->State() == 483u; ++i) Steps(1);
    ASSERT_NE(stalk->State(), 483u);
    EXPECT_EQ(ground, 0) << "the turn";
    AIChipRunner::ReleaseTree(&slot);
    SetReactBody(nullptr);
}

namespace {
// A chip of a kind somewhere in the queues from head on (their chips, children and sibling queues), leaving
// out one chip and everything under it.
bool HasChipOfKind(AIChip* head, uint16_t kind, const AIChip* skip) {
    for (AIChip* c = head; c != nullptr; c = AIChipQueueTail(c)->m_follow)
        for (AIChip* q = c; q != nullptr; q = q->m_next) {
            if (q == skip) continue;
            if (q->m_kind == kind || HasChipOfKind(q->m_children, kind, skip)) return true;
        }
    return false;
}
}  // namespace

// The stalker's map icon runs under the walker's root, not under the stalk chip, and stays when the
// stalking ends: beside the bag carrier's children, or beside the stalk chip itself at the root.
TEST_F(StoryStalkerTest, TheStalkersMapIconOutlivesTheStalkChip) {
    new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
    struct Case {
        const char* what;
        bool bag;
    };
    const Case kCases[] = {{"under the bag carrier", true}, {"the stalk chip at the root", false}};
    uint32_t id = 0x0A000030;
    for (const Case& c : kCases) {
        walker.SetIdFromValue(id++);
        WalkerAt(1.0f);
        AIChipRunner::SetCurrentOwner(&walker);
        AIChip* root = c.bag ? CreateAIChipStalkHaveBag() : AIChip_Stalk::Create();
        ASSERT_NE(root, nullptr);
        if (!c.bag) static_cast<AIChip_Stalk*>(root)->Begin();
        walker.StartAIChip(root);
        AIChip*& rootSlot = EnsureWandererTranslator(&walker)->Root();
        AIChip* stalk = nullptr;
        for (int i = 0; i < 4; ++i) {
            AIChipRunner::SetCurrentOwner(&walker);
            AIChipRunner::Step(&rootSlot);
        }
        if (c.bag) {
            for (AIChip* q = root->m_children; q != nullptr; q = AIChipQueueTail(q)->m_follow)
                if (q->m_kind == AIChip_Stalk::kKind) stalk = q;
        } else {
            stalk = root;
        }
        ASSERT_NE(stalk, nullptr) << c.what;
        EXPECT_FALSE(HasChipOfKind(stalk->m_children, AIChip_DispMapItem::kKind, nullptr)) << c.what;
        EXPECT_TRUE(HasChipOfKind(rootSlot, AIChip_DispMapItem::kKind, stalk)) << c.what;
        stalk->SetState(kAIChipStateFinished);  // the stalking is given up
        AIChipRunner::SetCurrentOwner(&walker);
        AIChipRunner::Step(&rootSlot);
        EXPECT_FALSE(HasChipOfKind(rootSlot, AIChip_Stalk::kKind, nullptr)) << c.what;
        EXPECT_TRUE(HasChipOfKind(rootSlot, AIChip_DispMapItem::kKind, nullptr)) << c.what;
        AIChipRunner::SetCurrentOwner(&walker);
        AIChipRunner::ReleaseTree(&rootSlot);
        AIChipRunner::DropPending();
    }
}

TEST_F(StoryStalkerTest, AStalkerStartsWithFullLookAroundAndItsShoes) {
    walker.SetIdFromValue(0x0A000009);
    WalkerAt(1.0f);
    walker.m_interestLevel = 0;
    AIChip_Stalk* stalk = AIChip_Stalk::Create();
    stalk->Begin();
    EXPECT_EQ(walker.m_interestLevel, 100);
    slot = stalk;
    Steps(1);
    bool shoes = false;
    for (AIChip* c = stalk->m_children; c != nullptr; c = c->m_follow) shoes = shoes || c->m_kind == AIChip_AutoShoes::kKind;
    EXPECT_TRUE(shoes);
}

// A scene with spawn points: the stalker takes the first by id, stands there marked as its occupant with the
// manager holding its slot, loops its standing motion instead of following, and frees the point at its end.
TEST_F(StoryStalkerTest, AStalkerAtASpawnPointStandsThereUntilItEndsAndThenFreesIt) {
    auto* stalkers = new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
    walker.SetIdFromValue(0x0A000031);
    {
        PayloadWriter w;
        w.place(4, 0, 6, 0x2000).pad_to(36).put(int32_t(8)).pad_to(48);
        TestRecord later(0x10000005, w.bytes), first(0x10000002, w.bytes);
        Entity laterPlace, firstPlace;  // the later id registered first: the order is the ids'
        laterPlace.SetIdFromValue(0x10000005);
        laterPlace.SetPlacementRecord(&later.record);
        laterPlace.SetPositionRaw(EntityVec4{-9, 0, -9, 0});
        firstPlace.SetIdFromValue(0x10000002);
        firstPlace.SetPlacementRecord(&first.record);
        firstPlace.SetPositionRaw(EntityVec4{4, 0, 6, 0});
        firstPlace.SetAngle(0x2000);
        auto occupant = [](const TestRecord& r) {
            uint32_t word = 0;
            std::memcpy(&word, r.data.data() + 16 + 36 + 8, 4);
            return word;
        };
        WalkerAt(1.0f);
        AIChip_Stalk* stalk = AIChip_Stalk::Create();
        stalk->Begin();
        EXPECT_EQ(stalk->m_atSpawnPoint, 1);
        EXPECT_EQ(stalk->m_spawnPointId, 0x10000002);
        EXPECT_EQ(occupant(first), 0x0A000031u);
        EXPECT_EQ(occupant(later), 0u);
        EntityVec4 at{};
        walker.GetPosition(&at);
        EXPECT_FLOAT_EQ(at.x, 4.0f);
        EXPECT_FLOAT_EQ(at.z, 6.0f);
        EXPECT_EQ(walker.GetAngle(), 0x2000);
        ASSERT_EQ(stalk->m_slot, 0);
        EXPECT_EQ(stalkers->holds[0], 1);
        slot = stalk;
        Steps(5);
        EXPECT_TRUE(stalk->State() == 326u || stalk->State() == 328u);
        EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eOutOfSight].chip, nullptr);  // it does not follow
        EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eTrace].chip, nullptr);
        AIChipRunner::ReleaseTree(&slot);
        EXPECT_EQ(occupant(first), 0u);
        EXPECT_EQ(stalkers->holds[0], 0);
        EXPECT_EQ(stalkers->count, 0u);
    }
    // Without a spawn point in the scene it follows the player as before.
    AIChipRunner::SetCurrentOwner(&walker);
    AIChip_Stalk* stalk = AIChip_Stalk::Create();
    stalk->Begin();
    EXPECT_EQ(stalk->m_atSpawnPoint, 0);
    EXPECT_EQ(stalk->m_spawnPointId, -1);
    EXPECT_EQ(stalkers->holds[0], 0);
    AIChip* root = stalk;
    AIChipRunner::ReleaseTree(&root);
}

// While the player is in sight: a companion (human-info kind 1) takes his hand with the step control, any
// other stalker only follows; within 2.0 of him the walker's look-around chance rises by 50 a step up to 100.
TEST_F(StoryStalkerTest, AFollowingCompanionTakesThePlayersHandAndLooksAroundMoreCloseToHim) {
    GetStalkerChipHooks().createOutOfSight = [](Entity*) { return CreateAIChipDummyIdle(); };
    struct Case {
        const char* what;
        int32_t kind;
        float z;
        bool hands;
        int32_t interest;  // after two following steps from 10
    };
    const Case cases[] = {
        {"companion close by", 1, 1.0f, true, 100},
        {"companion farther than 2.0", 1, 3.0f, true, 10},
        {"other walker close by", 7, 1.0f, false, 100},
    };
    uint32_t id = 0x0A000020;
    GetStalkerChipHooks().playerMayHoldHands = []() { return 1; };
    for (const Case& c : cases) {
        human_draw::CHumanInfo info;
        info.m_kind = c.kind;
        walker.m_info = &info;
        walker.SetIdFromValue(id++);
        WalkerAt(c.z);
        walker.m_interestLevel = 10;
        AIChip_Stalk* stalk = AIChip_Stalk::Create();
        stalk->Begin();
        slot = stalk;
        Steps(2);
        ASSERT_EQ(stalk->State(), 416u) << c.what;
        walker.m_interestLevel = 10;
        Steps(2);
        EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eTiedHands].chip != nullptr, c.hands) << c.what;
        EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eStepControl].chip != nullptr, c.hands) << c.what;
        EXPECT_EQ(walker.m_interestLevel, c.interest) << c.what;
        AIChipRunner::SetCurrentOwner(&walker);
        AIChipRunner::ReleaseTree(&slot);
        AIChipRunner::DropPending();
        walker.m_info = nullptr;
    }
}

// The conversation's state as the test sets it.
class StalkerTalkPose : public ChipPoseBody {
public:
    int32_t ConversationState() override { return state; }
    int32_t state = kConversationStateNone;
};

// A following companion stays slim (collision size 0.1) and keeps the player's hand through a conversation
// that sets up or closes; only a conversation that talks (state 3) makes it let go.
TEST_F(StoryStalkerTest, ACompanionLetsGoOfTheHandOnlyWhileTheConversationTalks) {
    GetStalkerChipHooks().createOutOfSight = [](Entity*) { return CreateAIChipDummyIdle(); };
    GetStalkerChipHooks().playerMayHoldHands = []() { return 1; };
    CollisionSetupBody body;
    SetReactBody(&body);
    StalkerTalkPose pose;
    SetChipPoseBody(&pose);
    struct Case {
        const char* what;
        int32_t talk;
        int32_t state;
        bool hands;
    };
    const Case cases[] = {
        {"no conversation", 0, kConversationStateNone, true},
        {"a conversation setting up", 1, 2, true},
        {"a conversation without its state", 1, kConversationStateNone, true},
        {"a conversation talking", 1, kConversationStateTalking, false},
    };
    uint32_t id = 0x0A000040;
    for (const Case& c : cases) {
        human_draw::CHumanInfo info;
        info.m_kind = 1;
        walker.m_info = &info;
        walker.SetIdFromValue(id++);
        WalkerAt(1.0f);
        g_stalkerTalk = 0;
        pose.state = kConversationStateNone;
        body.of[&walker].size = -1.0f;
        AIChip_Stalk* stalk = AIChip_Stalk::Create();
        stalk->Begin();
        slot = stalk;
        Steps(3);
        ASSERT_EQ(stalk->State(), 416u) << c.what;
        ASSERT_NE(stalk->m_handles[AIChip_Stalk::eTiedHands].chip, nullptr) << c.what;
        EXPECT_FLOAT_EQ(body.of[&walker].size, 0.1f) << c.what;
        g_stalkerTalk = c.talk;
        pose.state = c.state;
        Steps(2);
        EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eTiedHands].chip != nullptr, c.hands) << c.what;
        EXPECT_EQ(stalk->m_handles[AIChip_Stalk::eStepControl].chip != nullptr, c.hands) << c.what;
        AIChipRunner::SetCurrentOwner(&walker);
        AIChipRunner::ReleaseTree(&slot);
        AIChipRunner::DropPending();
        walker.m_info = nullptr;
    }
    g_stalkerTalk = 0;
    SetChipPoseBody(nullptr);
    SetReactBody(nullptr);
}

}  // namespace

namespace {

int32_t g_stalkerStanding = 0;
int32_t g_stalkerTraces = 0;

TEST_F(StoryStalkerTest, ATraceByIdFollowsItsTargetStandsWithItAndWaitsWhenItIsGone) {
    g_stalkerStanding = 0;
    g_stalkerTraces = 0;
    GetStalkerChipHooks().standing = [](Entity* e) { return e->GetId() == 0x0A000099u ? g_stalkerStanding : 0; };
    GetStalkerChipHooks().createTraceAt = [](Entity*, const EntityVec4& offset) {
        ++g_stalkerTraces;
        EXPECT_FLOAT_EQ(offset.x, 0.75f);
        EXPECT_FLOAT_EQ(offset.z, 1.0f);
        return CreateAIChipDummyIdle();
    };
    auto* trace = static_cast<AIChip_MinegawaTrace*>(CreateAIChipMinegawaTrace());
    trace->Begin(0x0A000099);
    slot = trace;
    Steps(3);
    EXPECT_EQ(trace->State(), 32u);  // the target does not exist yet
    EXPECT_EQ(g_stalkerTraces, 0);
    auto* target = new Human();
    target->SetIdFromValue(0x0A000099);
    Steps(2);
    EXPECT_EQ(trace->State(), 49u);
    EXPECT_EQ(g_stalkerTraces, 1);
    EXPECT_NE(trace->m_trace.chip, nullptr);
    g_stalkerStanding = 1;
    Steps(1);
    EXPECT_EQ(trace->m_trace.chip, nullptr);  // stands with its target
    g_stalkerStanding = 0;
    Steps(1);
    EXPECT_EQ(g_stalkerTraces, 2);
    delete target;
    Steps(1);
    EXPECT_EQ(trace->State(), 52u);
    EXPECT_EQ(trace->m_trace.chip, nullptr);
}

// The bag-carrying stalker runs the bag holder and a stalker beside it, for ever.
TEST_F(StoryStalkerTest, TheBagCarryingStalkerRunsTheBagAndAStalkerBesideIt) {
    new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
    walker.SetIdFromValue(0x0A000003);
    WalkerAt(1.0f);
    auto* chip = static_cast<AIChip_StalkHaveBag*>(CreateAIChipStalkHaveBag());
    ASSERT_NE(chip, nullptr);
    slot = chip;
    Steps(1);
    std::vector<uint16_t> kinds;
    for (AIChip* c = chip->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow) kinds.push_back(c->m_kind);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<uint16_t>{6, AIChip_HaveBag::kKind}));
    Steps(3);
    EXPECT_EQ(slot, chip);
    EXPECT_EQ(chip->State(), 66u);
}

}  // namespace
