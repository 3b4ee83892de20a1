// Ribbon tracks: the track parameter file and its style names, the 32 slots handed out round-robin, revived
// ribbons, the resident texture columns, the ribbon's control and output rings, its fading, its end when
// nothing would fade it, and its strips as drawn.
#include "src/effect/track_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/draw_packets.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/packet.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/scene/scene_pass.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"
#include "tests/support/track_data_writer.h"

namespace {
namespace track_manager_test {

using zelk_test::track_data_file;
using zelk_test::track_name_entry;
using zelk_test::track_style;

const float kTwo[2][4] = {{0, 0, 0, 1}, {0, 1, 0, 1}};

TEST(TrackData, AFileIsReadIntoSharedAndInlineStylesAndBadFilesLeaveTheTableEmpty) {
    track_style a, b, own;
    a.fadeStep = 40;
    a.flags = 0x12;
    a.colourFactor = 0.5f;
    b.columnA = 7;
    own.columnB = 9;
    own.scrollAlong = 0.125f;
    const std::vector<track_name_entry> names = {{"first", true, 1, {}}, {"mine", false, 0, own}, {"second", true, 0, {}}};
    const std::vector<uint8_t> good = track_data_file({a, b}, names);
    TrackDataTable table;
    ASSERT_EQ(table.Load(good.data(), good.size()), TrackDataStatus::kOk);
    EXPECT_EQ(table.sharedCount, 2u);
    EXPECT_EQ(table.nameCount, 3u);
    EXPECT_EQ(table.inlineCount, 1u);
    EXPECT_EQ(table.ParamOf(0)->columnA, 7);
    EXPECT_EQ(table.ParamOf(1)->columnB, 9);
    EXPECT_EQ(table.ParamOf(1)->scrollAlong, 0.125f);
    EXPECT_EQ(table.ParamOf(2)->fadeStep, 40);
    EXPECT_EQ(table.ParamOf(2)->flags, 0x12u);
    EXPECT_EQ(table.ParamOf(2)->colourFactor, 0.5f);
    EXPECT_EQ(table.ParamOf(3), nullptr);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        TrackDataStatus status;
    };
    const std::vector<track_name_entry> badIndex = {{"x", true, 2, {}}};
    const Case cases[] = {
        {"one name too many", track_data_file({a, b}, names, 1, 0), TrackDataStatus::kTruncated},
        {"huge name count", track_data_file({a}, {}, 0x7FFFFFFF, 0), TrackDataStatus::kTruncated},
        {"inline count lies", track_data_file({a, b}, names, 0, 1), TrackDataStatus::kInlineCount},
        {"inline count short", track_data_file({a, b}, names, 0, -1), TrackDataStatus::kInlineCount},
        {"shared index past N", track_data_file({a, b}, badIndex), TrackDataStatus::kBadIndex},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Load(c.bytes.data(), c.bytes.size()), c.status) << c.name;
        EXPECT_EQ(table.nameCount, 0u) << c.name;
        EXPECT_EQ(table.ParamOf(0), nullptr) << c.name;
    }
    // Every cut of the good file fails cleanly.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_NE(table.Load(good.data(), size), TrackDataStatus::kOk) << size;
    std::vector<uint8_t> shared = good;
    shared[0] = 0x10;  // N far past the file
    EXPECT_EQ(table.Load(shared.data(), shared.size()), TrackDataStatus::kTruncated);
}

