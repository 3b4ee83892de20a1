// The per-emitter state of an instance (spawn history, trails) and the emitter draw's constants, echoes
// and skips, read back from the recording render context.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_draw_state.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_file.h"
#include "src/ptc/ptc_ins.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/support/recording_context.h"

namespace {

// A source that records, at each draw, the time and fade registers the emitter set for it, the blend
// selected and the world matrix.
struct RecordingSource : CPtcSrc {
    // Both vectors belong to the Fixture. One entry is appended for every Draw call, so their size
    // counts the draws, echoes included, and entry n belongs to draw n.
    std::vector<float>* times;
    std::vector<float>* fades;
    // From here on the fields hold the state of the latest draw alone, since a later echo or a
    // second Draw overwrites them.
    uint32_t blend = 0;
    vqd::matrix4 world = {};
    uint32_t options = 0;
    int32_t drawTexture = -1;
    uint32_t slot0 = 0;
    uint16_t states[2] = {};
    RecordingSource(std::vector<float>* t, std::vector<float>* f) : times(t), fades(f) {}
    // The source is built by hand and takes no bytes from a record.
    size_t Parse(const uint8_t*, size_t, const PtcEmitValues&) override { return 0; }
    void Draw() override {
        // The context has to be read while the draw runs. The emitter puts the world matrix back
        // afterwards, and a composite leaves its own blend and state words behind, so reading
        // after the emitter's Draw would show other values.
        const vqd::render_context* c = vqd::gs_current_render_context();
        times->push_back(c->vs_registers[234].v[2]);
        fades->push_back(c->vs_registers[238].v[3]);
        // The low four bits of the blend key are the blend index that the tests compare with.
        blend = uint32_t(c->blend_key & 0xF);
        world = c->transform.world;
        options = c->shader_option_word;
        drawTexture = c->draw_texture;
        slot0 = c->ps_textures[0];
        states[0] = c->state_words[0];
        states[1] = c->state_words[1];
    }
};

struct Fixture {
    // Declared before ins so that it is destroyed after it: the instance is built on a pointer to
    // this body.
    std::unique_ptr<CPtcBody> body = std::make_unique<CPtcBody>();
    std::unique_ptr<CPtcIns> ins;
    std::vector<float> times, fades;
    // Plain shortcuts into the body's tree. AddEmitter and AddSource hand the objects over, and
    // the fixture deletes neither.
    CPtcEmit* emitter = nullptr;
    RecordingSource* source = nullptr;

    // The flags, period and echo count are constructor arguments because they must be in the body
    // before the instance is made over it. Tests set the fields that are read later, such as the
    // alphas or the box, through emitter.
    explicit Fixture(int32_t period, uint32_t emitterFlags = 0, int32_t echoes = 0, uint32_t bodyFlags = 0) {
        body->id = 5;
        // Far beyond the few thousand ticks the tests advance, so play does not reach its end.
        body->endTime = 1 << 30;
        body->speed = 1.0f;
        body->scale[0] = body->scale[1] = body->scale[2] = 1.0f;
        body->flags = kPtcBodyLoaded | bodyFlags;
        emitter = new CPtcEmit();
        emitter->enabled = 1;
        emitter->flags = emitterFlags;
        // The loop length and the period, in ticks. Both are equal here, so one loop is one
        // period.
        emitter->params[0][0] = float(period);
        emitter->params[0][1] = float(period);
        // The brightness factor for the instance colour; 1 leaves the colour as it is.
        emitter->params[8][2] = 1.0f;
        // The trail length in ticks, which the trail test uses as its h.
        emitter->params[12][3] = 1500.0f;
        emitter->echoCount = echoes;
        source = new RecordingSource(&times, &fades);
        emitter->AddSource(source);
        body->AddEmitter(emitter);
        // Loading a body derives this maximum from its emitters. A body put together by hand has
        // to be given it.
        body->echoCountMax = echoes;
        CPtcBody* list[1] = {body.get()};
        ins = std::make_unique<CPtcIns>(list, 1, 7);
        ins->m_insFlags |= kPtcInsPlaying | kPtcInsHeld;
    }
    // A pure translation, which this layout keeps in elements 12 to 14. The first call fills every
    // history slot with the position, and a later call is a move from there, so two calls before
    // the clock advances give the history a path to spread.
    void Place(float x) {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
        ins->SetMatrix(m);
    }
    // The body's draw as the game makes it: the main particle pass, uncalled for the box test.
    void Draw(PtcViewParams* view) {
        body->flags |= kPtcBodyMainPass | kPtcBodyNeverCulled;
        ins->DrawMain(view);
    }
    const PtcSpawnHistory& History() const { return ins->SpawnHistories(0)[0]; }
    // The vectors come in pairs of position and orientation. Pair 0 repeats slot 0, and slot k
    // follows at 2 + 2k and 3 + 2k, so slot 16 has its position in vector 34 and its orientation
    // in vector 35.
    float SlotX(int32_t k) const { return History().vectors[2 + 2 * k][0]; }
};

}  // namespace

