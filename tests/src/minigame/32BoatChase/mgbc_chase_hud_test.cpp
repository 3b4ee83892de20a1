// The distance gauge and the enemy sight on the chase HUD layout, played by the real layout player.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/minigame/32BoatChase/mgbc_boat_enemy.h"
#include "src/minigame/32BoatChase/mgbc_boat_man.h"
#include "src/minigame/32BoatChase/mgbc_boat_player.h"
#include "src/minigame/32BoatChase/mgbc_gauge_distance.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/minigame/32BoatChase/mgbc_sight.h"
#include "tests/support/cse_projects.h"

namespace {

// Objects are numbered 0 to 12. Obj(n) is dereferenced below without a null check, so an object
// number used by the gauge or the sight must stay under this count.
constexpr int32_t kHudObjects = 13;
constexpr uint16_t kAnimFrames = 60;

// "pjs_chase" with the objects the gauge and the sight drive: the bar's nodes 11-13 and node 2 of the icons
// and the slider (node n sits at (10 n, 5 n) of its object), six animations of 60 frames each.
zelk_test::CsbProjectSpec ChaseHudSpec() {
    zelk_test::CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int32_t o = 0; o < kHudObjects; ++o) {
        const std::vector<int> nodes = o == kBcGaugeBar ? std::vector<int>{11, 12, 13} : std::vector<int>{1, 2};
        zelk_test::CsbObjectSpec object = zelk_test::csb_tree(nodes, kCsbNodePicture, kAnimFrames);
        // Whatever animations csb_tree gave the object are dropped, so the six added below are its
        // only ones.
        object.anims.clear();
        // Animation a covers the frames from 100 a to 100 a + 60, so number 2 runs from 200 to
        // 260. The ranges never touch, and each id equals its index, which is what the tests
        // compare with m_animIndex.
        for (uint8_t a = 0; a < 6; ++a) {
            zelk_test::CsbAnimSpec anim;
            anim.id = a;
            anim.start = uint16_t(a * 100);
            anim.end = uint16_t(a * 100 + kAnimFrames);
            object.anims.push_back(anim);
        }
        p.objects.push_back(object);
    }
    return p;
}

// The boat-chase manager with its HUD layout built (hidden and held, as its loading step leaves it).
class ChaseHud : public ::testing::Test {
protected:
    // The order matters: the action manager is made global and the layout's project exists before
    // the chase manager is created and started. The loading then takes two rounds of Pump and
    // Update, and the last assertion stops a test whose layout was not built.
    void SetUp() override {
        g_pActionManager = actions.get();
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{kBcHudLayout, ChaseHudSpec()}});
        manager = dynamic_cast<CActionMgBcMan*>(CreateAction(kActionIdMgBcMan, nullptr));
        ASSERT_NE(manager, nullptr);
        manager->Start();
        zelk_test::CseProjects::Pump();
        manager->Update();
        zelk_test::CseProjects::Pump();
        manager->Update();
        ASSERT_NE(BcChaseHudLayout(), nullptr);
    }
    void TearDown() override {
        // The actions go while the global pointer and the projects are still there. The test
        // without a layout asserts that none is left, so this clean-up must take the HUD layout
        // away with the manager.
        actions->DestroyAll();
        g_pActionManager = nullptr;
        projects.reset();
    }
    static CSEObj* Obj(int32_t n) { return BcChaseHudObject(n); }
    // Two separate conditions keep an object off the screen, the hidden state and the held flag,
    // and both must be clear.
    static bool Shown(const CSEObj* o) { return !o->IsHidden() && (o->m_flags & kCseHeld) == 0; }
    // The output is attached first and the evaluation comes after it, so `out` is to be read only
    // once this returns. The tests compare it directly with another object's m_x and m_y.
    static void NodeAt(CSEObj* o, uint32_t node, float out[2]) {
        o->AttachNodePosition(node, out, 1);
        o->Evaluate();
    }

    std::unique_ptr<CActionManager> actions = std::make_unique<CActionManager>();
    std::unique_ptr<zelk_test::CseProjects> projects;
    // Not owned here: the action manager destroys it in TearDown.
    CActionMgBcMan* manager = nullptr;
};

