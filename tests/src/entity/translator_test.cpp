/*
 * Drives a human's translator with numbered commands, command records and placement records, and
 * checks the chip chain it leaves at Root. A record is parsed into a command block and the block
 * makes the chip; Set, Push and Append decide whether that chip replaces the root, runs before it
 * or queues behind it. Step then advances the chain and IsBusy reports on it. Chips come from one
 * shared pool, so the fixture compares its free count before and after each test. Tests outside
 * the fixture cover the base translator and its ownership by the entity.
 */
#include "src/entity/translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/entity/entity.h"
#include "src/human.h"
#include "src/msg/placement_set.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "tests/support/wanderer_placement_writer.h"

namespace {

using test_support::WandererCommandRecordSpec;
using test_support::WriteWandererCommandRecord;

// Global because the chips write to it from Exit while they are being released; the fixture
// empties it before each test.
std::vector<std::string> g_translatorLog;

// Holds a human with an empty translator. After the test the chain is released and the pool must
// have as many free blocks as before, so a chip that was not given back fails the test that lost
// it.
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        m_free = AIChipPool::FreeCount();
        human.SetTranslator(new WandererTranslator(&human));
        t = static_cast<WandererTranslator*>(human.GetTranslator());
        g_translatorLog.clear();
    }
    void TearDown() override {
        t->Release();
        // The hook is static and one test replaces it, so the default is put back for the tests
        // that follow.
        WandererTranslator::MotionEndValue = WandererTranslator::DefaultMotionEndValue;
        EXPECT_EQ(AIChipPool::FreeCount(), m_free);
    }
    // Keeps the written record in the fixture, because a parsed block points into the record's
    // bytes instead of copying its texts. The next call replaces those bytes.
    bool SetRecord(const WandererCommandRecordSpec& spec) {
        bytes = WriteWandererCommandRecord(spec);
        return t->SetFromRecord(bytes.data(), bytes.size());
    }
    Human human;
    WandererTranslator* t = nullptr;
    std::vector<uint8_t> bytes;
    uint32_t m_free = 0;
};

// A chip that logs its exit, for the release tests.
class LoggedChip : public AIChip {
public:
    // With the default answer the chip keeps running and stays in the chain until it is released.
    // The name is stored as a pointer, so it has to outlive the chip, as the literals used here
    // do.
    explicit LoggedChip(const char* name, int32_t result = kAIChipRunning) : m_name(name), m_answer(result) {}
    void Exit() override { g_translatorLog.push_back(m_name); }
    int32_t Update() override {
        ++m_steps;
        return m_answer;
    }
    const char* m_name;
    int32_t m_answer;
    int32_t m_steps = 0;
};

TEST(Translator, TheBaseHandlesNothing) {
    // The base class refuses all three ways of giving a command and has nothing that could be
    // busy.
    translator base;
    EXPECT_FALSE(base.Set(1, nullptr));
    EXPECT_FALSE(base.Push(1, nullptr));
    EXPECT_FALSE(base.Append(1, nullptr));
    EXPECT_FALSE(base.IsBusy());
}

// An entity without a translator, or with the base one, answers 0 to each of the three controller calls;
// a human's translator takes them.
TEST(Translator, TheControllerCallsAnswerByTheTranslator) {
    using Call = int32_t (Entity::*)(int32_t, const void*);
    // Member function pointers let one loop put the three calls through the same cases, with the
    // name telling them apart in a failure message.
    const struct {
        const char* what;
        Call call;
    } calls[] = {
        {"command", &Entity::TranslatorCommand},
        {"after", &Entity::TranslatorCommandAfter},
        {"queued", &Entity::TranslatorCommandQueued},
    };
    AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
    for (const auto& c : calls) {
        Entity none;
        ASSERT_EQ(none.GetTranslator(), nullptr);
        EXPECT_EQ((none.*c.call)(2, nullptr), 0) << c.what;
        Entity base;
        base.SetTranslator(new translator);
        EXPECT_EQ((base.*c.call)(2, nullptr), 0) << c.what;
        Human human;
        human.SetTranslator(new WandererTranslator(&human));
        // Command 0 is the idle, which can be made without a block, so a null pointer is accepted
        // here.
        EXPECT_EQ((human.*c.call)(0, nullptr), 1) << c.what;
    }
}