TEST(PtcEmitterState, StillEmitterKeepsEverySlotAtItsPosition) {
    Fixture f(3000);
    f.Place(2.0f);
    PtcViewParams view;
    // Eight steps of 700 ticks reach 5600, so the 3000-tick period wraps once, between 2800 and
    // 3500, and the wrap is covered along with the plain steps.
    for (int32_t step = 0; step < 8; ++step) {
        f.ins->AdvanceTime(700);
        f.ins->UpdateSpawnHistory(0, view);
        for (int32_t k = 0; k < kPtcHistorySlots; ++k) ASSERT_FLOAT_EQ(f.SlotX(k), 2.0f) << step << " " << k;
    }
}

TEST(PtcEmitterState, SlotsBetweenSamplesFollowTheStraightPath) {
    Fixture f(3000);
    f.Place(0.0f);
    f.Place(1.0f);  // filled once at 0: the move is spread over the elapsed slots
    PtcViewParams view;
    // 4500 is 1500 ticks into the second period, and the 32 slots span 31 intervals: 1500 / 3000 x
    // 31 = 15.5.
    f.ins->AdvanceTime(4500);  // u = 15.5
    f.ins->UpdateSpawnHistory(0, view);
    EXPECT_EQ(f.History().slot, 16);
    EXPECT_FLOAT_EQ(f.History().remainder, 0.5f);
    // The path runs from 0 at u = 0 to 1 at u = 15.5. Slot 16 is not reached yet and is
    // extrapolated along the same line, to 16 / 15.5 = 1.032.
    for (int32_t k : {1, 8, 15, 16}) EXPECT_NEAR(f.SlotX(k), float(k) / 15.5f, 1e-5f) << k;
    EXPECT_FLOAT_EQ(f.History().vectors[0][0], f.SlotX(0));
    // The next period wraps: 6000 is u = 0 again, slot 0 becomes slot 31's copy.
    f.ins->AdvanceTime(1500);
    f.ins->UpdateSpawnHistory(0, view);
    EXPECT_EQ(f.History().slot, 0);
    EXPECT_FLOAT_EQ(f.SlotX(0), 1.0f);
    // The emitter has stood at 1 since the last update, so the last slot before the wrap ends
    // there as well.
    EXPECT_NEAR(f.SlotX(31), 1.0f, 1e-5f);
}

TEST(PtcEmitterState, CameraRelativeCopyTurnsEveryOrientationByTheCameraFromTheLeft) {
    Fixture f(3000, kPtcEmitCameraRelative);
    ASSERT_NE(f.ins->CameraSpawnHistories(0), nullptr);
    // Sine and cosine of 45 degrees, half of a quarter turn, as a quaternion needs them.
    const float s = std::sqrt(0.5f);
    // The emitter turned a quarter about z, the camera a quarter about x.
    const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};
    f.ins->SetMatrix(m);
    PtcViewParams view;
    const float camera[4] = {s, 0, 0, s};
    std::memcpy(view.cameraQuat, camera, sizeof camera);
    f.ins->AdvanceTime(4500);
    f.ins->UpdateSpawnHistory(0, view);
    const PtcSpawnHistory& h = f.History();
    const PtcSpawnHistory& cam = f.ins->CameraSpawnHistories(0)[0];
    // World orientation (0, 0, z, s) with z = +-s; camera x emitter is (0.5, -0.5, 0.5, 0.5) for z = s and
    // (0.5, 0.5, -0.5, 0.5) for z = -s (the other order would give the y and z signs swapped round).
    const float z = h.vectors[1][2];
    // Only the size of z is fixed. Its sign depends on the convention that turns the matrix into a
    // quaternion, and the expected product below follows whichever sign came out.
    ASSERT_NEAR(std::fabs(z), s, 1e-5f);
    const float want[4] = {0.5f, z > 0 ? -0.5f : 0.5f, z > 0 ? 0.5f : -0.5f, 0.5f};
    // The two ends, a slot already passed and slot 16, the one current at u = 15.5. All of them
    // must be turned, not just the current one.
    for (int32_t k : {0, 7, 16, 31}) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(cam.vectors[3 + 2 * k][i], want[i], 1e-5f) << k << " " << i;
            EXPECT_FLOAT_EQ(cam.vectors[2 + 2 * k][i], h.vectors[2 + 2 * k][i]) << "positions are copied " << k;
        }
    }
    // The leading pair is turned like the slots, or it would no longer match slot 0.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cam.vectors[1][i], want[i], 1e-5f) << i;
    EXPECT_EQ(cam.slot, h.slot);
    EXPECT_FLOAT_EQ(cam.remainder, h.remainder);
}

