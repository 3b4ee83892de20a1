// Particle instances: the clock and its end rules, the per-body fade, the cut-in texture size, the
// transform operations and the body queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_ins.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"
#include "tests/src/light_manager/light_manager_fixture.h"

namespace {

// A loaded body with one emitter per period given (looping ones when loops is set).
std::unique_ptr<CPtcBody> MakeBody(int32_t endTime, std::vector<int32_t> periods = {}, bool loops = false) {
    // The body counts as loaded without any file. The loops argument marks both the body and its
    // emitters, since the end rules look at both levels.
    auto b = std::make_unique<CPtcBody>();
    b->id = 1;
    b->endTime = endTime;
    b->speed = 1.0f;
    b->flags = kPtcBodyLoaded | (loops ? kPtcBodyLoops : 0u);
    for (int32_t p : periods) {
        auto* e = new CPtcEmit();
        e->enabled = 1;
        // This parameter is the one GetPeriod reads.
        e->params[0][1] = float(p);
        e->flags = loops ? kPtcEmitLooping : 0u;
        // The body takes the emitter over; the tests never delete it.
        b->AddEmitter(e);
    }
    return b;
}

// Wraps one body in an instance that is already playing. The instance holds a reference to the
// body, so the body must be declared first and thus destroyed last.
struct Instance {
    explicit Instance(CPtcBody* body, uint32_t flags = kPtcInsPlaying) {
        CPtcBody* list[1] = {body};
        ins = std::make_unique<CPtcIns>(list, 1, 50960001);
        // The flags are added, which keeps those the constructor has set.
        ins->m_insFlags |= flags;
    }
    std::unique_ptr<CPtcIns> ins;
};

}  // namespace

TEST(PtcIns, EndRulesOfTheClock) {
    struct Case {
        const char* what;
        bool loops;
        uint32_t flags;
        bool stop;
        int32_t steps;          // advances of 1000 ticks
        bool finished;
        int32_t localTime;
    };
    // The end time is 3000, so three steps land exactly on it, and reaching it is enough to
    // finish. For the held and stopped rows the limit is 1500: one step to 1000 falls short, three
    // steps to 3000 are past it.
    const Case cases[] = {
        {"plain, before the end", false, 0, false, 2, false, 2000},
        {"plain, at the end", false, 0, false, 3, true, 3000},
        {"repeat restarts at 0", false, kPtcInsRepeat, false, 3, false, 0},
        {"held keeps running", false, kPtcInsHeld, false, 5, false, 5000},
        {"looping never ends", true, 0, false, 10, false, 10000},
        {"looping stopped ends at the end time", true, 0, true, 3, true, 3000},
        // Held and stopping: every emitter must pass period x (counter + 3) = 500 x 3.
        {"held stopped waits for the emitters", true, kPtcInsHeld, true, 1, false, 1000},
        {"held stopped, emitters past", true, kPtcInsHeld, true, 3, true, 3000},
    };
    for (const Case& c : cases) {
        auto body = MakeBody(3000, {500}, c.loops);
        Instance i(body.get(), kPtcInsPlaying | c.flags);
        // Stopping comes before the first step, so the whole run is judged by the rules for a
        // stopped instance.
        if (c.stop) i.ins->Stop();
        for (int32_t s = 0; s < c.steps; ++s) i.ins->AdvanceTime(1000);
        EXPECT_EQ((i.ins->m_insFlags & kPtcInsFinished) != 0, c.finished) << c.what;
        EXPECT_EQ(i.ins->GetLocalTime(0), c.localTime) << c.what;
    }
}