// Every field of a style comes from its own bytes, in a shared record as in an inline one.
TEST(TrackData, EachStyleFieldIsReadFromItsOwnBytes) {
    track_style s;
    const uint8_t colourA[4] = {0x11, 0x12, 0x13, 0x14};
    const uint8_t colourB[4] = {0x21, 0x22, 0x23, 0x24};
    std::memcpy(s.colourA, colourA, 4);
    std::memcpy(s.colourB, colourB, 4);
    s.spreadFirst = 2.5f;
    s.spreadLast = 3.5f;
    s.fadeStep = 31;
    s.columnA = 0x85;
    s.mode = 2;
    s.byte19 = 0x77;
    s.scrollAlong = 0.25f;
    s.scrollAcross = -0.75f;
    s.flags = 0xA1;
    s.refraction = 4.5f;
    s.columnB = 12;
    s.colourFactor = 0.625f;
    const std::vector<uint8_t> file = track_data_file({s}, {{"shared", true, 0, {}}, {"own", false, 0, s}});
    TrackDataTable table;
    ASSERT_EQ(table.Load(file.data(), file.size()), TrackDataStatus::kOk);
    for (uint32_t entry : {0u, 1u}) {
        const TrackParam* p = table.ParamOf(entry);
        ASSERT_NE(p, nullptr) << entry;
        EXPECT_EQ(std::memcmp(p->colourA, colourA, 4), 0) << entry;
        EXPECT_EQ(std::memcmp(p->colourB, colourB, 4), 0) << entry;
        EXPECT_EQ(p->spreadFirst, 2.5f) << entry;
        EXPECT_EQ(p->spreadLast, 3.5f) << entry;
        EXPECT_EQ(p->fadeStep, 31) << entry;
        EXPECT_EQ(p->columnA, 0x85) << entry;
        EXPECT_EQ(p->mode, 2) << entry;
        EXPECT_EQ(p->scrollAlong, 0.25f) << entry;
        EXPECT_EQ(p->scrollAcross, -0.75f) << entry;
        EXPECT_EQ(p->flags, 0xA1u) << entry;
        EXPECT_EQ(p->refraction, 4.5f) << entry;
        EXPECT_EQ(p->columnB, 12) << entry;
        EXPECT_EQ(p->colourFactor, 0.625f) << entry;
    }
}

// The running inline number lives in the entry's index byte: 256 inline records load, a 257th would take
// number 0 again and show the first one's style.
TEST(TrackData, MoreThan256InlineRecordsAreRefused) {
    std::vector<track_name_entry> names(257);
    for (size_t i = 0; i < names.size(); ++i) {
        names[i].shared = false;
        names[i].style.fadeStep = uint8_t(i);
    }
    const std::vector<uint8_t> tooMany = track_data_file({}, names);
    TrackDataTable table;
    EXPECT_EQ(table.Load(tooMany.data(), tooMany.size()), TrackDataStatus::kBadIndex);
    EXPECT_EQ(table.nameCount, 0u);
    names.pop_back();
    const std::vector<uint8_t> full = track_data_file({}, names);
    ASSERT_EQ(table.Load(full.data(), full.size()), TrackDataStatus::kOk);
    EXPECT_EQ(table.ParamOf(255)->fadeStep, 255);
}

class TrackManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        tracks = dynamic_cast<CActTrackManager*>(CreateAction(kTrackManagerActionId, nullptr));
        ASSERT_NE(tracks, nullptr);
        CreateEffectFileManager();
    }
    void TearDown() override {
        actions.DestroyAll();
        DestroyEffectFileManager();
        g_pActionManager = previous;
    }
    void LoadStyles(const std::vector<track_style>& shared, const std::vector<track_name_entry>& names) {
        const std::vector<uint8_t> file = track_data_file(shared, names);
        GetEffectFileManager()->StoreData(kTrackDataRow, 0, file.data(), uint32_t(file.size()), "track_data", false);
    }
    static TrackParam Style(uint8_t fadeStep, uint8_t alpha = 0xFF) {
        TrackParam p;
        p.fadeStep = fadeStep;
        p.colourA[0] = p.colourB[0] = alpha;
        return p;
    }
    // Frames of the manager until the slot is free, at most `limit`.
    int32_t FramesUntilFree(int32_t slot, int32_t limit) {
        for (int32_t f = 1; f <= limit; ++f) {
            tracks->PostUpdate();
            if (tracks->IsTrackFree(slot)) return f;
        }
        return -1;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
    CActTrackManager* tracks = nullptr;
};