TEST(PtcEmitterState, ZeroPeriodSkipsTheHistoryInsteadOfDividing) {
    Fixture f(0);
    f.Place(3.0f);
    PtcViewParams view;
    f.ins->AdvanceTime(100);
    f.ins->UpdateSpawnHistory(0, view);
    // Place has filled the slots already, so a skipped update leaves 3 everywhere. A NaN or an
    // infinity from dividing by the period would fail these comparisons.
    for (int32_t k = 0; k < kPtcHistorySlots; ++k) EXPECT_FLOAT_EQ(f.SlotX(k), 3.0f) << k;
}

TEST(PtcEmitterState, TrailPointsMoveWithTheWind) {
    Fixture f(3000, kPtcEmitTrail, 0, kPtcBodyStageWind);
    ASSERT_NE(f.ins->Trails(0), nullptr);
    const float wind[3] = {1.0f, 0.0f, 0.0f};
    f.ins->AdvanceTime(3000 - 1);  // just before the wrap, every age is past the last phase 0
    f.ins->UpdateTrails(0, wind, 3000.0f);  // one unit per tick
    const PtcTrail& t = f.ins->Trails(0)[0];
    EXPECT_EQ(t.lastPhase, 2999);
    // Point n is fresh: (n - o) x speed x direction with o the fraction of 15 g / h.
    const float u = 15.0f * 2999.0f / 1500.0f;
    const float o = u - std::floor(u);
    // Point n is kept in vector 1 + n. The tolerance is wide because o is the small difference of
    // two larger floats.
    for (int32_t n = 1; n < 15; ++n) EXPECT_NEAR(t.vectors[1 + n][0], float(n) - o, 1e-3f) << n;
    // The fifteen points fill vectors 1 to 15, and point 0 is repeated at both ends, in vectors 0
    // and 16.
    EXPECT_FLOAT_EQ(t.vectors[0][0], t.vectors[1][0]);
    EXPECT_FLOAT_EQ(t.vectors[16][0], t.vectors[1][0]);
}

TEST(PtcEmitterDraw, EchoesDrawAtEarlierTimesWithTheirAlphas) {
    zelk_test::recording_context rec;
    // The period is far longer than the clock runs, so the expected times are not wrapped. The
    // echo count of 3 includes the present draw: three draws, not four.
    Fixture f(100000, 0, 3);
    // Echo n gets base + n x step: 0.5 + 0.25 = 0.75 for the first and 0.5 + 0.5 = 1 for the
    // second.
    f.emitter->echoAlphaBase = 0.5f;
    f.emitter->echoAlphaStep = 0.25f;
    f.Place(0.0f);
    f.ins->AdvanceTime(3000);
    // Two steps of different length show that the echoes divide the last one alone: 300 / 3 puts
    // them 100 ticks apart, whereas the whole clock would put them 1100 apart.
    f.ins->AdvanceTime(300);  // the last step: 300 ticks
    PtcViewParams view;
    f.Draw(&view);
    ASSERT_EQ(f.times.size(), 3u);
    EXPECT_FLOAT_EQ(f.times[0], 3300.0f);
    EXPECT_FLOAT_EQ(f.times[1], 3200.0f);  // 1/3 of the last step earlier
    EXPECT_FLOAT_EQ(f.times[2], 3100.0f);
    EXPECT_FLOAT_EQ(f.fades[1], 0.75f);
    EXPECT_FLOAT_EQ(f.fades[2], 1.0f);
    EXPECT_NE(f.ins->m_insFlags & kPtcInsDrawnNow, 0u);
}

