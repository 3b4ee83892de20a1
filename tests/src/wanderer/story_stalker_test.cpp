#include <gtest/gtest.h>

#include <vector>

#include "src/human.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/story_chip_start.h"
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

TEST_F(StoryStalkerTest, ASmokerPlaysItsGesturesAndEndsWhenTheTalkEnds) {
    g_stalkerTalk = 1;
    g_Random15State = 0;
    auto* smoke = static_cast<AIChip_TalkSmoking*>(CreateAIChipTalkSmoking());
    smoke->Begin(5);
    slot = smoke;
    Steps(1);
    EXPECT_EQ(g_stalkerGestures, (std::vector<int32_t>{314}));  // the start of type 5
    Steps(2500);  // past the longest gesture time: the end gesture, then the next start
    ASSERT_GE(g_stalkerGestures.size(), 3u);
    EXPECT_EQ(g_stalkerGestures[1], 311);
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
}

}  // namespace
