// The play data over an event file: sets bound by actor name and node id, header counts as limits, timeline
// slots and their owners, walks that survive looping links, the start-frame jump and the end of play; and the
// manager's cut tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/file/file_hact.h"
#include "src/effect/effect_play_cmn.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_timeline.h"
#include "src/human.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_popup.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_tev_writer.h"

namespace {
namespace hactb_play_data_test {

using zelk_test::TevElementSpec;
using zelk_test::TevNodeSpec;
using zelk_test::TevSpec;

struct Buf {
    std::vector<uint32_t> w;
    uint32_t size = 0;
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(w.data()); }
};
Buf AlignedCopy(const std::string& file) {
    Buf a;
    a.size = uint32_t(file.size());
    a.w.assign(file.size() / 4 + 2, 0);
    std::memcpy(a.w.data(), file.data(), file.size());
    return a;
}

// A camera set that reports an end frame, so that the end of play can be tested.
class EndingCameraSet : public HActEventBase {
public:
    EndingCameraSet() : HActEventBase(1, kKinds) {}
    float GetEndFrame() const override { return 60.0f; }
    static constexpr int32_t kKinds[1] = {kHActElemEffect};
};

struct PlayRig {
    float current = 0.0f, next = 0.0f, previous = -kHActFrameEpsilon;
    int32_t whole = 0, active = 1;
    uint32_t flags = 0, conditions = 0, pending = 0;
    Buf table, event;
    HActActorSlot slots[18] = {};
    CHActPlayData* play = nullptr;

    // Actor names fill the first slots of the row (selector 0).
    PlayRig(const std::vector<std::string>& actors, const TevSpec& tev, std::vector<zelk_test::HActCsvEffect> fx = {},
            uint32_t rowFlags = 0) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.flags = rowFlags;
        e.name = "row";
        e.archiveNo = 77;
        for (const std::string& a : actors) {
            zelk_test::HActCsvActor actor;
            actor.actorName = a;
            e.actors.push_back(actor);
        }
        e.effects = std::move(fx);
        spec.entries.push_back(e);
        table = AlignedCopy(zelk_test::write_hact_table(spec));
        EXPECT_TRUE(HactCsvPrepare(table.bytes(), table.size));
        HactCsvResolveNames(table.bytes(), table.size);
        const HActTableView view(table.bytes(), table.size);
        const HActEntry* entry = view.GetEntry(0);
        uint32_t count = 0;
        const HActActorReq* reqs = view.GetActorReqs(entry, &count);
        for (uint32_t i = 0; i < count && i < 18; ++i) slots[i].requirement = &reqs[i];
        event = AlignedCopy(zelk_test::write_tev(tev));
        EXPECT_TRUE(HactTevPrepare(event.bytes(), event.size));
        play = new CHActPlayData(0, slots, nullptr);
        play->SetClock(HActClockRef{&current, &next, &previous, &whole, &flags, &conditions, &pending, &active});
        play->SetTable(table.bytes(), table.size, entry);
        play->SetEventData(event.bytes(), event.size);
    }
    ~PlayRig() { delete play; }
};

TevNodeSpec Node(uint32_t id, int32_t kind, int32_t sub, int32_t parent, const std::string& name = "") {
    TevNodeSpec n;
    n.id = id;
    n.kind = kind;
    n.subKind = sub;
    n.parent = parent;
    n.name = name;
    return n;
}

TEST(HActPlayData, HumanSetsBindByActorNameAndOthersByNode) {
    TevSpec s;
    s.nodes = {Node(1, kHActNodeTransform, 0, -1), Node(2, kHActNodeActor, kHActSubHuman, 0, "hero"),
               Node(3, kHActNodeActor, kHActSubHuman, 0, "nobody"), Node(4, kHActNodeCustomObj, 0, 0),
               Node(5, kHActNodeCamera, 0, 0), Node(6, kHActNodePath, 0, 0)};
    PlayRig rig({"villain", "hero"}, s);
    rig.play->CreateSets();
    // Two human nodes announced, one matched: one set bound, to the second actor slot.
    ASSERT_EQ(rig.play->GetSetCount(HActSetKind::kHuman), 2u);
    HActEventBase* hero = rig.play->FindSet(HActSetKind::kHuman, 2);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetActorSlot(), &rig.slots[1]);
    EXPECT_EQ(rig.play->FindSet(HActSetKind::kHuman, 3), nullptr);
    EXPECT_NE(rig.play->FindSet(HActSetKind::kCustomObj, 4), nullptr);
    // Cameras and paths are attached at the start of play.
    EXPECT_EQ(rig.play->FindSet(HActSetKind::kCamera, 5), nullptr);
    rig.play->SetupSets();
    EXPECT_NE(rig.play->FindSet(HActSetKind::kCamera, 5), nullptr);
    EXPECT_NE(rig.play->FindSet(HActSetKind::kPath, 6), nullptr);
}

