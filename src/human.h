// Humans and their draws, and the list of every live human in creation order. A human is drawn by its
// render nodes (src/human_render.h) in the passes its visibility update allows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/entity/entity.h"
#include "src/list_link.h"
#include "src/human_draw.h"
#include "src/human_info.h"
#include "src/reactive_object/arms_slots.h"

class AIChip;
class CCameraBase;
class CHumanMesh;
class HumanArmsSlots;
class Human;
class EntityModule;
class HumanTalkEmotion;
class reactive_object;
struct PlacementRecord;
namespace Motion {
class HumanMotion;
struct FootRecord;
}
struct EffectListEntry;
struct HumanEffectLists;
template <typename T, uint32_t N>
class TVEffectList;
using HumanEffectList = TVEffectList<Human, 80>;

// What a human needs of the motion system, which is built on top of this library: its motion (constructed and
// initialised), the "MotionModule" and that module's binding to the human and its motion (with the motion's
// collision state saved into it). The motion library installs them at start-up; without them a human has no
// motion and no motion module.
// What the face channels read of the motion.
struct HumanMotionFace {
    uint32_t flags = 0;        // 0x20000000: the blink's extra weight rises
    bool hasFaceData = false;  // the motion drives the face itself
    int32_t expressionA = -1, expressionB = -1;
    float blend = 0.0f;
};

// The kinds of blend value a human's motion takes (Human::SetMotionBlendValue).
constexpr int32_t kHumanMotionBlendKinds = 4;

struct HumanMotionServices {
    Motion::HumanMotion* (*createMotion)(Human* human) = nullptr;
    void (*destroyMotion)(Motion::HumanMotion* motion) = nullptr;
    void (*placeMotion)(Motion::HumanMotion* motion, const float position[4], int32_t heading) = nullptr;
    EntityModule* (*createMotionModule)() = nullptr;
    void (*bindMotionModule)(EntityModule* module, Human* human, Motion::HumanMotion* motion) = nullptr;
    // What the visibility update reads of the motion. Without them the motion counts as ready, the human's
    // frame is its entity position and heading, no bone positions are known and the ground is under the
    // human's feet.
    int32_t (*isMotionReady)(Motion::HumanMotion* motion) = nullptr;
    // Whether the motion's first full update has computed its pose (from then on, for good).
    bool (*poseComputed)(Motion::HumanMotion* motion) = nullptr;
    // Gives the motion the model of the draw's first part that has one (null when none).
    void (*setDrawModel)(Motion::HumanMotion* motion, CHumanMesh* model) = nullptr;
    // The world position of a bone; false when the motion has no such bone.
    bool (*boneWorldPosition)(Motion::HumanMotion* motion, int32_t bone, float out[4]) = nullptr;
    // The motion's ground record: its flag word and its ground point; false when it has none.
    bool (*groundRecord)(Motion::HumanMotion* motion, uint32_t* flags, float point[4]) = nullptr;
    // A model change: the new motion takes the old one's collision record, position and heading and plays
    // motionId, or when that is 0 the old motion id while it is resident, else action-set entry 95.
    void (*changeMotion)(Human* human, Motion::HumanMotion* oldMotion, Motion::HumanMotion* newMotion,
                         int32_t motionId) = nullptr;
    // The id of the motion playing now (0 none).
    int32_t (*currentMotionId)(Motion::HumanMotion* motion) = nullptr;
    // The motion's face data: its flag word, whether it carries face data, its two expression channels
    // and their blend; false when the motion gives none.
    bool (*faceState)(Motion::HumanMotion* motion, struct HumanMotionFace* out) = nullptr;
    // While the motion drives the face: its face pattern onto the draw's expression channels.
    void (*applyFacePattern)(Motion::HumanMotion* motion, CHumanDraw* draw) = nullptr;
    // The motion's bone matrices (rows) and their count; null when it has none.
    const float (*(*boneMatrices)(Motion::HumanMotion* motion, uint32_t* count))[16] = nullptr;
    // Tells the motion that it is suspended (1) or runs again (0).
    void (*setSuspended)(Motion::HumanMotion* motion, int32_t suspended) = nullptr;
    // Gives the motion a uniform scale.
    void (*setScale)(Motion::HumanMotion* motion, float scale) = nullptr;
    // Hands a blend value of a kind (0-3) to the motion's upper controller.
    void (*setBlendValue)(Motion::HumanMotion* motion, int32_t kind, float value) = nullptr;
    // Whether the motion is linked to a partner (it has a leader or a follower).
    bool (*isPartnerLinked)(Motion::HumanMotion* motion) = nullptr;
    // Whether the motion stands on the ground, and the ground record's material byte and point.
    bool (*groundContact)(Motion::HumanMotion* motion, uint8_t* material, float point[4]) = nullptr;
    // The motion's world matrix (rows, translation in the last row).
    void (*worldMatrix)(Motion::HumanMotion* motion, float out[16]) = nullptr;
    // The motion's current local record of a bone (translation, rotation quaternion); false when it has
    // no such bone.
    bool (*boneLocal)(Motion::HumanMotion* motion, int32_t bone, float translation[4], float rotation[4]) = nullptr;
    // Gives an arm's reach solver (0 the right, 1 the left) a world target and weight, applies the arm
    // solvers and builds the pose's matrices again.
    void (*reachArm)(Motion::HumanMotion* motion, uint32_t arm, const float target[4], float weight) = nullptr;
};
// The eyelid record handed to the draw: a face table of two records, the right eyelid first.
constexpr uint32_t kHumanEyelidRecordBytes = 32 + 2 * 112;
extern HumanMotionServices g_HumanMotionServices;
constexpr const char* kHumanMotionModuleName = "MotionModule";


