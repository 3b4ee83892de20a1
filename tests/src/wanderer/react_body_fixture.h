// A ReactBody for the reaction chip tests: it records what the chips ask of the body and answers from
// fields the test sets. Displacements, warps and heading changes move the human at once.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "src/entity/translator.h"
#include "src/human.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/react_body.h"

// Stands in for the game side of the reaction chips, so that a test can run a chip step by step
// and look at what it asked for. A test writes the body's public fields, starts a chip on the
// owner and steps it; the chip's queries read those fields, and its commands add to vectors, raise
// counters or overwrite a last value. Steps clear none of this, so a test that loops over cases
// resets what it compares. The fixture installs the body before a chip is made and removes it
// after the owner's tree is released, because Begin and exit code call it too.
class ReactTestHuman : public Human {
public:
    // Writes the position and angle directly, with w fixed at 1. Leaving out the heading turns the
    // human to 0 instead of keeping its angle, which is why Displace and WarpTo pass the current
    // angle back in.
    void Place(float x, float y, float z, int32_t heading = 0) {
        m_position = EntityVec4{x, y, z, 1};
        m_angle = heading;
    }
};

class ReactRecordingBody : public ReactBody {
public:
    // One entry per accepted queue call. Plain motions, set entries and idles share one list, so
    // their order against each other can be checked; idle and fromSet tell them apart.
    struct Queued {
        int32_t motion;
        bool forced;
        bool idle;
        bool fromSet = false;  // an action-set entry (QueueSetMotion), not a motion id
    };
    int32_t CurrentMotion(Human*) override { return currentMotion; }
    // The default missingMotion of -1 lets every real id exist. The same field also hides a set
    // entry of that number, so setting it to 95 removes both motion 95 and entry 95.
    bool HasMotion(Human*, int32_t motion) override { return missingMotion != motion; }
    // The action set holds every entry but missingMotion; its motions are recorded under their entry.
    bool HasSetMotion(Human*, int32_t entry) override { return missingMotion != entry; }
    // A missing entry returns -1 and leaves no record. Otherwise the id is the new length of the
    // list, so the first is 1, and clearing the list starts the ids again at 1.
    int32_t QueueSetMotion(Human*, int32_t entry, bool immediate) override {
        if (entry == missingMotion) return -1;
        queued.push_back({entry, immediate, false, true});
        return int32_t(queued.size());
    }
    // Does not consult missingMotion: a motion that HasMotion denies is still recorded and given
    // an id if a chip queues it.
    int32_t QueueMotion(Human*, int32_t motion, bool forced) override {
        queued.push_back({motion, forced, false});
        return int32_t(queued.size());
    }
    int32_t QueueIdle(Human*, int32_t motion) override {
        queued.push_back({motion, false, true});
        return int32_t(queued.size());
    }
    // The offset keeps these ids apart from motion ids: the first status gets 1001, while the
    // first queued motion gets 1.
    int32_t QueueStatus(Human*, int32_t status) override {
        statuses.push_back(status);
        return 1000 + int32_t(statuses.size());
    }
    // The one answer serves every id, so a test moves all commands on together by changing
    // commandState.
    int32_t CommandState(Human*, int32_t) override { return commandState; }
    // Status ids (walking 1001 on, facings 2001 on) are the status commands; motion and idle ids (1 on) never
    // count as a pending status.
    bool StatusCommandPending(Human*, int32_t id) override {
        // Both bounds are exclusive. With commandState 1, id 1001 is pending and motion id 2 is
        // not; once a test sets commandState to 2, nothing is pending.
        return id > 1000 && id < 3000 && (commandState == 0 || commandState == 1);
    }
    bool MotionEnded(Human*) override { return motionEnded; }
    bool SecondLayerActive(Human*) override { return secondLayer; }
    void SetPlayRate(Human*, float rate) override { playRate = rate; }
    int32_t ActionSetMotion(Human*, int32_t entry) override { return entry == 96 ? 5000 : -1; }
    // Each speed is kept but only the last point. SetSteerPoint overwrites the same point without
    // adding a speed, so the length of steerSpeeds counts SteerTo calls alone.
    void SteerTo(Human*, float speed, const EntityVec4& point) override {
        steerSpeeds.push_back(speed);
        steerPoint = point;
    }
    // SetWalkValueB and SetKeepFullSpeed also add to keepFull, and SetWalkValueB to walkValueB.
    // Those lists can therefore outgrow walkValueA, and equal indexes need not come from the same
    // call.
    void SetWalkValues(Human*, int32_t a, int32_t b, int32_t keep) override {
        keepFull.push_back(keep);
        ++walkValues;
        walkValueA.push_back(a);
        walkValueB.push_back(b);
    }
    void SetWalkValueB(Human*, int32_t b, int32_t keep) override {
        keepFull.push_back(keep);
        walkValueB.push_back(b);
    }
    void SetSteerPoint(Human*, const EntityVec4& point) override { steerPoint = point; }
    void SetKeepFullSpeed(Human*, int32_t keep) override { keepFull.push_back(keep); }
    void ForceMoveSpeed(Human*, float speed) override { forcedSpeeds.push_back(speed); }
    int32_t QueueFacing(Human*, int32_t angle) override {
        facings.push_back(angle);
        return 2000 + int32_t(facings.size());
    }
    bool TalkParticipant(Human*) override { return talkParticipant; }
    void SaveCollision(Human*, ReactCollisionRecord* out) override { *out = collision; }
    void RestoreCollision(Human*, const ReactCollisionRecord& record) override {
        collision = record;
        ++restores;
    }
    bool CollisionOn(Human*) override { return collisionOn; }
    void SetCollisionOn(Human*, bool on) override { collisionOn = on; }
    // Kept apart from collision.group: this call leaves the saved record alone, and SetupCollision
    // leaves collisionGroup alone.
    void SetCollisionGroup(Human*, uint16_t group) override { collisionGroup = group; }
    // Changes the very record that SaveCollision copies out, so a chip has to save before it sets
    // up its own collision or it would restore its own values.
    void SetupCollision(Human*, uint32_t kind, float size, uint16_t group, bool) override {
        collision.kind = kind;
        collision.size = size;
        collision.group = group;
    }
    void ResetModuleCollision(Human*) override { ++moduleResets; }
    void SetGroundHeight(Human*, float y) override { groundHeights.push_back(y); }
    void Displace(Human* h, const EntityVec4& v) override {
        // The cast is unchecked, here and in WarpTo, so the human being moved must be a
        // ReactTestHuman.
        auto* t = static_cast<ReactTestHuman*>(h);
        EntityVec4 p;
        t->GetPosition(&p);
        t->Place(p.x + v.x, p.y + v.y, p.z + v.z, t->GetAngle());
        ++displacements;
    }
    void AddHeading(Human* h, int32_t delta) override { h->SetAngle(h->GetAngle() + delta); }
    void SetMoveSpeedFactor(Human*, float factor) override { moveSpeedFactor = factor; }
    void WarpTo(Human* h, const EntityVec4& p) override {
        static_cast<ReactTestHuman*>(h)->Place(p.x, p.y, p.z, h->GetAngle());
    }
    void SetHeading(Human* h, int32_t heading) override { h->SetAngle(heading); }
    void GetMotionMove(Human*, EntityVec4* v, EntityVec4* m) override {
        *v = velocity;
        *m = move;
    }
    bool PartsMotionPlaying(Human*, int32_t motion) override { return partsPlaying && motion == partsMotion; }
    // Only records the request. The motion counts as playing when the test sets partsPlaying and
    // partsMotion matches, which lets a test hold back the start.
    void RequestPartsMotion(Human*, int32_t motion, int32_t, int32_t loop) override {
        partsRequests.push_back({motion, loop});
    }
    void StopPartsMotion(Human*) override { ++partsStops; }
    float MotionLength(int32_t) override { return motionLength; }
    // Without a root function each sample is a default vector. The field is a plain function
    // pointer, so a lambda given to it cannot capture.
    EntityVec4 SampleRoot(int32_t, float time) override { return root ? root(time) : EntityVec4{}; }
    float FrameTime() override { return frameTime; }
    // Every ray is recorded; rayHits answers them all, hitRay (its index since rays was last cleared) one.
    bool RayHits(const EntityVec4& from, const EntityVec4& to, uint32_t mask) override {
        rays.push_back({from, to, mask});
        // The ray is already in the list, so size minus one is its own index: hitRay 0 answers the
        // first ray after a clear, and the default -1 matches none.
        return rayHits || int32_t(rays.size()) - 1 == hitRay;
    }
    bool LineHit(const EntityVec4& from, const EntityVec4& to, uint32_t, EntityVec4* hit) override {
        // The floor is an endless level plane, hit only from above or from on it; a line ending
        // exactly on it counts. With floor 0, a line from (2, 5, 3) down to (2, -5, 3) hits at (2,
        // 0, 3). The hit takes x and z from the start, so a slanted line also reports the point
        // below its start.
        if (from.y >= floor && to.y <= floor) {
            *hit = EntityVec4{from.x, floor, from.z, 1};
            return true;
        }
        *hit = to;
        return false;
    }
    Entity* Player() override { return player; }
    // Looking up a kind the test did not set inserts it as false, so unset kinds read as no.
    bool LocomotionKind(Entity*, int32_t kind) override { return locomotion[kind]; }
    int32_t PlayerMotion() override { return playerMotion; }
    int32_t SharedModeWord() override { return sharedMode; }
    void PlayBumpVoice(Human*, int32_t strength) override { voices.push_back(strength); }
    void ShowChatter(Human*) override { ++chatters; }
    void CountKnockDown() override { ++knockDowns; }
    void RequestVibration(int32_t pattern) override { vibrations.push_back(pattern); }
    Entity* ArmsHolder(Entity*, bool* listed) override {
        *listed = armsListed;
        return armsHolder;
    }
    bool ConversationActive() override { return conversation; }
    bool InCutArea(Human*) override { return inCutArea; }
    int32_t CharacterKind(Human*) override { return characterKind; }
    bool PlacedChipIsIdle(Human*) override { return placedIdle; }
    int32_t BumpResistance(Human*) override { return bumpResistance; }

