/*
 * Drives the cat, dog and arowana chips step by step and checks the motions, walk entries and bone
 * matrices that a recording body collects. A test makes a chip while its owner is the runner's
 * current owner, calls Begin, starts it on that owner, places the player by hand and steps. A chip
 * that hands over to another one leaves the root to it, so the tests follow the behaviour through
 * the kind of the root chip. The last test reaches the chips through command words instead of
 * calling Begin itself.
 */
#include "src/wanderer/animal_chips.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/walk_entity.h"
#include "tests/src/wanderer/animal_chip_fixture.h"

namespace {

// ---- cat

class AnimalCatTest : public StreetWorldTest {
protected:
    // The base SetUp comes first because it installs the recording body and the player. The cat's
    // stored position is the home it walks back to after fleeing, and the cat has to be the
    // current owner before its chip is created.
    void SetUp() override {
        StreetWorldTest::SetUp();
        body.autoPlay = true;
        body.motionEnded = true;
        body.actionSet[kAnimalStandEntry] = 950;
        cat.Place(0, 0, 0, 0);
        cat.m_storedPosition = EntityVec4{0, 0, 0, 1};
        AIChipRunner::SetCurrentOwner(&cat);
        chip = static_cast<AIChip_CatRunAway*>(CreateAIChipCatRunAway());
        chip->Begin();
        cat.StartAIChip(chip);
    }
    // The cat is a fixture member and still exists here, so its chips are released before the base
    // TearDown, which ends with the check that the pool is full again.
    void TearDown() override {
        if (auto* t = dynamic_cast<WandererTranslator*>(cat.GetTranslator())) t->Release();
        StreetWorldTest::TearDown();
    }
    void PlayerAt(float z) { player.m_position = EntityVec4{0, 0, z, 1}; }
    void StepCat(int n = 1) {
        for (int i = 0; i < n; ++i) StepStreetHuman(&cat);
    }
    ReactTestHuman cat;
    AIChip_CatRunAway* chip = nullptr;
};

TEST_F(AnimalCatTest, SitsWhileThePlayerIsEightAwayAndStartlesAtSevenNine) {
    struct Case {
        float z;
        int32_t motion;
    };
    // The cat stands at the origin, so z is the distance to the player. The limit of 8 is
    // exclusive: 7.9 makes the cat stand up and sets m_fled, while 8.0 leaves it sitting down.
    const Case cases[] = {{8.0f, kCatSitDown}, {20.0f, kCatSitDown}, {7.9f, kCatStandUp}, {0.5f, kCatStandUp}};
    for (const Case& c : cases) {
        AIChipRunner::SetCurrentOwner(&cat);
        chip = static_cast<AIChip_CatRunAway*>(CreateAIChipCatRunAway());
        chip->Begin();
        cat.StartAIChip(chip);
        body.queued.clear();
        PlayerAt(c.z);
        // Two steps cover the stand motion 950, which comes from the action set, and the choice
        // that follows it.
        StepCat(2);
        EXPECT_EQ(body.Motions(), (std::vector<int32_t>{950, c.motion})) << c.z;
        EXPECT_EQ(chip->m_fled, c.motion == kCatStandUp ? 1 : 0) << c.z;
    }
}

TEST_F(AnimalCatTest, RunsOffToItsHidingPlaceAndWalksBackToSitAtHome) {
    Human hiding;
    // The chip's target is found by id, so this Human must be registered under the parsed
    // kCatEscapeId before the cat flees.
    hiding.SetIdFromValue(ParseHexId(kCatEscapeId));
    ASSERT_EQ(g_pEntityManager->FindById(0x083b000du), &hiding);
    PlayerAt(7.9f);
    AIChip* run = nullptr;
    // The loop stops once the run chip has taken over the root. The bound of 200 keeps a cat that
    // does not flee from hanging the test; the assert after the loop then fails.
    for (int i = 0; i < 200 && run == nullptr; ++i) {
        StepCat();
        if (GetRootAIChip(&cat)->m_kind == AIChip_RunToEntity::kKind) run = GetRootAIChip(&cat);
    }
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(static_cast<AIChip_RunToEntity*>(run)->m_target.get(), &hiding);
    // Set up by name: the data commands' radius and sight in the default group, walking by path finding.
    const AimParams& params = static_cast<AIChip_RunToEntity*>(run)->m_params;
    EXPECT_FLOAT_EQ(params.arrivalRadius, 1.2f);
    EXPECT_FLOAT_EQ(params.sightDistance, 10.0f);
    EXPECT_EQ(params.pathGroup, kDefaultPathGroupId);
    EXPECT_EQ(params.shortcuts, 0);
    EXPECT_EQ(params.walkValueA, 0);
    EXPECT_EQ(body.Motions(), (std::vector<int32_t>{950, kCatStandUp, kCatStartle}));

    // At the hiding place the run ends; the player has gone far from the cat's home.
    cat.Place(3, 0, 0, 0);
    // Cat and hiding place now share one point, well within the 1.2 arrival radius, so the run can
    // end and leave the root to the cat's chip again.
    hiding.SetPositionRaw(EntityVec4{3, 0, 0, 1});
    PlayerAt(30.0f);
    for (int i = 0; i < 20 && GetRootAIChip(&cat) != chip; ++i) StepCat();
    ASSERT_EQ(GetRootAIChip(&cat), chip);
    StepCat(2);
    EXPECT_EQ(chip->m_reaction, 2);
    // One walk entry for the whole way back: the cat stands at x = 3 and its home is at x = 0,
    // which is the point it looks at.
    EXPECT_EQ(body.walkEntries, std::vector<int32_t>{kAnimalWalkEntry});
    ASSERT_FALSE(body.looks.empty());
    EXPECT_FLOAT_EQ(body.looks.back().x, 0.0f);
    EXPECT_NE(cat.GetAngle(), 0);  // turning toward home

    // Home again: it sits down at home, then sits as usual.
    cat.Place(0.5f, 0, 0, 0);
    // Half a unit from the stored position counts as being home. The record is emptied so that the
    // startle motions from before do not enter the comparisons below.
    body.queued.clear();
    StepCat();
    EXPECT_EQ(chip->m_fled, 0);
    EXPECT_EQ(body.Motions(), std::vector<int32_t>{kCatSitAtHome});
    StepCat(2);
    EXPECT_EQ(body.Motions(), (std::vector<int32_t>{kCatSitAtHome, kCatSitDown, kCatSeated}));
}

// A cat already on its feet when the player comes near startles in the same step, and one still seated
// stands up first.
TEST_F(AnimalCatTest, ACatAlreadyStandingUpStartlesInTheSameStep) {
    struct Case {
        int32_t playing;
        std::vector<int32_t> motions;
        uint32_t state;
    };
    // A cat on its feet skips the stand-up and reaches state 173 with the startle queued. A seated
    // one queues the stand-up first and is still in state 167. Both already count as fled.
    const Case cases[] = {
        {kCatStandUp, {950, kCatStartle}, 173u},
        {kCatSeated, {950, kCatStandUp}, 167u},
    };
    // With autoPlay off, queueing 950 does not overwrite currentMotion, so the chip still sees the
    // motion that the case set.
    body.autoPlay = false;
    for (const Case& c : cases) {
        AIChipRunner::SetCurrentOwner(&cat);
        chip = static_cast<AIChip_CatRunAway*>(CreateAIChipCatRunAway());
        chip->Begin();
        cat.StartAIChip(chip);
        body.queued.clear();
        body.currentMotion = c.playing;
        PlayerAt(7.9f);
        StepCat(2);
        EXPECT_EQ(body.Motions(), c.motions) << c.playing;
        EXPECT_EQ(chip->State(), c.state) << c.playing;
        EXPECT_EQ(chip->m_fled, 1) << c.playing;
    }
}

TEST_F(AnimalCatTest, TheCatControllerChoosesTheRunAwayOrTheWalk) {
    struct Case {
        int32_t runAway;
        uint16_t kind;
    };
    for (const Case& c : {Case{1, kAIChipKindCatRunAway}, Case{0, kAIChipKindCatWalk}}) {
        AIChipRunner::SetCurrentOwner(&cat);
        auto* controller = static_cast<AIChip_Cat*>(CreateAIChipCat());
        controller->Begin(c.runAway, 0x1234, 0);
        cat.StartAIChip(controller);
        // One step is enough for the controller to put the chosen chip on the root: a first
        // argument of 1 gives the run-away, 0 the walk.
        StepCat();
        ASSERT_NE(GetRootAIChip(&cat), nullptr);
        EXPECT_EQ(GetRootAIChip(&cat)->m_kind, c.kind);
    }
}

// ---- dog

class AnimalDogTest : public StreetChipTest {
protected:
    void SetUp() override {
        StreetChipTest::SetUp();
        body.autoPlay = true;
        body.motionEnded = true;
    }
};

TEST_F(AnimalDogTest, ASeatedDogFidgetsAfterItsDrawnCountOf120To619Steps) {
    for (uint32_t seed : {1u, 77u, 4000u, 32767u}) {
        g_Random15State = seed;
        // Begin draws twice and multiplies the draws, so the test repeats both generator steps.
        // Seed 1 gives x = 212 and y = 18147; their product 3847164 leaves 164 modulo 500, so the
        // fidget is due after 284 steps. Two 15-bit draws cannot overflow the 32-bit product.
        const uint32_t x = (seed * 85u + 127u) & 0x7FFFu;
        const uint32_t y = (x * 85u + 127u) & 0x7FFFu;
        const int32_t want = int32_t((x * y) % 500u) + 120;
        auto* sit = Start<AIChip_DogSitDown>(CreateAIChipDogSitDown);
        sit->Begin(0);
        EXPECT_EQ(sit->m_fidgetTimer, want) << seed;
        EXPECT_GE(want, 120);
        EXPECT_LE(want, 619);
        Run(sit);
        body.queued.clear();
        Step(2);  // sits down, then is seated
        ASSERT_EQ(body.Motions(), (std::vector<int32_t>{kDogSitDown, kDogSeated})) << seed;
        // The count is pinned from both sides: nothing after want - 1 seated steps, one fidget on
        // the next. The player stays 20 away, so the mode 0 rule does not get the dog up
        // meanwhile.
        Step(want - 1);
        EXPECT_EQ(body.Count(kDogFidget), 0) << seed;
        Step();
        EXPECT_EQ(body.Count(kDogFidget), 1) << seed;
        Step();
        EXPECT_EQ(body.Motions().back(), kDogSeated);
        // Once seated again the dog has a new count in the same range, so the fidget can repeat.
        EXPECT_GE(sit->m_fidgetTimer, 120);
        EXPECT_LE(sit->m_fidgetTimer, 619);
    }
}

TEST_F(AnimalDogTest, ASeatedDogGetsUpByItsModesRangeRule) {
    struct Case {
        int32_t mode;
        float z;
        bool up;
    };
    // The modes are opposites that meet at 3.0: mode 0 gets up when the player is nearer than
    // that, mode 1 when he is at 3.0 or farther. The exact value 3.0 therefore moves only the mode
    // 1 dog.
    const Case cases[] = {{0, 2.9f, true}, {0, 3.0f, false}, {1, 3.0f, true}, {1, 2.9f, false}};
    for (const Case& c : cases) {
        player.Place(0, 0, c.z, 0);
        auto* sit = Start<AIChip_DogSitDown>(CreateAIChipDogSitDown);
        sit->Begin(c.mode);
        Run(sit);
        body.queued.clear();
        // Sitting down and being seated take two steps, and the third applies the range rule. One
        // more step ends a dog that stood up and leaves the root empty.
        Step(3);
        EXPECT_EQ(body.Count(kDogStandUp), c.up ? 1 : 0) << c.mode << " " << c.z;
        Step();
        EXPECT_EQ(Root() == nullptr, c.up) << c.mode << " " << c.z;
        // Seated the ground collision is on; the exit switches it off.
        EXPECT_EQ(body.groundCollision, c.up ? 0 : 1) << c.mode << " " << c.z;
    }
}

// The get-up rule holds on the seated step that starts a fidget too: the dog stands up at once.
TEST_F(AnimalDogTest, ASeatedDogGetsUpOnTheStepItsFidgetIsDue) {
    struct Case {
        float z;  // where the player goes on the step the fidget is due (mode 1: up at 3.0 or more)
        bool up;
    };
    for (const Case& c : {Case{5.0f, true}, Case{2.0f, false}}) {
        // At 2.0 a mode 1 dog stays down, so it is surely seated before the player moves to the
        // distance under test.
        player.Place(0, 0, 2.0f, 0);
        auto* sit = Start<AIChip_DogSitDown>(CreateAIChipDogSitDown);
        sit->Begin(1);
        Run(sit);
        body.queued.clear();
        Step(2);  // sits down, then is seated
        ASSERT_EQ(body.Motions(), (std::vector<int32_t>{kDogSitDown, kDogSeated})) << c.z;
        // A count of 1 makes the fidget due on the very next step, without waiting out the drawn
        // 120 or more.
        sit->m_fidgetTimer = 1;
        player.Place(0, 0, c.z, 0);
        Step();
        EXPECT_EQ(body.Count(kDogFidget), 1) << c.z;
        EXPECT_EQ(body.Count(kDogStandUp), c.up ? 1 : 0) << c.z;
        EXPECT_EQ(sit->State(), c.up ? 124u : 86u) << c.z;
        // Releasing the chips here lets the next case start from an empty tree, since the dog that
        // did not get up is still running.
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
    }
}

TEST_F(AnimalDogTest, AFollowingDogWaitsOutsideTheLeashRunsWhenFarAndSitsAtThePlayersSide) {
    struct Case {
        float leash;
        EntityVec4 dog;
        int32_t walkEntry;  // -1: none
        bool waits;
        bool sits;
    };
    // The leash is tested against the player's distance from the anchor, the gait against the
    // dog's own distance. From 10 away the dog runs; from (1, 0, 8) the point beside the player is
    // 2 away and it walks; from (1, 0, 9.8) only 0.2 remains, so it walks and then sits.
    const Case cases[] = {
        {5.0f, {0, 0, 0, 1}, -1, true, false},          // the player is 10 from the anchor
        {30.0f, {0, 0, 0, 1}, kAnimalRunEntry, false, false},
        {30.0f, {1, 0, 8.0f, 1}, kAnimalWalkEntry, false, false},
        {30.0f, {1, 0, 9.8f, 1}, kAnimalWalkEntry, false, true},
    };
    for (const Case& c : cases) {
        player.Place(0, 0, 10, 0);
        owner.Place(c.dog.x, c.dog.y, c.dog.z, 0);
        auto* follow = Start<AIChip_DogFollow>(CreateAIChipDogFollow);
        follow->Begin(0, c.leash);
        Run(follow);
        body.queued.clear();
        body.walkEntries.clear();
        Step(2);
        EXPECT_EQ(body.Count(kDogWait), c.waits ? 1 : 0) << c.dog.z;
        if (c.walkEntry >= 0) {
            EXPECT_EQ(body.walkEntries, std::vector<int32_t>{c.walkEntry}) << c.dog.z;
        }
        ASSERT_NE(Root(), nullptr);
        EXPECT_EQ(Root()->m_kind == kAIChipKindDogSitDown, c.sits) << c.dog.z;
        if (c.sits) {
            // Mode 1 fits a follower: the dog stays seated beside the player and gets up once he
            // is 3.0 or more away.
            EXPECT_EQ(static_cast<AIChip_DogSitDown*>(Root())->m_mode, 1);
        }
        if (!c.waits) {
            // The follow point lies 1.0 beside the player, on the dog's side.
            EXPECT_FLOAT_EQ(follow->m_followPoint.x, c.dog.x >= 0 ? 1.0f : -1.0f);
            EXPECT_FLOAT_EQ(follow->m_followPoint.z, 10.0f);
        }
    }
    EXPECT_NE(owner.m_statusWord & kDogWalkerFlags, kDogWalkerFlags);  // the exits cleared them
}

TEST_F(AnimalDogTest, TheDogControllerFollowsOrKeepsGreeting) {
    auto* dog = Start<AIChip_Dog>(CreateAIChipDog);
    dog->Begin(1, 0, 5.0f);
    Run(dog);
    Step();
    ASSERT_NE(dog->m_child.chip, nullptr);
    // A greeting runs as the controller's own child, held in m_child, whereas following replaces
    // the root, as the second half of this test checks.
    EXPECT_EQ(dog->m_child.chip->m_kind, kAIChipKindDogGlad);
    EXPECT_NE(owner.m_statusWord & kAnimalHeldFlag, 0u);
    AIChip* first = dog->m_child.chip;
    first->SetState(kAIChipStateFinished);  // the greeting ends: a new one starts
    Step(2);
    ASSERT_NE(dog->m_child.chip, nullptr);
    EXPECT_EQ(dog->m_child.chip->m_kind, kAIChipKindDogGlad);

    auto* follower = Start<AIChip_Dog>(CreateAIChipDog);
    follower->Begin(0, 0, 5.0f);
    Run(follower);
    Step();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->m_kind, kAIChipKindDogFollow);
}