TEST(PtcEmitterDraw, SkipsAndOverrides) {
    zelk_test::recording_context rec;
    {
        Fixture f(3000, 0, 3);
        // The fade starts at distance 1 and is complete 1 further on, so an emitter at 50 is far
        // past it.
        f.body->farFadeStart = 1.0f;
        f.body->farFadeLength = 1.0f;
        f.Place(50.0f);  // fully faded: nothing, not even echoes
        PtcViewParams view;
        f.Draw(&view);
        EXPECT_TRUE(f.times.empty());
    }
    {
        Fixture f(3000, kPtcEmitRefraction);
        PtcViewParams view;
        f.Draw(&view);  // no refraction was requested this frame
        EXPECT_TRUE(f.times.empty());
    }
    {
        Fixture f(3000);
        f.emitter->params[10][0] = 0.1f;
        // The first value replaces params[10][0] and is held above zero, while the second is
        // passed on as given.
        f.ins->SetParameterOverride(-1.0f, 7.0f);
        PtcViewParams view;
        f.emitter->params[8][2] = 2.0f;
        f.Draw(&view);
        const vqd::render_context* c = vqd::gs_current_render_context();
        EXPECT_FLOAT_EQ(c->vs_registers[234].v[0], 0.0001f);  // a non-positive override becomes 0.0001
        EXPECT_FLOAT_EQ(c->vs_registers[237].v[3], 7.0f);
        // Instances share their body's emitters, so an override written back here would leak into
        // every other instance of the body.
        EXPECT_FLOAT_EQ(f.emitter->params[10][0], 0.1f);    // for the upload only
        EXPECT_FLOAT_EQ(c->vs_registers[190].v[0], 2.0f);   // instance colour 1 x brightness 2
        EXPECT_FLOAT_EQ(c->vs_registers[190].v[3], 1.0f);   // alpha is not brightened
        ASSERT_EQ(f.times.size(), 1u);
    }
}

TEST(PtcEmitterState, EchoTrailsShiftByWholeIntervalsAndSurviveAClockThatWentBack) {
    Fixture f(3000, kPtcEmitTrail, 3, kPtcBodyStageWind);
    f.emitter->echoInterval = 100;
    // One trail for each of the three echoes.
    ASSERT_EQ(f.ins->TrailCount(0), 3);
    const float wind[3] = {1.0f, 0.0f, 0.0f};
    f.ins->AdvanceTime(1000);
    f.ins->UpdateTrails(0, wind, 3000.0f);
    // The clock goes from 1000 to 1250. Only the two whole intervals of 100 ticks shift the echo
    // trails; the remaining 50 ticks are no shift.
    f.ins->AdvanceTime(250);  // two and a half intervals
    f.ins->UpdateTrails(0, wind, 3000.0f);
    // After a shift every trail must still repeat its first point at both ends and carry the phase
    // of the latest update.
    for (int32_t k = 0; k < 3; ++k) {
        const PtcTrail& r = f.ins->Trails(0)[k];
        EXPECT_FLOAT_EQ(r.vectors[0][0], r.vectors[1][0]) << k;
        EXPECT_FLOAT_EQ(r.vectors[16][0], r.vectors[1][0]) << k;
        EXPECT_EQ(r.lastPhase, 1250) << k;
    }
    // A restart moves the clock back: no interval passes and nothing overflows.
    int32_t zero[kPtcInsBodies] = {};
    // The elapsed time becomes 10 - 1250 = -1240 ticks. Taken as a count of intervals that would
    // be -12, which must not be used to shift or index the trails.
    f.ins->SetRawTimes(zero);
    f.ins->AdvanceTime(10);
    f.ins->UpdateTrails(0, wind, 3000.0f);
    EXPECT_EQ(f.ins->Trails(0)[0].lastPhase, 10);
}

