#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/library_context.h"
#include "src/fighter/name_key.h"
#include "src/file/file_human_mesh.h"
#include "src/human_draw.h"
#include "src/wanderer/random15.h"
#include "src/human_draw_object.h"
#include "src/human_draw_registry.h"
#include "src/human_info.h"
#include "src/human_preload.h"
#include "src/mesh_human.h"
#include "tests/support/human_data_writer.h"

namespace {
namespace human_draw_build_test {

std::vector<uint8_t> Key(const char* name) {
    std::vector<uint8_t> k(32);
    MakeNameKey(k.data(), name);
    return k;
}

// Names of the global table (index: name).
const std::vector<std::string> kNames = {"c_am_man",   "c_ft_man",   "c_bt_man",  "b0_c_ft_man", "b1_c_ft_man",
                                         "b3_c_ft_man", "c_em_default", "c_am_solo", "c_em_crowd", "c_em_walker",
                                         "c_am_yukata", "b0_c_am_yukata", "b1_c_am_yukata", "yukata", "b0_yukata"};

class HumanDrawBuild : public ::testing::Test {
protected:
    void SetUp() override {
        names_ = zelk_test::write_name_key_list(kNames, true);
        SwapNameKeyList(names_.data(), uint32_t(names_.size()));
        g_HumanNameList.buffer = names_.data();
        g_HumanNameList.size = uint32_t(names_.size());
        // Elements: every part name but "b2_c_ft_man"; c_ft_man has 3 colours.
        const std::string colours = zelk_test::write_colour_list(
            {{1, 3, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 1, 0}, {7, 1, 0}, {0, 1, 0},
             {10, 1, 0}, {11, 1, 0}, {12, 1, 0}, {13, 1, 0}, {14, 1, 0}}, true);
        void* block = std::malloc(colours.size());
        std::memcpy(block, colours.data(), colours.size());
        ASSERT_TRUE(CreateColorList(block, uint32_t(colours.size())));
        BuildElementLists();
        // Info: c_am_man with parts c_ft_man and c_bt_man, colour index 2; c_am_solo without parts.
        zelk_test::HumanInfoRecord man;
        man.name_index = 0;
        man.value2 = 1;
        man.value4 = 2;
        man.bytes[16] = 2;
        man.bytes[25] = 5;
        man.bytes[27] = 9;  // voice
        zelk_test::HumanInfoRecord solo;
        solo.name_index = 7;
        solo.value2 = 0xFFFF;
        solo.value4 = 0xFFFF;
        zelk_test::HumanInfoRecord def = solo;
        def.name_index = 6;
        // c_am_yukata and yukata: their own names, with numbered parts.
        zelk_test::HumanInfoRecord yukata = solo;
        yukata.name_index = 10;
        zelk_test::HumanInfoRecord shortYukata = solo;
        shortYukata.name_index = 13;
        info_ = zelk_test::write_human_info({man, solo, def, yukata, shortYukata}, kNames, true);
        ASSERT_NE(ParseHumanInfoFile(info_.data(), uint32_t(info_.size())), nullptr);
        HumanDrawRegistry::Create();
    }
    void TearDown() override {
        HumanDrawRegistry::Destroy();
        ReleaseHumanInfoFile(info_.data());
        ReleaseAllHumanLists();
        ReleaseElementLists();
        g_HumanNameList = {};
        HumanCachesCollect();
    }
    static std::vector<std::string> PartNames(const CHumanDraw& d) {
        std::vector<std::string> out;
        for (const human_draw::CDrawObject* o = d.m_first; o != nullptr; o = o->next)
            out.emplace_back(reinterpret_cast<const char*>(o->nameKey + 2));
        return out;
    }
    // Tests load parts through bare interfaces (ready at once) instead of files.
    static void Bare(std::initializer_list<CHumanDraw*> draws) {
        for (CHumanDraw* d : draws) d->m_loadMode = 2;
    }
    std::string names_;
    std::string info_;
};

TEST_F(HumanDrawBuild, AModelGetsItsRecordPartsAndNumberedPartsUpToTheFirstGap) {
    CHumanDraw d("c_am_man", 0, 0, 5, 1, nullptr, 0);
    EXPECT_EQ(std::memcmp(d.m_modelKey, Key("c_am_man").data(), 32), 0);
    ASSERT_NE(d.m_info, nullptr);
    EXPECT_EQ(d.GetInfoClass(), 5);
    EXPECT_EQ(PartNames(d), (std::vector<std::string>{"c_ft_man", "c_bt_man", "b0_c_ft_man", "b1_c_ft_man"}));
    EXPECT_EQ(std::memcmp(d.m_costumeA, Key("c_ft_man").data(), 32), 0);
    EXPECT_NE(d.m_registryId, 0u);
    EXPECT_EQ(d.m_registryIdFloat, float(d.m_registryId));
    EXPECT_EQ(d.m_materialMask, 0u);
    // The face part takes the second colour byte (0 here), the others the first (2, valid for c_ft_man only).
    EXPECT_EQ(d.m_heightClass, 16);
    EXPECT_EQ(d.m_state, 0);
    Bare({&d});
    EXPECT_EQ(CHumanDraw::UpdateLoadState(&d), 0);  // nothing requested yet
    CHumanDraw::UpdateDrawObjects(&d);
    EXPECT_EQ(CHumanDraw::UpdateLoadState(&d), 3);
    EXPECT_EQ(d.m_clothSetUps, 1u);
    EXPECT_EQ(d.m_flags & CHumanDraw::kFlagClothPending, 0u);
    EXPECT_EQ(CHumanDraw::UpdateLoadState(&d), 3);
    EXPECT_EQ(d.m_clothSetUps, 1u);
}

// A part keeps its colour index below its colour count or, from 50 on, below its colour base + 50; any other
// index becomes colour 0. Face parts (kind 4) read the colour word's second byte, the others its first.
// A model whose name ends in "yukata" (and is longer than that) shows its numbered parts under every part
// mask; any other model's numbered parts show under the person's usual mask only.
TEST_F(HumanDrawBuild, AYukataModelsNumberedPartsTakeEveryPartMask) {
    struct Case {
        const char* model;
        std::vector<std::string> numbered;
        uint32_t mask;
    } cases[] = {
        {"c_am_yukata", {"b0_c_am_yukata", "b1_c_am_yukata"}, 0xFFFFFFFFu},
        {"yukata", {"b0_yukata"}, 0x80000000u},  // the ending alone is not a yukata model
        {"c_am_man", {"b0_c_ft_man", "b1_c_ft_man"}, 0x80000000u},
    };
    for (const Case& c : cases) {
        CHumanDraw d(c.model, 0, 0, -1, 0, nullptr, 0);
        std::vector<std::string> numbered;
        for (const human_draw::CDrawObject* o = d.m_first; o != nullptr; o = o->next) {
            if (CHumanDraw::GetPartKind(o->nameKey) != 5) {
                EXPECT_EQ(o->value, 0x80000000u) << c.model << ": the model's own parts keep the usual mask";
                continue;
            }
            numbered.emplace_back(reinterpret_cast<const char*>(o->nameKey + 2));
            EXPECT_EQ(o->value, c.mask) << c.model << " " << numbered.back();
        }
        EXPECT_EQ(numbered, c.numbered) << c.model;
    }
}

TEST_F(HumanDrawBuild, APartKeepsItsColourIndexOnlyWithinItsColoursOrItsBase) {
    // c_ft_man: 3 colours, no base; c_bt_man: 2 colours and a base of 4 (colours 50-53).
    ReleaseElementLists();
    const std::string colours = zelk_test::write_colour_list(
        {{1, 3, 0}, {2, 2, 4}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 1, 0}, {7, 1, 0}, {0, 1, 0}}, true);
    void* block = std::malloc(colours.size());
    std::memcpy(block, colours.data(), colours.size());
    ASSERT_TRUE(CreateColorList(block, uint32_t(colours.size())));
    BuildElementLists();
    CHumanDraw d("c_em_default", 0, 0, -1, 0, nullptr, 0);
    struct Case {
        const char* part;
        uint32_t word;
        int32_t kind;
        int32_t colour;
    } cases[] = {
        {"c_ft_man", 0x02, 2, 2},   {"c_ft_man", 0x03, 2, 0},   {"c_ft_man", 50, 2, 0},
        {"c_ft_man", 0x0200, 4, 2}, {"c_ft_man", 0x0002, 4, 0}, {"c_ft_man", 0x0300, 4, 0},
        {"c_bt_man", 1, 2, 1},      {"c_bt_man", 2, 2, 0},      {"c_bt_man", 50, 2, 50},
        {"c_bt_man", 53, 2, 53},    {"c_bt_man", 54, 2, 0},     {"c_bt_man", 49, 2, 0},
    };
    for (const Case& c : cases) {
        const human_draw::CDrawObject* o = d.AddDrawObject(Key(c.part).data(), c.word, 2, c.kind, 0x80000000u);
        ASSERT_NE(o, nullptr) << c.part;
        ASSERT_NE(o->colour, nullptr) << c.part;
        uint8_t want[32];
        HumanColorCacheKey(Key(c.part).data(), c.colour, want);
        EXPECT_EQ(std::memcmp(o->colour->cacheKey, want, 32), 0) << c.part << " word " << c.word << " kind " << c.kind;
    }
}

TEST_F(HumanDrawBuild, UnknownNamesBecomeTheDefaultModelAndPartsAreShared) {
    CHumanDraw a("nobody", 0, 0, -1, 0, nullptr, 0);
    EXPECT_EQ(std::memcmp(a.m_modelKey, Key("c_em_default").data(), 32), 0);
    EXPECT_EQ(PartNames(a), (std::vector<std::string>{"c_em_default"}));
    const uint32_t containers = HumanMeshContainerCount();
    {
        CHumanDraw b("c_em_default", 0, 0, -1, 0, nullptr, 0);
        EXPECT_EQ(HumanMeshContainerCount(), containers);  // one container for both
        EXPECT_EQ(a.m_first->model, b.m_first->model);
        EXPECT_EQ(a.m_first->model->refCount, 2);
    }
    ASSERT_NE(a.m_first->model, nullptr);
    EXPECT_EQ(a.m_first->model->refCount, 1);
    EXPECT_EQ(HumanMeshContainerCount(), containers);
}

TEST_F(HumanDrawBuild, VoiceAndClassComeFromTheInfoOfTheDrawOrOfTheName) {
    struct Case {
        const char* name;
        int32_t infoClass;
        uint8_t voice;
    };
    for (const Case& c : {Case{"c_am_man", 5, 9}, Case{"c_am_solo", 0, 0}, Case{"c_xx_nobody", 10, 0}}) {
        EXPECT_EQ(CHumanDraw::GetInfoClassForName(Key(c.name).data()), c.infoClass) << c.name;
        EXPECT_EQ(CHumanDraw::GetVoiceKindForName(Key(c.name).data()), c.voice) << c.name;
    }
    // Asking an anonymous person's voice takes one draw of the shared generator; a person with an id takes none.
    struct IdCase {
        int32_t id;
        int32_t draws;
    };
    for (const IdCase& c : {IdCase{-1, 1}, IdCase{40, 0}}) {
        CHumanDraw d("c_am_man", 0, 0, c.id, 0, nullptr, 0);
        const uint32_t before = g_Random15State;
        for (int32_t i = 0; i < c.draws; ++i) Random15();
        const uint32_t expected = g_Random15State;
        g_Random15State = before;
        EXPECT_EQ(d.GetVoiceKind(), 9) << c.id;
        EXPECT_EQ(g_Random15State, expected) << c.id;
    }
}

TEST_F(HumanDrawBuild, ListMembersGoRoundRobinForAnonymousPeopleAndByIdOtherwise) {
    const std::string list = zelk_test::write_human_list({{7, 1}, {0, 2}, {6, 3}}, 3.0f, true);
    void* data = std::malloc(list.size());
    std::memcpy(data, list.data(), list.size());
    CreateHumanList(Key("c_em_crowd").data(), data, uint32_t(list.size()));
    CHumanDraw a("c_em_crowd", 0, 0, -1, 0, nullptr, 0);
    CHumanDraw b("c_em_crowd", 0, 0, -1, 0, nullptr, 0);
    EXPECT_EQ(std::memcmp(a.m_modelKey, Key("c_am_solo").data(), 32), 0);
    EXPECT_EQ(std::memcmp(b.m_modelKey, Key("c_am_man").data(), 32), 0);
    CHumanDraw c("c_em_crowd", 0, 0, 40, 0, nullptr, 0);
    CHumanDraw d("c_em_crowd", 0, 0, 40, 0, nullptr, 0);
    EXPECT_EQ(std::memcmp(c.m_modelKey, d.m_modelKey, 32), 0);
    // A list index equal to the count falls back to the rotation (next is entry 2).
    CHumanDraw e("c_em_crowd", 0, 0, 40, 0, nullptr, 3);
    EXPECT_EQ(std::memcmp(e.m_modelKey, Key("c_em_default").data(), 32), 0);
    CHumanDraw f("c_em_crowd", 0, 0, 40, 0, nullptr, 1);
    EXPECT_EQ(std::memcmp(f.m_modelKey, Key("c_am_man").data(), 32), 0);
}

TEST_F(HumanDrawBuild, RegistrySlotsComeBackWithTheDraw) {
    uint32_t slot;
    {
        CHumanDraw a("c_am_solo", 0, 0, -1, 0, nullptr, 0);
        slot = a.m_registryId;
        EXPECT_EQ(HumanDrawRegistry::Get()->DrawOf(slot), &a);
    }
    EXPECT_EQ(HumanDrawRegistry::Get()->DrawOf(slot), nullptr);
    EXPECT_EQ(HumanDrawRegistry::Get()->freeCount, 255u);
}

// ---- load selection

TEST_F(HumanDrawBuild, TheNearestUnstartedPersonStartsLoadingAndALoadingOneBlocks) {
    CHumanDraw far("c_am_solo", 0, 0, -1, 0, nullptr, 0);
    CHumanDraw near("c_am_man", 0, 0, -1, 0, nullptr, 0);
    Bare({&far, &near});
    CHumanDraw::BeginLoadSelection();
    CHumanDraw::OfferForLoad(&far, 9.0f);
    CHumanDraw::OfferForLoad(&near, 4.0f);
    EXPECT_EQ(CHumanDraw::SelectedForLoad(), &near);
    CHumanDraw::BeginLoadSelection();
    CHumanDraw::OfferForLoad(&near, 4.0f);
    CHumanDraw::OfferForLoad(&far, 9.0f);
    EXPECT_EQ(CHumanDraw::SelectedForLoad(), &near);
    CHumanDraw::BeginLoadSelection();
    CHumanDraw::OfferForLoad(&far, 4.0f);
    EXPECT_EQ(CHumanDraw::OfferForLoad(&near, 4.0f), 0);
    EXPECT_EQ(CHumanDraw::SelectedForLoad(), &far);  // equal distances: the first offered stays
    EXPECT_EQ(CHumanDraw::LoadSelected(), 0);
    EXPECT_EQ(far.m_state, 3);
    EXPECT_EQ(near.m_state, 0);

    // A person still loading (its part's model requested but not arrived) blocks every new start.
    CHumanDraw::UpdateDrawObjects(&near);
    near.m_first->model->state = 1;
    delete near.m_first->model->loader;
    near.m_first->model->loader = nullptr;
    CHumanDraw other("c_em_default", 0, 0, -1, 0, nullptr, 0);
    Bare({&other});
    CHumanDraw::BeginLoadSelection();
    CHumanDraw::OfferForLoad(&near, 100.0f);
    EXPECT_EQ(near.m_state, 1);
    CHumanDraw::OfferForLoad(&other, 1.0f);
    EXPECT_EQ(CHumanDraw::SelectedForLoad(), nullptr);
    CHumanDraw::LoadSelected();
    EXPECT_EQ(other.m_state, 0);

    CHumanDraw::BeginLoadSelection();
    CHumanDraw::OfferForLoad(&far, 1.0f);
    EXPECT_EQ(CHumanDraw::LoadSelected(), 1);  // everybody offered is ready
}

// A draw deleted while the frame's selection names it leaves the selection: the next LoadSelected starts
// nothing, and the next offer may select somebody else.
TEST_F(HumanDrawBuild, ADeletedDrawLeavesTheLoadSelection) {
    auto* gone = new CHumanDraw("c_am_man", 0, 0, -1, 0, nullptr, 0);
    CHumanDraw stays("c_am_solo", 0, 0, -1, 0, nullptr, 0);
    Bare({gone, &stays});
    CHumanDraw::BeginLoadSelection();
    CHumanDraw::OfferForLoad(gone, 1.0f);
    ASSERT_EQ(CHumanDraw::SelectedForLoad(), gone);
    delete gone;
    EXPECT_EQ(CHumanDraw::SelectedForLoad(), nullptr);
    EXPECT_EQ(CHumanDraw::LoadSelected(), 0);  // nobody was ready; nothing is started
    CHumanDraw::OfferForLoad(&stays, 50.0f);
    EXPECT_EQ(CHumanDraw::SelectedForLoad(), &stays) << "the gone draw's distance no longer counts";
    CHumanDraw::BeginLoadSelection();
}

// A person's draw is taken from, and given back to, the character heap whatever category its creator has
// current, and the creator's category is current again afterwards; the preload lists likewise from the
// instance heap.
TEST_F(HumanDrawBuild, DrawsAndPreloadsLiveOnTheirOwnHeapsWhateverTheirCreatorsCategory) {
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x40000), 0u);
    for (int32_t c : {int32_t(vqd::eHEAP_CATEGORY_INSTANCE), int32_t(vqd::eHEAP_CATEGORY_CHARA)})
        vqd::heap_create_sub_heap(c, 0, 0x10000, 64, 0);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    auto in = [](const void* block, int32_t category) {
        const vqd::block_heap& h = vqd::g_game_heap.sub_heaps[category][0];
        const char* p = static_cast<const char*>(block);
        return h.first_block != nullptr && p >= reinterpret_cast<const char*>(h.first_block) && p < h.end;
    };
    // Plain `new` takes the game heap on its main thread only: this thread is the main one meanwhile (no test
    // output in between, which would take game-heap blocks too).
    vqd::library_context* context = vqd::g_library_context;
    const uint64_t savedMain = context->main_thread_id;
    context->main_thread_id = uint64_t(syscall(SYS_gettid));
    bool made[2] = {}, onChara[2] = {}, categoryBack[2] = {}, deletedBack[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The plain and the non-throwing form, as the owners use both.
        CHumanDraw* d = i == 0 ? new CHumanDraw("c_am_solo", 0, 0, -1, 0, nullptr, 0)
                               : new (std::nothrow) CHumanDraw("c_am_solo", 0, 0, -1, 0, nullptr, 0);
        made[i] = d != nullptr;
        onChara[i] = in(d, vqd::eHEAP_CATEGORY_CHARA);
        categoryBack[i] = vqd::heap_current_category() == vqd::eHEAP_CATEGORY_INSTANCE;
        delete d;
        deletedBack[i] = vqd::heap_current_category() == vqd::eHEAP_CATEGORY_INSTANCE;
    }
    // The preload lists, the other way round: on the instance heap while the character category is current.
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0), 0u);
    auto* list = new CHumanPreload();
    auto* packs = new CStageHumanPreload();
    const bool listOnInstance = in(list, vqd::eHEAP_CATEGORY_INSTANCE);
    const bool packsOnInstance = in(packs, vqd::eHEAP_CATEGORY_INSTANCE);
    delete packs;
    delete list;
    const bool charaBack = vqd::heap_current_category() == vqd::eHEAP_CATEGORY_CHARA;
    HumanCachesCollect();  // the parts' shared models live on this heap too
    context->main_thread_id = savedMain;
    while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    EXPECT_TRUE(listOnInstance);
    EXPECT_TRUE(packsOnInstance);
    EXPECT_TRUE(charaBack);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(made[i]) << i;
        EXPECT_TRUE(onChara[i]) << i;
        EXPECT_TRUE(categoryBack[i]) << i;
        EXPECT_TRUE(deletedBack[i]) << i;
    }
}