// Raised only while a human is being constructed that is to use the protagonist's model set (a heat
// action's actor flagged for it); every human notes at construction whether it was raised.
inline bool ProtagonistModelSwitch = false;

// A human is an entity of the registry's active list (flag bit 30 from its constructor).
class Human : public Entity {
public:
    // A bare human: no model, not in the live list (owners and tests link it themselves).
    Human();
    // A human of a model: appended to the live list, active, with its draw (name: model, list or scene
    // set; variation and value pass to the draw as height code and id).
    // Unless exactPosition is set, the position is snapped to the ground below it (and written back to
    // snappedOut when given).
    Human(const EntityVec4& position, int32_t heading, int32_t exactPosition, const char* modelName,
          uint16_t variation, int32_t value);
    Human(const EntityVec4& position, int32_t heading, int32_t exactPosition, const char* modelName,
          uint16_t variation, int32_t value, EntityVec4* snappedOut);
    ~Human() override;
    // The human's motion: a human motion of its own (subclasses make their own motion classes); null
    // without the motion services.
    virtual Motion::HumanMotion* CreateMotion();
    // The set-up after construction: the motion is created and placed at the human, the visible and render
    // nodes are made, and the "MotionModule" is bound to the motion with its collision state saved. Runs
    // once; later calls add nothing.
    virtual void CreateRenderPasses();
    void OnSetup() override { CreateRenderPasses(); }
    Motion::HumanMotion* m_motion = nullptr;  // owned
    bool m_motionModuleBound = false;
    // The modules the model constructor attaches ("HumanTalkEmotion", "MotionModule"); deleted with the human.
    EntityModule* m_ownModules[2] = {};
    // The "HumanTalkEmotion" lookup, kept for the several reads of each frame.
    ModuleLookup m_talkEmotionLookup;
    HumanTalkEmotion* FindTalkEmotion();
    // Bone numbers of "kubi_n" and "face" in the model (0, the root, when absent).
    uint32_t m_neckBone = 0;
    uint32_t m_faceBone = 0;
    // Builds a new draw for a model name and replaces the current one (with the extra globe part while the
    // scenario asks for it).
    void CreateDrawByName(const char* name, int32_t loadNow, uint16_t variation, int32_t value);
    void AddGlobePart(CHumanDraw* draw, int32_t loadNow);
    // A temporary motion stands in for the human's own (heat actions); Restore puts the own one back. The
    // destructor restores first.
    void SetTemporaryMotion(Motion::HumanMotion* motion);
    void RestoreMotion();
    Motion::HumanMotion* m_savedMotion = nullptr;
    bool m_temporaryMotion = false;  // m_motion is a temporary one (m_savedMotion, maybe null, goes back)
    // The heat-action busy word: a heat action writes 0 into each of its actors when it sets up and 1 when it
    // has put them back. No reader of the word is described, so it is kept for whoever asks.
    int32_t m_hactBusy = 0;
    // The motion's uniform scale and every cloth object's length scale.
    void SetScale(float scale);
    // A blend value of the motion's look, given with a new look target: the head look's rate of speed class
    // `kind` (0 value / 32, 1 value / 8, 2 value / 2; 3 snaps the look onto its target). Kinds outside 0-3
    // change nothing.
    void SetMotionBlendValue(int32_t kind, float value);
    // The head look solver's stiffness: kind 0 x / 32, kind 2 x / 2, kind 3 resets its springs, others x / 8.
    void SetHeadLookStiffness(int32_t kind, float x);
    // Lets the head look solver go.
    void ReleaseHeadLook();
    // A pending motion request starts at once; the blend is reset and the fade is full.
    void ApplyMotionNow();
    // When a pass draws the human: the motion evaluates its pose (worker 0) and finishes its frame.
    void FinishPoseForDraw();
    // Before the pose of a drawn human is first evaluated: its cloth is marked shown, so that a reload of a
    // crowd member's draw keeps the set simulated. Called wherever the pose is finished for the draw.
    void ShowClothForFirstPose();
    // Whether the human is held in a motion of its own: a plain human while its motion is linked to a
    // partner; a fighter answers by his grab. The talk's smoking break and the talk camera ask it.
    virtual bool IsMotionBusy() const;
    // On the ground: whether the ground is a drop edge (material 44); in the air: whether the human is more
    // than `height` above the ground.
    bool IsOverDrop(float height) const;
    // World position of a bone (the human's position when the motion cannot tell); false then.
    bool GetBonePosition(int32_t bone, float out[4]) const;
    // The neck bone's world position.
    void GetKeyBonePosition(float out[4]) const;
    // The middle of bones 20 and 24 for body kinds 28-55, else the neck.
    void GetCenterPosition(float out[4]) const;
    // A human's centre is its key bone (the neck), which the eye, overhead and extra points of entities
    // without their own start from.
    EntityVec4* GetCentrePoint(EntityVec4* out) override;
    // The eyes: the height of the person's height row less 0.2 above the feet (the neck during missions
    // with attribute bit 29).
    EntityVec4* GetEyePosition(EntityVec4* out) override;
    // 0.3 above the face bone.
    EntityVec4* GetOverheadPosition(EntityVec4* out) override;
    // Replaces the model: a new draw at the current position, not drawn for one visibility update.
    void ChangeModel(const char* modelName, int32_t loadNow, uint16_t variation, int32_t value, int32_t motionId);
    // Stores v below 104, else 0; returns the stored value.
    uint8_t SetVoiceKind(uint32_t v);
    // -1 draws a level from the shared generator; 0-99 kept; anything else 100. Returns the level.
    int32_t SetInterestLevel(int32_t n);
    void ResetInterest() {
        m_interestMask = m_classBit;
        m_interestLevel = 0;
    }
    // The next visibility update skips drawing (each request once).
    void RequestDrawSkip() {
        m_drawSkip[0] = 1;
        FlagHeldObjectsSkipped(3);
    }
    // The entity's per-frame hide: the same skip of the next visibility update.
    void RequestHideThisFrame() override { RequestDrawSkip(); }
    void RequestDrawSkipOther() {
        m_drawSkip[1] = 1;
        FlagHeldObjectsSkipped(3);
    }
    // The heat-action hook of a frame the heat action hides the human: the pass-through byte switches its
    // body collision off, and the objects in its hands stay out of the frame's draws.
    void OnHActHidden() {
        hactPassThrough = 1;
        FlagHeldObjectsSkipped(3);
    }
    uint8_t hactPassThrough = 0;
    virtual int32_t CanFadeNearCamera() { return 0; }
    // Visibility of this frame: opacity, fade, level of detail, pass flags and shadow layer (crowd
    // humans pass crowd 1).
    virtual void UpdateVisibility(CCameraBase* camera, uint32_t requestBits) { RunVisibility(camera, requestBits, 0); }
    void RunVisibility(CCameraBase* camera, uint32_t requestBits, int32_t crowd);
    // The draw model the motion plays on (none: the motion bank's own); nothing without a motion.
    void SetMotionDrawModel(CHumanMesh* model);
    // 0.5 or 1.0: some stages and motions draw a human with a smaller culling sphere.
    float GetCullRadiusScale() const;
    virtual int32_t IsFighter() const { return 0; }
    // 1 for the player's fighter.
    virtual int32_t IsPlayer() const { return 0; }
    // Fills an effect player's placement record: the human's frame, root position and heading, kind 3, id
    // 0xFFFF, 100 and 100, and the human's flag bit.
    void FillEffectPlacement(struct EffectPlacement* record);
    // Plays the cue with an emitter at the root position in the automatic sound category; 1 when it plays.
    virtual int32_t PlaySound(uint32_t cue);
    // Emits a particle effect through the particle manager at the top of the thread's matrix stack stood
    // upright: its forward axis flattened to the ground (straight along +z when it points up or down).
    // The parameter is not read: the particle manager takes none yet.
    virtual void EmitParticleUpright(uint32_t particle, int32_t parameter);
    // The record of what the hands hold (the human's own; a fighter's arms slots are that record too).
    virtual const HumanArmsSlots* GetHands() const { return &m_hands; }
    // ---- hands (src/human_hands.cpp): taking, letting go, placing and spawning held objects
    HumanArmsSlots m_hands;
    // The record the hand operations change.
    HumanArmsSlots* Hands() {
        const HumanArmsSlots* h = GetHands();
        return h != nullptr ? const_cast<HumanArmsSlots*>(h) : &m_hands;
    }
    // Takes the object into a hand (0, 1, or 3: the record chooses) with no holder; with no object lets go
    // of hand 1, then hand 0. Fighters tag what they take with their slot.
    virtual void HoldObject(reactive_object* object, int32_t hand, int32_t flag);
    // The take itself: the object's weapon record is filled from its kind and it goes into a hand for the
    // holder slot (-1 none) through the hands record's take, displacing what that hand holds (hand 3: hand 1
    // for a kind gripped that way, else hand 0; with clearBoth, hand 3 lets go of both hands); false when the
    // object did not end up in a hand.
    bool TakeIntoHands(reactive_object* object, int32_t hand, int32_t holderSlot, int32_t flag, int32_t clearBoth = 0);
    // Lets go of the object of the first occupied hand (hand 0, else hand 1) where it is and returns it.
    virtual reactive_object* ReleaseHeldObject();
    void DropHeldObjects() { HoldObject(nullptr, 3, 1); }
    void DropHand(int32_t hand);
    // Lets go of whatever the hands hold, then the entity's own release.
    void ReleaseAttachments() override;
    // Puts the held objects of the masked hands (bit 0 hand 0, bit 1 hand 1) back at their hands.
    void ReseatHeldObjects(uint32_t mask);
    // Where the right hand belongs on the two-handed object in hand 0 (its second grip); false when hand 0
    // holds no such object that can be reached for, or the hand bone is unknown.
    bool SecondGripTarget(float out[4]);
    // Spawns a world object by model name into a hand (see src/human_hands.h); null when none was made.
    reactive_object* SpawnHeldObject(const char* name, int32_t hand, int32_t skipResourceCheck);
    // Puts an umbrella into the human's hands, the one its human-info kind carries; nonzero when given. The
    // model of each kind comes from UmbrellaModelForKind: no data of the game lists them, so until an owner
    // installs the table no kind carries one.
    int32_t GiveUmbrella();
    // GiveUmbrella when the walker flags ask for an umbrella (0x400000).
    int32_t GiveUmbrellaIfWanted();
    static inline const char* (*UmbrellaModelForKind)(int32_t kind) = nullptr;
    // Spawns the up to four props a crowd placement payload names; returns how many were spawned.
    int32_t SpawnWandererProps(const uint8_t* payload, size_t size);
    int32_t SpawnRecordObjects(const PlacementRecord* record);
    // Plays the sound cue the current motion carries at the human (automatic category).
    void PlayMotionCue();
    // Per frame: the held objects are placed at the hand bones.
    virtual void UpdateHeldObject();
    // Puts the objects of the masked hands down where they are and lets them go.
    virtual void DetachHeldObjects(uint32_t mask);
    // The objects of the masked hands lose durability (tenths, negative wears).
    void WearHeldObjects(int32_t amount, uint32_t mask);
    // Breaks the objects of the masked hands (1 hand 0, 2 hand 1; hand 1 first) into their broken forms.
    void BreakHeldObjects(uint32_t mask);
    // Switch the objects of the masked hands on or off.
    void ActivateHeldObjects(uint32_t mask);
    void DeactivateHeldObjects(uint32_t mask);
    // Hands a value on to the human's motion. No operation of the motion takes such a value yet and nothing
    // reads it back, so the human only keeps the last value and counts the calls; a motion that comes to
    // need it reads it from here.
    void ForwardToMotion(int32_t value) {
        m_forwardedMotionValue = value;
        ++m_motionForwardCount;
    }
    int32_t m_forwardedMotionValue = -1;
    int32_t m_motionForwardCount = 0;
    // Marks the render records of the masked hands' objects as skipped for a draw (flag 8).
    void FlagHeldObjectsSkipped(uint32_t mask);
    // Both hands' objects skipped for a draw: what a figure standing idle beside a minigame asks every frame.
    void FlagHeldObjects() { FlagHeldObjectsSkipped(3); }
    // Hide or show the attached pieces of the masked hands' objects.
    void HideHeldObjectPieces(uint32_t mask);
    void ShowHeldObjectPieces(uint32_t mask);
    // Gives the effect slots of the object in a hand (0 or 1) a value.
    virtual void SetHeldObjectEffect(int32_t hand, int32_t value);
    // Spawns one random prop for the body kind into a hand; RestoreRandomProp does it again for a human that
    // had a large prop.
    reactive_object* SpawnRandomProp();
    void RestoreRandomProp();
    // Whether either hand holds an object of the reactive kind (a name such as "ACOKA0185", compared as the
    // upper-cased 16-byte kind key).
    bool HoldsObjectOfKind(const char* kind) const;
    // The human's frame: the motion's world matrix, else the entity position turned by its heading.
    void GetWorldMatrix(float out[16]) const;