namespace {

// A camera at the origin looking down -z, 90 degrees high, over a 1280 x 720 viewport and target; the
// projection is written out so that the pixels below come out exact.
void SetCompositeCamera(vqd::render_context* c) {
    // The size comes with its reciprocals in the last two components.
    c->transform.target_size = vqd::float4{{1280.0f, 720.0f, 1.0f / 1280.0f, 1.0f / 720.0f}};
    const int32_t viewport[4] = {0, 0, 1280, 720};
    vqd::gs_set_viewport(viewport);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // 0.5625 is 720 / 1280, and the y scale of 1 is the cotangent of 45 degrees. Clip w is -z and
    // clip z is -z - 0.1, so depth is 0 at distance 0.1 and tends to 1 with no far plane.
    const float projection[16] = {0.5625f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -0.1f, 0};
    vqd::gs_set_view_matrix(identity);
    vqd::gs_set_projection_matrix(projection);
}

// Returns the rectangles in the order they were recorded, as left, top, right and bottom edges
// rather than sizes.
std::vector<std::array<int32_t, 4>> ScissorRects(const zelk_test::recording_context& rec) {
    std::vector<std::array<int32_t, 4>> out;
    for (const vqd::cpacket* p : rec.packets())
        if (vqd::gs_packet_kind_of(p) == vqd::kPacketSetScissor) {
            // The cast is valid only after the kind check above.
            const auto* s = reinterpret_cast<const vqd::cpacket_cmd_set_scissor*>(p);
            out.push_back({s->rect[0], s->rect[1], s->rect[2], s->rect[3]});
        }
    return out;
}

}  // namespace

TEST(PtcEmitterDraw, OffscreenEmitterIsCompositedBackOverItsBoxWithOneScreenTriangle) {
    zelk_test::recording_context rec;
    SetCompositeCamera(rec.context());
    Fixture f(3000, kPtcEmitOffscreen);
    // The box reaches from z = -10 to -8. At distance 8 its half height of 1 covers 360 / 8 = 45
    // pixels, and its half width 640 x 0.5625 / 8 = 45, around the centre at (640, 360).
    f.emitter->box[2] = -9.0f;
    f.emitter->halfExtents[0] = f.emitter->halfExtents[1] = f.emitter->halfExtents[2] = 1.0f;
    f.emitter->compositeColour = 0x80FF4020u;
    f.emitter->blendIndex = 5;
    f.emitter->compositeBlendIndex = 6;
    f.Place(0.0f);
    // Drops the packets of the setup, so the counts below belong to the emitter's draw.
    rec.clear();
    PtcViewParams view;
    f.emitter->Draw(0, f.ins.get(), f.body.get(), &view);

    ASSERT_EQ(f.times.size(), 1u);  // the particles themselves, into the off-screen target
    // The near face (z = -8) spans 595-685 by 315-405 pixels; then the reset.
    const auto rects = ScissorRects(rec);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (std::array<int32_t, 4>{595, 315, 685, 405}));
    EXPECT_EQ(rects[1], (std::array<int32_t, 4>{0, 0, 1280, 720}));

    const auto draws = rec.draws();
    // The recording source issues no packet of its own, so the one draw here is the composite's
    // triangle.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, 4u);  // a triangle list
    ASSERT_EQ(draws[0].count, 3u);
    ASSERT_EQ(draws[0].stride, 24u);
    // Mirrors the 24-byte vertex; the stride is asserted first because the copies below step by
    // sizeof(V).
    struct V {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // u is 1 at x = 1920 and v is 1 at y = 1080. The legs are twice as long, so the slanted edge
    // passes through (1920, 1080) and one triangle covers that whole rectangle. e and g shift the
    // texture coordinates by a small constant.
    const float e = 0.5f / 3840.0f, g = 0.5f / 2160.0f;
    const V want[3] = {{0, 0, 0, 0x80FF4020u, -e, -g},
                       {0, 2160, 0, 0x80FF4020u, -e, 2 - g},
                       {3840, 0, 0, 0x80FF4020u, 2 - e, -g}};
    for (int i = 0; i < 3; ++i) {
        V got;
        std::memcpy(&got, draws[0].vertices.data() + i * sizeof(V), sizeof got);
        EXPECT_EQ(got.x, want[i].x) << i;
        EXPECT_EQ(got.y, want[i].y) << i;
        EXPECT_EQ(got.colour, want[i].colour) << i;
        EXPECT_FLOAT_EQ(got.u, want[i].u) << i;
        EXPECT_FLOAT_EQ(got.v, want[i].v) << i;
    }
    EXPECT_EQ(f.source->blend, 6u) << "the particles go into the target with the composite's blend";
    EXPECT_EQ(rec.context()->blend_key & 0xF, 5u) << "and come back with the emitter's own";
}