TEST_F(ChaseHud, ShowingTheGaugeShowsItsFourObjectsAndPutsTheIconsAtTheirNodes) {
    for (int32_t o : {kBcGaugeBar, kBcGaugePlayerIcon, kBcGaugeSlider, kBcGaugeEnemyIcon}) {
        // Pausing each object first makes the later flag check meaningful, since Show itself has
        // to clear the pause.
        Obj(o)->m_flags |= kCseRunPaused;
        ASSERT_FALSE(Shown(Obj(o))) << o;
    }
    // An arbitrary priority, set before Show: the enemy's icon must come out one above it
    // (0x5001), which proves its priority is taken from the slider and is not a constant.
    Obj(kBcGaugeSlider)->m_priority = 0x5000;
    CMgBcGaugeDistance gauge;
    gauge.Show();
    for (int32_t o : {kBcGaugeBar, kBcGaugePlayerIcon, kBcGaugeSlider, kBcGaugeEnemyIcon}) {
        EXPECT_TRUE(Shown(Obj(o))) << o;
        EXPECT_EQ(Obj(o)->m_animIndex, kBcGaugeAnimAppear) << o;
        EXPECT_EQ(Obj(o)->m_flags & kCseRunPaused, 0u) << o;
    }
    EXPECT_EQ(Obj(kBcGaugeEnemyIcon)->m_priority, 0x5001);
    for (int32_t o : {kBcGaugePlayerIcon, kBcGaugeEnemyIcon}) {
        const CSENodeRecord* carry = Obj(o)->FindNode(kBcGaugeCarryNode);
        ASSERT_NE(carry, nullptr) << o;
        EXPECT_NE(carry->flags & kCseNodeForcedHidden, 0u) << o;
    }
    float at11[2] = {};
    NodeAt(Obj(kBcGaugeBar), kBcGaugePlayerPointNode, at11);
    EXPECT_FLOAT_EQ(Obj(kBcGaugePlayerIcon)->m_x, at11[0]);
    EXPECT_FLOAT_EQ(Obj(kBcGaugePlayerIcon)->m_y, at11[1]);
}

TEST_F(ChaseHud, TheSliderClimbsTheBarByTheRatioAndCarriesTheEnemysIcon) {
    CMgBcGaugeDistance gauge;
    gauge.Show();
    float top[2] = {}, bottom[2] = {};
    NodeAt(Obj(kBcGaugeBar), kBcGaugeTopNode, top);
    NodeAt(Obj(kBcGaugeBar), kBcGaugeBottomNode, bottom);
    // With both ends at the same height every ratio would give the same position and the loop
    // would prove nothing.
    ASSERT_NE(top[1], bottom[1]);
    for (float ratio : {0.0f, 0.5f, 1.0f}) {
        gauge.SetDistance(ratio);
        CSEObj* slider = Obj(kBcGaugeSlider);
        // The nodes differ in x as well as in y, so this also shows that the slider keeps the top
        // node's x at every ratio and moves only vertically.
        EXPECT_FLOAT_EQ(slider->m_x, top[0]) << ratio;
        // Ratio 0 gives the bottom node's height, 1 the top node's, and 0.5 the point halfway
        // between them.
        EXPECT_FLOAT_EQ(slider->m_y, (top[1] - bottom[1]) * ratio + bottom[1]) << ratio;
        float carry[2] = {};
        NodeAt(slider, kBcGaugeCarryNode, carry);
        EXPECT_FLOAT_EQ(Obj(kBcGaugeEnemyIcon)->m_x, carry[0]) << ratio;
        EXPECT_FLOAT_EQ(Obj(kBcGaugeEnemyIcon)->m_y, carry[1]) << ratio;
    }
}

TEST_F(ChaseHud, TheBarWarnsAboveThreeQuartersOfTheEscapeDistanceAndOnlyFromItsNormalAnimation) {
    struct Case {
        int32_t from;
        float ratio;
        int32_t want;
    };
    // The limit is strict: 0.75 is still normal and 0.7501 warns. A warning bar falls back at
    // 0.75, while the appear and end animations are left alone whatever the ratio.
    constexpr Case kCases[] = {
        {kBcGaugeAnimNormal, 0.75f, kBcGaugeAnimNormal},  {kBcGaugeAnimNormal, 0.7501f, kBcGaugeAnimWarning},
        {kBcGaugeAnimWarning, 0.75f, kBcGaugeAnimNormal}, {kBcGaugeAnimWarning, 0.9f, kBcGaugeAnimWarning},
        {kBcGaugeAnimAppear, 0.9f, kBcGaugeAnimAppear},   {kBcGaugeAnimEnd, 0.1f, kBcGaugeAnimEnd},
    };
    CMgBcGaugeDistance gauge;
    for (const Case& c : kCases) {
        // Each case sets its own starting animation, so none depends on the one before. The gauge
        // is never shown here: SetDistance goes by the animation the bar is playing.
        Obj(kBcGaugeBar)->SetAnim(c.from, kCseAnimRawIndex);
        gauge.SetDistance(c.ratio);
        EXPECT_EQ(Obj(kBcGaugeBar)->m_animIndex, c.want) << c.from << " " << c.ratio;
    }
}