    // ---- scene nodes and draw operations (the nodes call these in their passes)
    void DrawOpaque();
    void DrawSort();
    void DrawOpaqueLuminanceMap();
    void DrawSortLuminanceMap();
    void DrawOverlap();
    void DrawShadowMap();
    void DrawEntryShadowMap();
    // Hooks after a pass drew the human.
    virtual void OnDrawOpaque() {}
    virtual void OnDrawSort() {}
    virtual void OnDrawShadowMap() {}
    virtual void OnDrawOpaqueLuminanceMap() {}
    virtual void OnDrawSortLuminanceMap() {}
    // Visibility helpers: the depth of a body of classes 28-55 near the camera, and the draw's ground flag.
    void NearBodyDepth(const CCameraBase* camera);
    void UpdateDrawGroundFlag(int32_t crowd);
    // Deletes the render and visible nodes (the destructor does it too).
    void DestroyRenderNodes();
    float DrawAlpha() const;
    // Render nodes: opaque, sort, the two luminance maps, the shadow entry, the two shadow maps, overlap.
    static constexpr uint32_t kRenderNodeCount = 8;
    render* m_renderNodes[kRenderNodeCount] = {};
    geometry* m_shadowGeometry = nullptr;
    geometry* m_overlapGeometry = nullptr;
    float m_overlapAlpha = 0.0f;
    // Control of the draw's ground flag: switched off (the pair becomes (0, 255)), tracked from the
    // motion's ground record, or set from the state.
    int32_t m_groundFlagOff = 0;
    int32_t m_groundFlagTracking = 1;
    int32_t m_groundFlagState = 1;
    bool IsDrawnInMainPasses(float* depth = nullptr) const;
    bool IsDrawnInShadowPasses(float* depth = nullptr) const;
    bool IsDrawnInAnyPass() const { return IsDrawnInMainPasses() || IsDrawnInShadowPasses(); }
    // Whether the human passed this frame's main-view visibility test (what the effects ask before they draw
    // or start on it).
    bool IsVisibleInView() const { return IsDrawnInMainPasses(); }
    bool IsDrawReady() const { return m_humanDraw != nullptr && m_humanDraw->m_state == CHumanDraw::kReady; }