TEST_F(AnimalDogTest, AGreetingDogStandsNearThePlayerAndSitsWhenHeLeaves) {
    auto* glad = Start<AIChip_DogGlad>(CreateAIChipDogGlad);
    glad->Begin();
    // Begin already sets the held flag, before the chip is started or stepped. Releasing the chip
    // at the end of the test clears it.
    EXPECT_NE(owner.m_statusWord & kAnimalHeldFlag, 0u);
    Run(glad);
    player.Place(0, 0, 1.5f, 0);
    Step(2);
    EXPECT_EQ(body.Count(kDogStand), 1);
    player.Place(0, 0, 5.0f, 0);
    Step();
    ASSERT_NE(Root(), nullptr);
    ASSERT_EQ(Root()->m_kind, kAIChipKindDogSitDown);
    // Mode 0 is the counterpart of the follower's sit: this dog gets up when the player comes
    // nearer than 3.0.
    EXPECT_EQ(static_cast<AIChip_DogSitDown*>(Root())->m_mode, 0);
    // The player comes back within 3: the dog gets up, then stands with the ground collision on.
    player.Place(0, 0, 2.0f, 0);
    for (int i = 0; i < 10 && Root() != glad; ++i) Step();
    ASSERT_EQ(Root(), glad);
    Step();
    // Getting up from the seat switched the ground collision off, so the greeting chip has to
    // switch it on again when it resumes.
    EXPECT_EQ(body.groundCollision, 1);
    EXPECT_EQ(body.Motions().back(), kDogWait);
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_EQ(owner.m_statusWord & kAnimalHeldFlag, 0u);
}

