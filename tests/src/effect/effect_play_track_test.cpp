// The track element: a ribbon started inside the window while the time moves, stopped while it stands
// still, fading after the window while it keeps its points, gone once the manager has freed it; the
// duration told for the swing; a source without points; the texture range; a restarted timeline.
#include "src/effect/effect_play_track.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/track_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_motion_effects.h"
#include "src/reactive_object/reactive_effect_strategies.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/track_data_writer.h"

namespace {
namespace effect_play_track_test {

using zelk_test::effect_cmn_element;
using zelk_test::write_effect_elements;

struct SourceRecord {
    float points[4][4] = {{0, 1, 0, 1}, {0, 2, 0, 1}, {0, 3, 0, 1}, {0, 4, 0, 1}};
    uint32_t count = 2;
    uint8_t pad[12] = {};
    char name[16] = {};
    SourceRecord() { std::memcpy(name, zelk_test::track_style_key("swing_a").data(), 16); }
};
static_assert(sizeof(SourceRecord) == 96);

class TrackElement : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pActionManager;
        g_pActionManager = &actions;
        tracks = dynamic_cast<CActTrackManager*>(CreateAction(kTrackManagerActionId, nullptr));
        ASSERT_NE(tracks, nullptr);
        // The style file: "swing_a" (entry 0, searched by the element) fades by 17 a step.
        CreateEffectFileManager();
        zelk_test::track_style style;
        style.fadeStep = 17;
        const std::vector<uint8_t> file =
            zelk_test::track_data_file({style}, {{"swing_a", true, 0, {}}, {"other", true, 0, {}}});
        GetEffectFileManager()->StoreData(kTrackDataRow, 0, file.data(), uint32_t(file.size()), "track_data", false);
    }
    void TearDown() override {
        actions.DestroyAll();
        DestroyEffectFileManager();
        g_pActionManager = saved;
    }
    struct Made {
        std::vector<uint8_t> bytes;
        CEffectPlayTrack* track;
        Made(const std::vector<uint32_t>& kind, float start, float end, const SourceRecord& source)
            : bytes(write_effect_elements({effect_cmn_element(1000, start, end, kind)})),
              track(dynamic_cast<CEffectPlayTrack*>(CreateEffectPlay(bytes.data()))) {
            if (track != nullptr) track->SetHeldObjectData(&source);
        }
        ~Made() { DestroyEffectPlay(track); }
        // One owner frame: the window test, then the update while it holds.
        bool Frame(float t) const {
            if (!track->IsActive(t)) return false;
            track->Update(t, nullptr, nullptr, 0, nullptr, 1);
            return true;
        }
    };
    static void Move(SourceRecord& source, const Made& m, float y) {
        source.points[0][1] = y;
        m.track->SetHeldObjectData(&source);
    }
    CActionManager actions;
    CActionManager* saved = nullptr;
    CActTrackManager* tracks = nullptr;
};

TEST_F(TrackElement, ARibbonGrowsWhileTimeMovesAndFadesAfterItsWindowFollowingItsPoints) {
    SourceRecord source;
    Made m({0}, 10, 20, source);  // points from the owner's source record, the look by its name
    ASSERT_NE(m.track, nullptr);
    EXPECT_TRUE(m.Frame(5.0f) == false);
    ASSERT_TRUE(m.Frame(10.0f));
    const int32_t h = m.track->Track();
    ASSERT_GE(h, 0);
    const CTrack* ribbon = tracks->TrackAt(h);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_NE(ribbon->flags & kTrackFrozen, 0u) << "growing";
    EXPECT_EQ(ribbon->setup.fadeStep, 17) << "the style named in the file";
    EXPECT_EQ(ribbon->control.count, 1u);
    Move(source, m, 3.0f);
    m.Frame(10.0f);  // the time stands still: the ribbon is not fed
    EXPECT_EQ(ribbon->control.count, 1u);
    tracks->ReleaseTrack(h);
    m.Frame(11.0f);  // moving again inside the window: it grows on
    EXPECT_NE(ribbon->flags & kTrackFrozen, 0u);
    EXPECT_EQ(ribbon->control.count, 2u);
    ASSERT_TRUE(m.Frame(20.0f));
    EXPECT_TRUE(m.track->Ended());
    tracks->EndTrack(h);  // the manager lets it fade
    Move(source, m, 9.0f);
    ASSERT_TRUE(m.Frame(21.0f));
    EXPECT_EQ(ribbon->control.count, 3u) << "a fading ribbon keeps following its points";
    EXPECT_FLOAT_EQ(ribbon->control.Entry(2)[0].position[1], 9.0f);
    EXPECT_EQ(tracks->liveCount, 1);
    for (int i = 0; i < 1000 && !tracks->IsTrackFree(h); ++i) tracks->PostUpdate();
    EXPECT_TRUE(tracks->IsTrackFree(h));
    EXPECT_FALSE(m.Frame(22.0f));
    EXPECT_EQ(m.track->Track(), -1);
}