    CHumanDraw* m_humanDraw = nullptr;  // owned
    uint8_t m_lodLevel = 1;
    uint8_t m_drawSkip[2] = {};
    uint8_t m_drawSkipped = 0;
    float m_fade = 1.0f;
    float m_alpha = 1.0f;
    float m_cameraDepth = 0.0f;
    uint8_t m_passFlags = 7;  // bit 0 in the frustum, bit 1 not occluded, bit 2 casts a shadow
    uint8_t m_noShadow = 0;
    uint8_t m_placementBit23 = 0;  // a placed wanderer's copy of its placement flag bit 23
    uint8_t m_shadowLayer = 2;
    uint32_t m_stateFlagsA = 0;
    uint32_t m_stateFlagsB = 0;  // 0x10000 keeps the one-shot alpha; 0x400000 a large prop is held
    uint8_t m_oneShotAlphaFlag = 0;
    float m_oneShotAlpha = 1.0f;
    uint32_t m_interestMask = 0;
    int32_t m_interestLevel = 0;
    uint32_t m_classNumber = 10;
    uint32_t m_classBit = 1u << 10;
    bool m_liveListed = false;
    // The list index of the first manager link.
    int32_t GetWandererState() const { return m_managerLinks.links[0].list_number(); }
    // The kind of the AI chip the human's controller runs (its root chip); -1 without a controller or chip.
    int32_t GetControllerChipKind() const;  // src/wanderer/ai_chip.cpp