// The raw time is what the clock has added up, scaled by the instance and body speeds. The local
// time is the raw time less the start delay, and stays at 0 until the delay is used up.
TEST(PtcIns, StartDelaysSpeedsSkipAndFreeze) {
    auto body = MakeBody(100000);
    body->speed = 2.0f;
    Instance i(body.get());
    i.ins->SetStartDelay(0, 3000);
    i.ins->SetBodySpeed(0, 0.5f);
    i.ins->m_timeScale = 1.5f;
    i.ins->AdvanceTime(1000);  // step 1000 x 1.5 x 0.5 x 2 = 1500
    EXPECT_EQ(i.ins->GetRawTime(0), 1500);
    EXPECT_EQ(i.ins->GetLocalTime(0), 0);  // the delay has not run out
    // The second step adds 2000 x 1.5 = 3000, so the raw time is 4500 and the local time 4500 -
    // 3000 = 1500. The previous local time is still the 0 of the first step.
    i.ins->AdvanceTime(2000);
    EXPECT_EQ(i.ins->GetLocalTime(0), 1500);
    EXPECT_EQ(i.ins->GetPreviousLocalTime(0), 0);
    // This flag swallows a single step and then clears itself, whereas the frozen flag below stays
    // set until the caller removes it.
    i.ins->m_insFlags |= kPtcInsSkipAdvance;
    i.ins->AdvanceTime(1000);
    EXPECT_EQ(i.ins->GetRawTime(0), 4500);
    EXPECT_EQ(i.ins->m_insFlags & kPtcInsSkipAdvance, 0u);
    i.ins->m_insFlags |= kPtcInsFrozen;
    i.ins->AdvanceTime(1000);
    EXPECT_EQ(i.ins->GetRawTime(0), 4500);
    i.ins->m_insFlags &= ~(kPtcInsFrozen | kPtcInsPlaying);
    i.ins->AdvanceTime(1000);
    EXPECT_EQ(i.ins->GetRawTime(0), 4500);  // stopped: the clock does not run
}

// The raw time wraps at 0x7FFFFFFF in both directions and so never becomes negative. The held flag
// keeps the end time from finishing the instance on the way.
TEST(PtcIns, RawTimeWrapsInsteadOfOverflowing) {
    auto body = MakeBody(0x7FFFFFFF);
    Instance i(body.get(), kPtcInsPlaying | kPtcInsHeld);
    int32_t raw[kPtcInsBodies] = {0x7FFFFFF0};
    i.ins->SetRawTimes(raw);
    i.ins->AdvanceTime(0x20);
    // The sum 0x7FFFFFF0 + 0x20 is 0x80000010, and taking off 0x7FFFFFFF leaves 0x11. Masking the
    // sign bit away would give 0x10 instead.
    EXPECT_EQ(i.ins->GetRawTime(0), 0x11);
    i.ins->SetBodySpeed(0, -1.0f);
    i.ins->AdvanceTime(0x20);
    // Going back, 0x11 - 0x20 is -0xF, and 0x7FFFFFFF is added to bring it into range again.
    EXPECT_EQ(i.ins->GetRawTime(0), 0x7FFFFFFF - 0xF);
}

TEST(PtcIns, UnloadedBodiesKeepTheClockAndAnswerNothing) {
    auto body = MakeBody(3000, {}, true);
    // The body still carries its looping flag, so the false from IsLooping below comes from its
    // not being loaded.
    body->flags &= ~kPtcBodyLoaded;
    {
        // The inner scope ends the instance while the body lives on, so the release of its
        // reference can be checked afterwards.
        Instance i(body.get());
        EXPECT_EQ(body->referenceCount, 1);
        i.ins->AdvanceTime(1000);
        EXPECT_EQ(i.ins->GetRawTime(0), 0);
        EXPECT_FALSE(i.ins->AreBodiesLoaded());
        EXPECT_FALSE(i.ins->IsLooping());
        EXPECT_FALSE(i.ins->HasEnded());
    }
    EXPECT_EQ(body->referenceCount, 0);
    // An instance without bodies can be stepped without harm, and it does not count as loaded.
    CPtcIns none(nullptr, 0, 5);
    none.m_insFlags |= kPtcInsPlaying;
    none.AdvanceTime(100);
    EXPECT_FALSE(none.AreBodiesLoaded());
}

