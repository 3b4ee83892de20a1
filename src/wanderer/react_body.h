// ReactBody: what the reaction, fade, motion-control and follow chips ask of their owner's body and of the
// world around it (motion commands and their end, the motion collision, displacement and warps, parts
// motions, motion resources, collision rays, the player and a few game services). One object answers for
// every chip; the default one drives the real motion module and collision world where they offer the call,
// and tests install their own to watch and steer what the chips do.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class Human;

// A saved motion-collision record: the 16-byte settings and a 64-bit word (0x8000 in a record not yet
// taken from a body, like the motion collision's own default group; the fall starts with 0 there).
struct ReactCollisionRecord {
    uint32_t kind = 0;
    float size = 0.35f;
    uint32_t group = 0xFFFF;
    uint32_t flags = 7;
    uint64_t last = 0x8000;
};

class ReactBody {
public:
    virtual ~ReactBody() = default;

    // ---- motion commands
    // The human motion's current motion id (0 without a motion).
    virtual int32_t CurrentMotion(Human* human);
    // Whether the human's motion set has the motion.
    virtual bool HasMotion(Human* human, int32_t motion);
    // Queues a motion (forced: it cuts in at once); the command id, -1 when nothing was queued.
    virtual int32_t QueueMotion(Human* human, int32_t motion, bool forced);
    // Whether the human's action set holds a motion under the entry.
    virtual bool HasSetMotion(Human* human, int32_t entry);
    // Queues the motion the human's action set holds under the entry (immediate: it cuts in at once); the
    // command id, -1 when the set lacks the entry and nothing was queued.
    virtual int32_t QueueSetMotion(Human* human, int32_t entry, bool immediate);
    // Queues an idle command with the motion (0: the action set's idle).
    virtual int32_t QueueIdle(Human* human, int32_t motion);
    // Queues a status command (0: walking).
    virtual int32_t QueueStatus(Human* human, int32_t status);
    // The state of a command (0 queued, 1 running, 2 and above over); -1 unknown.
    virtual int32_t CommandState(Human* human, int32_t id);
    // The motion module still holds the command, it is a status command and it is queued or running.
    virtual bool StatusCommandPending(Human* human, int32_t id);
    // The human motion reports its end bits 0xC000 (the motion played out).
    virtual bool MotionEnded(Human* human);
    // The human motion's second controller layer is active.
    virtual bool SecondLayerActive(Human* human);
    virtual void SetPlayRate(Human* human, float rate);
    // The motion of an action-set entry; -1 when the set lacks it.
    virtual int32_t ActionSetMotion(Human* human, int32_t entry);
    // Steer-to-point walking: the speed and the point.
    virtual void SteerTo(Human* human, float speed, const EntityVec4& point);
    // The point alone, and the keep-full-speed flag alone: the pace and walk values stay as they are.
    virtual void SetSteerPoint(Human* human, const EntityVec4& point);
    virtual void SetKeepFullSpeed(Human* human, int32_t keepFullSpeed);
    // Forces the move speed the module walks at now (no easing toward it).
    virtual void ForceMoveSpeed(Human* human, float speed);
    // The walk values A and B and the keep-full-speed flag of the motion module's walk.
    virtual void SetWalkValues(Human* human, int32_t valueA, int32_t valueB, int32_t keepFullSpeed);
    // Walk value B and the keep-full-speed flag only: value A stays as the last walk left it.
    virtual void SetWalkValueB(Human* human, int32_t valueB, int32_t keepFullSpeed);
    // Queues a facing status turned by the signed angle; the command id.
    virtual int32_t QueueFacing(Human* human, int32_t angle);

    // ---- motion collision
    virtual void SaveCollision(Human* human, ReactCollisionRecord* out);
    virtual void RestoreCollision(Human* human, const ReactCollisionRecord& record);
    virtual bool CollisionOn(Human* human);
    virtual void SetCollisionOn(Human* human, bool on);
    virtual void SetCollisionGroup(Human* human, uint16_t group);
    // Clears bit 0x20000000 of the collision's set-up flags.
    virtual void ClearCollisionHoldBit(Human* human);
    // Whether that bit is set (the motion's velocity is then not applied).
    virtual bool CollisionHoldBit(Human* human);
    virtual void SetupCollision(Human* human, uint32_t kind, float size, uint16_t group, bool flag);
    virtual void SetCollisionMask(Human* human, uint32_t mask);
    // The motion collision's kind alone (its size, group and switch stay as they are).
    virtual void SetCollisionKind(Human* human, uint32_t kind);
    // The motion module's collision setting back to what it saved.
    virtual void ResetModuleCollision(Human* human);
    virtual void SetGroundCollision(Human* human, bool on);
    // The height the human motion takes as its ground until the ground is probed again.
    virtual void SetGroundHeight(Human* human, float y);

    // ---- moving the body
    virtual void Displace(Human* human, const EntityVec4& v);
    virtual void AddHeading(Human* human, int32_t delta);
    // The motion's move-speed factor (1.0 plain; what the barker reads as a passer-by's pace).
    virtual void SetMoveSpeedFactor(Human* human, float factor);
    virtual void WarpTo(Human* human, const EntityVec4& p);
    virtual void SetHeading(Human* human, int32_t heading);
    // The motion's velocity and move vector.
    virtual void GetMotionMove(Human* human, EntityVec4* velocity, EntityVec4* move);

