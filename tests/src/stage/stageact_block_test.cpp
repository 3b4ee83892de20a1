#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/heap_category.h"
#include "src/file/file_base.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_layout.h"
#include "src/stage/stage_data_block.h"
#include "tests/support/keyed_object_factory.h"
#include "tests/support/ropb_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace {
namespace stageact_block {

using stage::CStageData;
using stage::StageProfileEntry;

std::unique_ptr<stage::CFileStageProfile> Parsed(const std::string& text) {
    auto p = std::make_unique<stage::CFileStageProfile>();
    p->Parse(text.data(), text.size());
    return p;
}

StageProfileEntry PackEntry(uint8_t variant, uint8_t tagNumber = 255, uint32_t tagMode = 0) {
    StageProfileEntry e;
    e.name = "ar12_base.txt";
    e.variantMask = variant;
    e.tagNumber = tagNumber;
    e.tagMode = tagMode;
    return e;
}

constexpr char kBlockPath[] = "data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt";

std::unique_ptr<CStageData> MakeBlock(CActionStage* stage, const std::string& text, uint8_t variant = 15,
                                      uint8_t tagNumber = 255, uint32_t tagMode = 0, int32_t mode = 1) {
    return std::make_unique<CStageData>(stage, PackEntry(variant, tagNumber, tagMode), nullptr, 1, mode, Parsed(text),
                                        kBlockPath);
}

// Steps a block until it waits for the area to set it up (no file manager: every load ends at once).
void StepToReady(CStageData& b) {
    for (int i = 0; i < 8 && b.state < stage::kDataReady; ++i) b.Step();
}

struct ScenarioReset {
    ScenarioReset() { Clear(); }
    ~ScenarioReset() { Clear(); }
    static void Clear() {
        for (auto& n : CScenarioState::s_bitNames) n = {};
        for (int g = 0; g < CScenarioState::kGroups; ++g)
            for (int b = 0; b < 32; ++b) CScenarioState::SetFlag(g, b, false);
        MissionAttributeStandIn = 0xFFFFFFFFu;
    }
};

// The props of a block's layouts: an arms-dispose action that owns the objects the layouts make (bare
// objects of the asked key, with their creation mode), and placements handed to a layout loader whose file
// never arrived (a group of `perGroup` records per key given).
class LayoutProps {
public:
    LayoutProps() {
        g_pActionManager = &actions;
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectWithMode;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    ~LayoutProps() {
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        g_pActionManager = nullptr;
    }
    LayoutProps(const LayoutProps&) = delete;
    LayoutProps& operator=(const LayoutProps&) = delete;

    void Fill(CFileRObjLayout& layout, const std::vector<int32_t>& groupKeys, uint32_t perGroup = 1) {
        zelk_test::RopbSpec spec;
        for (int32_t key : groupKeys) {
            spec.groups.push_back({key, perGroup, uint32_t(spec.records.size())});
            for (uint32_t i = 0; i < perGroup; ++i) {
                zelk_test::RopbPlacement p;
                p.kind = "prop";
                p.position = {float(spec.records.size()), 0, 0};
                spec.records.push_back(p);
            }
        }
        images.push_back(zelk_test::ropb_build(spec, false));
        ASSERT_TRUE(layout.Parse(images.back().data(), uint32_t(images.back().size())));
    }
    // The group keys of the layout's live objects, in the order of its id table.
    std::vector<int32_t> Standing(const CFileRObjLayout& layout) {
        std::vector<int32_t> out;
        for (const reactive_object* o : Objects(layout)) out.push_back(o->layoutSlots.group);
        return out;
    }
    std::vector<reactive_object*> Objects(const CFileRObjLayout& layout) {
        std::vector<reactive_object*> out;
        for (uint32_t slot = 0; slot < kRopbIdSlots; ++slot) {
            const int32_t id = layout.ObjectIdAt(slot);
            if (id == -1) continue;
            if (auto* o = dynamic_cast<reactive_object*>(registry.FindById(uint32_t(id)))) out.push_back(o);
        }
        return out;
    }

    CActionManager actions;
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;

private:
    std::vector<std::vector<uint8_t>> images;
};

}  // namespace stageact_block
}  // namespace