TEST_F(ChaseHud, AnIconFlashLastsFortyFramesOfItsAnimationWhateverItsSpeed) {
    CMgBcGaugeDistance gauge;
    gauge.Show();
    for (float speed : {1.0f, 0.5f}) {
        CSEObj* icon = Obj(kBcGaugePlayerIcon);
        gauge.FlashPlayerIcon();
        ASSERT_EQ(icon->m_animIndex, kBcGaugeAnimFlash);
        EXPECT_EQ(icon->m_flags & kCseRunPaused, 0u);
        icon->m_speed = speed;
        // The flash is measured in animation frames, so at speed 1 it lasts 40 updates and at
        // speed 0.5 it lasts 80.
        const int frames = int(kBcGaugeFlashFrames / speed);
        // One update short of the end the icon must still flash; the single step after the loop
        // ends it. SetDistance follows every frame because that is the call under which the flash
        // is seen to finish.
        for (int i = 0; i < frames - 1; ++i) {
            zelk_test::CseProjects::Frames(1);
            gauge.SetDistance(0.2f);
        }
        EXPECT_EQ(icon->m_animIndex, kBcGaugeAnimFlash) << speed;
        zelk_test::CseProjects::Frames(1);
        gauge.SetDistance(0.2f);
        EXPECT_EQ(icon->m_animIndex, kBcGaugeAnimNormal) << speed;
    }
    EXPECT_EQ(Obj(kBcGaugeEnemyIcon)->m_animIndex, kBcGaugeAnimAppear) << "only the flashed icon";
}

TEST_F(ChaseHud, HidingTheGaugePlaysTheEndAnimations) {
    CMgBcGaugeDistance gauge;
    gauge.Show();
    gauge.Hide();
    EXPECT_EQ(Obj(kBcGaugeBar)->m_animIndex, kBcGaugeAnimEnd);
    EXPECT_EQ(Obj(kBcGaugePlayerIcon)->m_animIndex, kBcGaugeAnimEnd);
    // The slider has an end animation constant of its own, unlike the bar and the icons.
    EXPECT_EQ(Obj(kBcGaugeSlider)->m_animIndex, kBcGaugeSliderAnimEnd);
    EXPECT_EQ(Obj(kBcGaugeEnemyIcon)->m_animIndex, kBcGaugeAnimEnd);
}

TEST(ChaseHudUnbuilt, WithoutTheLayoutTheGaugeAndSightTouchNothingButKeepTheirState) {
    // This test uses no fixture, so no manager has built a layout; the assertion also catches one
    // left behind by an earlier test.
    ASSERT_EQ(BcChaseHudLayout(), nullptr);
    CMgBcGaugeDistance gauge;
    gauge.Show();
    gauge.SetDistance(0.8f);
    gauge.FlashEnemyIcon();
    gauge.Hide();
    EXPECT_FLOAT_EQ(gauge.GetDistance(), 0.8f);
    CMgBcSight sight;
    EXPECT_EQ(sight.GetLayout(), nullptr);
    sight.Show();
    sight.Lock();
    sight.HideNow();
    sight.SetScreenPosition(1.0f, 2.0f);
    // HideNow came after Show and Lock, yet both states survive it; only Hide clears them.
    EXPECT_TRUE(sight.IsShown());
    EXPECT_TRUE(sight.IsLocked());
    sight.Hide();
    EXPECT_FALSE(sight.IsShown());
    EXPECT_FALSE(sight.IsLocked());
}