TEST(HActPlayData, HeaderCountsLimitTheSets) {
    TevSpec s;
    s.nodes = {Node(1, kHActNodeCamera, 0, -1), Node(2, kHActNodeCamera, 0, -1), Node(3, kHActNodeCamera, 0, -1)};
    s.headerOverrides = {{kTevWordCameras, 2}};
    PlayRig rig({}, s);
    rig.play->CreateSets();
    rig.play->SetupSets();
    EXPECT_EQ(rig.play->GetSetCount(HActSetKind::kCamera), 2u);
    EXPECT_NE(rig.play->FindSet(HActSetKind::kCamera, 1), nullptr);
    EXPECT_NE(rig.play->FindSet(HActSetKind::kCamera, 2), nullptr);
    EXPECT_EQ(rig.play->FindSet(HActSetKind::kCamera, 3), nullptr);  // refused, not written past the array
}

TEST(HActPlayData, HostileHeaderCountsAllocateNoMoreThanTheNodes) {
    TevSpec s;
    s.nodes = {Node(1, kHActNodeCamera, 0, -1)};
    s.headerOverrides = {{kTevWordCameras, 0x7FFFFFFF}, {kTevWordPaths, 0xFFFFFFFF}, {kTevWordTimelines, 0x40000000}};
    PlayRig rig({}, s);
    rig.play->CreateSets();
    EXPECT_LE(rig.play->GetSetCount(HActSetKind::kCamera), 1u);
    EXPECT_LE(rig.play->GetSetCount(HActSetKind::kPath), 1u);
}

TEST(HActPlayData, TimelinesFindTheirOwners) {
    TevSpec s;
    TevNodeSpec root = Node(1, kHActNodeTransform, 0, -1);
    root.timeline = true;  // a plain transform at the root has no owner
    root.records.resize(1);
    TevNodeSpec human = Node(2, kHActNodeActor, kHActSubHuman, 0, "hero");
    human.timeline = true;
    human.records.resize(2);
    TevNodeSpec bone = Node(3, kHActNodeBone, 0, 1);  // under the human
    bone.timeline = true;
    bone.records.resize(3);
    TevNodeSpec odd = Node(4, kHActNodeActor, 3, 0);  // subkind 3 has no owner
    odd.timeline = true;
    odd.records.resize(1);
    s.nodes = {root, human, bone, odd};
    PlayRig rig({"hero"}, s);
    rig.play->CreateSets();
    rig.play->SetupSets();
    EXPECT_EQ(rig.play->GetTimelineCount(), 2u);
    HActTimelineSlot* h = rig.play->FindTimelineSlot(2);
    HActTimelineSlot* b = rig.play->FindTimelineSlot(3);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ownerNode, h->node);
    EXPECT_EQ(h->list.count, 2u);
    EXPECT_EQ(b->list.count, 3u);
    EXPECT_EQ(rig.play->FindTimelineSlot(1), nullptr);
    EXPECT_EQ(rig.play->FindTimelineSlot(4), nullptr);
}

// A character effect of the timeline that records what the human step hands it.
class RecordingCharacterEffect : public CEffectPlayCmn {
public:
    bool IsActive(float /*time*/) override { return true; }
    int32_t Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) override { return 0; }
    void SetHuman(Human* human) override { this->human = human; }
    void SetHumanDraw(CHumanDraw* draw) override { this->draw = draw; }
    Human* human = nullptr;
    CHumanDraw* draw = nullptr;
};