// A translator that runs no chain is only freed: no chip is touched and the chips' current owner stays.
TEST(Translator, DeletingAnIdleTranslatorOnlyFreesIt) {
    AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
    const uint32_t free = AIChipPool::FreeCount();
    Human other;
    // A different human is made the current owner, so that a deletion which went through the chip
    // release would show by changing it.
    AIChipRunner::SetCurrentOwner(&other);
    Human human;
    human.SetTranslator(new WandererTranslator(&human));
    human.DeleteController();
    EXPECT_EQ(human.GetTranslator(), nullptr);
    EXPECT_EQ(AIChipRunner::CurrentOwnerEntity(), &other);
    EXPECT_EQ(AIChipPool::FreeCount(), free);
    // The runner's owner is static and the human it points to ends with this test.
    AIChipRunner::SetCurrentOwner(nullptr);
}

// The entity owns its translator: a replaced one is deleted, setting the same one again keeps it, and the
// last one goes with the entity.
class CountedTranslator : public translator {
public:
    // Counts live objects through a counter owned by the test, so a deletion can be seen without
    // touching the deleted object.
    explicit CountedTranslator(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CountedTranslator() override { --*m_alive; }
    int* m_alive;
};

TEST(Translator, AnEntityDeletesTheTranslatorItReplacesAndItsLastOne) {
    int alive = 0;
    {
        Entity e;
        auto* first = new CountedTranslator(&alive);
        e.SetTranslator(first);
        // Deleting the old translator without comparing the pointers would leave the entity with a
        // dangling one here and the count at 0.
        e.SetTranslator(first);
        EXPECT_EQ(alive, 1);
        e.SetTranslator(new CountedTranslator(&alive));
        EXPECT_EQ(alive, 1);  // the first one went
        // The old pointer is compared but not followed. The new object was made while the first
        // still existed, so the two addresses cannot be equal.
        EXPECT_NE(e.GetTranslator(), first);
    }
    // The entity's scope has ended, and its destructor must have taken the last translator along.
    EXPECT_EQ(alive, 0);
}

TEST_F(TranslatorTest, AWalkCommandQueuesTheWalkBeforeAnIdleThatAnswersByTheIdleRule) {
    WandererCommandRecordSpec spec;
    spec.chipName = "WalkToEntity";
    // The first word is the target's id; no such entity exists, so the walk is made with an empty
    // target.
    spec.words[0] = 0x1234;
    float distance = 1.5f;
    // The record stores raw words, so the float goes in by its bytes and comes out again as the
    // step rate.
    std::memcpy(&spec.words[2], &distance, 4);
    ASSERT_TRUE(SetRecord(spec));
    EXPECT_EQ(human.m_translatorCommand, 11);
    auto* walk = dynamic_cast<AIChip_WalkToEntity*>(t->Root());
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->m_target.get(), nullptr);  // no entity 0x1234 here
    EXPECT_FLOAT_EQ(walk->m_stepRate, 1.5f);
    EXPECT_FLOAT_EQ(walk->m_params.arrivalRadius, 1.2f);
    EXPECT_FLOAT_EQ(walk->m_params.sightDistance, 10.0f);
    ASSERT_NE(walk->m_next, nullptr);
    EXPECT_EQ(walk->m_next->m_kind, 47);
    EXPECT_FALSE(walk->m_next->HasFlag(kAIChipNoSuspend));  // spent by the push
    EXPECT_TRUE(t->IsBusy());                               // walking
    t->Step();                                              // the walk arrives (its behaviour is minimal)
    ASSERT_NE(t->Root(), nullptr);
    EXPECT_EQ(t->Root()->m_kind, 47);
    // The placeholder is not an idle: busy whatever the motion says, until it has become the idle.
    static float s_end = 0;
    // The static variable can be used without a capture, so the loop below can change the hook's
    // answer without installing it again.
    WandererTranslator::MotionEndValue = [](Human*) { return s_end; };
    s_end = -1.0f;
    EXPECT_TRUE(t->IsBusy());
    // This step replaces the placeholder of kind 47 with the real idle of kind 0, and from here on
    // the motion decides.
    t->Step();
    ASSERT_NE(t->Root(), nullptr);
    EXPECT_EQ(t->Root()->m_kind, 0);
    // Idle: busy only while the motion has not ended.
    struct Case {
        float endValue;
        bool busy;
    };
    // A negative end value means that the motion has ended. Zero still counts as running, while
    // -0.000001 is already enough to end it.
    for (const Case& c : {Case{5.0f, true}, Case{0.0f, true}, Case{-1.0f, false}, Case{-1.0e-6f, false}}) {
        s_end = c.endValue;
        EXPECT_EQ(t->IsBusy(), c.busy) << c.endValue;
    }
}