    // Queuing a motion does not change this, so a chip that puts the old motion back queues 40
    // unless the test chose another.
    int32_t currentMotion = 40;
    int32_t missingMotion = -1;
    std::vector<Queued> queued;
    std::vector<int32_t> statuses;
    int32_t commandState = 1;
    bool motionEnded = false;
    bool secondLayer = false;
    float playRate = 1.0f;
    float moveSpeedFactor = 1.0f;
    std::vector<float> steerSpeeds;
    std::vector<int32_t> keepFull;
    int32_t walkValues = 0;  // calls that gave the walk values A and B
    std::vector<int32_t> walkValueA, walkValueB;  // every value A given, every value B given
    std::vector<float> forcedSpeeds;
    std::vector<int32_t> facings;
    bool talkParticipant = false;
    EntityVec4 steerPoint;
    ReactCollisionRecord collision;
    int32_t restores = 0;
    bool collisionOn = false;
    uint16_t collisionGroup = 0;
    int32_t moduleResets = 0;
    std::vector<float> groundHeights;
    int32_t displacements = 0;
    EntityVec4 velocity, move;
    bool partsPlaying = false;
    int32_t partsMotion = 0;
    std::vector<std::pair<int32_t, int32_t>> partsRequests;
    int32_t partsStops = 0;
    float motionLength = 0;
    EntityVec4 (*root)(float) = nullptr;
    float frameTime = 1.0f;
    bool rayHits = false;
    struct Ray {
        EntityVec4 from, to;
        uint32_t mask;
    };
    std::vector<Ray> rays;
    int32_t hitRay = -1;
    float floor = -1000.0f;
    Entity* player = nullptr;
    std::map<int32_t, bool> locomotion;
    int32_t playerMotion = 0;
    int32_t sharedMode = 0;
    std::vector<int32_t> voices;
    int32_t knockDowns = 0;
    int32_t chatters = 0;
    std::vector<int32_t> vibrations;
    bool armsListed = false;
    Entity* armsHolder = nullptr;
    bool conversation = false;
    bool inCutArea = false;
    int32_t characterKind = 0;
    bool placedIdle = false;
    int32_t bumpResistance = 0;
};