// The human's character effects play on the human and draw with the human's own draw object; an effect
// outside the character family is handed neither.
TEST(HActPlayData, CharacterEffectsTakeTheHumanAndItsDraw) {
    TevSpec s;
    TevNodeSpec human = Node(2, kHActNodeActor, kHActSubHuman, -1, "hero");
    human.timeline = true;
    human.records.resize(2);
    s.nodes = {human};
    PlayRig rig({"hero"}, s);
    rig.play->CreateSets();
    rig.play->SetupSets();
    HActTimelineSlot* slot = rig.play->FindTimelineSlot(2);
    ASSERT_NE(slot, nullptr);
    slot->list.Clear();
    auto* character = new RecordingCharacterEffect();
    character->m_typeId = kEffectPlayCmnFirst + 5;
    auto* other = new RecordingCharacterEffect();
    other->m_typeId = 7;  // a type outside the character family
    slot->list.items[0] = EffectListEntry{character, 0, kEffectEntryEnabled, 0};
    slot->list.items[1] = EffectListEntry{other, 0, kEffectEntryEnabled, 0};
    slot->list.count = 2;
    Human hero;
    rig.play->RunHumanEffects(*slot, &hero);
    EXPECT_EQ(character->human, &hero);
    EXPECT_EQ(character->draw, hero.GetDraw());
    EXPECT_EQ(other->human, nullptr);
    EXPECT_EQ(other->draw, nullptr);
}

// Rewrites a native link word of a converted node so that it points at `target` (self-relative).
void Link(PlayRig& rig, uint32_t node, uint32_t field, uint32_t target) {
    const HActTevView& v = rig.play->GetTev();
    const uint8_t* n = v.GetNode(node);
    const uint8_t* t = v.GetNode(target);
    const int32_t rel = int32_t(t - (n + field));
    std::memcpy(const_cast<uint8_t*>(n) + field, &rel, 4);
}

TEST(HActPlayData, WalksEndOnLoopingLinks) {
    TevSpec s;
    s.nodes = {Node(1, kHActNodeCamera, 0, -1), Node(2, kHActNodePath, 0, 0), Node(3, kHActNodeTransform, 0, 1)};
    PlayRig rig({}, s);
    Link(rig, 2, 344, 0);  // the grandchild's child is the root
    Link(rig, 1, 352, 1);  // the path is its own next sibling
    Link(rig, 0, 352, 0);  // the root is its own sibling
    rig.play->CreateSets();
    rig.play->SetupSets();
    rig.play->SetCamera(0);
    rig.play->ApplyNodes();
    rig.play->UpdateElements();
    rig.play->UpdateCameras();
    EXPECT_EQ(rig.play->GetSetCount(HActSetKind::kPath), 1u);
    EXPECT_NE(rig.play->FindSet(HActSetKind::kPath, 2), nullptr);
}

TEST(HActPlayData, OwnerSearchEndsOnAParentLoop) {
    TevSpec s;
    s.nodes = {Node(1, kHActNodeBone, 0, -1), Node(2, kHActNodeTransform, 0, 0)};
    PlayRig rig({}, s);
    Link(rig, 0, 340, 1);  // 1's parent is 2, 2's parent is 1
    EXPECT_EQ(rig.play->FindOwnerNode(rig.play->GetTev().GetNode(1)), nullptr);
}

TEST(HActPlayData, SelectedCameraStartFrameJumpsTheClock) {
    TevSpec s;
    TevNodeSpec cam0 = Node(1, kHActNodeCamera, 0, -1);
    TevNodeSpec cam1 = Node(2, kHActNodeCamera, 0, -1);
    TevElementSpec start;
    start.type = kHActElemEffect;
    start.subKind = kHActEffectNamed;
    start.effectName = "go";
    start.start = 24.0f;
    start.end = 25.0f;
    cam1.elements = {start};
    s.nodes = {cam0, cam1};
    zelk_test::HActCsvEffect fx;
    fx.name = "go";
    fx.type = 40;
    {
        PlayRig rig({}, s, {fx});
        rig.play->CreateSets();
        rig.play->SetCamera(0);  // the camera without a start frame: frame 0
        rig.play->Start();
        EXPECT_EQ(rig.flags & kHActPlayJumpPendingBit, 0u);
    }
    PlayRig rig({}, s, {fx});
    rig.play->CreateSets();
    rig.play->SetCamera(1);
    rig.play->Start();
    EXPECT_NE(rig.flags & kHActPlayJumpPendingBit, 0u);
    EXPECT_FLOAT_EQ(rig.next, 24.0f);
}

TEST(HActPlayData, EndOfPlayFollowsTheSelectedCamera) {
    RegisterHActSetCreator(HActSetKind::kCamera, []() -> HActEventBase* { return new EndingCameraSet(); });
    TevSpec s;
    s.nodes = {Node(1, kHActNodeCamera, 0, -1)};
    PlayRig rig({}, s);
    rig.play->CreateSets();
    EXPECT_FLOAT_EQ(rig.play->GetCurrentStepValue(), 0.0f);  // no camera chosen
    rig.play->SetCamera(0);
    rig.play->SetupSets();
    EXPECT_FLOAT_EQ(rig.play->GetCurrentStepValue(), 60.0f);
    EXPECT_FALSE(rig.play->IsPastEnd(59.0f));
    EXPECT_TRUE(rig.play->IsPastEnd(59.5f));
    RegisterHActSetCreator(HActSetKind::kCamera, nullptr);
}