    // The wanderer manager's two links, and the link the radius gathers use.
    HumanListLinks m_managerLinks{this};
    HumanListLink m_gatherLink;
    // Bits 0x40 and 0x200 mark the two partners of a pairing.
    uint32_t m_statusWord = 0;

    // Takes the human out of the spatial tree, recomputes its grid-cell key from its position and
    // puts it back in.
    static void UpdateSpatialKey(Entity* entity);
    // The per-frame follow-up of a human whose owner moves it: when it stands in the spatial tree and its
    // position has left the cell it is filed under, it is filed under its new cell. A human out of the tree
    // (asleep, handed back, never filed) stays out, and one still in its cell costs one key computation.
    void RefreshSpatialKey();

    // The visibility pass's step for one human: its visibility for the camera and its held objects'
    // opacity, then its draw's preparation (a human without a draw of its own does nothing).
    void PrepareDraw(CCameraBase* camera, uint32_t viewFlags);
    // The draw's preparation of the frame: when a main or shadow pass draws the human its face channels
    // advance and its parts are posed, else the draw is told it is not drawn.
    virtual void PrepareDraw();
    // Face and effect channel control of the frame (fades, talk and the motion's expressions).
    virtual void UpdateEffectChannels();
    // Fills out with the eyelid record: the eyelids as the motion poses them, placed below the face by the
    // draw's face skinning. False (no record) when the first part's model lacks "face", "_eyelid_r" or
    // "_eyelid_l", when the draw freezes its expressions or when the motion gives no local record.
    bool BuildEyelidRecord(uint8_t (&out)[kHumanEyelidRecordBytes]) const;
    // One entry of the eyelid record: the eyelid's and the face's name keys, the eyelid's local rotation and
    // translation as the motion poses it, and both bone numbers. False when the motion gives no record.
    bool FillEyelidRecord(uint8_t* entry, int32_t eyelid, int32_t face, const uint8_t eyelidKey[32],
                          const uint8_t faceKey[32]) const;
    virtual void UpdateHeldObjectAlpha();  // src/human_hands.cpp
    void UpdateHeldObjects() {}
    void SubmitDraw() {}
    // The world position of bone 0 (the entity position while the human has no motion).
    void GetRootPosition(float* out) const;
    CHumanDraw* GetDraw() { return m_humanDraw != nullptr ? m_humanDraw : &m_draw; }
    // Every cloth object of the draw takes the length scale.
    void SetClothScale(float scale) { GetDraw()->SetClothScale(scale); }