TEST(PtcIns, BodyQueries) {
    auto a = MakeBody(10);
    auto b = MakeBody(10);
    // The flags are split between the two bodies, so each true answer shows that one body having
    // the flag is enough.
    a->flags |= kPtcBodyRefracts | kPtcBodyWaterMaskA;
    b->flags |= kPtcBodyFarSort | kPtcBodyLoops;
    CPtcBody* list[2] = {a.get(), b.get()};
    CPtcIns ins(list, 2, 1);
    EXPECT_TRUE(ins.HasRefractionBody());
    EXPECT_FALSE(ins.HasUprightBody());
    EXPECT_TRUE(ins.HasWaterMaskA());
    EXPECT_FALSE(ins.HasWaterMaskB());
    EXPECT_TRUE(ins.IsFarSorted());
    // A far-sorted instance is given a fixed depth in place of its own.
    EXPECT_FLOAT_EQ(ins.SortDepth(12.0f), kPtcFarSortDepth);
    // The never-far flag overrules the body's wish, and the force-far flag overrules both, as the
    // checks after it show.
    ins.m_insFlags |= kPtcInsNeverFar;
    EXPECT_FALSE(ins.IsFarSorted());
    EXPECT_FLOAT_EQ(ins.SortDepth(12.0f), 12.0f);
    ins.m_insFlags |= kPtcInsForceFar;
    EXPECT_TRUE(ins.IsFarSorted());
    EXPECT_TRUE(ins.IsLooping());
    ins.Stop();
    EXPECT_FALSE(ins.IsLooping());
    b->flags &= ~kPtcBodyLoaded;  // an empty or unloaded slot answers 0, except the water masks
    // Body a still refracts and is still loaded; the unloaded b beside it is enough to turn the
    // answer to false.
    EXPECT_FALSE(ins.HasRefractionBody());
    EXPECT_TRUE(ins.HasWaterMaskA());
}

TEST(PtcIns, FarAndNearFade) {
    auto body = MakeBody(10);
    body->farFadeStart = 10.0f;
    body->farFadeLength = 5.0f;
    Instance i(body.get());
    const float origin[3] = {0, 0, 0};
    struct Case {
        float z;
        float want;
    };
    // The far fade is 1 - (distance - start) / length, held between 0 and 1: at 12.5 it is 1 - 2.5
    // / 5 = 0.5, and from 15 on it is 0.
    const Case cases[] = {{5.0f, 1.0f}, {10.0f, 1.0f}, {12.5f, 0.5f}, {15.0f, 0.0f}, {40.0f, 0.0f}};
    for (const Case& c : cases) {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, c.z, 1};
        i.ins->SetMatrix(m);
        EXPECT_NEAR(i.ins->ComputeFade(0, origin), c.want, 1e-6f) << c.z;
    }
    // The factor multiplies; SetFactor with enable 0 resets it whatever the value.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 12.5f, 1};
    i.ins->SetMatrix(m);
    // The factor 0.5 is multiplied with the distance fade 0.5, which gives 0.25.
    i.ins->SetFactor(0.5f, 1);
    EXPECT_NEAR(i.ins->ComputeFade(0, origin), 0.25f, 1e-6f);
    i.ins->SetFactor(0.25f, 0);
    EXPECT_FLOAT_EQ(i.ins->GetFactor(), 1.0f);
    // A near fade: start 4, length 2 at distance 3 halves the far fade.
    body->flags |= kPtcBodyNearFade;
    // A far start and length that are both 0 mean no far fade, otherwise distance 3 would already
    // be fully faded. The near fade alone then gives 1 - (4 - 3) / 2 = 0.5.
    body->farFadeStart = body->farFadeLength = 0.0f;
    body->nearFadeStart = 4.0f;
    body->nearFadeLength = 2.0f;
    const float near[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3.0f, 1};
    i.ins->SetMatrix(near);
    EXPECT_NEAR(i.ins->ComputeFade(0, origin), 0.5f, 1e-6f);
    // Fade lengths of 0 cut at the start instead of dividing.
    body->nearFadeLength = 0.0f;
    EXPECT_FLOAT_EQ(i.ins->ComputeFade(0, origin), 0.0f);
    body->flags &= ~kPtcBodyNearFade;
    // Distance 3 is past the start of 1, so the far fade cuts to 0 here. Unlike the case above,
    // the start is not 0 and the fade is in force.
    body->farFadeStart = 1.0f;
    body->farFadeLength = 0.0f;
    EXPECT_FLOAT_EQ(i.ins->ComputeFade(0, origin), 0.0f);
}