// Sets that note the heap category they are made and set up under.
std::vector<int32_t>& SeenCategories() {
    static std::vector<int32_t> seen;
    return seen;
}
class HeapProbeSet : public HActEventBase {
public:
    HeapProbeSet() : HActEventBase(1, kKinds) { SeenCategories().push_back(vqd::heap_current_category()); }
    void Setup() override {
        SeenCategories().push_back(vqd::heap_current_category());
        HActEventBase::Setup();
    }
    static constexpr int32_t kKinds[1] = {kHActElemEffect};
};

// The sets are made (with the play data's set-up) and attached (at the start of play) on the temporary heap.
TEST(HActPlayData, SetsAreMadeAndAttachedOnTheTemporaryHeap) {
    const HActSetCreator probe = []() -> HActEventBase* { return new HeapProbeSet(); };
    RegisterHActSetCreator(HActSetKind::kCamera, probe);
    RegisterHActSetCreator(HActSetKind::kCustomObj, probe);
    TevSpec s;
    s.nodes = {Node(1, kHActNodeCamera, 0, -1), Node(2, kHActNodeCustomObj, 0, -1)};
    {
        PlayRig rig({}, s);
        const int32_t before = vqd::heap_current_category();
        SeenCategories().clear();
        rig.play->CreateSets();
        // Made: the camera and the custom object; attached: the custom object.
        EXPECT_EQ(SeenCategories(), std::vector<int32_t>(3, vqd::eHEAP_CATEGORY_TEMP));
        EXPECT_EQ(vqd::heap_current_category(), before);
        SeenCategories().clear();
        rig.play->SetCamera(0);
        rig.play->Start();
        EXPECT_EQ(SeenCategories(), std::vector<int32_t>(1, vqd::eHEAP_CATEGORY_TEMP));  // the camera attached
        EXPECT_EQ(vqd::heap_current_category(), before);
    }
    RegisterHActSetCreator(HActSetKind::kCamera, nullptr);
    RegisterHActSetCreator(HActSetKind::kCustomObj, nullptr);
}

TEST(HActPlayData, EffectDefinitionLookup) {
    zelk_test::HActCsvEffect a, b, c;
    a.name = "alpha";
    a.type = 1;
    b.name = "beta";
    b.type = 2;
    c.name = "alpha";
    c.type = 4;
    TevSpec s;
    s.nodes = {Node(1, kHActNodeCamera, 0, -1)};
    PlayRig rig({}, s, {a, b, c});
    const HActEffectDef* d = rig.play->FindEffectDefinition("alpha");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, 1);
    ASSERT_NE(rig.play->FindEffectDefinition("beta"), nullptr);
    EXPECT_EQ(rig.play->FindEffectDefinition(""), nullptr);
    EXPECT_EQ(rig.play->FindEffectDefinition(nullptr), nullptr);
    EXPECT_EQ(rig.play->FindEffectDefinition("gamma"), nullptr);
}

TEST(HActPlayData, MissingEventFileCountsNothing) {
    HActActorSlot slots[18] = {};
    CHActPlayData play(0, slots, nullptr);
    play.CreateSets();
    play.SetupSets();
    play.UpdateElements();
    EXPECT_TRUE(play.IsReady());
    EXPECT_EQ(play.GetTimelineCount(), 0u);
    for (int k = 0; k < int(HActSetKind::kCount); ++k) EXPECT_EQ(play.GetSetCount(HActSetKind(k)), 0u);
}

struct CutPassCase {
    float previous, current;
    bool passed;
};