TEST(PtcEmitterDraw, CompositeRectangleOfABoxAroundOrBehindTheCamera) {
    struct Case {
        float x, z, half;
        std::array<int32_t, 4> rect;
    };
    // Corners behind the camera cannot be projected and push the rectangle out to the screen's
    // edge. In the last case the far face is 1.5 away and its left edge at x = 2 lands on 640 +
    // 640 x 2 x 0.5625 / 1.5 = 1120; by itself it would span only 120 to 600 in height, but the
    // corners behind open it to 0 and 720.
    const Case cases[] = {
        {0.0f, -9.0f, 1.0f, {595, 315, 685, 405}},   // wholly in front
        {0.5f, 0.0f, 1.0f, {0, 0, 1280, 720}},       // corners behind on both sides
        {-3.0f, 3.0f, 1.0f, {0, 0, 0, 720}},         // wholly behind, on the left: an empty rectangle
        {3.0f, -0.5f, 1.0f, {1120, 0, 1280, 720}},   // the far face in front, the near one behind on the right
    };
    for (const Case& k : cases) {
        zelk_test::recording_context rec;
        SetCompositeCamera(rec.context());
        Fixture f(3000, kPtcEmitOffscreen);
        f.emitter->box[0] = k.x;
        f.emitter->box[2] = k.z;
        f.emitter->halfExtents[0] = f.emitter->halfExtents[1] = f.emitter->halfExtents[2] = k.half;
        int32_t rect[4];
        f.emitter->CompositeRect(*f.ins, rect);
        EXPECT_EQ((std::array<int32_t, 4>{rect[0], rect[1], rect[2], rect[3]}), k.rect) << k.x << " " << k.z;
    }
}

TEST(PtcEmitterDraw, CompositeOfADepthShiftedBodyDrawsWithoutBiasAndRestoresIt) {
    zelk_test::recording_context rec;
    SetCompositeCamera(rec.context());
    Fixture f(3000, kPtcEmitOffscreen);
    f.emitter->box[2] = -9.0f;
    f.emitter->halfExtents[0] = f.emitter->halfExtents[1] = f.emitter->halfExtents[2] = 1.0f;
    f.body->depthShiftDistance = 2.0f;
    f.Place(0.0f);
    const float forward[3] = {0, 0, -1};
    const vqd::matrix4& vp = rec.context()->transform.view_projection;
    // Needs the view-projection that SetCompositeCamera has set, and a forward vector that agrees
    // with it, here -z.
    f.ins->ComputeDepthShifts(vp.m, forward);
    // With a shift of zero the checks below would hold without proving anything.
    ASSERT_NE(f.ins->GetDepthShift(0), 0.0f);
    vqd::gs_set_depth_bias(f.ins->GetDepthShift(0), 0.0f);  // as the body draw sets it
    const uint64_t shifted = rec.context()->raster_key;
    rec.clear();
    PtcViewParams view;
    f.emitter->Draw(0, f.ins.get(), f.body.get(), &view);

    // The raw packet is needed for its header and raster key. The loop keeps the last such packet.
    const vqd::cpacket_draw_up* triangle = nullptr;
    for (const vqd::cpacket* p : rec.packets())
        if (vqd::gs_packet_kind_of(p) == vqd::kPacketDrawUp) triangle = reinterpret_cast<const vqd::cpacket_draw_up*>(p);
    ASSERT_NE(triangle, nullptr);
    // The packet must carry its own raster key, or the comparison below would read a field that
    // says nothing.
    ASSERT_NE(triangle->base.header.state_mask & 1u, 0u);
    // The bias occupies the 24 bits from bit 8 upward, and all of them must be clear for the
    // triangle.
    EXPECT_EQ((triangle->base.raster_key >> 8) & 0xFFFFFFu, 0u);
    // The whole key is compared, so the bias is back and the other raster bits are untouched.
    EXPECT_EQ(rec.context()->raster_key, shifted);
}