TEST(PtcIns, CutinTextureSideAndFlag) {
    struct Case {
        int32_t w, h, side;
    };
    // The larger side is rounded up to a power of two, so 3 becomes 4 and 300 becomes 512. The
    // result is at least 2 and at most 512, and 64 is used when neither side is positive.
    const Case cases[] = {{300, 100, 512}, {0, 0, 64}, {-5, 0, 64}, {1, 1, 2}, {3, 2, 4}, {64, 64, 64}, {2000, 10, 512}};
    for (const Case& c : cases) EXPECT_EQ(CPtcIns::CutinTextureSide(c.w, c.h), c.side) << c.w << "x" << c.h;
    auto body = MakeBody(10);
    Instance i(body.get());
    EXPECT_EQ(i.ins->GetCutinTextureId(), -1);
    i.ins->StartCutin(0, 0, 10.0f);
    EXPECT_TRUE(i.ins->IsCutin());
    // A width and height of 0 would put 0/0 into an aspect ratio and spread NaN through the
    // projection.
    for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(i.ins->GetCutinProjection()[k])) << k;  // 0 x 0: no 0/0
    // Transforms are ignored on a cut-in.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    i.ins->SetMatrix(m);
    EXPECT_FLOAT_EQ(i.ins->GetWorldMatrix()[12], 0.0f);
}