TEST(HActManagerCuts, CutAtTwelveAndAHalfPassesFromTwelveToThirteen) {
    auto* owner = new CActionHActManager(112, 0, 0, kActionNoParent);
    CActionHActManager& manager = *owner;
    // What the set-up state leaves after loading "cutdata.bin": the big-endian words swapped in place.
    std::string bytes = zelk_test::write_cutdata({125, 300});
    uint32_t native[2];
    for (int i = 0; i < 2; ++i)
        native[i] = uint32_t(uint8_t(bytes[i * 4])) << 24 | uint32_t(uint8_t(bytes[i * 4 + 1])) << 16 |
                    uint32_t(uint8_t(bytes[i * 4 + 2])) << 8 | uint32_t(uint8_t(bytes[i * 4 + 3]));
    auto* cut = new CFileBase("cutdata.bin", 12, kFileLoadAlloc, 0);
    cut->buffer = native;
    cut->size = 8;
    cut->result = 1;
    cut->externalBuffer = true;
    manager.m_cutData = cut;
    const CutPassCase cases[] = {{12.0f, 13.0f, true}, {12.0f, 12.5f, true}, {12.5f, 13.0f, false},
                                 {29.0f, 30.0f, true}, {0.0f, 1.0f, false}};
    for (const CutPassCase& c : cases) {
        manager.m_clockPrevious = c.previous;
        manager.m_clockCurrent = c.current;
        EXPECT_EQ(manager.CutPassed(), c.passed) << c.previous << " " << c.current;
    }
    EXPECT_TRUE(manager.IsCutFrame(12.5f));
    EXPECT_FALSE(manager.IsCutFrame(13.0f));
    manager.m_cutData = nullptr;
    delete cut;
    delete owner;
}

}  // namespace hactb_play_data_test
}  // namespace

namespace {
namespace hactb_play_data_arms_test {

using hactb_play_data_test::Node;
using hactb_play_data_test::PlayRig;

int g_armsStarts = 0;
int g_armsFrames = 0;
const HActEventBase* g_armsSet = nullptr;
class CountingArmsControl : public HActEffectArmsControl {
public:
    using HActEffectArmsControl::HActEffectArmsControl;
    void Acquire(HActEventBase* set) override {
        ++g_armsStarts;
        g_armsSet = set;
    }
    void Place(HActEventBase*) override { ++g_armsFrames; }
};

// The arms node's own effect acts on the arms set of that node, through the per-frame node walk.
TEST(HActPlayData, ArmsEffectReachesItsNodesArmsSet) {
    RegisterHActEffectType(24, [](const HActEffectDef* d) -> HActTevEffectBase* { return new CountingArmsControl(d); });
    g_armsStarts = g_armsFrames = 0;
    g_armsSet = nullptr;
    zelk_test::TevSpec s;
    zelk_test::TevNodeSpec arms = Node(9, kHActNodeActor, kHActSubArms, -1);
    zelk_test::TevElementSpec e;
    e.type = kHActElemEffect;
    e.subKind = kHActEffectNamed;
    e.effectName = "grab";
    e.start = 2.0f;
    e.end = 5.0f;
    arms.elements = {e};
    s.nodes = {arms};
    zelk_test::HActCsvEffect fx;
    fx.name = "grab";
    fx.type = 24;
    PlayRig rig({}, s, {fx});
    rig.play->CreateSets();
    rig.play->SetupSets();
    HActEventBase* set = rig.play->FindSet(HActSetKind::kArms, 9);
    ASSERT_NE(set, nullptr);
    for (float f = 0.0f; f <= 6.0f; f += 1.0f) {
        rig.previous = rig.current;
        rig.current = f;
        rig.play->ApplyNodes();
    }
    EXPECT_EQ(g_armsStarts, 1);
    EXPECT_EQ(g_armsSet, set);
    EXPECT_EQ(g_armsFrames, 2);  // frames 3 and 4
    RegisterHActEffectType(24, nullptr);
}

TEST(HActPlayData, EachFrameClosesTheTalkPopupsUnlessTheRowKeepsThem) {
    for (uint32_t rowFlags : {0u, kHActEntryKeepPopups}) {
        CActionManager actions;
        CActionManager* saved = g_pActionManager;
        g_pActionManager = &actions;
        CCCC* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
        ASSERT_NE(talk, nullptr);
        int32_t closed = 0;
        PopupRequest r;
        r.text = "hello";
        r.onClosed = [](void* user) { ++*static_cast<int32_t*>(user); };
        r.userData = &closed;
        talk->popupSlots[0].popup = new CMsgPopup(r);
        {
            PlayRig rig({}, zelk_test::TevSpec{}, {}, rowFlags);
            rig.play->Update();
        }
        const bool kept = rowFlags != 0;
        EXPECT_EQ(closed, kept ? 0 : 1) << rowFlags;
        EXPECT_EQ(talk->popupSlots[0].popup != nullptr, kept) << rowFlags;
        talk->CloseAllPopups();
        actions.DestroyAll();
        g_pActionManager = saved;
    }
}

}  // namespace hactb_play_data_arms_test
}  // namespace