    Human* m_prevLive = nullptr;
    Human* m_nextLive = nullptr;
    CHumanDraw m_draw;
    // The character info of the human's model (null when none) and the human's own kind byte.
    human_draw::CHumanInfo* m_info = nullptr;
    uint8_t m_kindByte = 0;
    // Whether the human was built under ProtagonistModelSwitch, so with the protagonist's model set.
    bool m_protagonistModelSet = ProtagonistModelSwitch;
    // The bump resistance byte of the placement (0 none, 1 to 5), copied at creation; chips change this copy.
    uint8_t m_bumpResistance = 0;
    // The human's own kind byte when above 1, else its info's voice kind (0 without info).
    static uint8_t GetVoiceKind(const Human* human) {
        if (human == nullptr) return 0;
        if (human->m_kindByte > 1) return human->m_kindByte;
        return human->m_info != nullptr ? human->m_info->GetVoiceKind() : 0;
    }
    // The character record's name: 30 bytes that need not be zero-terminated.
    char m_charaName[30] = {};

    // ---- AI chips (their code lives with the wanderers)
    // Makes the human the current chip owner, releases its whole chip tree and makes the chip its root.
    void StartAIChip(::AIChip* chip);
    // Puts the chip in front of the root at once (as StartAIChip without a root); the root is neither
    // suspended nor resumed for it.
    void PushAIChip(::AIChip* chip);
    // The same, but the root is suspended for the chip and resumed when it ends.
    void InterruptWithAIChip(::AIChip* chip);
    // Where the chips read the human's position and 16-bit heading (refreshed when it becomes the owner).
    EntityVec4 m_storedPosition;
    int32_t m_storedHeading = 0;
    // The number of the last data command the translator ran; -1 none.
    int32_t m_translatorCommand = -1;
    // The placement flags copied from the human's placement record (m_statusWord holds the walker flags).
    uint32_t m_placementFlags = 0;
    // The display override value the shoe chip holds at 0 while it runs.
    int32_t m_displayOverride = 0;
    // ---- walking: the point the walking chips steer at, and how the proximity step tells them to pass the
    // human they would meet first (the pass point 1.0 to one side of it, its side, and whether that human
    // keeps its way)
    EntityVec4 m_steeringPoint;
    otl::weak_ref<Entity> avoidPartner;
    EntityVec4 passPoint;
    EntityVec4 passOffset;
    int32_t passSide = 0;
    int32_t partnerHasRightOfWay = 0;