TEST_F(TrackManagerTest, ThirtyTwoRibbonsFillTheSlotsWhichAreHandedOutRoundRobin) {
    for (int32_t i = 0; i < kTrackSlots; ++i) ASSERT_EQ(tracks->CreateTrack(2, kTwo, Style(25), 0, 0), i);
    EXPECT_EQ(tracks->CreateTrack(2, kTwo, Style(25), 0, 0), -1) << "the 33rd";
    EXPECT_TRUE(tracks->KillTrack(3));
    EXPECT_TRUE(tracks->KillTrack(0));
    EXPECT_FALSE(tracks->KillTrack(0));
    EXPECT_EQ(tracks->CreateTrack(2, kTwo, Style(25), 0, 0), 0) << "the hint had wrapped to 0";
    EXPECT_EQ(tracks->CreateTrack(2, kTwo, Style(25), 0, 0), 3) << "then on from the hint, not lowest first";
    for (int32_t bad : {-1, kTrackSlots, 99}) {
        EXPECT_TRUE(tracks->IsTrackFree(bad));
        EXPECT_FALSE(tracks->KillTrack(bad));
        tracks->EndTrack(bad);
        tracks->AddPoints(bad, 2, kTwo);
    }
    tracks->KillAllTracks();
    EXPECT_EQ(tracks->liveCount, 0);
}

TEST_F(TrackManagerTest, ARibbonWithTheSameTagsEndedAtMostTwoFramesAgoIsRevived) {
    const int32_t a = tracks->CreateTrack(2, kTwo, Style(25), 4, 9);
    ASSERT_GE(a, 0);
    const float far[2][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}};
    tracks->AddPoints(a, 2, kTwo);
    tracks->AddPoints(a, 2, far);
    tracks->EndTrack(a);
    tracks->PostUpdate();
    tracks->PostUpdate();
    EXPECT_EQ(tracks->TrackAt(a)->endingAge, 2.0f);
    EXPECT_EQ(tracks->CreateTrack(2, kTwo, Style(25), 4, 9), a);
    EXPECT_EQ(tracks->TrackAt(a)->flags & (kTrackEnding | kTrackFrozen), kTrackFrozen);
    EXPECT_EQ(tracks->TrackAt(a)->endingAge, 0.0f);
    EXPECT_NE(tracks->CreateTrack(2, kTwo, Style(25), 4, 8), a) << "other tags";
    tracks->EndTrack(a);
    for (int i = 0; i < 3; ++i) tracks->PostUpdate();
    EXPECT_NE(tracks->CreateTrack(2, kTwo, Style(25), 4, 9), a) << "ended three frames ago";
    EXPECT_NE(tracks->CreateTrack(2, kTwo, Style(25), 0, 9), a) << "tag 1 of 0 never revives";
}

TEST_F(TrackManagerTest, StylesAreFoundByNameInTheirParityAndUnknownNamesGiveWhiteRibbons) {
    track_style even, odd;
    even.fadeStep = 11;
    odd.fadeStep = 22;
    const int32_t before = tracks->CreateTrackByName(2, kTwo, zelk_test::track_style_key("slash").data(), 0, 0, 1);
    EXPECT_EQ(before, -1) << "no parameter file yet";
    LoadStyles({even, odd}, {{"slash", true, 0, {}}, {"slash", true, 1, {}}, {"longername12x", true, 1, {}}});
    EXPECT_EQ(tracks->FindParam(zelk_test::track_style_key("slash").data(), 1).fadeStep, 11);
    EXPECT_EQ(tracks->FindParam(zelk_test::track_style_key("Slash").data(), 0).fadeStep, 22);
    EXPECT_EQ(tracks->FindParam(zelk_test::track_style_key("longername12").data(), 1).fadeStep, 22)
        << "only the entry's 12 name bytes count";
    const TrackParam missing = tracks->FindParam(zelk_test::track_style_key("nothing").data(), 1);
    EXPECT_EQ(missing.fadeStep, 25);
    EXPECT_EQ(missing.colourA[0] & missing.colourA[3] & missing.colourB[0], 0xFF);
    const int32_t slot = tracks->CreateTrackByName(2, kTwo, zelk_test::track_style_key("slash").data(), 40, 5, 1);
    ASSERT_EQ(slot, 1) << "the refused creation had moved the hint on";
    EXPECT_EQ(tracks->TrackAt(slot)->tag1, 40);
    EXPECT_EQ(tracks->TrackAt(slot)->tag2, 5);
    EXPECT_EQ(tracks->TrackAt(slot)->setup.textureSet, 1) << "slots of 32 and above use the first set";
    const int32_t object = tracks->CreateTrackForObject(2, kTwo, zelk_test::track_style_key("slash").data(), 7);
    ASSERT_GE(object, 0);
    EXPECT_NE(tracks->TrackAt(object)->flags & kTrackAlwaysPush, 0u);
    EXPECT_EQ(tracks->TrackAt(object)->setup.fadeStep, 22);
    EXPECT_EQ(tracks->TrackAt(object)->setup.textureSet, 0) << "no such fighter: the second set";
}