// Whether a part's loading has got going: yes while a resource is not requested yet or neither is loading;
// otherwise the loading is carried on, and a resource still waiting for its file answers no.
TEST(HumanDrawObject, TheLoadCountsAsStartedUnlessAResourceIsStillLoading) {
    struct Case {
        int32_t model, colour;  // states; -1: the resource is absent
        int32_t want;
        int32_t colourAfter;
    };
    const Case cases[] = {
        {0, 1, 1, 1},    // the model is not requested yet: nothing is carried on
        {3, 3, 1, 3},
        {1, 3, 0, 3},    // the model waits for its file
        {3, 1, 1, 3},    // the colour set needs no file: carrying on finishes it
        {-1, 1, 0, 1},   // a colour set without a model to colour keeps waiting
    };
    uint8_t key[32];
    MakeNameKey(key, "c_am_part");
    for (const Case& c : cases) {
        human_draw::CDrawObjectBase object;
        auto* model = c.model >= 0 ? new human_draw::CHumanMeshContainer(key, 0, "") : nullptr;
        auto* colour = new human_draw::CHumanColor(key, 0, 0, "");
        if (model != nullptr) model->state = c.model;
        colour->state = c.colour;
        object.model = model;
        object.colour = colour;
        EXPECT_EQ(object.IsLoadStarted(), c.want) << c.model << " " << c.colour;
        EXPECT_EQ(colour->state, c.colourAfter) << c.model << " " << c.colour;
        // The object's end gives both back to their caches, which drop them at their last reference.
    }
    EXPECT_EQ(HumanMeshContainerFind(key), nullptr);
}