TEST_F(AnimalDogTest, ACatWalkingOffWalksToItsPlaceAndEnds) {
    auto* walk = Start<AIChip_CatWalk>(CreateAIChipCatWalk);
    walk->Begin(0x0B000001, 0x07000005);
    Run(walk);
    Step();
    ASSERT_NE(Root(), nullptr);
    ASSERT_EQ(Root()->m_kind, AIChip_WalkToEntity::kKind);
    EXPECT_EQ(static_cast<AIChip_WalkToEntity*>(Root())->m_params.pathGroup, 0x07000005u);
    EXPECT_FLOAT_EQ(static_cast<AIChip_WalkToEntity*>(Root())->m_params.arrivalRadius, 1.2f);
    // The walk chip links back to the chip that started it, which waits beneath it in the owner's
    // chain.
    EXPECT_EQ(Root()->m_next, walk);
}

// ---- arowana

TEST(AnimalArowana, ThePeriodIsTheRoundedAmplitudesAddedAndACurveTakesItsFrames) {
    struct Case {
        float x, z;
        int32_t period;
    };
    // Each amplitude is rounded before the sum. 3.0 and 1.5 give 3 + 2 = 5, and 2.4 and 2.6 give 2
    // + 3 = 5. The pair 0.4 and 0.4 tells the orders apart: 0 + 0 = 0, while rounding the sum 0.8
    // would give 1.
    const Case cases[] = {{3.0f, 1.5f, 5}, {2.4f, 2.6f, 5}, {0.4f, 0.4f, 0}, {10.0f, 0.0f, 10}};
    for (const Case& c : cases) {
        AIChip_Arowana fish;
        fish.Begin(c.x, c.z);
        EXPECT_EQ(fish.m_period, c.period) << c.x << " " << c.z;
        EXPECT_FLOAT_EQ(fish.m_amplitudeY, 0.2f);
    }
    AIChip_Arowana fish;
    // With period 5 a frame adds 120 / 5 = 24 units, so frame 2730 is at 65520, just short of a
    // full turn of 65536, and frame 2731 at 65544, just past it.
    fish.Begin(3.0f, 1.5f);
    // 65536 × 5 / 120 frames: about 45.5 seconds at 60 frames a second.
    EXPECT_LT(fish.TimeOfFrame(2730), 65536);
    EXPECT_GE(fish.TimeOfFrame(2731), 65536);
}

