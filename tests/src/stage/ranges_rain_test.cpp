/*
 * Tests the parsing of rain streak files and rain maps, and the stage rain logic that uses both.
 * The plain tests hand byte strings from the file writers straight to the parsers, both whole and
 * damaged. The fixture tests combine a live stage with ranges, a stage flag record and loaders,
 * then ask about single points or read what starting and stopping left in the global effect state.
 * Order matters there: ranges are loaded first, then the cover boxes are built from them, and only
 * then is cover asked. Effect state and flag names are shared by the whole process, so set-up and
 * tear-down reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/effect/effect_rain.h"
#include "src/effect/weather_common.h"
#include "src/file/file_stage_flag.h"
#include "src/stage/stage_rain.h"
#include "tests/src/stage/ranges_fixture.h"
#include "tests/support/rain_writer.h"
#include "tests/support/stage_flag_writer.h"

namespace {
namespace ranges_rain {

using ranges_test::RangesFixture;

bool ParseStreaks(stage::StageRainView& view, const std::string& bytes) {
    return stage::ParseRainFile(view, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(RainStreakFile, ReadsRecordsAndLinksEachToItsFirstEntry) {
    // The two records point into the entry table in crossed order: a takes entry 2 and b takes
    // entries 0 and 1. A reader that paired record n with entry n would therefore fail below.
    zelk_test::RainStreakSpec spec;
    // Four different bytes, so a word read in the wrong byte order cannot compare equal.
    spec.words[0] = 0x11223344;
    spec.words[1] = 7;
    zelk_test::RainStreakRecord a;
    a.translation = {1, 2, 3, 1};
    a.rotation = {0, 0.5f, 0, 0.5f};
    a.scale = {4, 5, 6, 0};
    a.entryIndex = 2;
    a.entryCount = 1;
    a.flags = 3;
    zelk_test::RainStreakRecord b;
    b.entryIndex = 0;
    b.entryCount = 2;
    spec.records = {a, b};
    spec.entries = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    stage::StageRainView view;
    ASSERT_TRUE(ParseStreaks(view, zelk_test::RainStreakFile(spec)));
    EXPECT_EQ(view.GetCount(), 2u);
    EXPECT_EQ(view.GetEntryCount(), 3u);
    EXPECT_EQ(view.GetWord(0), 0x11223344u);
    EXPECT_EQ(view.GetWord(1), 7u);
    float v[4];
    view.GetTranslation(0, v);
    EXPECT_EQ(v[2], 3.0f);
    view.GetRotation(0, v);
    EXPECT_EQ(v[1], 0.5f);
    view.GetScale(0, v);
    EXPECT_EQ(v[0], 4.0f);
    EXPECT_EQ(view.GetEntryIndex(0), 2u);
    EXPECT_EQ(view.GetRecordEntryCount(1), 2u);
    EXPECT_EQ(view.IsSecondVariant(0), 1);
    EXPECT_EQ(view.IsSecondVariant(1), 0);
    // GetEntry takes a record number, not an entry number. Record 0 has entry index 2, so its
    // first word is 9, and record 1 has index 0, so its second word is 2.
    ASSERT_NE(view.GetEntry(0), nullptr);
    EXPECT_EQ(view.GetEntry(0)[0], 9u);
    EXPECT_EQ(view.GetEntry(0)[3], 12u);
    EXPECT_EQ(view.GetEntry(1)[1], 2u);
    EXPECT_EQ(view.GetRecord(0)[0], 0xA0000000u);  // the unread words are swapped too
    EXPECT_EQ(view.GetRecord(2), nullptr);
    // Three entries exist, but there are only two records, so asking for record 2 gives null.
    EXPECT_EQ(view.GetEntry(2), nullptr);
    // An empty file reads as no streaks.
    ASSERT_TRUE(ParseStreaks(view, zelk_test::RainStreakFile({})));
    EXPECT_EQ(view.GetCount(), 0u);
}

TEST(RainStreakFile, BadFilesAreRefused) {
    // The base file has two records and one entry, so 0 is the only entry index that fits. Each
    // row below damages one thing in a copy of it.
    zelk_test::RainStreakSpec good;
    good.records.resize(2);
    good.entries = {{1, 2, 3, 4}};
    struct Row {
        const char* what;
        int64_t records, entries;
        uint32_t badIndex;
        size_t cut;
    };
    // A count of -1 leaves the writer's own count in place. The huge counts test the size
    // arithmetic: 0x40000000 times an entry size that is a multiple of four bytes is a multiple of
    // 2^32, so a 32-bit product would wrap to zero and seem to fit.
    const Row rows[] = {
        {"record count past the end", 3, -1, 0, 0},
        {"huge record count", 0x7FFFFFFF, -1, 0, 0},
        {"entry count past the end", -1, 0x40000000, 0, 0},
        {"entry index outside", -1, -1, 1, 0},
        {"cut", -1, -1, 0, 1},
        {"header only partly there", -1, -1, 0, 10000},
    };
    for (const Row& r : rows) {
        zelk_test::RainStreakSpec s = good;
        s.recordCountOverride = r.records;
        s.entryCountOverride = r.entries;
        s.records[1].entryIndex = r.badIndex;
        std::string bytes = zelk_test::RainStreakFile(s);
        // A cut of 1 drops just the last byte. A cut as large as the file or larger, such as
        // 10000, leaves 12 bytes instead, which ends inside the header.
        bytes.resize(r.cut >= bytes.size() ? 12 : bytes.size() - r.cut);
        stage::CFileStageRain file(nullptr, 2, 0, 0);
        EXPECT_FALSE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << r.what;
        EXPECT_EQ(file.result, 0) << r.what;
        // A refused file must also read as empty, so that code which skips the result check finds
        // no records to walk.
        EXPECT_EQ(file.GetView().GetCount(), 0u) << r.what;
    }
}

TEST(RainMap, AnswersTheCellUnderAGroundPoint) {
    // 10 x 3 cells from (-256, -256); cells (0, 0), (9, 2) and (8, 1) are rain.
    const std::string bytes = zelk_test::RainMapFile(10, 3, {{0, 0}, {9, 2}, {8, 1}});
    stage::CFileStageRainMap map(nullptr, 2, 0, 0);
    EXPECT_EQ(map.IsRainCell(-256, -256), 0);  // no data yet
    ASSERT_TRUE(map.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(map.result, 1);
    struct Case {
        float x, z;
        int32_t want;
    };
    // A cell is one unit wide and is found by rounding down from -256: (-247.1, -254.2) lies 8.9
    // and 1.8 from the corner, which is cell (8, 1). Rounding toward zero would put -256.01 in
    // rain cell 0. The last two values fit no integer, so they have to be turned away before any
    // conversion.
    const Case cases[] = {
        {-256, -256, 1}, {-255.5f, -255.5f, 1}, {-255, -256, 0}, {-247.1f, -254.2f, 1}, {-248, -255, 1},
        {-256.01f, -256, 0},  // a negative cell
        {-246, -254, 0},      // column 10: beyond the width
        {-247, -253, 0},      // row 3: beyond the height
        {1e30f, 0, 0},       {NAN, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(map.IsRainCell(c.x, c.z), c.want) << c.x << "," << c.z;
    std::string cut = bytes;
    cut.pop_back();
    EXPECT_FALSE(map.Parse(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()));
    // The same object held a good map a moment ago, and cell (0, 0) was rain in it. The answer 0
    // shows that a failed parse also drops the earlier map.
    EXPECT_EQ(map.IsRainCell(-256, -256), 0);
    // Both header words are at their maximum with only four bytes of data behind them, so a size
    // computed with wrap-around must not let the file through.
    const uint8_t huge[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    EXPECT_FALSE(map.Parse(huge, sizeof huge));
    // A map cut inside its 8-byte header is refused, whatever the bytes after the cut hold.
    for (size_t size : {size_t(0), size_t(4), size_t(7)}) {
        EXPECT_FALSE(map.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), size)) << size;
        EXPECT_EQ(map.result, 0) << size;
    }
}

TEST(RainMap, PaddingBitsPastTheWidthAreNoCells) {
    // 10 cells a row take two bytes: the row's last six bits are padding, set here.
    std::string bytes = zelk_test::RainMapFile(10, 3, {{9, 0}});
    // Index 8 + 1 skips the 8-byte header and the first byte of row 0. Columns 8 and 9 are the top
    // two bits of this byte, and 0x3F sets the six below them, which would be columns 10 to 15.
    bytes[8 + 1] = char(uint8_t(bytes[8 + 1]) | 0x3F);
    stage::CFileStageRainMap map(nullptr, 2, 0, 0);
    ASSERT_TRUE(map.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(map.IsRainCell(-247, -256), 1);  // column 9
    // The padding bit for this column is set, so only a check against the width can give 0.
    EXPECT_EQ(map.IsRainCell(-246, -256), 0);  // column 10, on the width
    EXPECT_EQ(map.IsRainCell(-245.5f, -256), 0);
}

class StageRainTest : public RangesFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the stage that both SetRecord and the
        // rain object need.
        RangesFixture::SetUp();
        g_EffectRain = EffectRainState();
        // Bit 0x1000 is the stage's rain bit, and the floor is at height 5. Tests that need a dry
        // stage write the record again with no bits.
        SetRecord(0x1000, 5.0f);
        rain = std::make_unique<stage::CStageRain>(stage);
    }
    void TearDown() override {
        // The rain object was built on the stage, so it goes before the base tear-down destroys
        // that stage. Left to the fixture's destructor, it would outlive it.
        rain.reset();
        g_EffectRain = EffectRainState();
        RangesFixture::TearDown();
    }
    // Replaces the stage's flag data with a single record. It can be called again in the middle of
    // a test, and the existing rain object then answers by the new record.
    void SetRecord(uint32_t bits, float floor) {
        zelk_test::StageFlagSpec r;
        r.stageBits = bits;
        r.floorHeight = floor;
        const std::string bytes = zelk_test::StageFlagFile({r});
        ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // Lifts the box to height 10, clear of the floor at 5. With an extent of 2 it spans heights 8
    // to 12, so a point inside it is refused because of the cover and not because of the floor.
    static zelk_test::RangeFileSpec Cover(uint16_t id, float x, float ext, std::vector<std::pair<uint16_t, int16_t>> items) {
        zelk_test::RangeFileSpec s = Box(id, x, 0, ext, 0, std::move(items));
        s.centre = {x, 10, 0, 1};
        s.extents = {ext, ext, ext, 0};
        return s;
    }
    // The caller owns the loader. A started streak group keeps the address of the loader's view,
    // so the loader has to stay alive while the group is registered.
    std::unique_ptr<stage::CFileStageRain> StreakFile() {
        zelk_test::RainStreakSpec spec;
        spec.records.resize(1);
        spec.entries = {{1, 2, 3, 4}};
        const std::string bytes = zelk_test::RainStreakFile(spec);
        auto f = std::make_unique<stage::CFileStageRain>(nullptr, 2, 0, 0);
        EXPECT_TRUE(f->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return f;
    }
    std::unique_ptr<stage::CStageRain> rain;
};

TEST_F(StageRainTest, CoverBoxesComeFromTheFirstKindEightItemOfEachRange) {
    // Sine and cosine of 45 degrees, the half angle that a quaternion needs for a turn of 90
    // degrees.
    const float s = std::sqrt(0.5f);
    auto turned = Cover(2, 40, 1, {{8, 0}});
    turned.shape = 1;
    turned.extents = {4, 1, 1, 0};
    turned.rotation = {0, s, 0, s};  // a quarter turn about y: long along z
    auto flat = Cover(3, 80, 1, {{8, 0}});
    // No height at all, so the range encloses no volume and is left out when the boxes are built.
    flat.extents = {1, 0, 1, 0};
    auto disabled = Cover(4, 120, 1, {{8, 0}});
    disabled.groupBits = 0;  // no group: never bound by watchers, still a cover
    Load({Cover(1, 0, 2, {{8, 0}, {8, 1}, {6, 3}}), turned, flat, disabled, Cover(5, 160, 1, {{6, 1}})});
    rain->BuildCoverBoxes();
    EXPECT_EQ(rain->coverBoxCount, 3u);  // two kind-8 items make one box; the flat one and range 5 none
    struct Case {
        float p[3];
        int32_t covered;
    };
    // Range 1 reaches 2 units from (0, 10, 0), so (0, 12, -2) lies on two faces at once. The
    // turned box is 4 long in its own x, which becomes world z: 3.9 along z is inside, while 3.9
    // along x is beyond its half width of 1.
    const Case cases[] = {
        {{2, 10, 0}, 1},   {{0, 12, -2}, 1}, {{2.001f, 10, 0}, 0},  // on a face counts as covered
        {{40, 10, 3.9f}, 1}, {{43.9f, 10, 0}, 0},                   // the turned box
        {{80, 10, 0}, 0},                                           // the flat range covers nothing
        {{120, 10, 0}, 1},                                          // a range no watcher binds still covers
        {{160, 10, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(rain->IsInCover(c.p), c.covered) << c.p[0] << "," << c.p[2];
}

TEST_F(StageRainTest, AtMostSixteenCoverBoxes) {
    std::vector<zelk_test::RangeFileSpec> specs;
    // The centres are 10 apart with a half extent of 1, so no box overlaps its neighbour and the
    // centre of the range left out cannot be covered by another.
    for (int i = 0; i < 17; ++i) specs.push_back(Cover(uint16_t(i), float(10 * i), 1, {{8, 0}}));
    Load(specs);
    rain->BuildCoverBoxes();
    EXPECT_EQ(rain->coverBoxCount, 16u);
    // The ranges stand in precedence order (all equal here): the one left out is the last in the array.
    const stage::SStageRange* last = ranges->GetRange(16);
    EXPECT_EQ(rain->IsInCover(last->centre), 0);
    EXPECT_EQ(rain->IsInCover(ranges->GetRange(15)->centre), 1);
}

TEST_F(StageRainTest, OpenSkyAsksRainFloorCoverAndMapInOrder) {
    Load({Cover(1, 0, 2, {{8, 0}})});
    rain->BuildCoverBoxes();
    struct Case {
        float p[3];
        int32_t open;
    };
    // The floor is at 5 and a small tolerance applies below it, somewhere between 0.05 and 0.2.
    const Case noMap[] = {
        {{50, 4.95f, 0}, 1},  // 0.05 below the floor is still open
        {{50, 4.8f, 0}, 0},   // 0.2 below is not
        {{0, 10, 0}, 0},      // under cover
        {{50, 100, 0}, 1},
    };
    for (const Case& c : noMap) EXPECT_EQ(rain->IsOpenSky(c.p), c.open) << c.p[0] << "," << c.p[1];
    // With a rain map the ground decides what the other tests leave open.
    const std::string bytes = zelk_test::RainMapFile(512, 512, {{306, 256}});
    stage::CFileStageRainMap map(nullptr, 2, 0, 0);
    ASSERT_TRUE(map.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    stage::CFileStageRainMap* maps[] = {&map};
    rain->SetRainMapFile(maps, 1);
    // Adding 256 gives 306.5 and 256.5 for the first point, which is the one rain cell (306, 256).
    // The second point falls in column 307, one cell beside it.
    const float rainCell[3] = {50.5f, 100, 0.5f}, dryCell[3] = {51.5f, 100, 0.5f};
    EXPECT_EQ(rain->IsOpenSky(rainCell), 1);
    EXPECT_EQ(rain->IsOpenSky(dryCell), 0);
    // Without the stage's rain bit nothing is open.
    SetRecord(0, 5.0f);
    EXPECT_EQ(rain->IsOpenSky(rainCell), 0);
}

TEST_F(StageRainTest, FailedFilesAreNotUsed) {
    stage::CFileStageRain failed(nullptr, 2, 0, 0);
    failed.result = 0;
    stage::CFileStageRain* files[] = {&failed};
    rain->SetRainFile(files, 1);
    EXPECT_EQ(rain->rainFile, nullptr);
    stage::CFileStageRainMap badMap(nullptr, 2, 0, 0);
    badMap.result = 0;
    stage::CFileStageRainMap* maps[] = {&badMap};
    rain->SetRainMapFile(maps, 1);
    EXPECT_EQ(rain->rainMap, nullptr);
    rain->SetRainFile(nullptr, 0);
    EXPECT_EQ(rain->rainFile, nullptr);
    const float p[3] = {0, 100, 0};
    // With no usable map the map test is skipped rather than failed, so a bad file does not stop
    // the rain for the whole stage.
    EXPECT_EQ(rain->IsOpenSky(p), 1);
}

TEST_F(StageRainTest, StartAndStopTheEffectsAndTheStreakGroup) {
    auto file = StreakFile();
    stage::CFileStageRain* files[] = {file.get()};
    rain->SetRainFile(files, 1);
    // State 2 counts as rain, as state 1 does further down. The log is compared as a whole, so the
    // order of the effect calls and the absence of repeats are checked as well.
    rain->StartArea(2);
    EXPECT_STREQ(g_EffectRain.log, "FPRS");
    ASSERT_EQ(g_EffectRain.groupCount, 1);
    EXPECT_EQ(g_EffectRain.groupIds[0], 0);
    // The group refers to the loader's own view by address.
    EXPECT_EQ(g_EffectRain.groupViews[0], &file->GetView());
    // Stopping with another rain state still stops what was started.
    rain->StopArea(0);
    EXPECT_STREQ(g_EffectRain.log, "FPRSXEpf");
    EXPECT_EQ(g_EffectRain.groupCount, 0);
    EXPECT_EQ(g_EffectRain.frontRain + g_EffectRain.rainParticles + g_EffectRain.filter + g_EffectRain.reflection, 0);
    // A dry start adds only the streaks; the switch off adds none.
    g_EffectRain = EffectRainState();
    rain->StartArea(0);
    EXPECT_STREQ(g_EffectRain.log, "");
    EXPECT_EQ(g_EffectRain.groupCount, 1);
    // The counterpart of the first stop: the argument says rain, but no effect was started, so
    // none is stopped and only the streaks go.
    rain->StopArea(2);
    EXPECT_STREQ(g_EffectRain.log, "");
    EXPECT_EQ(g_EffectRain.groupCount, 0);
    // The switch is read when an area starts, so changing it on a loader that is already set takes
    // effect at the next start.
    file->streakSwitch = 0;
    rain->StartArea(1);
    EXPECT_EQ(g_EffectRain.groupCount, 0);
    EXPECT_STREQ(g_EffectRain.log, "FPRS");
    rain->StopArea(1);
    // A stage without rain starts no effect even when it rains.
    SetRecord(0, 0.0f);
    g_EffectRain = EffectRainState();
    rain->StartArea(1);
    EXPECT_STREQ(g_EffectRain.log, "");
}

TEST_F(StageRainTest, ALoaderThatGoesTakesItsStreaksAlong) {
    auto file = StreakFile();
    stage::CFileStageRain* files[] = {file.get()};
    rain->SetRainFile(files, 1);
    rain->StartArea(0);
    ASSERT_EQ(g_EffectRain.groupCount, 1);
    // Null matches no loader, so the file in use stays.
    rain->ForgetLoader(nullptr);
    EXPECT_EQ(rain->rainFile, file.get());
    // Forgetting the loader in use also removes its streak group, without waiting for StopArea.
    // Otherwise the effect state would keep the address of a view that goes away with the loader.
    rain->ForgetLoader(file.get());
    EXPECT_EQ(rain->rainFile, nullptr);
    EXPECT_EQ(g_EffectRain.groupCount, 0);
    rain->StopArea(0);  // nothing left to remove
    EXPECT_EQ(rain->streaksStarted, 0);
}

TEST_F(StageRainTest, SceneFlagZeroFollowsTheRainState) {
    stage->sceneFlagGroup[0] = kFlagGroup;
    char stid[64];
    ASSERT_TRUE(stage::StageScenarioName(0, stid, sizeof stid));
    // The base set-up emptied the name table, so the first entry is free to use.
    auto& n = CScenarioState::s_bitNames[0];
    n.group = kFlagGroup;
    n.bit = 12;
    char full[128];
    std::snprintf(full, sizeof full, "%s_SCN000", stid);
    std::strncpy(n.name, full, sizeof n.name - 1);
    struct Case {
        int32_t state, want;
    };
    // States 1 and 2 set the flag, 0 and 3 clear it. The order makes every step change the flag,
    // so a call that did nothing would be noticed.
    const Case cases[] = {{1, 1}, {0, 0}, {2, 1}, {3, 0}};
    for (const Case& c : cases) {
        rain->SetRainSceneFlag(c.state);
        EXPECT_EQ(CScenarioState::TestFlag(kFlagGroup, 12, 1), c.want) << c.state;
    }
    rain->SetRainSceneFlag(1);
    // Clearing works even when the state passed in is a raining one.
    rain->ClearRainSceneFlag(1);
    EXPECT_EQ(CScenarioState::TestFlag(kFlagGroup, 12, 1), 0);
    // No such flag: nothing happens.
    n = {};
    // The flag was cleared just above, so a set that still reached bit 12 without a name would
    // show up as 1.
    rain->SetRainSceneFlag(1);
    EXPECT_EQ(CScenarioState::TestFlag(kFlagGroup, 12, 1), 0);
}

// The weather effects ask the stage whether a point is under open sky; before the stage is loaded (its cover
// boxes not built yet) every answer is 0, so no rain falls through a roof for a frame.
TEST_F(StageRainTest, TheWeatherEffectsSeeNoOpenSkyUntilTheStageIsLoaded) {
    Load({Cover(1, 0, 2, {{8, 0}})});
    // This is the stage's own rain object, not the fixture's, because the weather query goes
    // through the stage. The boxes are built by hand here, so the loaded bit alone decides between
    // the first and third cases.
    stage->rain->BuildCoverBoxes();
    struct Case {
        bool loaded;
        float p[3];
        bool open;
    };
    const Case cases[] = {
        {false, {50, 100, 0}, false},
        {false, {0, 10, 0}, false},
        {true, {50, 100, 0}, true},
        {true, {0, 10, 0}, false},  // under cover
    };
    for (const Case& c : cases) {
        if (c.loaded)
            stage->stageStateFlags |= CActionStage::kStageLoaded;
        else
            stage->stageStateFlags &= ~CActionStage::kStageLoaded;
        // Confirms that the bit set above is the one the stage reports as loaded, before the
        // answer is judged by it.
        ASSERT_EQ(stage->IsLoaded(), c.loaded ? 1 : 0);
        EXPECT_EQ(weather::IsRainingAt(c.p), c.open) << c.loaded << " " << c.p[0];
    }
}

}  // namespace ranges_rain
}  // namespace