// ---- preparation

TEST_F(HumanDrawBuild, PreparationRegistersNearPeopleOncePerFrameAndTakesThePosition) {
    CHumanDraw d("c_am_solo", 0, 0, -1, 0, nullptr, 0);
    HumanDrawRegistry* r = HumanDrawRegistry::Get();
    r->enabled = 1;
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    d.m_flags |= CHumanDraw::kFlagFreezeExpressions;
    d.SetEffectChannel(3, 0.5f);
    d.PrepareDraw(nullptr, 0, world, 1);
    EXPECT_EQ(d.m_position[0], 3.0f);
    EXPECT_EQ(d.m_position[2], 5.0f);
    EXPECT_EQ(d.m_frameFlags, 3u);
    EXPECT_EQ(d.m_faceOn, 1);
    EXPECT_EQ(d.m_flags & CHumanDraw::kFlagFreezeExpressions, 0u);
    EXPECT_EQ(r->visibleCount, 1u);
    EXPECT_EQ(r->newCount, 1u);
    d.PrepareDraw(nullptr, 0, world, 1);  // already queued this frame
    EXPECT_EQ(r->visibleCount, 2u);
    EXPECT_EQ(r->newCount, 1u);
    d.ClearQueued();
    d.m_detailLevel = 3;  // coarse levels take no part in the sampling
    d.PrepareDraw(nullptr, 0, world, 1);
    EXPECT_EQ(r->visibleCount, 2u);
    EXPECT_EQ(r->newCount, 1u);
}