TEST(PtcIns, TransformsFillSpawnHistoryAndPlaceTheEntity) {
    auto body = MakeBody(10, {3000, 3000});
    // Switched off before the instance is built, because the spawn histories are set up for the
    // emitters as they are at that time. A disabled emitter gets slot -1.
    body->emitters[1]->enabled = 0;
    Instance i(body.get());
    ASSERT_NE(i.ins->SpawnHistories(0), nullptr);
    EXPECT_EQ(i.ins->SpawnHistories(0)[0].period, 3000);
    EXPECT_EQ(i.ins->SpawnHistories(0)[1].slot, -1);
    // The offset goes in before the position so that the first placement already includes it: y is
    // 3 + 1 = 4, both in the world matrix and in the history.
    i.ins->SetPositionOffset(0.0f, 1.0f, 0.0f);
    i.ins->SetPosition(EntityVec4{2.0f, 3.0f, 4.0f, 1.0f});
    EXPECT_FLOAT_EQ(i.ins->GetWorldMatrix()[13], 4.0f);
    const PtcSpawnHistory& h = i.ins->SpawnHistories(0)[0];
    // Entries come in pairs, a position and then an orientation, hence the step of 2. The first
    // placement fills the whole history, so particles born right away do not trail back to the
    // origin.
    for (int v = 0; v < kPtcHistoryVectors; v += 2) {
        EXPECT_FLOAT_EQ(h.vectors[v][0], 2.0f) << v;
        EXPECT_FLOAT_EQ(h.vectors[v][1], 4.0f) << v;
        EXPECT_FLOAT_EQ(h.vectors[v + 1][3], 1.0f) << v;  // identity orientation
    }
    EXPECT_FLOAT_EQ(i.ins->SpawnHistories(0)[1].vectors[0][0], 0.0f);  // disabled emitter untouched
    // Filled once: a later move does not refill until asked.
    i.ins->SetPosition(EntityVec4{9.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(h.vectors[10][0], 2.0f);
    // The reference h is read again after the refill, so the history must stay in the same memory.
    i.ins->RefillSpawnHistory();
    i.ins->SetPosition(EntityVec4{9.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(h.vectors[10][0], 9.0f);
    EntityVec4 p;
    i.ins->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 9.0f);  // the entity keeps the position without the offset
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    i.ins->SetVisible(0);
    EXPECT_EQ(i.ins->m_insFlags & kPtcInsHidden, kPtcInsHidden);
    // Being marked as drawn last does not make a hidden instance drawn; it takes SetVisible(1) to
    // do that.
    i.ins->m_insFlags |= kPtcInsDrawnLast;
    EXPECT_EQ(i.ins->IsDrawn(), 0);
    i.ins->SetVisible(1);
    EXPECT_EQ(i.ins->IsDrawn(), 1);
}

TEST(PtcIns, RandomStartDelaysFollowTheSharedGenerator) {
    auto body = MakeBody(10);
    body->randomDelayMin = 1.0f;
    body->randomDelayMax = 2.0f;
    Instance i(body.get());
    // The random part is added to this delay and does not replace it.
    i.ins->SetStartDelay(0, 5);
    g_Random15State = 0;
    i.ins->RandomizeStartDelays();  // r = 127
    // From state 0 the generator gives 0 x 85 + 127 = 127. The delay is between 1 and 2 times 3000
    // ticks, here 3011 after truncation, so the total is 3016.
    EXPECT_EQ(i.ins->GetStartDelay(0), 5 + int32_t((127.0f / 32767.0f * 1.0f + 1.0f) * 3000.0f));
}

// Converting NaN or an oversized float to an integer is undefined in C++, so such values need a
// defined outcome: NaN counts as 0 and values too large become the largest integer.
TEST(PtcIns, SpeedsFromDataThatAreNotNumbersStopTheClock) {
    auto body = MakeBody(100, {});
    body->speed = std::nanf("");
    Instance i(body.get(), kPtcInsPlaying | kPtcInsHeld);
    i.ins->AdvanceTime(1000);
    EXPECT_EQ(i.ins->GetRawTime(0), 0);
    body->speed = 1e30f;  // saturates, then wraps like any other step
    i.ins->AdvanceTime(1000);
    // The exact time does not matter here, just that the wrapped clock is not negative.
    EXPECT_GE(i.ins->GetRawTime(0), 0);
    auto e = std::make_unique<CPtcEmit>();
    e->params[0][1] = std::nanf("");
    e->params[12][3] = 1e20f;
    EXPECT_EQ(e->GetPeriod(), 0);
    EXPECT_EQ(e->GetTrailLength(), INT32_MAX);
}

TEST(PtcIns, AnAttachedLightIsAFlashThatFollowsTheInstanceAndStageOneHundredTwoKeepsItsLightsOff) {
    // A local manager replaces the global one for this test, and the old pointer is put back at
    // the end.
    CActionManager manager;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &manager;
    auto body = MakeBody(100);
    body->flags |= kPtcBodyPointLight | kPtcBodyAttachedLight;
    body->lightIntensity = 2.0f;
    body->lightTime = 20.0f;
    body->lightRadius = 3.0f;
    const uint8_t colour[4] = {255, 0, 0, 255};
    std::memcpy(body->lightColour, colour, 4);
    {
        Instance i(body.get());
        // The position is set before the lights start, since a new flash appears where the
        // instance is. Later moves carry the flash along.
        i.ins->SetPosition(EntityVec4{1.0f, 2.0f, 3.0f, 1.0f});
        i.ins->StartLights();
        EffectFlash* flash = i.ins->LightLink(0).Get();
        ASSERT_NE(flash, nullptr);
        EXPECT_NE(i.ins->m_insFlags & kPtcInsAttachedLights, 0u);
        // The decay is 2 / 20 = 0.1 per unit of time, so an intensity of 2 lasts 2 / 0.1 = 20.
        EXPECT_FLOAT_EQ(flash->life, 20.0f);  // the decay |intensity / time| runs out over the light time
        EXPECT_FLOAT_EQ(flash->size, 3.0f);
        EXPECT_FLOAT_EQ(flash->position[1], 2.0f);
        i.ins->SetPosition(EntityVec4{5.0f, 6.0f, 7.0f, 1.0f});
        EXPECT_FLOAT_EQ(flash->position[0], 5.0f);
        EXPECT_FLOAT_EQ(flash->position[2], 7.0f);
    }
    // A light time of 0 is a light over at once: no flash that would never fade and so hold the instance.
    body->lightTime = 0.0f;
    {
        Instance i(body.get());
        i.ins->StartLights();
        EXPECT_EQ(i.ins->LightLink(0).Get(), nullptr);
    }
    body->lightTime = 20.0f;
    // On stage 102 a body not marked for it lights nothing.
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = 102;
    {
        Instance i(body.get());
        i.ins->StartLights();
        EXPECT_EQ(i.ins->LightLink(0).Get(), nullptr);
        // The same instance may start its lights again. The earlier call made no link, and once
        // the body is marked the second call does.
        body->flags |= kPtcBodyLightOnStage102;
        i.ins->StartLights();
        EXPECT_NE(i.ins->LightLink(0).Get(), nullptr);
    }
    // The stage is destroyed while the global still points at this manager, and only then is the
    // old pointer restored.
    manager.DestroyAll();
    g_pActionManager = previous;
}

namespace {
using PtcInsOneshotLightTest = light_manager_test::LightManagerTest;
}  // namespace

// A body's light that is not attached is handed to the light manager as a one-shot light: the manager's
// record carries it (colour, radius, decay over the light time), the instance keeps no link to it, and it
// lives on after the instance is gone.
TEST_F(PtcInsOneshotLightTest, AOneShotLightLivesOnItsOwnAfterTheInstance) {
    // Without the attached flag the light goes to the light manager and not to a flash owned
    // through LightLink.
    auto body = MakeBody(100);
    body->flags |= kPtcBodyPointLight;
    body->lightIntensity = 2.0f;
    body->lightTime = 20.0f;
    body->lightRadius = 3.0f;
    const uint8_t colour[4] = {10, 20, 30, 255};
    std::memcpy(body->lightColour, colour, 4);
    {
        Instance i(body.get());
        i.ins->SetPosition(EntityVec4{1.0f, 2.0f, 3.0f, 1.0f});
        i.ins->StartLights();
        EXPECT_EQ(i.ins->LightLink(0).Get(), nullptr);
        EXPECT_EQ(i.ins->m_insFlags & kPtcInsAttachedLights, 0u);
        ASSERT_EQ(lights->oneshotCount, 1u);
    }
    // Counted again after the instance has ended, to show that its destructor does not take the
    // light away.
    ASSERT_EQ(lights->oneshotCount, 1u);
    const SOneshotPLight* light = lights->oneshotLights.next_owner();
    ASSERT_NE(light, nullptr);
    // No further record follows, so the light was handed over once.
    EXPECT_EQ(light->node.next_owner(), nullptr);
    EXPECT_FLOAT_EQ(light->desc.point.light.radius, 3.0f);
    EXPECT_FLOAT_EQ(light->desc.point.light.position[1], 2.0f);
    EXPECT_EQ(std::memcmp(light->desc.point.light.colour, colour, 4), 0);
    // The fade rate is intensity over light time, 2 / 20 = 0.1.
    EXPECT_FLOAT_EQ(light->desc.fadeBRate, 0.1f);
}