    // ---- parts motions
    virtual bool PartsMotionPlaying(Human* human, int32_t motion);
    virtual void RequestPartsMotion(Human* human, int32_t motion, int32_t value, int32_t loop);
    virtual void StopPartsMotion(Human* human);

    // ---- motion resources
    virtual float MotionLength(int32_t motion);
    virtual EntityVec4 SampleRoot(int32_t motion, float time);
    // The action manager's scaled frame time.
    virtual float FrameTime();

    // ---- the world
    // Whether anything of the mask lies on the segment.
    virtual bool RayHits(const EntityVec4& from, const EntityVec4& to, uint32_t mask);
    // The first hit of the segment (true) and where.
    virtual bool LineHit(const EntityVec4& from, const EntityVec4& to, uint32_t mask, EntityVec4* hit);

    // ---- neighbours
    // The player (null when none).
    virtual Entity* Player();
    // A fighter's locomotion test of a kind (false for no fighter).
    virtual bool LocomotionKind(Entity* fighter, int32_t kind);
    // The player's current motion id (-1 without a player).
    virtual int32_t PlayerMotion();
    // The shared mode word (1 caps a bump's strength at 3).
    virtual int32_t SharedModeWord();
    virtual void PlayBumpVoice(Human* human, int32_t strength);
    // A chatter line above a passer-by in view.
    virtual void ShowChatter(Human* human);
    virtual void CountKnockDown();
    virtual void RequestVibration(int32_t pattern);
    // The fighter that a world object listed by the arms-dispose action names as its holder; listed is
    // false when the action does not hold the object.
    virtual Entity* ArmsHolder(Entity* object, bool* listed);
    // A wanderer conversation is active.
    virtual bool ConversationActive();
    // The human takes part in the running conversation.
    virtual bool TalkParticipant(Human* human);
    // The human stands inside the path-group manager's cut area (strict test).
    virtual bool InCutArea(Human* human);
    // The human's character kind.
    virtual int32_t CharacterKind(Human* human);
    // The chip name of the human's placement record is "Idle".
    virtual bool PlacedChipIsIdle(Human* human);
    // The bump resistance of the human's placement record (0 none, 1 to 5).
    virtual int32_t BumpResistance(Human* human);

    // ---- street characters (drunks, animals, birds, police, pickpockets, referee, cook); the default
    // bodies are in animal_street_body.cpp
    // Replaces the motion of an action-set entry; ReapplyActionSet drops every replacement.
    virtual void SetActionSetOverride(Human* human, int32_t entry, int32_t motion);
    virtual void ReapplyActionSet(Human* human);
    // The motion of an action-set entry as the human's walk (looped locomotion).
    virtual void SetWalkEntry(Human* human, int32_t entry);
    // Starts a motion at once, without the motion module's queue.
    virtual void RequestMotionNow(Human* human, int32_t motion);
    // The current frame of the playing motion.
    virtual float MotionFrame(Human* human);
    // The first look solver: aim at a point, let go, and the heading of the bone it drives.
    virtual void LookAtPoint(Human* human, const EntityVec4& point);
    virtual void ReleaseLook(Human* human);
    virtual int32_t HeadHeading(Human* human);
    virtual void SetCollisionSize(Human* human, float size);
    // Places the human motion (not the entity) at a point.
    virtual void SetMotionPosition(Human* human, const EntityVec4& p);
    // The action manager's frame counter.
    virtual uint32_t FrameCounter();
    // A sound cue at a point.
    virtual void PlayCueAt(uint32_t cue, const EntityVec4& at, uint32_t flags, int32_t category);
    // A world object of a model spawned by its upper-cased name, and one held in a hand (null empties it).
    virtual Entity* SpawnProp(const char* upperName);
    virtual void HoldProp(Human* human, int32_t hand, Entity* prop);
    // The first fighter of the 32 slots lying down (fighter state 4) within the radius on the ground plane.
    virtual Entity* DownedFighterNear(const EntityVec4& at, float radius);
    // Chip-written poses: the flag that lets a chip write the bone matrices, the model's bone chain (count,
    // 0 without one), a bone's matrix and the notice that the pose was set.
    struct BoneLink {
        int32_t firstChild = -1;
        int32_t nextSibling = -1;
        float translation[3] = {};
        float rotation[4] = {0, 0, 0, 1};  // quaternion x, y, z, w
        float scale[3] = {1, 1, 1};
    };
    virtual void SetChipWritesPose(Human* human, bool on);
    virtual int32_t ModelBones(Human* human, const BoneLink** out);
    virtual void StoreBoneMatrix(Human* human, int32_t bone, const float* matrix);
    virtual void NotifyPoseSet(Human* human);
};

// The body every chip asks; SetReactBody(nullptr) brings the default back.
ReactBody& GetReactBody();
void SetReactBody(ReactBody* body);