TEST_F(TranslatorTest, IdleNamesAndUnknownNumbersMakeAnIdleSetUpByName) {
    WandererCommandRecordSpec spec;
    spec.chipName = "DummyIdle";
    spec.data = "e_stand_loop";
    ASSERT_TRUE(SetRecord(spec));
    auto* idle = dynamic_cast<AIChip_Idle*>(t->Root());
    ASSERT_NE(idle, nullptr);
    // The name of the placeholder, used as a command, gives the idle itself and not a chip of kind
    // 47.
    EXPECT_EQ(idle->m_kind, 0);
    ASSERT_NE(idle->m_motionName, nullptr);
    EXPECT_STREQ(idle->m_motionName, "e_stand_loop");
    EXPECT_FALSE(t->IsBusy());

    WandererCommandBlock block{};
    block.data = "by_number";
    // 200 is no known command number, so it falls back to an idle that takes its motion name from
    // the block's data.
    ASSERT_TRUE(t->Set(200, &block));
    idle = dynamic_cast<AIChip_Idle*>(t->Root());
    ASSERT_NE(idle, nullptr);
    EXPECT_STREQ(idle->m_motionName, "by_number");
    // The human remembers the number it was given, not that of the idle made in its place.
    EXPECT_EQ(human.m_translatorCommand, 200);
}

TEST_F(TranslatorTest, SetReleasesTheWholeTreeBeforeStartingTheNewChip) {
    auto* a = new LoggedChip("a");
    auto* child = new LoggedChip("child");
    auto* b = new LoggedChip("b");
    a->m_children = child;
    a->m_follow = b;
    // The tree is installed by hand: a is the root with one child, and b is set to follow it.
    t->Root() = a;
    WandererCommandRecordSpec spec;
    spec.chipName = "Wait";
    ASSERT_TRUE(SetRecord(spec));
    // The release goes depth first and reaches a chip after what hangs on it: the follower, then
    // the child, then the root.
    EXPECT_EQ(g_translatorLog, (std::vector<std::string>{"b", "child", "a"}));
    ASSERT_NE(t->Root(), nullptr);
    EXPECT_EQ(t->Root()->m_kind, 55);
    EXPECT_EQ(t->Root()->m_owner, &human);
}

TEST_F(TranslatorTest, PushRunsTheChipFirstAndTheWalkContinuesUnnotified) {
    auto* walk = new LoggedChip("walk");
    int suspends = 0;
    // Counts suspend notifications. Pushing a chip in front must not send one, although the walk
    // has to wait.
    walk->AddSuspendDelegate([](void* n, AIChip*) { ++*static_cast<int*>(n); }, &suspends);
    t->Root() = walk;
    WandererCommandBlock block{};
    ASSERT_TRUE(t->Push(55, &block));  // "Wait" for no time (the block is empty): ends at its first step
    EXPECT_EQ(t->Root()->m_kind, 55);
    EXPECT_EQ(t->Root()->m_next, walk);
    EXPECT_EQ(suspends, 0);
    EXPECT_FALSE(walk->HasFlag(kAIChipSuspended));
    // The wait ends in this step and the walk becomes the root again, but it is not updated until
    // the next step, which is why its count is 1 after two steps.
    t->Step();
    EXPECT_EQ(t->Root(), walk);
    t->Step();
    EXPECT_EQ(walk->m_steps, 1);
    // Append puts the chip behind the queue; without a root both act as Set.
    ASSERT_TRUE(t->Append(55, &block));
    EXPECT_EQ(walk->m_next->m_kind, 55);
    t->Release();
    // With no root there is nothing to queue behind, so the chip becomes the root.
    EXPECT_TRUE(t->Append(55, &block));
    EXPECT_EQ(t->Root()->m_kind, 55);
}

TEST_F(TranslatorTest, TheActionSetNameGetsThePrefixOnceAndStaysBounded) {
    struct Case {
        std::string name;
        std::string want;
    };
    // The prefix counts as present only with its slash, so a bare "ADV" still gets one. For the
    // long name, 4 prefix characters, capacity - 5 further characters and the terminator fill the
    // buffer exactly.
    const Case kCases[] = {
        {"Walk", "ADV/Walk"},
        {"ADV/Run", "ADV/Run"},
        {"ADV", "ADV/ADV"},
        {std::string(600, 'x'), "ADV/" + std::string(kActionSetNameCapacity - 5, 'x')},
    };
    for (const Case& c : kCases) {
        WandererCommandRecordSpec spec;
        spec.actionSet = c.name;
        ASSERT_TRUE(SetRecord(spec));
        // The message shows the first eight characters, which keeps the 600-character case
        // readable.
        EXPECT_EQ(std::string(t->LastActionSetName()), c.want) << c.name.substr(0, 8);
    }
}

