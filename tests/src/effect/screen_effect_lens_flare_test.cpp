/*
 * Runs the lens flare screen effect through its manager and checks its file handling and the
 * packets it draws. The fixture puts its own action manager, camera, effect files and occlusion
 * query in place of the global ones and restores the old state afterwards. A test usually stores a
 * description, calls Show to request a flare and run one frame, then opens a recording context and
 * draws. The effect reads brightness from a query result the test sets, so no real GPU answer is
 * involved. Element quads are picked out of the recording by their vertex stride and compared with
 * the numbers in ThreeElements.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/geometry_packets.h"
#include "engine/gs/gs_facade.h"
#include "engine/gs/packet.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/effect/screen_effect_manager.h"
#include "src/mission/mission_flags.h"
#include "tests/support/lens_flare_writer.h"
#include "tests/support/recording_context.h"

namespace {

// Row of the flare descriptions in the effect file table, with the flare's number as the column.
// The element textures sit in the next constant's row, in columns 0 to 3.
constexpr int32_t kFlareRow = 17;
constexpr int32_t kFlareTextureRow = 13;

// The four element textures count as loaded on demand; the descriptions are stored for real.
class FlareFiles : public CEffectFileManager {
public:
    // A texture counts as loaded as soon as its entry exists, that is once the effect has asked
    // for it. Clearing texturesLoaded plays the part of textures still on their way; every other
    // row gets the real answer.
    bool IsLoaded(int32_t row, int32_t column) const override {
        if (row == kFlareTextureRow) return texturesLoaded && Exists(row, column);
        return CEffectFileManager::IsLoaded(row, column);
    }
    bool texturesLoaded = true;
};

// Must match the drawn element vertex byte for byte, since ElementVertices copies raw bytes into
// it. Its 32 bytes also tell an element draw from the source quad, whose stride is 24.
struct FlareVertex {
    float x, y, z;
    uint32_t colour;
    float u, v, size, offset;
};

uint32_t KindOf(const vqd::cpacket* p) { return static_cast<uint32_t>(p->class_word); }

// The camera looks from the origin down +z with identity view and projection, so a point's screen position
// is its own x and y.
class LensFlare : public ::testing::Test {
protected:
    void SetUp() override {
        savedActions = g_pActionManager;
        // The test's action manager has to be in place before CreateAction makes the camera
        // manager below.
        g_pActionManager = &actions;
        savedFps = Brix::graphics_settings::instance().get_fps_mode(false);
        Brix::graphics_settings::instance().set_fps_mode(1, false);
        savedMission = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        camera = new CCameraStatic();
        const float eye[3] = {0, 0, 0};
        camera->SetEye(eye);
        camera->m_target[0] = camera->m_target[1] = 0.0f;
        camera->m_target[2] = 1.0f;
        cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(camera)));
        savedFiles = EffectFileManagerSlot();
        EffectFileManagerSlot() = &files;
        ScreenEffectManagerSlot() = &manager;
        ring.result = 5000;  // half the samples that give full brightness
        // last_value starts at 0, so a later 5000 in it shows that the draw fetched the result
        // from the ring.
        holder = {&ring, 0};
    }
    void TearDown() override {
        if (auto* flare = Flare()) flare->query = nullptr;  // the holder is the test's own
        // The effects go first, while the file and action managers they were set up with are still
        // installed.
        manager.DestroyAll();
        ScreenEffectManagerSlot() = nullptr;
        EffectFileManagerSlot() = savedFiles;
        actions.DestroyAll();
        g_pActionManager = savedActions;
        Brix::graphics_settings::instance().set_fps_mode(savedFps, false);
        MissionAttributeStandIn = savedMission;
    }
    // Can be null when no flare was ever requested, which is why TearDown tests it before use.
    CScreenEffectLensFlare* Flare() {
        return static_cast<CScreenEffectLensFlare*>(manager.Effect(kScreenEffectLensFlare));
    }
    // Shows flare `number` from now on and runs one update and late update.
    void Show(int32_t number) {
        const SwitchParams p{number};
        ASSERT_GE(manager.RequestStatic(kScreenEffectLensFlare, &p), 0);
        // Set after the request, because Flare() is dereferenced here and the request is what
        // makes sure the effect exists.
        Flare()->query = &holder;
        Frame();
    }
    void Frame() {
        manager.Update();
        manager.LateUpdate();
    }
    // Returns the element vertices in draw order, four to a quad, so element q of the drawing
    // order starts at index q * 4.
    std::vector<FlareVertex> ElementVertices(const zelk_test::recording_context& rec) const {
        std::vector<FlareVertex> out;
        for (const zelk_test::recorded_draw& d : rec.draws()) {
            if (d.stride != sizeof(FlareVertex)) continue;
            const size_t first = out.size();
            out.resize(first + d.count);
            std::memcpy(out.data() + first, d.vertices.data(), d.count * sizeof(FlareVertex));
        }
        return out;
    }

    CActionManager actions;
    CActionManager* savedActions = nullptr;
    int32_t savedFps = 0;
    uint32_t savedMission = 0;
    CCameraStatic* camera = nullptr;
    FlareFiles files;
    CEffectFileManager* savedFiles = nullptr;
    CScreenEffectManager manager;
    vqd::occlusion_query ring{};
    vqd::occlusion_query_holder holder{};
};

// Each element is offset, intensity, size and texture. The source lies straight ahead of the
// fixture's camera, and the used slots are spread out so that a mix-up of indices would show.
zelk_test::lens_flare_words ThreeElements() {
    zelk_test::lens_flare_words w;
    w.source[0] = 0.0f;
    w.source[1] = 0.0f;
    w.source[2] = 100.0f;
    w.elements[0] = {0.25f, 1.0f, 2.0f, 1};
    w.elements[4] = {0.5f, 0.5f, 3.0f, 0};
    w.elements[9] = {1.0f, 1.0f, 4.0f, 1};
    w.elements[12] = {0.0f, 1.0f, 1.0f, 7};  // no such texture: never drawn
    return w;
}

TEST_F(LensFlare, TheDescriptionComesFromTheFlaresFileOnceItHasArrived) {
    Show(3);
    auto* flare = Flare();
    EXPECT_TRUE(files.Exists(kFlareRow, 3));  // asked for
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(files.Exists(kFlareTextureRow, i)) << i;
    EXPECT_EQ(flare->loaded[0], 0);
    // The entry made by the request is still waiting for its data; it is released so that the
    // stored bytes can take its place.
    files.Release(kFlareRow, 3);
    const std::vector<uint8_t> bytes = zelk_test::lens_flare_file(ThreeElements());
    files.StoreData(kFlareRow, 3, bytes.data(), uint32_t(bytes.size()), "lens_flare03", false);
    Frame();
    EXPECT_EQ(flare->loaded[0], 1);
    EXPECT_EQ(flare->loaded[1], 1);
    EXPECT_EQ(flare->loadedNumber, 3);
    EXPECT_FLOAT_EQ(flare->source[2], 100.0f);
    EXPECT_FLOAT_EQ(flare->elementOffset[4], 0.5f);
    EXPECT_FLOAT_EQ(flare->elementIntensity[4], 0.5f);
    EXPECT_FLOAT_EQ(flare->elementSize[9], 4.0f);
    // An unusable texture number is kept as read; it is at drawing that the element is left out.
    EXPECT_EQ(flare->elementTexture[12], 7);
    // No flare shown any more: the description is forgotten and both rows are given back.
    manager.StopAll(kScreenEffectLensFlare);
    Frame();
    Frame();
    EXPECT_EQ(flare->loaded[0], 0);
    EXPECT_EQ(flare->loadedNumber, -1);
    EXPECT_FALSE(files.Exists(kFlareRow, 3));
    EXPECT_FALSE(files.Exists(kFlareTextureRow, 0));
}

// Needs no fixture, as ReadDescription works on the bytes alone. A good file is read first so that
// the refusals have something to preserve; a null pointer is refused whatever size comes with it.
TEST(LensFlareDescription, AShortFileIsRefusedAndLeavesTheDescriptionAlone) {
    CScreenEffectLensFlare flare;
    const std::vector<uint8_t> good = zelk_test::lens_flare_file(ThreeElements());
    ASSERT_TRUE(flare.ReadDescription(good.data(), good.size()));
    const std::vector<uint8_t> shortFile = zelk_test::lens_flare_file(zelk_test::lens_flare_words{}, 252);
    EXPECT_FALSE(flare.ReadDescription(shortFile.data(), shortFile.size()));
    EXPECT_FALSE(flare.ReadDescription(nullptr, 256));
    EXPECT_FLOAT_EQ(flare.elementSize[9], 4.0f);
    EXPECT_EQ(flare.elementTexture[0], 1);
}

TEST_F(LensFlare, AVisibleSourceDrawsItsElementsByTextureWithTheQuerysBrightness) {
    const std::vector<uint8_t> bytes = zelk_test::lens_flare_file(ThreeElements());
    // Stored before Show, so the single frame Show runs already finds the description.
    files.StoreData(kFlareRow, 2, bytes.data(), uint32_t(bytes.size()), "lens_flare02", false);
    Show(2);
    zelk_test::recording_context rec;
    manager.DrawEffect(kScreenEffectLensFlare);

    // The source's test draw sits between the query's begin and end, before any element.
    std::vector<uint32_t> kinds;
    for (const vqd::cpacket* p : rec.packets()) kinds.push_back(KindOf(p));
    // kinds.size() stands for "not found": without a begin packet, begin keeps that value and the
    // ASSERT_LT below fails.
    size_t begin = kinds.size(), end = kinds.size();
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == vqd::kPacketOcclusionBegin && begin == kinds.size()) begin = i;
        if (kinds[i] == vqd::kPacketOcclusionEnd) end = i;
    }
    ASSERT_LT(begin, end);
    const auto draws = rec.draws();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].stride, 24u);  // the source quad
    EXPECT_EQ(holder.last_value, 5000u);

    // Texture 0 first (element 4), then texture 1 (elements 0 and 9); element 12 names no texture.
    const std::vector<FlareVertex> v = ElementVertices(rec);
    ASSERT_EQ(v.size(), 12u);
    struct Expect {
        float size, offset;
        uint32_t alpha;
    };
    // The product is truncated: 255 x 0.5 x 0.5 = 63.75 gives 63, and 255 x 1 x 0.5 = 127.5 gives
    // 127.
    const Expect expected[] = {{3.0f, 0.5f, 63}, {2.0f, 0.25f, 127}, {4.0f, 1.0f, 127}};  // 255 x intensity x 0.5
    for (size_t q = 0; q < 3; ++q)
        for (size_t k = 0; k < 4; ++k) {
            const FlareVertex& x = v[q * 4 + k];
            EXPECT_FLOAT_EQ(x.size, expected[q].size) << q;
            EXPECT_FLOAT_EQ(x.offset, expected[q].offset) << q;
            // The shift binds before the or: alpha fills the top byte over white, so 63 gives
            // 0x3FFFFFFF.
            EXPECT_EQ(x.colour, expected[q].alpha << 24 | 0xFFFFFFu) << q;
        }
    // The source projects to (0, 0), so the first corner shows the bare corner step: half of
    // 1/1280 to the left and half of 1/720 up.
    EXPECT_FLOAT_EQ(v[0].x, -1.0f / 2560.0f);
    EXPECT_FLOAT_EQ(v[0].y, 1.0f / 1440.0f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
}

TEST_F(LensFlare, NoElementIsDrawnWhenTheSourceIsHiddenOffScreenOrBehind) {
    struct Case {
        const char* what;
        float source[3];
        // Fed to the query as its result; zero also selects the branch that expects transparent
        // quads instead of none.
        uint64_t samples;
        bool query;  // the query is still issued
    };
    const Case cases[] = {
        {"occluded", {0.0f, 0.0f, 100.0f}, 0, true},
        {"off screen", {150.0f, 0.0f, 100.0f}, 5000, true},
        {"behind the camera", {0.0f, 0.0f, -100.0f}, 5000, true},
    };
    const std::vector<uint8_t> bytes = zelk_test::lens_flare_file(ThreeElements());
    files.StoreData(kFlareRow, 2, bytes.data(), uint32_t(bytes.size()), "lens_flare02", false);
    Show(2);
    // No frame runs between the cases, so the source written straight into the effect is the one
    // the draw uses.
    for (const Case& c : cases) {
        // The identity projection keeps w = 1 behind the camera too: only the direction test rejects it.
        std::memcpy(Flare()->source, c.source, sizeof c.source);
        ring.result = c.samples;
        // Cleared so that a result left from the case before cannot pass for this one's.
        holder.last_value = 0;
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectLensFlare);
        const std::vector<FlareVertex> v = ElementVertices(rec);
        if (c.samples == 0) {
            EXPECT_EQ(v.size(), 12u) << c.what;  // laid out, but wholly transparent
            for (const FlareVertex& x : v) EXPECT_EQ(x.colour >> 24, 0u) << c.what;
        } else {
            EXPECT_TRUE(v.empty()) << c.what;
        }
        bool queried = false;
        for (const vqd::cpacket* p : rec.packets()) queried |= KindOf(p) == vqd::kPacketOcclusionBegin;
        EXPECT_EQ(queried, c.query) << c.what;
    }
}

TEST_F(LensFlare, NothingIsDrawnOrQueriedWithoutAFlareItsDescriptionOrItsTextures) {
    struct Case {
        const char* what;
        int32_t number;
        bool description, textures;
    };
    const Case cases[] = {
        {"no flare", -1, true, true},
        {"description still loading", 2, false, true},
        {"textures still loading", 2, true, false},
    };
    for (const Case& c : cases) {
        if (c.description) {
            const std::vector<uint8_t> bytes = zelk_test::lens_flare_file(ThreeElements());
            files.StoreData(kFlareRow, 2, bytes.data(), uint32_t(bytes.size()), "lens_flare02", false);
        }
        // Set ahead of Show, whose frame already asks whether the textures are there.
        files.texturesLoaded = c.textures;
        Show(c.number);
        zelk_test::recording_context rec;
        manager.DrawEffect(kScreenEffectLensFlare);
        // Stricter than finding no draws: a lone query packet would fail it too.
        EXPECT_TRUE(rec.packets().empty()) << c.what;
        manager.StopAll(kScreenEffectLensFlare);
        // Lets the effect drop the stopped flare before the next case makes its own request.
        Frame();
        Frame();
    }
}

}  // namespace