TEST_F(TrackManagerTest, ANinthColumnOfARowReleasesTheLeastRecentlyUsed) {
    for (uint8_t c = 1; c <= 8; ++c) tracks->TouchTextures(0, c);
    tracks->TouchTextures(0, 1);  // 1 becomes the newest
    tracks->TouchTextures(0, 9);  // 2 goes
    const uint8_t expected[8] = {3, 4, 5, 6, 7, 8, 1, 9};
    EXPECT_EQ(std::memcmp(tracks->textureLists[0], expected, 8), 0);
    EXPECT_EQ(tracks->textureLists[1][0], kTrackNoColumn);
}

TEST_F(TrackManagerTest, SmallMovesUpdateTheNewestCrossSectionAndTheCapacityFollowsTheFade) {
    struct Case {
        uint8_t fadeStep;
        uint8_t alpha;
        uint32_t control;
        uint32_t output;
    };
    const Case cases[] = {{25, 255, 10, 105}, {0, 255, 2, 21}, {100, 255, 4, 35}, {200, 100, 2, 21}};
    for (const Case& c : cases) {
        CTrack t(2, kTwo, MakeTrackSetup(Style(c.fadeStep, c.alpha), 2, true));
        EXPECT_EQ(t.controlCapacity, c.control) << int(c.fadeStep);
        EXPECT_EQ(t.outputCapacity, c.output) << int(c.fadeStep);
    }
    CTrack t(2, kTwo, MakeTrackSetup(Style(25), 2, true));
    t.AddPoints(kTwo);
    const float near[2][4] = {{0.2f, 0, 0, 1}, {0.2f, 1, 0, 1}};
    t.AddPoints(near);
    EXPECT_EQ(t.control.count, 1u) << "within 0.25: the newest entry moves";
    EXPECT_EQ(t.control.Entry(0)[0].position[0], 0.2f);
    t.Update();
    EXPECT_EQ(t.output.count, 0u) << "one control entry builds nothing";
    const float far[2][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}};
    t.AddPoints(far);
    EXPECT_EQ(t.control.count, 2u);
    EXPECT_EQ(t.curveCount, 8u);
    t.Update();
    EXPECT_EQ(t.output.count, 8u);
    EXPECT_NEAR(t.output.Entry(0)[0].position[0], 1.0f, 0.2f) << "entry 0 is the newest end";
    EXPECT_NEAR(t.output.Entry(7)[0].position[0], 0.2f, 0.2f);
    EXPECT_EQ(t.output.Entry(0)[0].colour >> 24, 255u);
    EXPECT_NEAR(float(t.output.Entry(7)[0].colour >> 24), 230.0f, 1.0f) << "the fade step per control step";
    EXPECT_FALSE(t.AcceptPoints(3, far)) << "another point count";
}