TEST_F(TranslatorTest, ParsingClearsTheBlockAndRefusesBrokenRecords) {
    WandererCommandBlock block;
    // Fills the block with a pattern that is neither zero nor null, so a field that parsing fails
    // to clear is noticed.
    std::memset(&block, 0xAB, sizeof block);
    WandererCommandRecordSpec spec;
    spec.chipName = "Idle";
    // The idle command does not take this word, so the 7 must not show up in the block; the sign
    // command further down reads it.
    spec.words[0] = 7;
    bytes = WriteWandererCommandRecord(spec);
    ASSERT_EQ(t->ParseCommandRecord(bytes.data(), bytes.size(), &block), 0);
    // An idle command takes only its data pointer: nothing of an earlier command is left behind.
    EXPECT_EQ(block.w[0], 0u);
    EXPECT_EQ(block.w4, 0u);
    EXPECT_EQ(block.pair, nullptr);
    EXPECT_EQ(block.data2, nullptr);

    spec.chipName = "Sign";
    spec.words[1] = 9;
    bytes = WriteWandererCommandRecord(spec);
    ASSERT_EQ(t->ParseCommandRecord(bytes.data(), bytes.size(), &block), 18);
    EXPECT_EQ(block.w[0], 7u);
    EXPECT_EQ(block.w[1], 9u);

    // Broken records: no chip, the old behaviour stays.
    auto* keep = new LoggedChip("keep");
    // A chip already running serves as the witness: a refused record must leave it as the root, so
    // parsing has to succeed before anything is released.
    t->Root() = keep;
    WandererCommandRecordSpec unknown;
    unknown.chipName = "NoSuchChip";
    EXPECT_FALSE(SetRecord(unknown));
    WandererCommandRecordSpec noName;
    noName.noChipName = true;
    EXPECT_FALSE(SetRecord(noName));
    bytes = WriteWandererCommandRecord(WandererCommandRecordSpec{});
    // An offset as large as the whole record cannot lead to a name inside it.
    int32_t outside = int32_t(bytes.size());  // the chip name offset points past the data
    std::memcpy(bytes.data() + 16, &outside, 4);
    EXPECT_FALSE(t->SetFromRecord(bytes.data(), bytes.size()));
    bytes = WriteWandererCommandRecord(WandererCommandRecordSpec{});
    EXPECT_FALSE(t->SetFromRecord(bytes.data(), 40));  // shorter than a record
    EXPECT_EQ(t->Root(), keep);
}

// The commands that read the record's data as a name get it only when it ends inside the record: a record
// cut inside its data text (the rest of the name lies in the bytes behind it) gives them no name, and the
// chip is still made and set up as for a missing one.
TEST_F(TranslatorTest, DataTextsAreReadOnlyWhenTheyEndInsideTheRecord) {
    struct Case {
        const char* chipName;
        int32_t command;
        bool second;  // the name goes to the block's second pointer
    };
    // The flag tells which pointer of the block receives the name, as two of these commands use
    // the second one.
    const Case kCases[] = {
        {"Idle", 0, false},          {"DummyIdle", 47, false}, {"EncountIdle", 17, false},
        {"EncountAround", 14, true}, {"WallReturn", 44, false}, {"Wait", 55, true},
    };
    for (const Case& c : kCases) {
        WandererCommandRecordSpec spec;
        spec.chipName = c.chipName;
        spec.data = "e_stand_loop";
        bytes = WriteWandererCommandRecord(spec);
        int32_t offset;
        std::memcpy(&offset, bytes.data() + kCommandRecordData, 4);
        // The stored offset counts from its own field, so the text lies at the field's position
        // plus the offset.
        const size_t text = kCommandRecordData + size_t(offset);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + text)), "e_stand_loop");
        // The whole record, then one cut after "e_st" and one after "e". In the cut ones the
        // terminator still exists in memory but lies beyond the given size, so a reader that
        // ignores the size would accept the name.
        for (const size_t size : {bytes.size(), text + 4, text + 1}) {
            const bool whole = size == bytes.size();
            WandererCommandBlock block;
            ASSERT_EQ(t->ParseCommandRecord(bytes.data(), size, &block), c.command) << c.chipName;
            const void* name = c.second ? block.data2 : block.data;
            // The pointer leads into the record itself, with no copy made, and is null when the
            // text is cut.
            EXPECT_EQ(name, whole ? bytes.data() + text : nullptr) << c.chipName << " " << size;

            ASSERT_TRUE(t->SetFromRecord(bytes.data(), size)) << c.chipName << " " << size;
            ASSERT_NE(t->Root(), nullptr);
            // Chips of other types skip the name check, and so does command 17, whose motion name
            // is not tested here.
            if (auto* idle = dynamic_cast<AIChip_Idle*>(t->Root()); idle != nullptr && c.command != 17) {
                if (whole)
                    EXPECT_STREQ(idle->m_motionName, "e_stand_loop") << c.chipName;
                else
                    EXPECT_EQ(idle->m_motionName, nullptr) << c.chipName << " " << size;
            }
        }
    }
}