// A jump back before the window stops the ribbon growing (it starts to fade); moving on into the window
// again makes the same ribbon grow on at full strength, fed frame after frame, instead of fading out under
// the element and being replaced.
TEST_F(TrackElement, ARibbonStoppedByAJumpBackBeforeItsWindowGrowsOnWhenTheTimeReentersIt) {
    SourceRecord source;
    Made m({0}, 10, 40, source);
    ASSERT_TRUE(m.Frame(10.0f));
    Move(source, m, 2.0f);
    ASSERT_TRUE(m.Frame(11.0f));
    const int32_t h = m.track->Track();
    ASSERT_GE(h, 0);
    const CTrack* ribbon = tracks->TrackAt(h);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_FALSE(m.Frame(5.0f)) << "before the window";
    EXPECT_NE(ribbon->flags & kTrackEnding, 0u) << "stopped growing: it fades";
    for (int frame = 0; frame < 25; ++frame) {  // up to time 36, inside the window; a fade is 15 rebuilds
        SCOPED_TRACE(frame);
        Move(source, m, 3.0f + float(frame));
        ASSERT_TRUE(m.Frame(12.0f + float(frame)));
        tracks->PostUpdate();
        ASSERT_EQ(m.track->Track(), h) << "the same ribbon";
        ASSERT_EQ(tracks->TrackAt(h), ribbon);
        EXPECT_EQ(ribbon->flags & kTrackEnding, 0u) << "growing again";
        EXPECT_NE(ribbon->flags & kTrackFrozen, 0u);
        EXPECT_EQ(ribbon->fadeAccumulator, 0.0f) << "no fading while it grows";
    }
    EXPECT_EQ(tracks->liveCount, 1);
}

// A ribbon let go past its window's end and taken up again by a jump back inside the window is let go once
// more when the time leaves the window, and is freed after its fade.
TEST_F(TrackElement, ARibbonTakenUpAgainAfterItsWindowEndedIsLetGoWhenTheWindowEndsAgain) {
    SourceRecord source;
    Made m({0}, 10, 40, source);
    ASSERT_TRUE(m.Frame(10.0f));
    Move(source, m, 2.0f);
    ASSERT_TRUE(m.Frame(11.0f));
    const int32_t h = m.track->Track();
    ASSERT_GE(h, 0);
    const CTrack* ribbon = tracks->TrackAt(h);
    ASSERT_NE(ribbon, nullptr);
    m.Frame(41.0f);  // past the window: let go
    EXPECT_NE(ribbon->flags & kTrackEnding, 0u);
    Move(source, m, 3.0f);
    ASSERT_TRUE(m.Frame(20.0f)) << "back inside the window";
    EXPECT_EQ(ribbon->flags & kTrackEnding, 0u) << "growing again";
    m.Frame(42.0f);  // past the window once more
    EXPECT_NE(ribbon->flags & kTrackEnding, 0u) << "let go again";
    // It fades as the owner moves on and is freed once faded; the element then has no ribbon.
    bool freed = false;
    for (int frame = 0; frame < 200 && !freed; ++frame) {
        Move(source, m, 4.0f + float(frame));
        m.Frame(43.0f + float(frame));
        tracks->PostUpdate();
        freed = tracks->IsTrackFree(h);
    }
    EXPECT_TRUE(freed);
    m.Frame(250.0f);
    EXPECT_EQ(m.track->Track(), -1);
}

