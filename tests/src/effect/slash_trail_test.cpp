// Slash trails: the tagged table and the kinds it names, the combo counter and the shapes it grows, the
// trail built from a maker's ribbon and burnt away from its back end, and the manager that turns a filed
// slash into a drawn strip and goes when nothing is left.
#include "src/effect/slash_trail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/library_context.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/render_target/render_target.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"
#include "tests/support/tag_table_writer.h"

namespace {
namespace slash_trail_test {

using zelk_test::tag_column;

// One view is used throughout: first on a sound image, where lookups, out-of-range reads and
// wrong-typed reads are checked, then on damaged copies. A failed lookup gives -1 and a refused
// read gives 0 or an empty string, so callers always get a usable value back.
TEST(TagTableView, ReadsTaggedCellsAndRefusesImagesThatDoNotAddUp) {
    // The third CATE cell is a lone \x01 byte, which ReadString is expected to hand back as an
    // empty string. LIFE is a number column, so it fills the float list and leaves the string list
    // empty.
    const std::vector<tag_column> columns = {{"CATE", true, {}, {"A", "B", "\x01"}}, {"LIFE", false, {1, 2, 3}, {}}};
    const std::vector<uint8_t> image = zelk_test::tag_table_image(columns);
    TagTable t;
    ASSERT_TRUE(t.MakeView(image.data(), image.size()));
    EXPECT_EQ(t.FindColumn(TagWord("LIFE")), 1);
    EXPECT_EQ(t.FindColumn(TagWord("NONE")), -1);
    EXPECT_EQ(t.FindRow(0, "B"), 1);
    EXPECT_EQ(t.FindRow(0, "C"), -1);
    EXPECT_STREQ(t.ReadString(0, 2), "") << "the empty cell";
    EXPECT_EQ(t.ReadFloat(1, 2), 3.0f);
    EXPECT_EQ(t.ReadFloat(1, 3), 0.0f) << "past the rows";
    EXPECT_STREQ(t.ReadString(1, 0), "") << "not a string column";

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> unterminated = image;
    unterminated.pop_back();  // the last string loses its zero
    std::vector<uint8_t> outside = image;
    // Ten past the image's size lies outside the buffer, so a view that accepted this string
    // offset would read beyond the bytes it was given.
    const uint32_t far = uint32_t(image.size()) + 10;
    std::memcpy(outside.data() + 20 + 16, &far, 4);  // row 0, column 0
    // The two extra arguments of tag_table_image shift the column and row counts the header
    // claims: with two columns, -2 leaves none, while 9 or 40 claims more than the image holds.
    // The last case cuts the image after 12 bytes.
    const Case cases[] = {
        {"rows lie", zelk_test::tag_table_image(columns, 0, 40)},
        {"columns lie", zelk_test::tag_table_image(columns, 9, 0)},
        {"no columns", zelk_test::tag_table_image(columns, -2, 0)},
        {"unterminated string", unterminated},
        {"string outside", outside},
        {"header only", std::vector<uint8_t>(image.begin(), image.begin() + 12)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(t.MakeView(c.bytes.data(), c.bytes.size())) << c.name;
        // The view still held the good table when the first case ran, so finding no CATE proves
        // that a refused image also drops the previous view rather than leaving it readable.
        EXPECT_EQ(t.FindColumn(TagWord("CATE")), -1) << c.name;
    }
}

// Each test gets its own action manager, installed as the global one because the combo code reads
// its frame counter from there, and a freshly created parameter table. Teardown runs in a fixed
// order: effects first, then the table, and the saved global pointer last.
class SlashTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        g_pActionManager = &actions;
        ASSERT_TRUE(EffectSlashParamTable::Create());
    }
    void TearDown() override {
        actions.DestroyAll();  // the effect update manager takes the slash manager with it
        EffectSlashParamTable::Destroy();
        g_pActionManager = previous;
    }
    CActionManager actions;
    CActionManager* previous = nullptr;
};

TEST_F(SlashTest, TheBuiltInTableNamesTenKindsByLetter) {
    const EffectSlashParamTable* t = g_pEffectSlashParamTable;
    ASSERT_NE(t, nullptr);
    size_t size = 0;
    EffectSlashTableImage(&size);
    EXPECT_GT(size, 836u) << "836 bytes and the strings";
    // A kind is the letter's place in the alphabet counted from 1, so A is 1, K is 11 and U is 21.
    for (char letter : std::string("ABDEGHIKQU")) EXPECT_TRUE(t->HasKind(letter - 'A' + 1)) << letter;
    // These are kinds without a row: 0 and -1 lie below the letters, 3, 6 and 26 are C, F and Z,
    // and 27 and 200 lie beyond Z.
    for (int32_t kind : {0, 3, 6, 26, 27, 200, -1}) EXPECT_FALSE(t->HasKind(kind)) << kind;
    const EffectSlashShape g = t->ReadShape(t->RowOfKind('G' - 'A' + 1));
    EXPECT_FLOAT_EQ(g.DURA, 1.2f);
    EXPECT_FLOAT_EQ(g.WIDT, 0.32f);
    EXPECT_FLOAT_EQ(g.LMAX, 9.0f);
    const EffectSlashValues e = t->ReadSlashValues(t->RowOfKind('E' - 'A' + 1));
    EXPECT_EQ(e.LIFE, 9.0f);
    EXPECT_EQ(e.FADE, 16.0f);
    EXPECT_EQ(e.tex0, -1) << "no texture registered under the name";
    // Row -1 stands for a kind without a row. Reading it is allowed and gives default values, so
    // callers need not test the row first.
    const EffectSlashValues none = t->ReadSlashValues(-1);
    EXPECT_EQ(none.LIFE, 10.0f);
    EXPECT_EQ(none.TSPD, 6.0f);
    EXPECT_EQ(t->ReadShape(-1).ACOF, 0.6f);
}

// The gap is measured from the previous slash and 60 frames still counts: 160 - 100 and 220 - 160
// are both 60 and give 1 and 2, while 281 - 220 is 61 and starts again at 0. Frame 300 gives 1
// only because the slash at 281 was remembered even though it broke the combo; measured from 220
// the gap would be 80.
TEST_F(SlashTest, SlashesSixtyFramesApartAreACombo) {
    EffectSlashCombo combo;
    actions.m_frameCounter = 100;
    combo.lastFrame = 100;
    const uint32_t frames[] = {160, 220, 281, 300};
    const uint32_t counts[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i) {
        actions.m_frameCounter = frames[i];
        EXPECT_EQ(EffectSlashCountCombo(combo), counts[i]) << frames[i];
    }
    // The frame counter still stands at 300, a gap of 0, so this call would raise the count. At
    // the largest 32-bit value it must hold, since adding one would wrap a long combo back to 0.
    combo.count = 0xFFFFFFFFu;
    EXPECT_EQ(EffectSlashCountCombo(combo), 0xFFFFFFFFu) << "it stops at the top";
}

// Growth is linear up to a combo of 24 and then stops: the duration gains combo/48 of itself and
// both length limits gain combo/24. For A at 12 that is 1 x 1.25, 2 x 1.5 and 3 x 1.5; at 25 and
// at 90 the factors stay at 1.5 and 2.
TEST_F(SlashTest, LongCombosGrowTheLengthLimitsAndTheDuration) {
    struct Case {
        char letter;
        uint32_t combo;
        float dura, lmin, lmax;
    };
    // B's limits are divided by this longer duration before they grow. At combo 1 the duration is
    // 1.2 x 49/48 = 1.225, and the limits come to about 2.431 and 4.340.
    const float b = 1.2f;  // B: DURA 1 + CDUR 0.2 for one step
    const Case cases[] = {
        {'A', 0, 1.0f, 2.0f, 3.0f},
        {'A', 12, 1.25f, 3.0f, 4.5f},
        {'A', 25, 1.5f, 4.0f, 6.0f},
        {'A', 90, 1.5f, 4.0f, 6.0f},
        {'B', 1, b * (1.0f + 1.0f / 48.0f), 2.8f / b * (1.0f + 1.0f / 24.0f), 5.0f / b * (1.0f + 1.0f / 24.0f)},
        {'C', 0, 1.0f, 0.0f, 0.0f},  // no row: the defaults
    };
    for (const Case& c : cases) {
        const EffectSlashShape s = EffectSlashFillShape(c.letter - 'A' + 1, c.combo);
        EXPECT_NEAR(s.DURA, c.dura, 1e-5f) << c.letter << c.combo;
        EXPECT_NEAR(s.LMIN, c.lmin, 1e-5f) << c.letter << c.combo;
        EXPECT_NEAR(s.LMAX, c.lmax, 1e-5f) << c.letter << c.combo;
    }
}

// A ribbon of given sample parameters along x, inner at y = 0 and outer at y = 1.
class FixedMaker : public EffectSlashLocasMakerBase {
public:
    // Positions come from the index and not from the parameter, so neighbours are one unit apart
    // in x even when the parameters are uneven. Fields not set here stay zero, and both edges get
    // w = 1 as points.
    explicit FixedMaker(std::vector<float> parameters) {
        for (size_t i = 0; i < parameters.size(); ++i) {
            EffectSlashSample s{};
            s.parameter = parameters[i];
            s.inner[0] = s.outer[0] = float(i);
            s.outer[1] = 1.0f;
            s.inner[3] = s.outer[3] = 1.0f;
            samples.push_back(s);
        }
    }
    uint32_t GetCount() const override { return uint32_t(samples.size()); }
    // The pointer leads into the maker's own vector, so it is good only while the maker lives and
    // its samples are unchanged. An index past the end gives null.
    const EffectSlashSample* GetSample(uint32_t i) const override { return i < samples.size() ? &samples[i] : nullptr; }
    std::vector<EffectSlashSample> samples;
};

// With LIFE 2, LRAT 4 and parameters 0, 0.25 and 0.5, the samples start with lives 4, 3 and 2.
// Since the later parameters have the shorter lives, the trail shortens from the back and its
// count can simply drop.
TEST_F(SlashTest, ATrailTapersAtBothEndsAndBurnsAwayFromItsLastSample) {
    EffectSlashValues v;
    v.LIFE = 2.0f;
    v.LRAT = 4.0f;
    v.FADE = 2.0f;
    v.TSPD = 60.0f;
    const FixedMaker maker({0.0f, 0.25f, 0.5f});
    {
        // These two refused trails live in an inner scope so that they are destroyed before the
        // list of trails is checked for the real one.
        EffectSlashTrail none;
        EXPECT_FALSE(none.Build(maker, v, -1)) << "no texture";
        EffectSlashTrail one;
        EXPECT_FALSE(one.Build(FixedMaker({0.0f}), v, 5)) << "one sample";
    }
    auto* trail = new EffectSlashTrail();
    ASSERT_TRUE(trail->Build(maker, v, 5));
    ASSERT_EQ(trail->count, 3u);
    EXPECT_EQ(trail->samples[0].u, 1.0f);
    EXPECT_EQ(trail->samples[2].u, 0.0f);
    EXPECT_FLOAT_EQ(trail->samples[0].life, 4.0f) << "LIFE + LRAT x (last parameter - this one)";
    EXPECT_FLOAT_EQ(trail->samples[2].life, 2.0f);
    EXPECT_NEAR(trail->samples[0].outer[1], 0.0f, 1e-5f) << "no width at the front end";
    EXPECT_NEAR(trail->samples[1].outer[1], 1.0f, 1e-5f) << "full width in the middle";
    EXPECT_NEAR(trail->samples[2].outer[1], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(trail->samples[0].innerTangent[0], -3.0f);
    EXPECT_FLOAT_EQ(trail->scrollSpeed, 1.0f);
    EXPECT_EQ(EffectSlashTrails().next_owner(), trail);

    // Each update of 1 takes 1 from every life, and a sample goes once its life falls below 0.
    // Lives 2, 3 and 4 therefore end on the third, fourth and fifth updates, and Update returns
    // false only on the fifth, when no sample is left.
    EXPECT_TRUE(trail->Update(1.0f));
    EXPECT_FLOAT_EQ(trail->samples[2].life, 1.0f);
    EXPECT_TRUE(trail->Update(1.0f));
    EXPECT_EQ(trail->samples[2].life, 0.0f);
    EXPECT_EQ(trail->count, 3u) << "a life of 0 still counts";
    EXPECT_TRUE(trail->Update(1.0f));
    EXPECT_EQ(trail->count, 2u) << "the last sample died";
    EXPECT_NEAR(trail->samples[1].inner[1], trail->samples[1].outer[1], 1e-5f) << "collapsed to its centre";
    EXPECT_TRUE(trail->Update(1.0f));
    EXPECT_FALSE(trail->Update(1.0f));
    EXPECT_EQ(trail->count, 0u);
    // Deleting the trail also takes it out of the shared list, which must be empty again for the
    // tests that follow.
    delete trail;
    EXPECT_TRUE(EffectSlashTrails().empty());
}

TEST_F(SlashTest, AFiledSlashMakesTheManagerAndIsDrawnAsOneStripUntilItHasBurntAway) {
    zelk_test::ScopedGraphics graphics;
    CreateEffectFileManager();
    const std::string dds = zelk_test::small_dds(2);
    // The name matters as much as the data: the parameter table finds its texture by the
    // registered name, and a trail without a texture is not built.
    GetEffectFileManager()->StoreData(0, 0, dds.data(), uint32_t(dds.size()), "data/effect/track/tex/trc00.dds", false);
    ASSERT_NE(GetEffectFileManager()->GetResourceId(0, 0), -1);

    // A swing about the vertical axis: the tip at radius 1, a tenth of a turn per sample.
    EffectSlashTracker tracker;
    for (int k = 0; k < 4; ++k) {
        const float a = 0.3f * float(k);
        // The rows are the axes and the last row the position, read with row vectors. The tip (0,
        // 0, 1, 1) lands at (sin a, 1, cos a), so it circles the vertical axis at height 1.
        const float m[4][4] = {{std::cos(a), 0, -std::sin(a), 0}, {0, 1, 0, 0}, {std::sin(a), 0, std::cos(a), 0}, {0, 1, 0, 1}};
        tracker.right.Push(m, float(k));
    }
    EXPECT_EQ(EffectSlashMngr::GetInstance(), nullptr);
    EffectSlashCombo combo;
    const float tip[4] = {0, 0, 1, 1};
    const float anchor[4] = {0, 1, 0, 1};
    EffectList<EffectSlashGenerator> mine;
    // A true result does not mean that a slash was filed: a kind without a row also returns true,
    // and only the missing manager shows that nothing happened.
    EXPECT_TRUE(EffectSlashFile(tracker, combo, 3, 1, tip, 1, anchor, &mine)) << "C has no row: nothing filed";
    EXPECT_EQ(EffectSlashMngr::GetInstance(), nullptr);
    ASSERT_TRUE(EffectSlashFile(tracker, combo, 1, 1, tip, 1, anchor, &mine)) << "hand 1 swings on the right track";
    EffectSlashMngr* manager = EffectSlashMngr::GetInstance();
    ASSERT_NE(manager, nullptr) << "made by the first request";
    EXPECT_FALSE(mine.empty());
    manager->Setup();
    // IsActive is the per-frame step and not a plain query: this first call runs the filed
    // generator, which builds the trail and then leaves the caller's list.
    EXPECT_EQ(manager->IsActive(), 1);
    EXPECT_TRUE(mine.empty()) << "the generator ran and went";
    EffectSlashTrail* trail = EffectSlashTrails().next_owner();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->texture, GetEffectFileManager()->GetResourceId(0, 0)) << "TEX0 falls back to row 0";
    const uint32_t samples = trail->count;
    EXPECT_EQ(samples, kSlashMakerSamples);

    {
        zelk_test::recording_context recording;
        manager->RunPass(kSlashDrawGroup);
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_EQ(draws.size(), 1u);
        // Each sample gives two vertices, one for the inner edge and one for the outer, and the
        // whole ribbon goes out as a single strip.
        EXPECT_EQ(draws[0].count, 2 * samples);
        EXPECT_EQ(draws[0].stride, kSlashVertexBytes);
    }
    // Counting starts at 1 because the earlier IsActive call was already a frame. The bound of
    // 1000 turns a trail that never burns away into a failed test instead of a hang.
    int32_t frames = 1;
    while (manager->IsActive() != 0 && frames < 1000) ++frames;
    EXPECT_LT(frames, 1000) << "without trackers the manager finishes once the trail has gone";
    EXPECT_TRUE(EffectSlashTrails().empty());
    delete manager;
    EXPECT_EQ(EffectSlashMngr::GetInstance(), nullptr);
    DestroyEffectFileManager();
}

// The slashes the filing test swings: four samples about the vertical axis, the tip at radius 1.
void SwingTrack(EffectSlashTracker& tracker) {
    for (int k = 0; k < 4; ++k) {
        const float a = 0.3f * float(k);
        const float m[4][4] = {{std::cos(a), 0, -std::sin(a), 0}, {0, 1, 0, 0}, {std::sin(a), 0, std::cos(a), 0}, {0, 1, 0, 1}};
        // Only the right track is filled, so a slash filed on this tracker must use the hand that
        // reads that track.
        tracker.right.Push(m, float(k));
    }
}

// A trail's texture is clamped across the blade while it is sampled and wraps there again afterwards; along
// the blade, where it scrolls, it keeps the texture's own mode. The scene copy is sampled filtered.
TEST_F(SlashTest, ATrailIsSampledClampedAcrossTheBladeOnlyAndTheSceneCopyFiltered) {
    zelk_test::ScopedGraphics graphics;
    CreateEffectFileManager();
    const std::string dds = zelk_test::small_dds(2);
    GetEffectFileManager()->StoreData(0, 0, dds.data(), uint32_t(dds.size()), "data/effect/track/tex/trc00.dds", false);
    const int32_t texture = GetEffectFileManager()->GetResourceId(0, 0);
    ASSERT_NE(texture, -1);
    // u, v and w wrapping to begin with, as the texture's file may ask.
    vqd::gs_set_texture_address(texture, 1, 1, 1);
    const uint16_t wrapping = vqd::gs_texture_sampler_word(texture);
    // Clamping is switched on for a moment just to read its sampler word. The expected word takes
    // its u bits from there and everything else from the wrapping word, so a draw that also
    // clamped v or w would fail the comparison.
    vqd::gs_set_texture_address(texture, 0, 0, 0);
    const uint16_t uBits = 0x38u;  // bits 3-5 of a sampler word carry the u mode
    const uint16_t clampedInU = uint16_t((wrapping & ~uBits) | (vqd::gs_texture_sampler_word(texture) & uBits));
    vqd::gs_set_texture_address(texture, 1, 1, 1);
    RenderTargetCreate();
    ASSERT_TRUE(CRenderTarget::Exists());
    const int32_t sceneCopy = CRenderTarget::GetTextureId(11);
    ASSERT_GE(sceneCopy, 0);
    // The filter starts at 0 so that the filter bits seen after the pass can only have been set by
    // the pass itself.
    vqd::gs_set_texture_filter(sceneCopy, 0);

    EffectSlashTracker tracker;
    SwingTrack(tracker);
    EffectSlashCombo combo;
    const float tip[4] = {0, 0, 1, 1};
    const float anchor[4] = {0, 1, 0, 1};
    // The caller's list is optional; with a null one the manager still runs the slash.
    ASSERT_TRUE(EffectSlashFile(tracker, combo, 1, 1, tip, 1, anchor, nullptr));
    EffectSlashMngr* manager = EffectSlashMngr::GetInstance();
    ASSERT_NE(manager, nullptr);
    manager->Setup();
    manager->IsActive();
    ASSERT_NE(EffectSlashTrails().next_owner(), nullptr);
    // The second frame shows that clamping is applied anew on each draw, after the first has put
    // the texture's wrapping back. Unbinding both units and resetting the scene copy's filter keep
    // one frame's state from satisfying the next frame's checks.
    for (int frame = 0; frame < 2; ++frame) {
        zelk_test::recording_context recording;
        vqd::gs_set_texture_unit(0, -1);
        manager->RunPass(kSlashDrawGroup);
        ASSERT_EQ(recording.draws().size(), 1u);
        const vqd::render_context* context = vqd::gs_current_render_context();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->ps_textures[0], uint32_t(texture));
        EXPECT_EQ(context->ps_sampler_words[0], clampedInU) << "frame " << frame;
        // The context keeps the sampler word as it was at the bind, so it still shows clamping
        // while the texture's own word has already returned to wrapping.
        EXPECT_EQ(vqd::gs_texture_sampler_word(texture), wrapping) << "u wraps again after the bind, v and w kept";
        EXPECT_EQ(context->ps_textures[1], uint32_t(sceneCopy));
        EXPECT_EQ(context->ps_sampler_words[1] & 7u, 7u) << "filter kind 1 on the scene copy";
        vqd::gs_set_texture_filter(sceneCopy, 0);
        vqd::gs_set_texture_unit(1, -1);
    }
    while (manager->IsActive() != 0) {}
    delete manager;
    RenderTargetDestroy();
    DestroyEffectFileManager();
}