TEST(PtcEmitterDraw, BlendIndexAndCameraRelativeWorld) {
    zelk_test::recording_context rec;
    Fixture f(3000, kPtcEmitCameraRelative);
    f.emitter->blendIndex = 4;
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    // The emitter's Draw is called directly and takes the world matrix from the context, so it is
    // set there and not through Place.
    vqd::gs_set_world_matrix(world);
    // A camera turned a right angle about the vertical: its transposed rows 0-2 carry the turn.
    PtcViewParams view;
    const float turn[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    std::memcpy(view.cameraTransposed, turn, sizeof turn);
    f.emitter->Draw(0, f.ins.get(), f.body.get(), &view);
    ASSERT_EQ(f.times.size(), 1u);
    EXPECT_EQ(f.source->blend, 4u);
    // The world matrix has no rotation of its own, so the product with the camera's turn is the
    // turn itself.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(f.source->world.m[i][j], turn[i][j]) << i << j;
    EXPECT_FLOAT_EQ(f.source->world.m[3][0], 7.0f) << "the translation stays";
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((&rec.context()->transform.world.m[0][0])[i], world[i]) << "restored";

    // On the matrix stack the turned matrix is pushed and popped.
    vqd::gs_create_matrix_stacks(16);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->load(world);
    // An unbalanced push or pop in the draw would change this depth.
    const uint32_t depth = stack->depth;
    f.emitter->Draw(0, f.ins.get(), f.body.get(), &view);
    EXPECT_FLOAT_EQ(f.source->world.m[0][2], -1.0f);
    EXPECT_EQ(stack->depth, depth);
    EXPECT_FLOAT_EQ(rec.context()->transform.world.m[0][0], 1.0f);
    stack->load_identity();
    // Other tests in the program run without a matrix stack, so it must not outlive this one.
    vqd::gs_destroy_matrix_stacks();
}

namespace {

using PtcLitEmitterTest = light_manager_test::LightManagerTest;

TEST_F(PtcLitEmitterTest, ALitEmitterBindsTheStageLightsItsInstanceSampledOrTheDirectionalLightAlone) {
    // From the origin, the light at x = 1 is within reach and the one at x = 40 is not.
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(7, 1, 0, -5, 10, kPointLightStage)), 7);
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(9, 40, 0, -5, 10, kPointLightStage)), 9);
    lights->PostUpdate();
    struct Case {
        const char* name;
        uint32_t emitterFlags;
        bool sampled;  // the sampled stage light is bound, else the stage point lights are cleared
    } cases[] = {
        {"samples the scene lights", kPtcEmitStageLights | kPtcEmitSamplesLights, true},
        {"lit without sampling", kPtcEmitStageLights, false},
        {"tinted with the reset", kPtcEmitTintedReset | kPtcEmitSamplesLights, false},
    };
    for (const Case& k : cases) {
        // The body samples lights in all three cases, so a difference in the binding comes from
        // the emitter's flags alone.
        Fixture f(3000, k.emitterFlags, 0, kPtcBodySamplesLights);
        f.Place(0.0f);  // the move takes the nearest stage lights: light 7 only
        ASSERT_EQ(f.ins->GetLightSampleCount(), 1) << k.name;
        EXPECT_EQ(f.ins->GetLightSample()[0], 7) << k.name;
        // Each case starts from the same known binding, so nothing left by the case before can
        // satisfy the checks.
        lights->lastBinding[0] = {1, -1, -1, -1, 1};
        PtcViewParams view;
        f.Draw(&view);
        ASSERT_EQ(f.times.size(), 1u) << k.name;
        if (k.sampled) {
            EXPECT_EQ(lights->lastBinding[0].count, 1) << k.name;
            EXPECT_EQ(lights->lastBinding[0].idA, 7) << k.name;
        } else {
            EXPECT_EQ(lights->lastBinding[0].valid, 0) << k.name;
            EXPECT_EQ(lights->lastBinding[0].kind, 1) << k.name;
        }
    }
}

}  // namespace

