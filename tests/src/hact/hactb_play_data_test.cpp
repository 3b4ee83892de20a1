// The play data over an event file: sets bound by actor name and node id, header counts as limits, timeline
// slots and their owners, walks that survive looping links, the start-frame jump and the end of play; and the
// manager's cut tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/file/file_hact.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_play_sound.h"
#include "src/effect/effect_play_track.h"
#include "src/effect/track_manager.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_records.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_object.h"
#include "src/hact/hact_effect.h"
#include "src/hact/hact_timeline.h"
#include "src/human.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_set_custom.h"
#include "src/hact/hact_set_register.h"
#include "src/hact/hact_table.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_popup.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_tev_writer.h"
#include "tests/support/effect_element_writer.h"
#include "tests/support/body_test_human.h"
#include "tests/support/fighter_slots.h"
#include "tests/src/reactive_object/robj_test_model.h"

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
    // A header that announces fewer timelines than the file holds: the ones past its count are skipped.
    s.headerOverrides = {{kTevWordTimelines, 1}};
    PlayRig few({"hero"}, s);
    few.play->CreateSets();
    few.play->SetupSets();
    EXPECT_EQ(few.play->GetTimelineCount(), 1u);
    EXPECT_NE(few.play->FindTimelineSlot(2), nullptr);
    EXPECT_EQ(few.play->FindTimelineSlot(3), nullptr);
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

// An effect that records the matrix on the top of the thread's stack when it plays.
class MatrixRecorder : public CEffectPlayBase {
public:
    bool IsActive(float) override { return true; }
    bool IsFinished() override { return false; }
    int32_t Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) override {
        std::memcpy(top, vqd::cgs_thread_matrix_stack()->top, sizeof top);
        ++plays;
        return 0;
    }
    float top[16] = {};
    int32_t plays = 0;
};

// Raises the heat action's origin to y = 5 and puts a recorder alone on the timeline of node `id` (null when
// the node has no timeline).
MatrixRecorder* RecordOnRaisedTimeline(CHActPlayData* play, uint32_t id) {
    const float origin[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
    std::memcpy(play->originMatrix, origin, sizeof origin);
    HActTimelineSlot* slot = play->FindTimelineSlot(id);
    if (slot == nullptr) return nullptr;
    slot->list.Clear();
    auto* recorder = new MatrixRecorder();
    slot->list.items[0] = EffectListEntry{recorder, 1, kEffectEntryEnabled, 0};
    slot->list.count = 1;
    return recorder;
}

// The frame's element walk runs each timeline with the binder of its owner's kind: the node's matrix for
// cameras, paths and arms; the entry's bone of the human's motion in the node's space for humans and a
// human's attached arms; the entry's bone of the model for custom objects and custom weapons; the hotel door's
// timeline never runs.
TEST(HActPlayData, ATimelinesBinderFollowsItsOwnersKind) {
    enum Binder { kNode, kHumanBone, kModelBone, kNone };
    struct Case {
        const char* what;
        int32_t kind, sub;
        Binder binder;
    };
    const Case cases[] = {
        {"camera", kHActNodeCamera, 0, kNode},
        {"path", kHActNodePath, 0, kNode},
        {"arms", kHActNodeActor, kHActSubArms, kNode},
        {"human", kHActNodeActor, kHActSubHuman, kHumanBone},
        {"placed human", kHActNodeActor, kHActSubPlacedHuman, kHumanBone},
        {"arms attached under a human", kHActNodeActor, kHActSubArmsAttach, kHumanBone},
        {"custom object", kHActNodeCustomObj, 0, kModelBone},
        {"custom arms", kHActNodeActor, kHActSubCustomArms, kModelBone},
        {"hotel door", kHActNodeActor, kHActSubHotelDoor, kNone},
    };
    // The heat action's origin is raised to y = 5; bone 1 of the human's motion and of the object's model
    // stands at x = 2.
    const float want[3][3] = {{0, 5, 0}, {2, 5, 0}, {2, 0, 0}};
    RegisterHActObjectSets();  // the sets the manager installs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevSpec s;
        TevNodeSpec owner = Node(2, c.kind, c.sub, 0);
        owner.timeline = true;
        owner.records.resize(1);
        s.nodes = {Node(1, kHActNodeTransform, 0, -1)};
        if (c.sub == kHActSubArmsAttach && c.kind == kHActNodeActor) {
            s.nodes.push_back(Node(3, kHActNodeActor, kHActSubHuman, 0, "hero"));
            owner.parent = 1;
        } else if (c.binder == kHumanBone) {
            owner.name = "hero";
        }
        s.nodes.push_back(owner);
        // The human outlives the play data: the sets let go of their actors when the play data goes.
        zelk_test::BodyTestHuman hero(2);
        PlayRig rig({"hero"}, s);
        hero.SetBonePosition(1, 2.0f, 0.0f, 0.0f);
        rig.slots[0].spawnedHuman = &hero.human;
        rig.play->CreateSets();
        rig.play->SetupSets();
        rig.play->cameraIndex = 0;
        float bones[2 * 16] = {};
        for (int b = 0; b < 2; ++b) bones[b * 16] = bones[b * 16 + 5] = bones[b * 16 + 10] = bones[b * 16 + 15] = 1.0f;
        bones[16 + 12] = 2.0f;
        if (auto* object = dynamic_cast<CHActCustomObjSet*>(rig.play->FindSet(HActSetKind::kCustomObj, 2))) {
            // The object's model is posed: its skin holds the two bones.
            delete[] object->m_skin;
            object->m_skin = new float[2 * 16];
            std::memcpy(object->m_skin, bones, sizeof bones);
            object->m_matrixCount = 2;
        }
        if (auto* weapon = dynamic_cast<CHActCustomArmsSet*>(rig.play->FindSet(HActSetKind::kCustomArms, 2))) {
            // The frame's walk left its two nodes in the world.
            delete[] weapon->m_baseMatrices;
            weapon->m_baseMatrices = new float[2 * 16];
            std::memcpy(weapon->m_baseMatrices, bones, sizeof bones);
            weapon->m_matrixCount = 2;
        }
        MatrixRecorder* recorder = RecordOnRaisedTimeline(rig.play, 2);
        ASSERT_NE(recorder, nullptr);
        rig.play->UpdateElements();
        if (c.binder == kNone) {
            EXPECT_EQ(recorder->plays, 0);
        } else {
            EXPECT_EQ(recorder->plays, 1);
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(recorder->top[12 + k], want[c.binder][k]) << k;
        }
        rig.play->FindTimelineSlot(2)->list.Clear();
    }
}