TEST_F(TrackElement, TheSwingLastsItsWindowAndItsFade) {
    SourceRecord source;
    Made m({0}, 10, 40, source);
    ASSERT_NE(m.track, nullptr);
    m.Frame(10.0f);
    EXPECT_FLOAT_EQ(m.track->Duration(), 30.0f + 255.0f / 17.0f + 1.0f);
}

reactive_object* MakeHeldObject(const uint8_t key[16], const EntityVec4& position, const float rotation[4], int32_t,
                                int32_t, int32_t, int32_t) {
    auto* o = new reactive_object();
    std::memcpy(o->params.key, key, 16);
    o->SetPosition(position);
    for (int i = 0; i < 4; ++i) o->rotation[i] = rotation[i];
    return o;
}

TEST_F(TrackElement, TheOwnersWeaponInTheSwingingHandIsToldTheSwingsFrames) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    g_ReactiveObjectFactory = &MakeHeldObject;
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    FighterSpawnRecord r{};
    r.role = kRolePlayer;
    r.baseValueA = 100;
    auto* owner = new Fighter(r, fighters);
    owner->OnSetup();
    fighters->aliveMask |= SlotBit(owner->GetSlot());
    fighters->activeMask |= SlotBit(owner->GetSlot());
    // One weapon in each hand, each with a swing strategy that keeps the frames it was told.
    reactive_effects::genericEffectAttacking* swings[2] = {};
    for (int32_t hand = 0; hand < 2; ++hand) {
        uint32_t id = 0;
        reactive_object* o = arms->SpawnObjectByName("PIPE", 0, 0, 0, &id);
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(owner->m_arms.Take(o, &o->weapon, int32_t(o->GetId()), hand, owner->GetSlot(), 0));
        o->DeleteEffects();
        swings[hand] = new reactive_effects::genericEffectAttacking(5, 0);
        o->effects[0] = swings[hand];
    }
    struct Case {
        uint32_t handValue;
        int32_t toldHand;  // the held slot told
    } cases[] = {{0, 1}, {1, 0}, {2, 0}};
    for (const Case& c : cases) {
        swings[0]->countdown = swings[1]->countdown = 0.0f;
        std::vector<uint32_t> kind = {0, 0, c.handValue};
        SourceRecord source;
        Made m(kind, 10, 40.5f, source);  // a swing that ends between frames
        ASSERT_NE(m.track, nullptr);
        EffectAttachParams attach;
        MakeDefaultEffectAttachParams(&attach);
        attach.bytes[1] = uint8_t(owner->GetSlot());
        m.track->SetAttachParams(&attach);
        m.Frame(10.0f);
        // The window and the ribbon's fade, to the fraction.
        ASSERT_GT(m.track->Duration(), 30.0f);
        ASSERT_NE(m.track->Duration(), float(int32_t(m.track->Duration())));
        EXPECT_FLOAT_EQ(swings[c.toldHand]->countdown, m.track->Duration()) << c.handValue;
        EXPECT_FLOAT_EQ(swings[1 - c.toldHand]->countdown, 0.0f) << c.handValue;
    }
    // The fighter's pass over its effect elements names each trail after the object in its swinging hand.
    const char* keys[2] = {"LEFTPIPE", "RIGHTPIPE"};
    for (int32_t hand = 0; hand < 2; ++hand) {
        // The terminator is copied too; copying past it would read beyond the shorter key's literal.
        std::memcpy(owner->m_arms.GetObjectInHand(hand)->params.key, keys[hand], std::strlen(keys[hand]) + 1);
    }
    // Only the hand-1 test chooses: hand value 1 names the trail after held slot 0, any other after slot 1.
    // The binding some humans (the boat riders) play their lists with names it the same way.
    const Case naming[] = {{0, 1}, {1, 0}, {2, 1}};
    using Binding = int32_t (Human::*)(HumanEffectList*, float);
    for (Binding bind : {Binding(&Human::PlayEffectListWithWeapons), Binding(&Human::BindEffectEvents)}) {
        for (const Case& c : naming) {
            const std::vector<uint8_t> bytes =
                write_effect_elements({effect_cmn_element(1000, 0, 40, {0, 1, c.handValue})});
            HumanEffectList list;
            ASSERT_TRUE(list.AddElements(bytes.data(), uint32_t(bytes.size()), 0));
            auto* track = dynamic_cast<CEffectPlayTrack*>(list.items[0].player);
            ASSERT_NE(track, nullptr);
            (owner->*bind)(&list, 1.0f);
            EXPECT_STREQ(reinterpret_cast<const char*>(track->SourceRecord() + kTrackSourceNameOffset),
                         keys[c.toldHand])
                << c.handValue << (bind == Binding(&Human::BindEffectEvents) ? " (effect events)" : "");
            list.Clear();
        }
    }
    actions.DestroyAll();
    g_ReactiveObjectFactory = nullptr;
    g_pEntityManager = nullptr;
}