namespace {

// Registers a state table for one test and gives the program's back afterwards.
struct StateTableScope {
    // Member initialisers run before the constructor's body, so this takes the program's table
    // before it is replaced.
    vqd::EngineStateTable saved = vqd::gs_engine_state_table();
    StateTableScope() {
        vqd::EngineStateTable t = {};
        // Each word tells its own index: 0x103 can only come from index 3. The composite word lies
        // outside this pattern.
        for (uint32_t i = 0; i < vqd::kEngineStateWords; ++i) t.words[i] = uint16_t(0x100 + i);
        t.compositeWord = 0xC0DE;
        vqd::gs_set_engine_state_table(t);
    }
    // Runs also when a failed ASSERT leaves the test early, so the table does not leak into later
    // tests.
    ~StateTableScope() { vqd::gs_set_engine_state_table(saved); }
};

}  // namespace

TEST(PtcEmitterDraw, ShaderOptionBitsFollowTheEmitterAndKeepTheWordsOtherBits) {
    zelk_test::recording_context rec;
    struct Case {
        int32_t enabled;
        int32_t options[5];
        uint32_t bits;
    };
    // enabled is bit 4 and the five options are bits 5 to 9. In the second case 0x010 + 0x020 +
    // 0x080 + 0x200 = 0x2B0. An emitter that is not enabled still draws; it only lacks its bit.
    const Case cases[] = {
        {1, {0, 0, 0, 0, 0}, 0x010},
        {1, {1, 0, 1, 0, 1}, 0x2B0},
        {0, {0, 1, 0, 1, 0}, 0x140},
        {1, {1, 1, 1, 1, 1}, 0x3F0},
    };
    for (const Case& c : cases) {
        Fixture f(3000);
        f.emitter->enabled = c.enabled;
        std::memcpy(f.emitter->shaderOptions, c.options, sizeof c.options);
        // All six option bits start set, so an emitter that only added its own bits and cleared
        // none would fail.
        vqd::gs_set_shader_option_word(0x80000001u | 0x3F0u);  // someone else's bits, and stale options
        PtcViewParams view;
        f.emitter->Draw(0, f.ins.get(), f.body.get(), &view);
        ASSERT_EQ(f.times.size(), 1u);
        EXPECT_EQ(f.source->options, 0x80000001u | c.bits) << c.bits;
    }
}

TEST(PtcEmitterDraw, EmbeddedTextureKeepsItsOwnRegisterBesideTheListTexturesAndTheStateWordComesFromTheTable) {
    zelk_test::recording_context rec;
    StateTableScope table;
    Fixture f(3000);
    f.emitter->embeddedTexture = 41;
    f.emitter->textures[0] = 42;
    f.emitter->stateIndex = 3;
    PtcViewParams view;
    f.emitter->Draw(0, f.ins.get(), f.body.get(), &view);
    ASSERT_EQ(f.times.size(), 1u);
    EXPECT_EQ(f.source->drawTexture, 41) << "a list texture in slot 0 does not replace it";
    EXPECT_EQ(f.source->slot0, 42u);
    EXPECT_EQ(f.source->states[1], 0x103);
    // A state index outside the table reads 0.
    f.emitter->stateIndex = 4000;
    // The index must be checked against the table before the word is read.
    f.emitter->Draw(0, f.ins.get(), f.body.get(), &view);
    EXPECT_EQ(f.source->states[1], 0);
}

TEST(PtcEmitterDraw, CompositeSelectsShaderSevenAndTheCompositeStateWords) {
    zelk_test::recording_context rec;
    SetCompositeCamera(rec.context());
    StateTableScope table;
    Fixture f(3000, kPtcEmitOffscreen);
    f.emitter->box[2] = -9.0f;
    f.emitter->halfExtents[0] = f.emitter->halfExtents[1] = f.emitter->halfExtents[2] = 1.0f;
    f.emitter->stateIndex = 2;
    f.emitter->compositeStateIndex = 9;
    f.Place(0.0f);
    PtcViewParams view;
    f.emitter->Draw(0, f.ins.get(), f.body.get(), &view);
    ASSERT_EQ(f.times.size(), 1u);
    // The source recorded this before the composite replaced the state words. The context below
    // shows what the composite selected: index 9 gives 0x109.
    EXPECT_EQ(f.source->states[1], 0x102) << "the particles draw with the emitter's state word";
    ASSERT_EQ(rec.draws().size(), 1u);
    const vqd::render_context* c = rec.context();
    EXPECT_EQ(c->shader_selection_word, 7u);
    EXPECT_EQ(c->state_words[0], 0xC0DE);
    EXPECT_EQ(c->state_words[1], 0x109);
}