// A bone-attachment node under a human follows the bone of the human's motion it names: what hangs under it
// (here a path's timeline) plays in that bone's frame within the heat action's space.
// A bone the human does not have leaves the node in the human's own frame.
TEST(HActPlayData, ABoneAttachmentUnderAHumanFollowsTheHumansBone) {
    RegisterHActObjectSets();
    struct Case {
        int32_t bone;
        float want[3];
    };
    const Case cases[] = {{1, {2.0f, 5.0f, 0.0f}}, {2, {0.0f, 5.0f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        TevSpec s;
        TevNodeSpec bone = Node(3, kHActNodeBone, 0, 1);
        bone.boneIndex = c.bone;
        TevNodeSpec path = Node(4, kHActNodePath, 0, 2);
        path.timeline = true;
        path.records.resize(1);
        s.nodes = {Node(1, kHActNodeTransform, 0, -1), Node(2, kHActNodeActor, kHActSubHuman, 0, "hero"), bone, path};
        zelk_test::BodyTestHuman hero(2);
        PlayRig rig({"hero"}, s);
        hero.SetBonePosition(1, 2.0f, 0.0f, 0.0f);
        hero.SetBonePosition(2, 7.0f, 0.0f, 0.0f);  // storage past the human's two bones
        rig.slots[0].spawnedHuman = &hero.human;
        rig.play->CreateSets();
        rig.play->SetupSets();
        rig.play->cameraIndex = 0;
        MatrixRecorder* recorder = RecordOnRaisedTimeline(rig.play, 4);
        ASSERT_NE(recorder, nullptr);
        rig.play->UpdateElements();
        ASSERT_EQ(recorder->plays, 1);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(recorder->top[12 + k], c.want[k]) << k;
        rig.play->FindTimelineSlot(4)->list.Clear();
    }
}

// A human's timeline places each effect at its bone of the human's motion in the heat action's space: bone -1
// is the node itself, bone -2 the point halfway from bone 4 to bone 8 (bone 4's turn), which needs both bones.
TEST(HActPlayData, AHumansTimelinePlacesBoneMinusTwoHalfwayFromBoneFourToBoneEight) {
    struct Case {
        const char* what;
        uint32_t bones;
        int32_t bone;
        float want[3];
    };
    const Case cases[] = {
        {"bone -2", 9, -2, {3.0f, 6.0f, 0.0f}},
        {"bone 4", 9, 4, {2.0f, 5.0f, 0.0f}},
        {"bone -1", 9, -1, {0.0f, 5.0f, 0.0f}},
        {"bone -2 without bone 8", 8, -2, {0.0f, 5.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevSpec s;
        TevNodeSpec human = Node(2, kHActNodeActor, kHActSubHuman, -1, "hero");
        human.timeline = true;
        human.records.resize(1);
        s.nodes = {human};
        zelk_test::BodyTestHuman hero(c.bones);
        PlayRig rig({"hero"}, s);
        hero.SetBonePosition(4, 2.0f, 0.0f, 0.0f);
        if (c.bones > 8) hero.SetBonePosition(8, 4.0f, 2.0f, 0.0f);
        rig.slots[0].spawnedHuman = &hero.human;
        rig.play->CreateSets();
        rig.play->SetupSets();
        MatrixRecorder* recorder = RecordOnRaisedTimeline(rig.play, 2);
        ASSERT_NE(recorder, nullptr);
        rig.play->FindTimelineSlot(2)->list.items[0].bone = c.bone;
        rig.play->UpdateElements();
        ASSERT_EQ(recorder->plays, 1);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(recorder->top[12 + k], c.want[k]) << k;
        rig.play->FindTimelineSlot(2)->list.Clear();
    }
}

// A character effect that records the fighter parameter record it is handed.
class RecordingFighterEffect : public RecordingCharacterEffect {
public:
    void SetAttachParams(const EffectAttachParams* params) override {
        if (params != nullptr) record = *params;
        ++records;
    }
    EffectAttachParams record{};
    int32_t records = 0;
};

// A weapon with five points along it and a render record.
class FivePointWeapon : public reactive_object {
public:
    int32_t GetPointCount() override { return 5; }
    EntityVec4 GetPointPosition(int32_t i) override { return EntityVec4{float(i + 1), 2.0f, 3.0f, 1.0f}; }
};

// The character effects of a fighter actor's timeline (run by the frame's timeline walk) take the fighter's
// parameter record; a track takes the object in the hand it asks for: its first four points, their count
// and its kind key, and a cleared record when that hand holds nothing drawn.
TEST(HActPlayData, AFightersCharacterEffectsTakeItsRecordAndATrackTheWeaponInItsHand) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    ASSERT_NE(CreateAction(kTrackManagerActionId, nullptr), nullptr);
    TevSpec s;
    TevNodeSpec human = Node(2, kHActNodeActor, kHActSubHuman, -1, "hero");
    human.timeline = true;
    human.records.resize(1);
    s.nodes = {human};
    PlayRig rig({"hero"}, s);
    rig.play->CreateSets();
    rig.play->SetupSets();
    HActTimelineSlot* slot = rig.play->FindTimelineSlot(2);
    ASSERT_NE(slot, nullptr);
    slot->list.Clear();

    zelk_test::TestFighterSlots fighters;
    Fighter fighter;
    FighterStatusRecord status;
    status.hp = 140;
    status.maxHp = 200;
    fighter.status = &status;
    fighter.hactStance = 6;
    fighter.SetPositionRaw({4.0f, 0.5f, -2.0f, 1.0f});
    // A timed guard hit (bit 30), effect flag 3 (bit 29) and hit by a weapon strike (bit 26); shown (bit 25),
    // no module hiding it.
    fighter.timedGuardHit = 1;
    fighter.effectFlags = 1u << 3;
    fighter.damageFlags = 1u << 1;
    fighters.Place(3, &fighter);
    rig.slots[0].fighterSlot = 3;

    robj_test::TestModel model({"root"});
    FivePointWeapon weapon;
    ArmsParameter row{};
    weapon.param = &row;
    std::memcpy(weapon.params.key, "BAT_KEY_0123456", 16);
    weapon.CreateRenderFromModel(&model.model);
    ASSERT_NE(weapon.RenderRecord(), nullptr);
    WeaponParamRecord grip;
    ASSERT_TRUE(fighter.Hands()->Take(&weapon, &grip, -1, 0, 3, 0));

    auto* recorder = new RecordingFighterEffect();
    recorder->m_typeId = kEffectPlayCmnFirst + 5;
    auto* plain = new RecordingFighterEffect();
    plain->m_typeId = 7;  // outside the character family
    // Tracks asking for hand 0 (hand value 1) and hand 1 (any other value).
    const std::vector<uint8_t> tracks = zelk_test::write_effect_elements(
        {zelk_test::effect_cmn_element(kEffectPlayTrack, 0.0f, 100.0f, {0, 0, 1}),
         zelk_test::effect_cmn_element(kEffectPlayTrack, 0.0f, 100.0f, {0, 0, 0})});
    auto* first = dynamic_cast<CEffectPlayTrack*>(CreateEffectPlay(tracks.data()));
    auto* second = dynamic_cast<CEffectPlayTrack*>(CreateEffectPlay(tracks.data() + tracks.size() / 2 - 16));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->IsHand1());
    ASSERT_TRUE(second->IsHand0());
    slot->list.items[0] = EffectListEntry{recorder, 0, kEffectEntryEnabled, 0};
    slot->list.items[1] = EffectListEntry{plain, 0, kEffectEntryEnabled, 0};
    slot->list.items[2] = EffectListEntry{first, 0, kEffectEntryEnabled, 0};
    slot->list.items[3] = EffectListEntry{second, 0, kEffectEntryEnabled, 0};
    // A sound effect (type 3) takes the fighter itself: it speaks with the fighter's voice.
    auto* sound = new CEffectPlaySE();
    sound->m_typeId = 3;
    slot->list.items[4] = EffectListEntry{sound, 0, kEffectEntryEnabled, 0};
    slot->list.count = 5;

    rig.current = 10.0f;
    rig.play->RunTimeline(rig.play->GetTev().GetNode(0));

    ASSERT_EQ(recorder->records, 1);
    EXPECT_EQ(plain->records, 0);
    const EffectAttachParams& r = recorder->record;
    const float root[3] = {4.0f, 0.5f, -2.0f};
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r.vector[k], root[k]) << k;
    EXPECT_EQ(r.words[1], 6u) << "heat-action stance";
    EXPECT_EQ(r.bytes[1], 3u) << "the fighter's slot";
    EXPECT_EQ(r.tail[0], 140u);
    EXPECT_EQ(r.tail[1], 200u);
    EXPECT_EQ(r.tail[2], 0x66000000u) << "the fighter's state bits 31-25";
    EXPECT_EQ(recorder->human, static_cast<Human*>(&fighter));
    EXPECT_EQ(sound->OwnerHuman(), static_cast<Human*>(&fighter));

    const uint8_t* held = first->SourceRecord();
    uint32_t count = 0;
    std::memcpy(&count, held + 64, 4);
    EXPECT_EQ(count, 4u) << "a fifth point is not passed";
    for (int p = 0; p < 4; ++p) {
        float point[4];
        std::memcpy(point, held + 16 * p, sizeof point);
        EXPECT_FLOAT_EQ(point[0], float(p + 1)) << p;
        EXPECT_FLOAT_EQ(point[2], 3.0f) << p;
    }
    EXPECT_EQ(std::memcmp(held + 80, "BAT_KEY_0123456", 16), 0);
    const uint8_t* empty = second->SourceRecord();
    for (int b = 0; b < 96; ++b) ASSERT_EQ(empty[b], 0) << "hand 1 holds nothing: cleared at byte " << b;

    fighter.Hands()->Drop(4, 0);
    fighter.status = nullptr;
    slot->list.Clear();
    weapon.ReleaseAttachments();  // as the object's owner does before deleting it
    actions.DestroyAll();
    g_pActionManager = savedActions;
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

// Every frame of a heat action puts the running mission's mode word to 1; without a mission the frame runs
// all the same.
TEST(HActPlayData, EachFramePutsTheRunningMissionsModeWordTo1) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    CMissionManager* savedManager = g_pMissionManager;
    g_pMissionManager = nullptr;
    CMission* savedMission = CurrentMissionStandIn;
    CMission mission;
    {
        PlayRig rig({}, zelk_test::TevSpec{}, {}, 0);
        CurrentMissionStandIn = nullptr;
        rig.play->Update();
        CurrentMissionStandIn = &mission;
        for (int32_t frame = 0; frame < 2; ++frame) {
            mission.m_mode = 7;
            rig.play->Update();
            EXPECT_EQ(mission.m_mode, 1) << frame;
        }
    }
    CurrentMissionStandIn = savedMission;
    g_pMissionManager = savedManager;
    actions.DestroyAll();
    g_pActionManager = savedActions;
}

}  // namespace hactb_play_data_arms_test
}  // namespace