class AnimalArowanaTest : public StreetChipTest {};

TEST_F(AnimalArowanaTest, PosesEveryBoneOfTheChainOnceFromTheSwimPoint) {
    // Bones 0-6 as a chain of first children, and bone 7 naming bone 0 again (bad data) as a sibling of 6.
    body.bones.resize(8);
    for (int i = 0; i < 7; ++i) body.bones[size_t(i)].firstChild = i + 1 < 7 ? i + 1 : -1;
    body.bones[6].nextSibling = 7;
    // Bone 7 closes a loop back to bone 0, and its child 99 lies outside the eight bones. The walk
    // has to skip both, or it would store a bone twice, never end or read past the array.
    body.bones[7].nextSibling = 0;
    body.bones[7].firstChild = 99;
    body.frameCounter = 100;
    auto* fish = Start<AIChip_Arowana>(CreateAIChipArowana);
    fish->Begin(3.0f, 1.5f);
    Run(fish);
    Step();
    EXPECT_TRUE(body.chipWritesPose);
    EXPECT_EQ(body.poseNotices, 1);
    EXPECT_EQ(body.storedOrder, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Frame 100 is time 100 * 24 = 2400 for this fish. Elements 12 to 14 of the root matrix hold
    // its translation, which has to equal the swim point.
    const EntityVec4 s = fish->SwimPoint(fish->TimeOfFrame(100));
    const auto& root = body.stored[0];
    EXPECT_NEAR(root[12], s.x, 1e-5f);
    EXPECT_NEAR(root[13], s.y, 1e-5f);
    EXPECT_NEAR(root[14], s.z, 1e-5f);
    // The swim point follows the figure-eight.
    const int32_t c = (fish->m_phase + fish->TimeOfFrame(100)) & 0xFFFF;
    EXPECT_NEAR(s.x, 3.0f * vqd::angle16_sin(c), 1e-6f);
    // z runs through two waves while x runs through one, which crosses the path over itself. The
    // phase is added before the wrap to 16 bits, so it only shifts the starting point.
    EXPECT_NEAR(s.z, 1.5f * vqd::angle16_sin(2 * c), 1e-6f);
}

TEST_F(AnimalArowanaTest, AFishWhosePeriodRoundsToZeroStillSwims) {
    body.bones.resize(1);
    auto* fish = Start<AIChip_Arowana>(CreateAIChipArowana);
    // 0.3 and 0.2 both round to 0, and a period of 0 cannot serve as the divisor of the frame
    // time.
    fish->Begin(0.3f, 0.2f);
    ASSERT_EQ(fish->m_period, 0);
    Run(fish);
    for (uint32_t f = 0; f < 5; ++f) {
        // Steps of 1000 frames carry the time through several full turns, up to 4000 * 120 =
        // 480000, so large times are checked for finite matrices too.
        body.frameCounter = f * 1000u;
        Step();
        for (float v : body.stored[0]) EXPECT_TRUE(std::isfinite(v));
    }
    // The zero period acts like a period of 1: frame 7 gives 840.
    EXPECT_EQ(fish->TimeOfFrame(7), 7 * 120);
}

}  // namespace