TEST_F(TrackManagerTest, ALongRibbonRewritesItsCurveFromTheRestartIndexAsAShortOneWritesItWhole) {
    // Fade step 25 gives a long ribbon (control capacity 10), 40 a short one (8) that rewrites its whole
    // curve on every sample; fed the same curved path they must hold the same curve.
    const int32_t longSlot = tracks->CreateTrack(2, kTwo, Style(25), 0, 0);
    const int32_t shortSlot = tracks->CreateTrack(2, kTwo, Style(40), 0, 0);
    ASSERT_GE(longSlot, 0);
    ASSERT_GE(shortSlot, 0);
    ASSERT_EQ(tracks->TrackAt(longSlot)->controlCapacity, 10u);
    ASSERT_EQ(tracks->TrackAt(shortSlot)->controlCapacity, 8u);
    for (int k = 0; k < 8; ++k) {
        const float x = float(k), z = float(k * k) * 0.25f;
        const float sample[2][4] = {{x, 0, z, 1}, {x, 1, z, 1}};
        for (int32_t slot : {longSlot, shortSlot}) tracks->AddPoints(slot, 2, sample);
        const CTrack* a = tracks->TrackAt(longSlot);
        const CTrack* b = tracks->TrackAt(shortSlot);
        ASSERT_EQ(a->output.count, b->output.count) << "sample " << k;
        for (uint32_t e = 0; e < a->output.count; ++e)
            for (uint32_t j = 0; j < 2; ++j)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(a->output.Entry(e)[j].position[c], b->output.Entry(e)[j].position[c], 1e-4f)
                        << "sample " << k << ", entry " << e << ", point " << j;
    }
    // The oldest entry holds the curve's first value, the oldest sample (the spline is clamped there).
    const CTrack* a = tracks->TrackAt(longSlot);
    EXPECT_NEAR(a->output.Entry(a->output.count - 1)[0].position[0], 0.0f, 1e-4f);
}

TEST_F(TrackManagerTest, AnEndedRibbonFadesByItsStepAndAnAccumulatorOf255ClearsItAtOnce) {
    struct Case {
        uint8_t fadeStep;
        float scroll;
        uint8_t mode;
        int32_t minFrames, maxFrames;
    };
    // Frames until the manager frees the ended ribbon.
    const Case cases[] = {
        {255, 0.0f, 0, 1, 1},    // 255 at the first rebuild: cleared and freed at once
        {128, 0.0f, 0, 2, 2},    // 128, then 256
        {0, 0.0f, 0, 250, 260},  // nothing fades it: ended after a bounded time
        {25, 1.5f, 0, 2, 2},     // scrolled to 3 first
        {25, 0.25f, 2, 4, 4},    // mode 2: gone once the scroll reaches 1
        {25, 0.0f, 2, 250, 260}, // mode 2 without a scroll
    };
    for (const Case& c : cases) {
        TrackParam p = Style(c.fadeStep);
        p.scrollAlong = c.scroll;
        p.mode = c.mode;
        const int32_t slot = tracks->CreateTrack(2, kTwo, p, 0, 0);
        ASSERT_GE(slot, 0);
        const float far[2][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}};
        tracks->AddPoints(slot, 2, kTwo);
        tracks->AddPoints(slot, 2, far);
        ASSERT_GT(tracks->TrackAt(slot)->output.count, 0u);
        tracks->EndTrack(slot);
        const int32_t frames = FramesUntilFree(slot, 400);
        EXPECT_GE(frames, c.minFrames) << int(c.fadeStep) << " mode " << int(c.mode);
        EXPECT_LE(frames, c.maxFrames) << int(c.fadeStep) << " mode " << int(c.mode);
    }
    // A wrong point count ends the ribbon at once.
    const int32_t slot = tracks->CreateTrack(2, kTwo, Style(25), 0, 0);
    const float three[3][4] = {};
    tracks->AddPoints(slot, 3, three);
    EXPECT_TRUE(tracks->IsTrackFree(slot));
}