// Installs a recording body, gives the tests an owner and checks that every chip goes back to the pool.
class ReactChipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be read before Init, since afterwards the capacity no longer tells whether the
        // pool was there already.
        m_poolWasUp = AIChipPool::Capacity() != 0;
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        m_free = AIChipPool::FreeCount();
        SetReactBody(&body);
        owner.Place(0, 0, 0, 0);
        AIChipRunner::SetCurrentOwner(&owner);
    }
    void TearDown() override {
        // Releasing the tree runs the chips' exits, which still call the body, so this comes
        // before the body is removed. The cast gives null when the owner has no wanderer
        // translator.
        if (auto* t = dynamic_cast<WandererTranslator*>(owner.GetTranslator())) t->Release();
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        SetReactBody(nullptr);
        // Compared after the tree and pending chips are gone. It is an EXPECT so that a mismatch
        // still lets the pool be released below.
        EXPECT_EQ(AIChipPool::FreeCount(), m_free);
        // A pool this fixture made goes with it.
        if (!m_poolWasUp) { EXPECT_TRUE(AIChipPool::Release()); }
    }
    // Makes the chip the owner's root.
    void Start(AIChip* chip) { owner.StartAIChip(chip); }
    // One step of the owner's tree.
    void Step() {
        WandererTranslator* t = EnsureWandererTranslator(&owner);
        AIChipRunner::SetCurrentOwner(&owner);
        // The root goes in by address, so the step can replace or clear it. Read Root() again
        // afterwards instead of relying on an earlier chip pointer.
        AIChipRunner::Step(&t->Root());
    }
    AIChip* Root() { return GetRootAIChip(&owner); }

    ReactRecordingBody body;
    ReactTestHuman owner;
    uint32_t m_free = 0;
    bool m_poolWasUp = false;
};