// ---- character preload

TEST_F(HumanDrawBuild, PreloadingAListPicksOnlyForMembersThatAreListsThemselves) {
    const std::string inner = zelk_test::write_human_list({{0, 1}}, 1.0f, false);
    const std::string outer = zelk_test::write_human_list({{7, 1}, {8, 2}}, 2.0f, false);
    for (const auto& [name, bytes] : {std::pair<const char*, const std::string*>{"c_em_crowd", &inner},
                                      std::pair<const char*, const std::string*>{"c_em_walker", &outer}}) {
        void* data = std::malloc(bytes->size());
        std::memcpy(data, bytes->data(), bytes->size());
        CreateHumanList(Key(name).data(), data, uint32_t(bytes->size()));
    }
    CHumanPreload p;
    p.loadMode = 2;
    EXPECT_EQ(p.IsReady(), 1);
    CHumanPreload::AddByName(&p, Key("c_em_walker").data());
    // c_am_solo has no parts: its whole model; the inner list only chose a member.
    ASSERT_EQ(p.ObjectCount(), 1u);
    ASSERT_NE(LastChosenPreloadMember(), nullptr);
    EXPECT_EQ(std::memcmp(LastChosenPreloadMember(), Key("c_am_man").data(), 32), 0);
    CHumanPreload::AddByName(&p, Key("c_em_crowd").data());
    EXPECT_EQ(p.ObjectCount(), 3u);  // c_am_man: its face and body parts
    EXPECT_EQ(CHumanDraw::GetPartKind(Key("c_ft_man").data()), 4);
    CHumanPreload::AddByName(&p, Key("unknown").data());
    EXPECT_EQ(p.ObjectCount(), 3u);
    EXPECT_EQ(p.IsReady(), 1);  // bare interfaces are loaded at once
    p.Clear();
    EXPECT_EQ(p.ObjectCount(), 0u);
    EXPECT_EQ(p.IsReady(), 1);
    EXPECT_EQ(p.count, 3u);  // the request log
}

TEST_F(HumanDrawBuild, PreloadStopsNumberedAccessoriesAtTheFirstMissingNumber) {
    zelk_test::HumanInfoRecord rec;
    rec.name_index = 1;  // c_ft_man as a model of its own, no parts
    rec.value2 = 0xFFFF;
    rec.value4 = 0xFFFF;
    std::string file = zelk_test::write_human_info({rec}, kNames, false);
    ASSERT_NE(ParseHumanInfoFile(file.data(), uint32_t(file.size())), nullptr);
    CHumanPreload p;
    p.loadMode = 2;
    CHumanPreload::AddByName(&p, Key("c_ft_man").data());
    // The model itself, then b0_ and b1_; b2_ is unknown and b3_ is never reached.
    EXPECT_EQ(p.ObjectCount(), 3u);
    p.Clear();
    ReleaseHumanInfoFile(file.data());
}

}  // namespace human_draw_build_test
}  // namespace