    // ---- placement: the motion holds the human's position and heading; the entity's own fields mirror
    // them. A write straight into the entity fields (older callers do that) reaches the motion at the next
    // read, as if it had gone through SetPosition / SetAngle.
    EntityVec4* GetPosition(EntityVec4* out) override;
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;
    // A jump to the position: the motion warps there, stops moving, and the splash, dust and aura trail
    // start afresh.
    void SetPositionEx(const EntityVec4& position, int64_t arg1, int64_t arg2) override;
    // The motion's position alone (its transform and heading stay).
    void SetPositionRaw(const EntityVec4& position) override;
    int32_t GetAngle() override;
    void SetAngle(int32_t angle) override;
    // Bone 0's world position.
    EntityVec4* GetRootPoint(EntityVec4* out) override;
    // The position and heading as a read would give them, without syncing (for const callers).
    EntityVec4 CurrentPosition() const;
    int32_t CurrentHeading() const;
    // Whether a read of the position or heading would change nothing: the fields and the motion agree (or
    // the motion does not hold the placement), so the fields can be read without the sync.
    bool PlacementSettled() const;
    // Brings the entity fields and the motion together: a direct write of the fields goes to the motion,
    // then the fields take the motion's placement.
    void SyncPlacement();
    // The water-surface and ground particle generators switch off and the aura trail is reset (after a jump
    // of the position or a change of motion).
    void RefreshMotionState();
    EntityVec4 m_placementMirror;
    int32_t m_headingMirror = 0;
    bool m_placementMirrored = false;  // false until the motion holds the placement

    // ---- motion effects: the elements of the current motion and of the upper-layer motion play with them
    // Loads the attach matrix of an entry (the motion's world matrix, a bone's, or bone 4 halfway toward
    // bone 8) on the calling thread's matrix stack.
    void LoadEffectAttachMatrix(EffectListEntry& entry);
    // When the motion started or looped, its elements are refilled (the old ones play out); likewise for the
    // upper-layer motion when it was requested or looped.
    void RefreshMotionEffects();
    // Plays the motion list at the motion's frame and the upper list at the upper layer's frame.
    void PlayMotionEffects();
    void UpdateMotionEffects() {
        RefreshMotionEffects();
        PlayMotionEffects();
    }
    void UpdateMotionEffectsNow() { UpdateMotionEffects(); }
    // The effect events of the current motion, run now.
    void RunMotionEffects() { UpdateMotionEffectsNow(); }
    // One list at a frame with the draw's model and the motion's bones; the players' answers OR-ed.
    int32_t PlayEffectList(HumanEffectList* list, float frame);
    // Binds the list's players to the draw's model and the motion's bones at a frame and plays them, telling
    // them whether the human is seen: a human always is (1).
    virtual int32_t BindToSkeleton(HumanEffectList* list, float frame) { return BindToSkeletonSeen(list, frame, 1); }
    int32_t BindToSkeletonSeen(HumanEffectList* list, float frame, int32_t seen);
    // The same, giving weapon-trail players of the human kinds the human's placement, its draw and the held
    // weapon's key before they play.
    int32_t PlayEffectListWithWeapons(HumanEffectList* list, float frame);
    // The binding some humans play their lists with instead: every active element of the common kinds is
    // given the human's placement and draw first, then the list plays as BindToSkeleton plays it.
    int32_t BindEffectEvents(HumanEffectList* list, float frame);
    // The step of a human riding something that places it (a boat's rider): its held objects at its hands,
    // then its motion effects.
    void StepRider() {
        UpdateHeldObject();
        UpdateMotionEffects();
    }
    // How the motion effects play a list: the plain way here; fighters give weapon trails their weapon.
    virtual int32_t PlayMotionEffectList(HumanEffectList* list, float frame) { return PlayEffectList(list, frame); }
    // Stops and deletes every player of both lists.
    void ClearEffectLists();
    HumanEffectList* MotionEffects();
    HumanEffectList* UpperEffects();
    // Foot frames (for humans that track their feet), then the motion effects.
    void PostUpdate() override;
    virtual int32_t UsesFootTracking() { return 0; }
    // A tracked foot (0 right, 1 left) with its matrix on the thread's matrix stack.
    virtual void OnFootFrame(int32_t foot, const Motion::FootRecord& record) {
        (void)foot;
        (void)record;
    }
    HumanEffectLists* m_effectLists = nullptr;  // owned; made with the first list asked for