TEST_F(TranslatorTest, TheMoveCommandBuildsItsRecordFromTheBlock) {
    struct Case {
        bool withPair;
        float second;
        int32_t flag;
    };
    // The flag is cleared when the pair's second value is above 0.5: 0.6 gives 0, while exactly
    // 0.5, or no pair at all, gives 1.
    for (const Case& c : {Case{false, 0, 1}, Case{true, 0.6f, 0}, Case{true, 0.5f, 1}}) {
        WandererCommandBlock block{};
        const float target[3] = {1, 2, 3};
        // The first three words are the target position, copied as float bytes; the words after it
        // are passed on as integers.
        std::memcpy(block.w, target, 12);
        block.w[3] = 0x11;
        block.w4 = 0x22;
        const float pair[2] = {4.5f, c.second};
        if (c.withPair) block.pair = pair;
        ASSERT_TRUE(t->Set(53, &block));
        auto* move = dynamic_cast<AIChip_MoveToEntity*>(t->Root());
        ASSERT_NE(move, nullptr);
        EXPECT_FLOAT_EQ(move->m_record.target[2], 3.0f);
        // Neither 0.06 nor the value 10 below comes from the block, so they must be the same in
        // all three cases.
        EXPECT_FLOAT_EQ(move->m_record.target[3], 0.06f);
        EXPECT_FLOAT_EQ(move->m_record.value, 10.0f);
        EXPECT_EQ(move->m_record.words[0], 0x11u);
        EXPECT_EQ(move->m_record.words[1], 0x22u);
        EXPECT_EQ(move->m_record.fixed[0], 1);
        EXPECT_EQ(move->m_faceTarget.get(), nullptr);  // word +24 is 0: no target entity
        EXPECT_EQ(move->m_slowDownNear, c.flag);
        // Without a pair the value must be 0 and the null pointer must not be read.
        EXPECT_FLOAT_EQ(move->m_record.pairValue, c.withPair ? 4.5f : 0.0f);
        ASSERT_NE(move->m_next, nullptr);
        EXPECT_EQ(move->m_next->m_kind, 47);
    }
}

TEST_F(TranslatorTest, APlacementRecordStartsItsChipThroughItsPayloadOffset) {
    WandererCommandRecordSpec spec;
    spec.chipName = "PoliceIdle";
    std::vector<uint8_t> data = test_support::WriteWandererPlacement(0x00400001, spec);
    PlacementRecord record;
    // The placement record refers to the bytes and does not own them, so the vector has to stay
    // alive while the record is used.
    record.header = data.data();
    record.extent = data.size();
    ASSERT_TRUE(t->SetFromRecordRef(&record));
    ASSERT_NE(t->Root(), nullptr);
    EXPECT_EQ(t->Root()->m_kind, 61);
    EXPECT_EQ(human.m_translatorCommand, 61);
    // Appended from a record: behind the root queue.
    spec.chipName = "Wait";
    // A second buffer is needed, because the first record is used again below and still points to
    // its own bytes.
    std::vector<uint8_t> second = test_support::WriteWandererPlacement(0x00400002, spec);
    PlacementRecord record2;
    record2.header = second.data();
    record2.extent = second.size();
    ASSERT_TRUE(t->AppendFromRecordRef(&record2));
    ASSERT_NE(t->Root()->m_next, nullptr);
    EXPECT_EQ(t->Root()->m_next->m_kind, 55);
    // A record without payload starts nothing.
    int32_t zero = 0;
    // Clears the payload offset in the header at byte 8, which turns the record that worked above
    // into one without a payload.
    std::memcpy(data.data() + 8, &zero, 4);
    EXPECT_FALSE(t->SetFromRecordRef(&record));
    EXPECT_FALSE(t->SetFromRecordRef(nullptr));
}

TEST_F(TranslatorTest, EnsuringATranslatorCreatesOneOnlyWhenMissing) {
    Human bare;
    WandererTranslator* made = EnsureWandererTranslator(&bare);
    ASSERT_NE(made, nullptr);
    // A second call must find the translator made by the first, since a replacement would delete
    // it and the chips it runs.
    EXPECT_EQ(EnsureWandererTranslator(&bare), made);
    EXPECT_EQ(made->GetHuman(), &bare);
}

}  // namespace