TEST_F(ChaseHud, TheBoatManagerFlashesTheEnemysIconOnARamAndSetsTheDistance) {
    CMgBcBoatMan man;
    man.CreatePlayerBoat();
    man.CreateEnemyBoat();
    // With both speed limits at zero the boats do not drive, so the distance checked below comes
    // from the poses and the push of the ram.
    for (CMgBcBoatBase* b : {static_cast<CMgBcBoatBase*>(man.GetPlayer()), static_cast<CMgBcBoatBase*>(man.GetEnemy())})
        b->m_maxSpeed = b->m_minSpeed = 0.0f;
    const float p[4] = {3.99f, 0, 0, 0}, e[4] = {0, 0, 0, 0};
    man.GetPlayer()->SetPose(p, 0);
    man.GetEnemy()->SetPose(e, 0);
    man.StartRace();
    man.Update(nullptr, nullptr);
    EXPECT_EQ(Obj(kBcGaugeEnemyIcon)->m_animIndex, kBcGaugeAnimFlash);
    EXPECT_EQ(Obj(kBcGaugePlayerIcon)->m_animIndex, kBcGaugeAnimAppear);
    // The gauge holds a ratio, here 4.4 units out of 100, and the tolerance allows a tenth of a
    // unit.
    EXPECT_NEAR(man.GetDistanceGauge()->GetDistance(), 0.044f, 1e-3f);  // 4.4 units after the push
}

// ---- the sight

TEST_F(ChaseHud, TheSightsOperationsPlayItsAnimationsAndAHideDropsTheLock) {
    CMgBcSight sight;
    CSEObj* reticle = Obj(kBcSightObject);
    reticle->m_flags |= kCseRunPaused;
    struct Step {
        void (CMgBcSight::*op)();
        int32_t anim;
        bool shown, locked;
    };
    // The steps run in sequence on one sight, each starting from the state the last one left.
    // Hiding a locked sight drops the lock, so the Show that follows must report it unlocked;
    // Unlock, in contrast, leaves the sight shown.
    const Step kSteps[] = {
        {&CMgBcSight::Show, kBcSightAnimAppear, true, false},     {&CMgBcSight::Lock, kBcSightAnimLock, true, true},
        {&CMgBcSight::Hide, kBcSightAnimDisappear, false, false}, {&CMgBcSight::Show, kBcSightAnimAppear, true, false},
        {&CMgBcSight::Lock, kBcSightAnimLock, true, true},        {&CMgBcSight::Unlock, kBcSightAnimRelease, true, false},
    };
    int n = 0;
    for (const Step& s : kSteps) {
        (sight.*s.op)();
        if (s.op == &CMgBcSight::Show) {
            EXPECT_TRUE(Shown(reticle)) << n;
            EXPECT_EQ(reticle->m_flags & kCseRunPaused, 0u) << n;
        }
        EXPECT_EQ(reticle->m_animIndex, s.anim) << n;
        EXPECT_EQ(sight.IsShown(), s.shown) << n;
        EXPECT_EQ(sight.IsLocked(), s.locked) << n;
        ++n;
    }
    sight.SetScreenPosition(300.0f, 200.0f);
    EXPECT_FLOAT_EQ(reticle->m_x, 300.0f);
    EXPECT_FLOAT_EQ(reticle->m_y, 200.0f);
}

// The reticle's hidden state and the sight's own shown state are separate: HideNow and Unhide
// change the first and leave the second as it was.
TEST_F(ChaseHud, HideNowHidesTheReticleAndLeavesTheSightShown) {
    CMgBcSight sight;
    sight.Show();
    sight.HideNow();
    EXPECT_TRUE(Obj(kBcSightObject)->IsHidden());
    EXPECT_TRUE(sight.IsShown());
    sight.Unhide();
    EXPECT_FALSE(Obj(kBcSightObject)->IsHidden());
    EXPECT_TRUE(sight.IsShown());
}

TEST_F(ChaseHud, TheCpuBoatHidesItsSightWhenUnseenAndLeavesItHiddenAfterTheRace) {
    CMgBcBoatEnemy enemy;
    enemy.ShowSight(true);
    CSEObj* reticle = Obj(kBcSightObject);
    EXPECT_FALSE(reticle->IsHidden());
    enemy.UpdateVisibility(nullptr, true);  // no models: not visible
    EXPECT_TRUE(reticle->IsHidden());
    // The reticle is brought back by hand so that the next check can only pass if OnRaceEnd hides
    // it.
    reticle->SetHidden(0);
    enemy.OnRaceEnd(true);
    EXPECT_TRUE(reticle->IsHidden());
    reticle->SetHidden(0);
    // The same call hid the reticle before the race ended, so the difference comes from OnRaceEnd
    // alone.
    enemy.UpdateVisibility(nullptr, true);
    EXPECT_FALSE(reticle->IsHidden()) << "after the race the boat's visibility leaves the sight alone";
}

}  // namespace