TEST_F(TrackElement, AParameterLookPassesItsTextureAndStopEndsTheRibbon) {
    std::vector<uint32_t> kind(51, 0);
    kind[1] = 1;            // points from the source record through flag bit 2
    kind[2] = 1;            // hand 1
    kind[42] = 78;          // texture past the last one
    kind[47] = 4;
    SourceRecord source;
    Made m(kind, 0, 10, source);
    ASSERT_NE(m.track, nullptr);
    EXPECT_TRUE(m.track->IsHand1());
    m.Frame(1.0f);
    const int32_t h = m.track->Track();
    ASSERT_GE(h, 0);
    EXPECT_EQ(tracks->TrackAt(h)->setup.columnA, 0);
    EXPECT_EQ(tracks->TrackAt(h)->tag1, 1) << "the hand";
    m.track->Stop();
    EXPECT_NE(tracks->TrackAt(h)->flags & kTrackEnding, 0u);
}

// Kind data shorter than the parameter record is copied over its start; the rest keeps the defaults.
TEST_F(TrackElement, KindDataShorterThanTheParametersLeavesTheRestAtTheirDefaults) {
    SourceRecord source;
    Made m({0, 7}, 0, 10, source);
    ASSERT_NE(m.track, nullptr);
    uint8_t params[kTrackParamBytes];
    m.track->BuildParams(params);
    auto i32 = [&params](uint32_t at) {
        int32_t v = 0;
        std::memcpy(&v, params + at, 4);
        return v;
    };
    auto f32 = [&params](uint32_t at) {
        float v = 0.0f;
        std::memcpy(&v, params + at, 4);
        return v;
    };
    EXPECT_EQ(i32(0), 0);
    EXPECT_EQ(i32(4), 7);
    for (uint32_t at = 124; at < 156; at += 4) EXPECT_EQ(i32(at), 255) << at;
    EXPECT_EQ(f32(156), 1.0f);
    EXPECT_EQ(f32(160), 1.0f);
    EXPECT_EQ(i32(164), 25);
    EXPECT_EQ(f32(192), 1.0f);
    EXPECT_EQ(f32(200), 1.0f);
}

TEST_F(TrackElement, ASourceWithoutPointsLeavesTheElementInactive) {
    SourceRecord source;
    source.count = 0;
    Made m({0}, 0, 10, source);
    ASSERT_NE(m.track, nullptr);
    m.Frame(1.0f);
    EXPECT_TRUE(m.track->Failed());
    EXPECT_FALSE(m.track->IsActive(2.0f));
    EXPECT_EQ(tracks->liveCount, 0);
}

TEST_F(TrackElement, ARestartedTimelineDeletesALingeringRibbon) {
    SourceRecord source;
    Made m({0}, 0, 10, source);
    m.Frame(1.0f);
    m.Frame(2.0f);
    const int32_t h = m.track->Track();
    ASSERT_GE(h, 0);
    m.Frame(12.0f);  // past the end: it fades
    ASSERT_TRUE(m.track->Ended());
    m.Frame(0.0f);  // the old ribbon is deleted at once and a new one starts with the window
    EXPECT_FALSE(m.track->Ended());
    EXPECT_TRUE(tracks->IsTrackFree(h)) << "deleted at once";
    ASSERT_GE(m.track->Track(), 0);
    EXPECT_NE(m.track->Track(), h) << "the next slot round-robin";
    EXPECT_NE(tracks->TrackAt(m.track->Track())->flags & kTrackFrozen, 0u);
}

}  // namespace effect_play_track_test
}  // namespace