// A trail is built under the effect category whatever category its filer had current: its samples come
// from the effect heap.
TEST_F(SlashTest, ATrailIsBuiltOnTheEffectHeap) {
    zelk_test::ScopedGraphics graphics;
    CreateEffectFileManager();
    const std::string dds = zelk_test::small_dds(2);
    GetEffectFileManager()->StoreData(0, 0, dds.data(), uint32_t(dds.size()), "data/effect/track/tex/trc00.dds", false);
    EffectSlashTracker tracker;
    SwingTrack(tracker);
    EffectSlashCombo combo;
    const float tip[4] = {0, 0, 1, 1};
    const float anchor[4] = {0, 1, 0, 1};
    // The slash is filed before the game heap below is set up, because the manager made here is
    // deleted only after that heap has been shut down.
    ASSERT_TRUE(EffectSlashFile(tracker, combo, 1, 1, tip, 1, anchor, nullptr));
    EffectSlashMngr* manager = EffectSlashMngr::GetInstance();
    ASSERT_NE(manager, nullptr);
    manager->Setup();

    vqd::g_heap_category_stack.top = 1;
    // The extra 0x40000 bytes leave room for the two sub-heaps of 0x10000 created next.
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x40000), 0u);
    for (int32_t c : {int32_t(vqd::eHEAP_CATEGORY_INSTANCE), int32_t(vqd::eHEAP_CATEGORY_EFFECT)})
        vqd::heap_create_sub_heap(c, 0, 0x10000, 64, 0);
    // The current category is deliberately not the effect one, so blocks found in the effect heap
    // prove that the build switched category by itself.
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    // A block belongs to a category when its address lies from the sub-heap's first block up to,
    // but not including, its end. A sub-heap that was never created has no first block and holds
    // nothing.
    auto in = [](const void* block, int32_t category) {
        const vqd::block_heap& h = vqd::g_game_heap.sub_heaps[category][0];
        const char* p = static_cast<const char*>(block);
        return h.first_block != nullptr && p >= reinterpret_cast<const char*>(h.first_block) && p < h.end;
    };
    // Plain `new` takes the game heap on its main thread only: this thread is the main one meanwhile (no test
    // output in between).
    vqd::library_context* context = vqd::g_library_context;
    const uint64_t savedMain = context->main_thread_id;
    context->main_thread_id = uint64_t(syscall(SYS_gettid));
    manager->IsActive();  // the filed slash becomes a trail
    EffectSlashTrail* trail = EffectSlashTrails().next_owner();
    // Results are kept in plain flags and checked after the heap has gone. A failing check here
    // would allocate its message from the game heap, and an early return would leave the heap and
    // the borrowed main thread id in place.
    const bool made = trail != nullptr && trail->samples != nullptr;
    const bool trailOnEffect = made && in(trail, vqd::eHEAP_CATEGORY_EFFECT);
    const bool samplesOnEffect = made && in(trail->samples, vqd::eHEAP_CATEGORY_EFFECT);
    const bool categoryBack = vqd::heap_current_category() == vqd::eHEAP_CATEGORY_INSTANCE;
    // The trail and its samples lie in the game heap, so they must be freed before heap_shutdown.
    // This also takes the trail off the list before the manager is deleted.
    delete trail;
    // The real main thread id goes back before the heap is torn down and before any test output,
    // so later allocations no longer take the game heap on this thread.
    context->main_thread_id = savedMain;
    while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    EXPECT_TRUE(made);
    EXPECT_TRUE(trailOnEffect);
    EXPECT_TRUE(samplesOnEffect);
    EXPECT_TRUE(categoryBack);
    delete manager;
    DestroyEffectFileManager();
}

}  // namespace slash_trail_test
}  // namespace