using namespace stageact_block;

TEST(StageDataKinds, HeapCategoryPerKindAndStage) {
    struct Row {
        uint32_t kind;
        int32_t stageId;
        int32_t heap;
    } rows[] = {
        {0, 0, -1},  {3, 0, -1},  {38, 0, -1},                               // nothing loaded
        {1, 0, vqd::eHEAP_CATEGORY_INSTANCE}, {2, 0, vqd::eHEAP_CATEGORY_TEMP},
        {8, 0, vqd::eHEAP_CATEGORY_TEMP},     {13, 0, vqd::eHEAP_CATEGORY_TEMP},
        {16, 0, vqd::eHEAP_CATEGORY_STAGE},   {16, 86, vqd::eHEAP_CATEGORY_TEMP},
        {16, 119, vqd::eHEAP_CATEGORY_TEMP},  {17, 86, vqd::eHEAP_CATEGORY_INSTANCE},
        {23, 0, vqd::eHEAP_CATEGORY_STAGE},   {32, 0, vqd::eHEAP_CATEGORY_TEMP},
        {35, 0, vqd::eHEAP_CATEGORY_INSTANCE}, {40, 0, vqd::eHEAP_CATEGORY_TEMP},
        {41, 0, vqd::eHEAP_CATEGORY_TEMP},    {42, 0, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(stage::StageDataKindHeap(r.kind, r.stageId), r.heap) << r.kind << "/" << r.stageId;
}

TEST(StageDataKinds, LoadModeBeforeAndAfterTheStageHasLoaded) {
    struct Row {
        uint32_t kind;
        uint32_t loading, loaded;
    } rows[] = {
        {2, 1, 0},  {15, 1, 0}, {5, 1, 0}, {10, 1, 0}, {12, 1, 0},  // follow the stage
        {4, 1, 1},  {7, 1, 1},  {13, 1, 1},                         // always the block's mode
        {1, 1, 1},  {35, 1, 1},                                     // other files: the block's mode
        {40, 0, 0}, {41, 1, 1},                                     // archives: fixed
    };
    for (const Row& r : rows) {
        EXPECT_EQ(stage::StageDataKindLoadMode(r.kind, 1, false), r.loading) << r.kind;
        EXPECT_EQ(stage::StageDataKindLoadMode(r.kind, 1, true), r.loaded) << r.kind;
    }
}

TEST(StageDataKinds, ColorCorrectionNumberFromTheFourCharactersBeforeTheExtension) {
    struct Row {
        const char* path;
        bool ok;
        int32_t number;
    } rows[] = {
        {"data/stage/x/0012.ccr", true, 12},
        {"data/stage/x/ccr_1234.ccr", true, 1234},
        {"data/stage/x/  -7.ccr", true, -7},
        {"data/stage/x/ +42.ccr", true, 42},
        {"data/stage/x/12ab.ccr", true, 12},
        {"data/stage/x/abcd.ccr", true, 0},  // non-digits give 0
        {"abc.ccr", false, 0},               // fewer than four characters before it
        {"data/stage/x/0012.bin", false, 0},  // no ".ccr": no number
        {nullptr, false, 0},
    };
    for (const Row& r : rows) {
        int32_t n = -99;
        EXPECT_EQ(stage::ColorCorrectionNumber(r.path, &n), r.ok) << (r.path ? r.path : "null");
        EXPECT_EQ(n, r.number) << (r.path ? r.path : "null");
    }
    EXPECT_EQ(stage::ColorCorrectionKindOfWeather(0), 25u);
    EXPECT_EQ(stage::ColorCorrectionKindOfWeather(1), 26u);
    EXPECT_EQ(stage::ColorCorrectionKindOfWeather(2), 27u);
    EXPECT_EQ(stage::ColorCorrectionKindOfWeather(7), 25u);
}

TEST(StageDataBlock, ConstructionStampsTheEntryOnEveryLineAndSizesTheLists) {
    const std::string text = zelk_test::StageProfileWriter()
                                 .Tag("MDLNRM").Entry("mdl/a.gmd").Entry("mdl/b.gmd")
                                 .Tag("MDLLOW").Entry("mdl/low.gmd")
                                 .Tag("STREET").Entry("street.bin")
                                 .Tag("NOSUCH").Entry("odd.bin")
                                 .Tag("PFNAME").Entry("name")
                                 .Text();
    auto b = MakeBlock(nullptr, text, /*variant*/ 2, /*tag*/ 7, /*tagMode*/ 1);
    EXPECT_EQ(b->state, stage::kDataCreateLoaders);
    EXPECT_EQ(b->shown, -1);
    EXPECT_EQ(b->displayMask, 2);
    EXPECT_EQ(b->expectedFlag, 1u);
    EXPECT_EQ(b->entryCount, 6u);
    for (uint32_t i = 0; i < b->entryCount; ++i) {
        EXPECT_EQ(b->Profile()->Entry(i).variantMask, 2) << i;
        EXPECT_EQ(b->Profile()->Entry(i).tagNumber, 7) << i;
    }
    EXPECT_TRUE(b->HasList(stage::kKindMdlNrm));
    EXPECT_TRUE(b->HasList(stage::kKindMdlLow));
    EXPECT_TRUE(b->HasList(stage::kKindStreet));
    EXPECT_FALSE(b->HasList(stage::kKindMdlSky));
    // The lists fill as the loaders are made.
    EXPECT_EQ(b->Count(stage::kKindMdlNrm), 0u);
    StepToReady(*b);
    EXPECT_EQ(b->Count(stage::kKindMdlNrm), 2u);
    EXPECT_EQ(b->Count(stage::kKindProfName), 1u);
    EXPECT_STREQ(b->LineName(stage::kKindProfName, 0), "name");
    // "MDLLOW" and "STREET" lines make nothing: their lists exist and stay empty.
    EXPECT_EQ(b->Count(stage::kKindMdlLow), 0u);
    EXPECT_EQ(b->Count(stage::kKindStreet), 0u);
    EXPECT_EQ(b->Loader(stage::kKindMdlLow, 0), nullptr);
    // The unknown section has no list at all.
    EXPECT_FALSE(b->HasList(42));
    ASSERT_NE(b->Loader(stage::kKindMdlNrm, 1), nullptr);
    EXPECT_STREQ(b->Loader(stage::kKindMdlNrm, 1)->path, "data/stage/ST_HAZURO/AR12/mdl/b.gmd");
}

TEST(StageDataBlock, LinePathsSitBesideTheProfileUnderTheDataFolder) {
    auto b = MakeBlock(nullptr, "");
    char out[260];
    ASSERT_TRUE(b->LinePath("tex/a.dds", out, sizeof out));
    EXPECT_STREQ(out, "data/stage/ST_HAZURO/AR12/tex/a.dds");
    // A name that would not fit gives no path, never a cut one.
    const std::string longName(300, 'n');
    EXPECT_FALSE(b->LinePath(longName.c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
}

// The loaders a block makes take their paths from where its profile lies: the profile folder is found in
// any case and anywhere in the path, the folder is cut at any separator, and a profile outside the profile
// folder makes every path the bare entry name.
TEST(StageDataBlock, LoadersTakeTheStageFolderMirroringTheProfileFolder) {
    const struct {
        const char* profile;
        const char* want;
    } cases[] = {
        {"data/stage/PROFILE/ST_HAZURO/AR12/ar12_base.txt", "data/stage/ST_HAZURO/AR12/mdl/a.gmd"},
        {"data/stage/profile/st_hazuro/ar12_base.txt", "data/stage/st_hazuro/mdl/a.gmd"},
        {"mod/Data/Stage/Profile/ST_X/p.txt", "mod/data/stage/ST_X/mdl/a.gmd"},
        {"data/stage/profile/ST_X\\AR01\\p.txt", "data/stage/ST_X\\AR01\\mdl/a.gmd"},
        {"data/stage/profile/ST_X:p.txt", "data/stage/ST_X:mdl/a.gmd"},
        {"data/stage/profile/p.txt", "data/stage/mdl/a.gmd"},
        {"elsewhere/x.txt", "mdl/a.gmd"},
        {"", "mdl/a.gmd"},
    };
    const std::string text = zelk_test::StageProfileWriter().Tag("MDLNRM").Entry("mdl/a.gmd").Text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        auto b = std::make_unique<CStageData>(nullptr, PackEntry(15), nullptr, 1, 1, Parsed(text), c.profile);
        StepToReady(*b);
        ASSERT_NE(b->Loader(stage::kKindMdlNrm, 0), nullptr);
        EXPECT_STREQ(b->Loader(stage::kKindMdlNrm, 0)->path, c.want);
    }
}

TEST(StageDataBlock, LoadingStatesThenSetUpThenRunning) {
    const std::string text = zelk_test::StageProfileWriter()
                                 .Tag("MDLRF2").Entry("rf.gmd")
                                 .Tag("MDLWAT").Entry("wat.gmd")
                                 .Tag("CONFIG").Entry("cfg.sfg")
                                 .Text();
    auto b = MakeBlock(nullptr, text);
    b->Step();
    EXPECT_EQ(b->state, stage::kDataWaitFiles);
    StepToReady(*b);
    EXPECT_EQ(b->state, stage::kDataReady);
    // Ready waits for its area.
    b->Step();
    EXPECT_EQ(b->state, stage::kDataReady);
    EXPECT_EQ(b->visible, 0);
    b->SetStatus(stage::kDataSetUp);
    b->Step();
    EXPECT_EQ(b->state, stage::kDataRunning);
    EXPECT_EQ(b->contentFlags, 2u | 4u);
    EXPECT_EQ(b->shown, 1);  // mask 15, no scene flag
    EXPECT_EQ(b->visible, 1);
    b->CancelLoads();
    EXPECT_EQ(b->state, stage::kDataCancelled);
    EXPECT_EQ(b->visible, 0);
}

namespace {
namespace stageact_block {
std::vector<int32_t> g_registered;
int32_t RecordCcr(int32_t number, void*, uint32_t, bool) {
    g_registered.push_back(number);
    return 0;
}
}  // namespace stageact_block
}  // namespace

TEST(StageDataBlock, ColourCorrectionsFollowTheWeatherAndFallBackToFine) {
    auto stage = std::make_unique<CActionStage>(7, 10, 2, kActionNoParent);
    const std::string both = zelk_test::StageProfileWriter()
                                 .Tag("CCRFIN").Entry("ccr/0001.ccr").Entry("ccr/0002.ccr")
                                 .Tag("CCRRAI").Entry("ccr/0010.ccr")
                                 .Text();
    const std::string fineOnly = zelk_test::StageProfileWriter().Tag("CCRFIN").Entry("ccr/0003.ccr").Text();
    stage::g_stageDataHooks.registerColorCorrection = &RecordCcr;
    struct Row {
        int32_t weather;
        const std::string* text;
        std::vector<int32_t> expected;
    } rows[] = {
        {0, &both, {1, 2}},
        {1, &both, {10}},
        {2, &both, {1, 2}},      // no wet-street list: the fine files
        {1, &fineOnly, {3}},     // rain without rain files: the fine files
    };
    for (const Row& r : rows) {
        g_registered.clear();
        stage->weather = r.weather;
        auto b = MakeBlock(stage.get(), *r.text);
        StepToReady(*b);
        b->RegisterColorCorrection();
        EXPECT_EQ(g_registered, r.expected) << r.weather;
    }
    const std::string none = zelk_test::StageProfileWriter().Tag("CCRRAI").Entry("ccr/0010.ccr").Text();
    g_registered.clear();
    stage->weather = 0;
    auto b = MakeBlock(stage.get(), none);
    StepToReady(*b);
    b->RegisterColorCorrection();
    EXPECT_TRUE(g_registered.empty());  // an empty fine list ends the step
    stage::g_stageDataHooks.registerColorCorrection = nullptr;
}

TEST(StageDataBlock, DisplayDecisionWithScenarioFlagShowAllAndMasks) {
    ScenarioReset reset;
    auto stage = std::make_unique<CActionStage>(7, 10, 2, kActionNoParent);
    stage->m_stageId = 0;
    stage->sceneFlagGroup[0] = 5;
    CScenarioState::s_bitNames[0] = {5, 9, "STID_ST_HAZURO_SCN003"};
    MissionAttributeStandIn = 0;  // no mission state bits

    // Mask 255 is never shown, even with its scene flag set; the show-all switch shows it whatever the mask.
    CScenarioState::SetFlag(5, 9, true);
    auto never = MakeBlock(stage.get(), "", 255, 3, 1);
    EXPECT_EQ(never->sceneFlagBit, 9);
    never->UpdateDisplay();
    EXPECT_EQ(never->shown, 0);
    stage->showAllBlocks = 1;
    never->UpdateDisplay();
    EXPECT_EQ(never->shown, 1);
    stage->showAllBlocks = 0;
    never->UpdateDisplay();
    EXPECT_EQ(never->shown, 0);

    // Mask 15 without a scene flag is always shown.
    auto always = MakeBlock(stage.get(), "", 15, 255, 0);
    EXPECT_EQ(always->sceneFlagBit, -1);
    always->UpdateDisplay();
    EXPECT_EQ(always->shown, 1);

    // A flagged block follows its flag (expected value 1) ...
    auto flagged = MakeBlock(stage.get(), "", 15, 3, 1);
    CScenarioState::SetFlag(5, 9, false);
    flagged->UpdateDisplay();
    EXPECT_EQ(flagged->shown, 0);
    CScenarioState::SetFlag(5, 9, true);
    flagged->UpdateDisplay();
    EXPECT_EQ(flagged->shown, 1);
    EXPECT_EQ(flagged->visible, 1);
    // ... unless show-all is on.
    CScenarioState::SetFlag(5, 9, false);
    stage->showAllBlocks = 1;
    flagged->UpdateDisplay();
    EXPECT_EQ(flagged->shown, 1);
    stage->showAllBlocks = 0;
    flagged->UpdateDisplay();
    EXPECT_EQ(flagged->shown, 0);

    // Variant bits against the mission's state bits: mask 2 needs bit 30.
    auto variant = MakeBlock(stage.get(), "", 2);
    variant->UpdateDisplay();
    EXPECT_EQ(variant->shown, 0);
    MissionAttributeStandIn = 1u << 30;
    variant->UpdateDisplay();
    EXPECT_EQ(variant->shown, 1);
}

TEST(StageDataBlock, SceneFlagOfAStageWithoutAFlagGroupIsNone) {
    ScenarioReset reset;
    auto stage = std::make_unique<CActionStage>(7, 10, 2, kActionNoParent);
    stage->m_stageId = 0;  // group 0xFFFF
    CScenarioState::s_bitNames[0] = {5, 9, "STID_ST_HAZURO_SCN003"};
    auto b = MakeBlock(stage.get(), "", 15, 3, 1);
    EXPECT_EQ(b->sceneFlagBit, -1);
}

TEST(StageDataBlock, LayoutAreasOfTheCommonBlocks) {
    LayoutProps props;
    const std::string text = zelk_test::StageProfileWriter().Tag("LAYARI").Entry("lay.bin").Text();
    auto b = MakeBlock(nullptr, text);
    StepToReady(*b);
    auto* layout = dynamic_cast<CFileRObjLayout*>(b->Loader(stage::kKindLayAri, 0));
    ASSERT_NE(layout, nullptr);
    props.Fill(*layout, {4, 9, 12});  // "LAYARI" groups are area numbers
    b->SetStatus(stage::kDataSetUp);
    b->Step();
    ASSERT_EQ(b->shown, 1);
    EXPECT_TRUE(props.Standing(*layout).empty());  // areas are placed only when asked for
    b->ApplyLayoutArea(12);
    b->ApplyLayoutArea(12);  // applying again first removes what was placed
    b->ApplyLayoutArea(4);
    EXPECT_EQ(b->placedLayoutAreas, (std::vector<int32_t>{12, 4}));
    EXPECT_EQ(props.Standing(*layout), (std::vector<int32_t>{12, 4}));
    EXPECT_EQ(props.arms->GetObjectCount(), 2u);
    b->ReleaseLayoutArea(12);
    EXPECT_EQ(b->placedLayoutAreas, (std::vector<int32_t>{4}));
    EXPECT_EQ(props.Standing(*layout), (std::vector<int32_t>{4}));
    // A hidden block withdraws what it placed at once.
    b->shown = 0;
    b->ApplyLayoutArea(9);
    EXPECT_EQ(b->placedLayoutAreas, (std::vector<int32_t>{4}));
    EXPECT_EQ(props.Standing(*layout), (std::vector<int32_t>{4}));
    EXPECT_EQ(props.arms->GetObjectCount(), 1u);
    // A block without "LAYARI" lines places nothing.
    auto plain = MakeBlock(nullptr, "");
    plain->shown = 1;
    plain->ApplyLayoutArea(3);
    EXPECT_TRUE(plain->placedLayoutAreas.empty());
}

TEST(StageDataBlock, LayoutObjectsSpawnAtSetUpFollowTheBlockAndGoAtRelease) {
    LayoutProps props;
    const std::string text = zelk_test::StageProfileWriter().Tag("LAYOUT").Entry("props.bin").Text();
    auto b = MakeBlock(nullptr, text);
    StepToReady(*b);
    auto* layout = dynamic_cast<CFileRObjLayout*>(b->Loader(stage::kKindLayout, 0));
    ASSERT_NE(layout, nullptr);
    props.Fill(*layout, {-1}, 2);  // a layout of one group of key -1 places all for any group asked
    layout->SpawnObjects(2, 5);    // objects placed before the set-up
    ASSERT_EQ(props.Objects(*layout).size(), 2u);
    b->SetStatus(stage::kDataSetUp);
    b->Step();
    // Set-up removes what stood and spawns every group in mode 1; the active block shows them.
    std::vector<reactive_object*> objects = props.Objects(*layout);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(props.Standing(*layout), (std::vector<int32_t>{-1, -1}));
    for (const reactive_object* o : objects) EXPECT_EQ(o->request_mode, 1);  // made anew by the set-up
    EXPECT_FALSE(layout->GroupAsked(5));  // the group records were cleared
    EXPECT_TRUE(layout->GroupAsked(-1));
    EXPECT_EQ(layout->objectsHidden, 0);
    EXPECT_EQ(objects[0]->state & kObjSwitchedOff, 0u);
    b->displayMask = 255;
    b->Step();
    EXPECT_EQ(layout->objectsHidden, 1);  // switched off, not destroyed
    EXPECT_EQ(props.Objects(*layout), objects);
    EXPECT_NE(objects[0]->state & kObjSwitchedOff, 0u);
    b->displayMask = 15;
    b->Step();
    EXPECT_EQ(layout->objectsHidden, 0);
    EXPECT_EQ(objects[0]->state & kObjSwitchedOff, 0u);
    // The stage's hide operation hides only the drawing.
    b->SetFlag3(1);
    EXPECT_EQ(layout->drawingHidden, 1);
    EXPECT_EQ(layout->objectsHidden, 0);
    for (const reactive_object* o : objects) EXPECT_NE(o->GetFlags() & kEntityFlagHidden, 0u);
    b->SetFlag3(0);
    EXPECT_EQ(layout->drawingHidden, 0);
    for (const reactive_object* o : objects) EXPECT_EQ(o->GetFlags() & kEntityFlagHidden, 0u);
    // The release takes the objects out of the world.
    b->ReleaseFiles();
    EXPECT_EQ(props.arms->GetObjectCount(), 0u);
}