// ---- street characters placed from command records

#include "src/wanderer/bird_chips.h"
#include "src/wanderer/pickpocket_chip.h"
#include "src/wanderer/police_chips.h"

namespace {

// Command words are plain 32-bit integers, so a float travels as its bit pattern: 6.5 becomes
// 0x40D00000, where a numeric conversion would give 6. Copying with memcpy avoids an aliasing
// violation.
uint32_t StreetFloatWord(float f) {
    uint32_t w = 0;
    std::memcpy(&w, &f, 4);
    return w;
}

TEST_F(AnimalDogTest, CommandRecordsSetTheStreetCharactersUpFromTheirWords) {
    struct Case {
        int32_t command;
        uint32_t words[3];
        bool (*check)(AIChip* root);
    };
    // Each check reads back a field that its words should have filled. Command 32 picks the chip
    // by its first word, 33 takes the leash from its third, and 24 takes both amplitudes, whose
    // period is again 3 + 2 = 5.
    const Case cases[] = {
        {32, {1, 0x1234, 0}, [](AIChip* r) { return r->m_kind == kAIChipKindCatRunAway; }},
        {32, {0, 0x1234, 0}, [](AIChip* r) { return r->m_kind == kAIChipKindCatWalk; }},
        {33, {0, 0, StreetFloatWord(6.5f)},
         [](AIChip* r) { return r->m_kind == kAIChipKindDogFollow && static_cast<AIChip_DogFollow*>(r)->m_leash == 6.5f; }},
        {24, {StreetFloatWord(3.0f), StreetFloatWord(1.5f), 0},
         [](AIChip* r) { return static_cast<AIChip_Arowana*>(r)->m_period == 5; }},
        {20, {0x07000042, 0, 0}, [](AIChip* r) { return static_cast<AIChip_Hato*>(r)->m_perchGroupId == 0x07000042; }},
        {29, {1, 0, 0}, [](AIChip* r) { return static_cast<AIChip_Karasu*>(r)->m_mode == 1; }},
        {19, {0x00030007, 0, 0},
         [](AIChip* r) {
             auto* p = static_cast<AIChip_Pickpocket*>(r);
             // One word carries both numbers: 0x00030007 has the group 3 in its upper half and the
             // bit 7 in its lower half.
             return p->m_flagGroup == 3 && p->m_flagBit == 7;
         }},
        {56, {StreetFloatWord(12.5f), 0, 0}, [](AIChip* r) { return static_cast<AIChip_PoliceCheckup*>(r)->m_radius == 12.5f; }},
        {57, {0x07000010, 0, 0},
         [](AIChip* r) {
             auto* p = static_cast<AIChip_Prowl*>(r);
             return p->m_pathGroupId == 0x07000010 && p->m_navigator != nullptr;
         }},
    };
    // At 50 the player is well beyond the 6.5 leash, where a following dog waits and keeps the
    // root instead of handing it to a sitting chip.
    player.Place(0, 0, 50, 0);
    for (const Case& c : cases) {
        WandererTranslator* t = EnsureWandererTranslator(&owner);
        // The braces zero the whole block, so nothing but the three words of the case can
        // influence the chip.
        WandererCommandBlock b{};
        for (int i = 0; i < 3; ++i) b.w[i] = c.words[i];
        ASSERT_TRUE(t->Set(c.command, &b)) << c.command;
        Step();
        ASSERT_NE(Root(), nullptr) << c.command;
        EXPECT_TRUE(c.check(Root())) << c.command;
        // The tree is released after every command so that the next root comes from its own
        // record; the translator is therefore fetched anew at the top of the loop.
        t->Release();
    }
}

}  // namespace