    // The point the motion's collision stands at.
    virtual void GetCollisionPoint(float out[4]) const;
    // Moves the motion toward the point as its collision allows (pushed out of an overlap, else stopped at
    // the first hit).
    void MoveWithCollision(const EntityVec4& point);
    // With 0 hides, with 1 shows: the entity and its renderers, the aura's parts, the held objects and the
    // highlight.
    void SetHidden(int32_t shown) override;
    // The same with the flag named for what it does: 1 shows, 0 hides.
    void SetVisible(int32_t flag) { SetHidden(flag); }
    // The outline highlight by group id (INT_MAX switches it off); answers 1.
    using Entity::GetHitTarget;
    int32_t GetHitTarget(int32_t request) override;
    // The two questions that together give a human the first talk prop of kind 1; no human answers them in
    // the base.
    virtual bool IsTalkPropQueryA() const { return false; }
    virtual bool IsTalkPropQueryB() const { return false; }
    // The water-surface splash module: whether the human has one, and attaching one on a stage with water
    // (fighters the plain variant; crowd humans the crowd variant, never on stage 58).
    bool HasWaterSurfaceGenerator();
    void AttachWaterSurfaceGenerator();
    void EnsureWaterSurfaceModule();
    // A human's controller runs AI chips: a wanderer translator bound to it.
    translator* CreateTranslator() override;
    // After the motion's update: the cue the current motion carries plays at the human (PlayMotionCue).
    virtual void UpdateAfterMotion() { PlayMotionCue(); }
    // Path query for the enemy AI: the point to head for on the way from `from` to `to` (written to out),
    // and whether a straight line to it is blocked.
    int32_t FindPathPoint(EntityVec4* out, const EntityVec4& from, const EntityVec4& to, float radius);
};

// The data block of an entity's placement record (the offset at byte 8, counted from that word); null
// without a record, with offset 0 or when it points outside the record.
inline const uint8_t* GetModelHeaderBlock(const Entity* entity, size_t* size = nullptr) {
    return GetPlacementPayload(entity, size);
}
// Removes the human's water-surface splash module and deletes it.
void RemoveHumanWaterfacePtcGen(Human* human);
// The voice kind a placement block gives (byte 15; 0 none).
constexpr size_t kPlacementVoiceKindByte = 15;

// Sets the ten expression channels (0-4, 12-16) from two expressions a and b and their blend x: a takes
// 1 - x, b takes x (x = 1 when a equals b), the others 0; with the flag and neither being channel 1 the
// blink fades in. Nothing while the draw freezes its expressions.
void CrossFadeExpressionChannels(int32_t a, int32_t b, float x, CHumanDraw* draw, int32_t flag);

// The draw's ground flag from a new value v: a change is remembered while the human stands at most 0.1
// above the ground point (or below it); higher up the remembered value stays.
void UpdateGroundFlag(CHumanDraw* draw, uint8_t v, const float* position, const float* groundPoint);

// Whether the camera manager's current camera is the first-person camera.
bool IsFirstPersonCamera();

// ApplyMotionNow for every active human of the entity registry's update list.
void ApplyAllHumanMotions();

// Every human, appended by its constructor and removed by its destructor.
struct LiveHumanListType {
    Human* first;
    Human* last;
    uint32_t count;
};
inline LiveHumanListType LiveHumanList = {nullptr, nullptr, 0};

// Set by the human model loading when the scene must wait for every human, not only the first eight.
inline uint8_t HumanStrictReadiness = 0;

inline void ResetHumanRenderPassFlags() {}
