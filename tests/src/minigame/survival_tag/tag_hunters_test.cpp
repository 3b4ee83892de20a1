#include "src/minigame/survival_tag/tag_hunters.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/wanderer/team_action.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

using survival_tag::CHunterManager;

// A hunter team that records each command it executes and, like the chips, may exclude the target at once.
class RecordingHunterTeam : public TeamHunter {
public:
    RecordingHunterTeam(CHunterManager* table, bool excludeAtOnce) : table(table), excludeAtOnce(excludeAtOnce) {}
    void Record() {
        targets.push_back(m_catcherIndex);
        commands.push_back(m_event);
        if (excludeAtOnce && m_event == survival_tag::kTeamCommandDropBack) table->SetExcluded(m_catcherIndex, 1);
    }
    CHunterManager* table;
    bool excludeAtOnce;
    std::vector<int32_t> targets, commands;
};

// An entity whose reference point (where its moving body is) stands apart from its entity position, as when a
// motion carries the body ahead of the placement.
template <class Base>
class Striding : public Base {
public:
    EntityVec4* GetRootPoint(EntityVec4* out) override {
        if (!strides) return Base::GetRootPoint(out);
        *out = root;
        return out;
    }
    void Stride(float x, float z) {
        root = EntityVec4{x, 0, z, 1};
        strides = true;
    }
    void Still() { strides = false; }
    EntityVec4 root{};
    bool strides = false;
};

class TagHunters : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        slots.SetPlayer(&player);
        player.SetPositionRaw(EntityVec4{0, 0, 0, 0});
    }
    void TearDown() override {
        hunters.team = nullptr;
        slots.Reset();
        EntityWorldTest::TearDown();
    }
    // Hunter i chasing at (x, 0, z).
    void Chaser(int32_t i, float x, float z) {
        people[i].SetPositionRaw(EntityVec4{x, 0, z, 0});
        hunters.SetHunter(i, &people[i]);
        hunters.SetChasing(i, 1);
    }
    // Runs a separation with a team whose observer records the commands.
    std::vector<int32_t> Separate(bool excludeAtOnce) {
        RecordingHunterTeam team(&hunters, excludeAtOnce);
        auto* observer = new CommuHunter;
        team.AddObserver(observer);
        observer->AddCallback([](void* ctx, TeamSubjectBase*) { static_cast<RecordingHunterTeam*>(ctx)->Record(); }, &team);
        hunters.team = &team;
        hunters.Update();
        hunters.team = nullptr;
        // The observer is ours, as a chip's is: the team only lets go of it.
        TeamObserverBase* mine = observer;
        TeamSubjectBase::RemoveObserver(mine);
        return team.targets;
    }
    zelk_test::TestFighterSlots slots;
    Striding<Fighter> player;
    Striding<Human> people[survival_tag::kHunterSlots];
    CHunterManager hunters;
};

TEST_F(TagHunters, TwoChasersOneUnitApartAreSeparatedTheFartherDropsBack) {
    const struct {
        float gap;
        std::vector<int32_t> targets;
    } cases[] = {{1.0f, {1, 1}}, {1.0001f, {}}};
    for (const auto& c : cases) {
        for (int32_t i = 0; i < survival_tag::kHunterSlots; ++i) hunters.ClearSlot(i);
        Chaser(0, 0.0f, 5.0f);
        Chaser(1, 0.0f, 5.0f + c.gap);  // farther from the player
        EXPECT_EQ(Separate(false), c.targets) << c.gap;
    }
}

