// The set of an actor node: binds the fighter (or a human the heat action creates for itself), installs one
// heat-action motion fed by the node's object motions, decides visibility and draw modes frame by frame,
// and restores the actor when the heat action ends.
#pragma once

#include <cstdint>

#include "src/hact/hact_element.h"

class CActionHActManager;
class CHumanDraw;
class Human;
struct HActActorReq;
struct HumanList;
namespace human_draw {
class CHumanMeshContainer;
}

namespace Motion {
class HActMotion;
}

// The draw scale of a spawned human by its size class 0-7 (1.0 outside).
float HActHumanSizeScale(int32_t sizeClass);
// Gives a draw back its separate-head flag when its human info names both a first and a second part.
void HActRestoreDrawFlag(class CHumanDraw* draw);

// The model name an actor requirement asks for: flags 0x2000000, 0x1000000, 0x800000, 0x400000, 0x200000
// (+64) choose the manager's name slot 0-4; 0x100000 slot 1 with the protagonist-model switch; otherwise
// the requirement's own name. Null when the chosen name is missing.
const char* HActActorModelName(const HActActorReq* req, const char* ownName, const CActionHActManager* manager,
                               bool* protagonistModel);

class CHActHumanSet : public HActDrawObjectBase {
public:
    CHActHumanSet();
    ~CHActHumanSet() override;
    void Setup() override;
    void Update() override;
    HActElementBase* CreateElement(int32_t type, const uint8_t* record) override;
    void Release() override;

    // The fighter of the slot when it lives (isFighter 1), else the spawned human (0), else null.
    Human* GetActor(int32_t* isFighter) const;
    int32_t GetActorSlotFighter() const;
    void SetActorSlot(HActActorSlot* slot) { BindActorSlot(slot); }
    const HActActorReq* GetActorRequirement() const;
    int32_t GetMotionCount() const { return CountOf(kHActElemObjectMotion); }
    bool HasMotionRecords() const;
    void DetachHActMotion();
    // Whether the actor's draw has finished loading (true without a slot, an actor or a draw).
    bool IsActorDrawReady() const;
    bool IsReady() const override { return IsActorDrawReady(); }
    // The actor's motion bones (model space), which the bone-attachment nodes under the actor follow; null
    // (and a count of 0) without an actor or a posed motion.
    const float* GetBoneMatrices() const override;
    int32_t GetBoneCount() const override;
    // Drops what the actor holds into the world (the end of a heat action that put a weapon in its hands).
    void DropGivenWeapons();
    // The hand-IK question of the first effect element (step 2 of Update on its own).
    void AskFirstEffect();
    // The actor's heat-action hook: its pass-through byte raised (no body collision for the frame) and the
    // objects in its hands out of the frame's draws, for a fighter and a spawned human alike. Nothing without
    // an actor.
    void RunActorHook();
    // The draw's pattern node becomes the model's "pattern_n" node when it has one.
    static void BindPatternNode(CHumanDraw* draw);
    // The first model container attached to the draw's objects, in list order (null when none).
    static const human_draw::CHumanMeshContainer* FirstDrawAttachment(const CHumanDraw* draw);
    // Appends to the list, through each human's gather link, the placed passers-by and bystanders of the
    // registry's 4-unit cells within radius of the centre (a human still linked elsewhere is left out).
    static HumanList* CollectHumansInRadius(HumanList* list, const float* centre, float radius);

    int32_t m_creationNumber = 185;
    int32_t m_nodeWords[4] = {};  // node +276, +272, +268, +264: kept
    int32_t m_restoreFlag = 0;
    int32_t m_givenWeapon = 0;
    float m_actorScale = 1.0f;
    Motion::HActMotion* m_motion = nullptr;
    Human* m_spawned = nullptr;  // the human this set created (owned)
};

// A type-3 record under an actor node: poses the actor through the set's heat-action motion.
class CHActHumanMotionSet : public HActNormalMotionBase {
public:
    void Update() override;
    void OnStart() override { Update(); }
    void SetHActMotion(Motion::HActMotion* motion, int32_t slot) {
        m_motion = motion;
        m_slot = slot;
    }

    int32_t m_slot = -1;
    Motion::HActMotion* m_motion = nullptr;
};