TEST_F(TrackManagerTest, ARibbonDrawsOneStripPerVisibleSegmentInItsPassOnly) {
    zelk_test::ScopedGraphics graphics;
    const std::string dds = zelk_test::small_dds(4);
    GetEffectFileManager()->StoreData(0, 3, dds.data(), uint32_t(dds.size()), "data/effect/track/tex/trc03.dds", false);
    ASSERT_NE(GetEffectFileManager()->GetResourceId(0, 3), -1);
    TrackParam p = Style(25);
    p.columnA = 3;
    const float three[3][4] = {{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 2, 0, 1}};
    const float moved[3][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {1, 2, 0, 1}};
    struct Case {
        uint8_t alphaA, alphaB;  // the middle point takes B + (A - B) / 2
        uint8_t mode;
        uint32_t style;
        int32_t pass;
        int32_t strips;
    };
    const Case cases[] = {
        {255, 255, 0, 0, 18, 2},
        {1, 0, 2, 0, 18, 1},  // alpha 0 at points 1 and 2 hides the second strip (mode 2 keeps the alpha)
        {255, 255, 0, 0, 13, 0},
        {255, 255, 0, kTrackStyleScaled, 13, 2},
        {255, 255, 0, kTrackStyleScaled, 18, 0},
    };
    for (const Case& c : cases) {
        tracks->KillAllTracks();
        p.colourA[0] = c.alphaA;
        p.colourB[0] = c.alphaB;
        p.mode = c.mode;
        p.flags = c.style;
        const int32_t slot = tracks->CreateTrack(3, three, p, 0, 0);
        ASSERT_GE(slot, 0);
        tracks->AddPoints(slot, 3, three);
        tracks->AddPoints(slot, 3, moved);
        const uint32_t entries = tracks->TrackAt(slot)->output.count;
        ASSERT_GT(entries, 0u);
        zelk_test::recording_context recording;
        SceneCameras.currentPass = c.pass;
        tracks->Draw();
        int32_t strips = 0;
        for (const vqd::cpacket* packet : recording.packets()) {
            if (vqd::gs_packet_kind_of(packet) != vqd::kPacketDrawIndexedUp) continue;
            const auto* d = reinterpret_cast<const vqd::cpacket_draw_indexed_up*>(packet);
            EXPECT_EQ(d->vertex_count, entries * 3);
            EXPECT_EQ(d->index_count, entries * 2);
            EXPECT_EQ(d->base.vertex_stride, kTrackVertexBytes);
            ++strips;
        }
        EXPECT_EQ(strips, c.strips) << int(c.alphaA) << " pass " << c.pass;
    }
    SceneCameras.currentPass = 0;
    tracks->KillAllTracks();
    GetEffectFileManager()->Release(0, 3);
}

