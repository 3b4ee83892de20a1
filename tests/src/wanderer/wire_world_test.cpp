/*
 * Checks that the default bodies and hooks of the walkers reach the real services behind them: the
 * signal and weather words, the ambient voice and chatter requests, the arms-dispose and fighter
 * manager actions, and the save data. Each test sets up the state behind a service, calls the body
 * and compares the answer or the recorded request. Much of that state is global, so the plain
 * tests save what they overwrite and put it back at the end. The tests on world objects use a
 * fixture that makes a new arms-dispose action each time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_signal_manager.h"
#include "src/human.h"
#include "src/mission/mission_flags.h"
#include "src/action/shared_mode_word.h"
#include "src/msg/ambient_voice.h"
#include "src/msg/passerby_chatter.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/walk_path_body.h"

namespace {

// The walks read the traffic-signal action's pedestrian light and the game's weather word as they stand.
TEST(WireWorldTest, WalksReadThePedestrianLightAndTheWeather) {
    // Both words are globals; without the restore at the end, later tests would start from the
    // last values tried here.
    const int32_t light = PedestrianSignalColour;
    const int32_t weather = g_GameWeather;
    WalkBody body;
    // Each colour must come back as the same number, so the body may not translate or merge
    // states.
    for (int32_t colour : {kSignalGo, kSignalCaution, kSignalStop, kSignalClearing}) {
        PedestrianSignalColour = colour;
        EXPECT_EQ(body.PedestrianSignalState(), colour);
    }
    for (int32_t w : {0, 1}) {
        g_GameWeather = w;
        EXPECT_EQ(body.Weather(), w);
    }
    PedestrianSignalColour = light;
    g_GameWeather = weather;
}

// Walks, street chips and interest chips say their ambient lines through the message layer's service.
TEST(WireWorldTest, AmbientLinesGoToTheMessageLayer) {
    Human walker;
    walker.SetIdFromValue(0x0A000042);
    walker.SetVoiceKind(7);
    // The default hooks are under test, so any replacement set earlier is put aside and restored
    // at the end.
    const InterestChipHooks saved = GetInterestChipHooks();
    GetInterestChipHooks() = InterestChipHooks{};
    // The counter runs on across tests, so only the difference counts: three spoken lines make 3,
    // and the call with no human leaves it there.
    const int32_t before = g_AmbientVoiceRequests;
    WalkBody().PlayAmbientVoice(walker.GetId(), 7, 19, -1);
    EXPECT_EQ(g_LastAmbientVoice.category, 19);
    // This form takes only the human and the category. The id and the voice kind 7 must be read
    // from the human, and the variant must be filled in as -1.
    StreetChipBody().PlayAmbientVoice(&walker, 14);
    EXPECT_EQ(g_LastAmbientVoice.entityId, 0x0A000042u);
    EXPECT_EQ(g_LastAmbientVoice.characterKind, 7);
    EXPECT_EQ(g_LastAmbientVoice.category, 14);
    EXPECT_EQ(g_LastAmbientVoice.variant, -1);
    GetInterestChipHooks().playAmbientVoice(&walker, 8);
    EXPECT_EQ(g_LastAmbientVoice.category, 8);
    EXPECT_EQ(g_AmbientVoiceRequests - before, 3);
    StreetChipBody().PlayAmbientVoice(nullptr, 14);  // nobody: nothing said
    EXPECT_EQ(g_AmbientVoiceRequests - before, 3);
    GetInterestChipHooks() = saved;
}

}  // namespace

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/fighter/fighter.h"
#include "src/wanderer/react_body.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/walker_proximity.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/keyed_object_factory.h"

namespace {

// Gives each test an arms-dispose action and a factory that can build its objects.
class WireArmsTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        // Set before anything is spawned, since the factory is what makes the objects. It is a
        // global, so the tear-down clears it, after the base tear-down has run.
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        EntityWorldTest::TearDown();
        g_ReactiveObjectFactory = nullptr;
    }
    // Spawns an unrotated object at the given point. The flight bit is set by hand afterwards, so
    // no throw is needed. The result can be null, which callers assert against.
    reactive_object* Spawn(float x, float y, float z, bool flying) {
        uint8_t key[16];
        MakeUpperNameKey16("wireobj", key);
        const float identity[4] = {0, 0, 0, 1};
        reactive_object* o = arms->SpawnObjectAt(key, EntityVec4{x, y, z, 0}, identity, 0, 1, 1, nullptr);
        if (o != nullptr && flying) o->state |= kObjFlying;
        return o;
    }
    CActArmsDispose* arms = nullptr;
};

// The proximity step reacts to the world objects in flight, in the arms-dispose action's order.
TEST_F(WireArmsTest, ObjectsInFlightAreTheArmsDisposeObjectsWithTheirFlightBit) {
    reactive_object* a = Spawn(1, 0, 0, true);
    Spawn(2, 0, 0, false);
    // The unflagged object sits between two flagged ones, so the test covers both the filter and
    // the order.
    reactive_object* c = Spawn(3, 0, 0, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    WalkerProximityBody body;
    std::vector<Entity*> flying{a};  // an earlier answer is replaced
    body.FlyingObjects(flying);
    // The list began with one entry, so a body that appended would give 3.
    ASSERT_EQ(flying.size(), 2u);
    EXPECT_EQ(flying[0], a);
    EXPECT_EQ(flying[1], c);
}

// Onlookers fear a flagged object between 0.01 and 3.0 across and within 4.0 in height.
TEST_F(WireArmsTest, OnlookersFearAFlaggedObjectCloseBy) {
    struct Case {
        const char* what;
        float x, y;
        bool flying;
        bool want;
    };
    // Objects lie on the x axis at z 0 and are judged from the origin, so x is the distance across
    // and y the height. The values exactly on a limit, 0.0, 3.0 and 4.0, must be refused.
    const Case cases[] = {
        {"flagged, 2.9 across", 2.9f, 0, true, true},
        {"flagged, 3.0 across", 3.0f, 0, true, false},
        {"flagged, on the spot", 0.0f, 0, true, false},
        {"flagged, 3.9 above", 1.0f, 3.9f, true, true},
        {"flagged, 4.0 above", 1.0f, 4.0f, true, false},
        {"not flagged", 1.0f, 0, false, false},
    };
    OnlookerWorld world;
    for (const Case& c : cases) {
        // Without this, the flagged object left from the first case would still be near and answer
        // for the later ones.
        arms->DeleteAllEntities();
        ASSERT_NE(Spawn(c.x, c.y, 0, c.flying), nullptr) << c.what;
        EXPECT_EQ(world.DangerousObjectNear(EntityVec4{0, 0, 0, 1}), c.want) << c.what;
    }
}

// A reaction to a world object turns toward the fighter in the slot the object keeps, and only for objects the
// arms-dispose action holds.
TEST_F(WireArmsTest, AWorldObjectsHolderIsTheFighterInItsSlot) {
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    FighterSpawnRecord r{};
    r.role = kRolePlayer;
    r.baseValueA = 100;
    auto* thrower = new Fighter(r, fighters);
    thrower->OnSetup();
    // The manager's tables are filled in by hand for slot 0; the assertion below confirms that the
    // lookup finds the fighter before the test relies on it.
    fighters->aliveMask |= SlotBit(0);
    fighters->activeMask |= SlotBit(0);
    fighters->roles[0] = kRolePlayer;
    fighters->playerSlot = 0;
    ASSERT_EQ(fighters->GetFighter(0), thrower);

    reactive_object* thrown = Spawn(1, 0, 0, true);
    reactive_object* loose = Spawn(2, 0, 0, false);
    ASSERT_NE(thrown, nullptr);
    ASSERT_NE(loose, nullptr);
    // Only this object is given a slot. The other keeps what the spawn left, which must read as no
    // holder.
    thrown->SetHolderSlot(uint32_t(0));
    ReactBody body;
    bool listed = false;
    EXPECT_EQ(body.ArmsHolder(thrown, &listed), thrower);
    EXPECT_TRUE(listed);
    EXPECT_EQ(body.ArmsHolder(loose, &listed), nullptr);  // listed, held by nobody
    EXPECT_TRUE(listed);
    Human stranger;
    // The flag is still true from the call before, so the body has to write false and not just
    // leave it alone. It is what tells an object with no holder from one the action doesn't hold.
    EXPECT_EQ(body.ArmsHolder(&stranger, &listed), nullptr);
    EXPECT_FALSE(listed);
}

// The reaction chips' chatter, knock-down count and shared mode go to their services: the count stops at 100
// and the hundredth unlocks achievement 40.
TEST(WireWorldTest, ReactionsShowChatterCountKnockDownsAndReadTheSharedMode) {
    ReactBody body;
    Human walker;
    const int32_t chatter = g_PasserbyChatterRequests;
    body.ShowChatter(&walker);
    EXPECT_EQ(g_LastPasserbyChatter, &walker);
    EXPECT_EQ(g_PasserbyChatterRequests - chatter, 1);

    auto data = std::make_unique<CSaveData>();
    // The test's save data is freed when the test ends, so the global pointer must be put back
    // before then.
    CSaveData* savedData = g_pSaveData;
    const uint64_t savedTrophies = g_UnlockedTrophies;
    g_pSaveData = data.get();
    g_UnlockedTrophies = 0;
    // A reference into the save image, so it shows the body's writes directly. Starting from 98,
    // the calls give 99 with nothing unlocked, 100 with bit 40 set, and 100 again.
    uint8_t& knockDowns = data->m_image[game_data::kCompletionAt + game_data::kCollisionTallyAt];
    knockDowns = 98;
    body.CountKnockDown();
    EXPECT_EQ(g_UnlockedTrophies, 0u);
    body.CountKnockDown();
    EXPECT_EQ(knockDowns, 100);
    EXPECT_EQ(g_UnlockedTrophies, uint64_t(1) << 40);
    body.CountKnockDown();
    EXPECT_EQ(knockDowns, 100);
    g_pSaveData = nullptr;
    body.CountKnockDown();  // no save data: nothing counted, no crash
    g_pSaveData = savedData;
    g_UnlockedTrophies = savedTrophies;

    const uint32_t mode = SharedModeWord;
    // The bare name is the global word; the body's method of the same name must return its value.
    SharedModeWord = 1;
    EXPECT_EQ(body.SharedModeWord(), 1);
    SharedModeWord = mode;
}

}  // namespace