// The separation measures where the bodies are, not where the entities are placed: both the hunters' gap and
// which of them is nearer the player.
TEST_F(TagHunters, TheSeparationMeasuresTheReferencePoints) {
    const struct {
        const char* what;
        float z0, z1;          // entity positions of hunters 0 and 1 (x = 0)
        float root0, root1;    // their reference points
        float playerRoot;      // the player's reference point (entity position at 0)
        std::vector<int32_t> targets;
    } cases[] = {
        {"placed apart, bodies together", 5.0f, 9.0f, 5.0f, 6.0f, 0.0f, {1, 1}},
        {"placed together, bodies apart", 5.0f, 5.5f, 5.0f, 8.0f, 0.0f, {}},
        {"the player's body beyond both", 5.0f, 5.5f, 5.0f, 5.5f, 10.0f, {0, 0}},
    };
    for (const auto& c : cases) {
        for (int32_t i = 0; i < survival_tag::kHunterSlots; ++i) hunters.ClearSlot(i);
        Chaser(0, 0.0f, c.z0);
        Chaser(1, 0.0f, c.z1);
        people[0].Stride(0.0f, c.root0);
        people[1].Stride(0.0f, c.root1);
        player.Stride(0.0f, c.playerRoot);
        EXPECT_EQ(Separate(false), c.targets) << c.what;
    }
    player.Still();
    people[0].Still();
    people[1].Still();
}

TEST_F(TagHunters, OnATieTheOuterSlotIsNamedAndAnAtOnceExclusionEndsThePair) {
    Chaser(0, -0.25f, 3.0f);
    Chaser(1, 0.25f, 3.0f);
    EXPECT_EQ(Separate(false), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Separate(true), (std::vector<int32_t>{0}));
    EXPECT_EQ(hunters.slots[0].excluded, 1);
}

TEST_F(TagHunters, FrozenEmptyOrExcludedSlotsSendNoCommand) {
    Chaser(0, 0.0f, 2.0f);
    Chaser(1, 0.0f, 2.5f);
    hunters.flags = survival_tag::kHunterFlagFrozen;
    EXPECT_TRUE(Separate(false).empty());
    hunters.flags = 0;
    hunters.ClearSlot(1);
    EXPECT_EQ(hunters.slots[1].chasing, 0);
    hunters.SetChasing(1, 1);  // chasing without a hunter: counted, never separated
    EXPECT_TRUE(Separate(false).empty());
    EXPECT_EQ(hunters.CountChasing(), 2);
    EXPECT_EQ(hunters.IsAnyChasing(), 1);
    hunters.SetHunter(1, &people[1]);
    hunters.SetExcluded(0, 1);
    EXPECT_TRUE(Separate(false).empty());
}

TEST_F(TagHunters, SlotNumbersOutsideTheTableAreIgnored) {
    for (int32_t i : {-1, 15, 1000}) {
        EXPECT_EQ(hunters.SetHunter(i, &people[0]), 1);
        hunters.SetChasing(i, 1);
        hunters.SetExcluded(i, 1);
        hunters.ClearSlot(i);
    }
    EXPECT_EQ(hunters.CountChasing(), 0);
    // Without the team action no team is made.
    EXPECT_EQ(hunters.CreateTeam(), 0);
    EXPECT_EQ(hunters.team, nullptr);
    hunters.ReleaseTeam();
}

}  // namespace

namespace {

// With the team action present the table makes its hunter team, and releasing it sends the leave command before
// the team goes.
TEST_F(TagHunters, TheHunterTeamIsMadeWithTheTeamActionAndLeavesBeforeItIsRemoved) {
    auto* teams = new CActionTeam(::kTeamActionId, 0, 2, kActionNoParent);
    ASSERT_EQ(hunters.CreateTeam(), 1);
    TeamHunter* team = hunters.team;
    ASSERT_NE(team, nullptr);
    const uint64_t live = teams->LiveCount();
    EXPECT_GE(live, 1u);
    hunters.ReleaseTeam();
    EXPECT_EQ(hunters.team, nullptr);
    EXPECT_EQ(team->m_event, survival_tag::kTeamCommandLeave) << "the leave command went out first";
    EXPECT_EQ(teams->LiveCount(), live - 1) << "and the team was removed";
}

}  // namespace