// Ribbon textures may be shared with effects that leave them wrapping (the slash trail leaves wrap in u): the
// slot a ribbon samples takes the clamped word, whatever address word the texture had before the draw.
TEST_F(TrackManagerTest, ARibbonSamplesItsTexturesClampedWhateverAddressTheyHadBefore) {
    zelk_test::ScopedGraphics graphics;
    CEffectFileManager* files = GetEffectFileManager();
    const std::string dds = zelk_test::small_dds(4);
    const int32_t rows[] = {0, 1, 4, 5};  // main and rim textures, their distortion textures
    for (int32_t row : rows) {
        const std::string name = "data/effect/track/tex/trc0" + std::to_string(row) + ".dds";
        files->StoreData(row, 3, dds.data(), uint32_t(dds.size()), name.c_str(), false);
        ASSERT_NE(files->GetResourceId(row, 3), -1) << row;
    }
    // The word each texture has once clamped in u, v and w.
    uint16_t clamped[6] = {};
    for (int32_t row : rows) {
        vqd::gs_set_texture_address(files->GetResourceId(row, 3), 0, 0, 0);
        clamped[row] = vqd::gs_texture_sampler_word(files->GetResourceId(row, 3));
    }
    TrackParam p = Style(25);
    p.columnA = p.columnB = 3;
    const float moved[2][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}};
    struct Case {
        const char* name;
        uint32_t style;
        int32_t pass;
        uint32_t slot;
        int32_t row;  // the texture the slot holds after the draw
    };
    const Case cases[] = {
        {"strip", 0, 18, 0, 0},
        {"distortion", kTrackStyleRefraction, 19, 1, 4},
        {"rim", kTrackStyleRim, 18, 0, 1},
        {"rim distortion", kTrackStyleRim | kTrackStyleRefraction, 19, 1, 5},
    };
    for (const Case& c : cases) {
        tracks->KillAllTracks();
        p.flags = c.style;
        const int32_t slot = tracks->CreateTrack(2, kTwo, p, 0, 0);
        ASSERT_GE(slot, 0) << c.name;
        tracks->AddPoints(slot, 2, kTwo);
        tracks->AddPoints(slot, 2, moved);
        zelk_test::recording_context recording;
        vqd::render_context* context = vqd::gs_current_render_context();
        ASSERT_NE(context, nullptr);
        for (int32_t row : rows) vqd::gs_set_texture_address(files->GetResourceId(row, 3), 1, 1, 1);
        const uint16_t wrapping = vqd::gs_texture_sampler_word(files->GetResourceId(c.row, 3));
        ASSERT_NE(wrapping, clamped[c.row]);
        for (uint32_t unit = 0; unit < 2; ++unit) vqd::gs_set_texture_unit(unit, -1);
        SceneCameras.currentPass = c.pass;
        tracks->Draw();
        EXPECT_EQ(context->ps_textures[c.slot], uint32_t(files->GetResourceId(c.row, 3))) << c.name;
        EXPECT_EQ(context->ps_sampler_words[c.slot], clamped[c.row]) << c.name;
        // Drawn again with the texture still in its slot, after another draw left it wrapping.
        vqd::gs_set_texture_address(files->GetResourceId(c.row, 3), 1, 1, 1);
        tracks->Draw();
        EXPECT_EQ(context->ps_sampler_words[c.slot], clamped[c.row]) << c.name << ", still bound";
    }
    SceneCameras.currentPass = 0;
    tracks->KillAllTracks();
    for (int32_t row : rows) files->Release(row, 3);
}

TEST(TrackCurves, BothSplinesRunFromTheOldestToTheNewestControlEntryAndKeepALineStraight) {
    for (uint32_t style : {0u, kTrackStyleNaturalSpline}) {
        TrackParam p;
        p.flags = style;
        const float first[2][4] = {{0, 0, 0, 1}, {0, 1, 0, 1}};
        CTrack t(2, first, MakeTrackSetup(p, 2, true));
        for (int k = 0; k < 4; ++k) {
            const float at[2][4] = {{float(k), 0, 0, 1}, {float(k), 1, 0, 1}};
            t.AddPoints(at);
        }
        t.Update();
        ASSERT_EQ(t.curveCount, 22u) << style;
        ASSERT_EQ(t.output.count, 22u) << style;
        EXPECT_NEAR(t.output.Entry(0)[0].position[0], 3.0f, 1e-4f) << style << ": entry 0 the newest";
        EXPECT_NEAR(t.output.Entry(21)[0].position[0], 0.0f, 1e-4f) << style;
        float previous = 4.0f;
        for (uint32_t e = 0; e < t.output.count; ++e) {
            const float* q = t.output.Entry(e)[0].position;
            EXPECT_NEAR(q[1], 0.0f, 1e-4f) << style << " entry " << e;
            EXPECT_LE(q[0], previous + 1e-4f) << style << " entry " << e;
            previous = q[0];
        }
    }
}

TEST(TrackIndexLists, EachListTakesTwoNeighbouringColumnsOfEveryRow) {
    EXPECT_EQ(TrackIndexList(0)[209], 209);
    const uint16_t three[6] = {1, 2, 4, 5, 7, 8};
    EXPECT_EQ(std::memcmp(TrackIndexList(2), three, sizeof three), 0);
    const uint16_t four[6] = {2, 3, 6, 7, 10, 11};
    EXPECT_EQ(std::memcmp(TrackIndexList(5), four, sizeof four), 0);
    EXPECT_EQ(TrackIndexList(6), nullptr);
}

}  // namespace track_manager_test
}  // namespace
