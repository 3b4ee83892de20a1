// The chip kinds and their creators (`CreateAIChip` plus the kind's name). Each creator takes a pool block,
// constructs the chip with its kind's defaults, leaves it as the last-created chip and writes its kind code
// and the current owner. Kinds that data may set up by command keep the command's parameter block and set
// themselves up from it at their first step.
#pragma once

#include <cstdint>

#include "src/entity/translator.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/couple_chips.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/walk_entity.h"
#include "src/wanderer/walk_point.h"

class Entity;

// Kind codes of the chips that no name reaches and that code here refers to.
constexpr uint16_t kAIChipKindAudience = 68;
constexpr uint16_t kAIChipKindFadeOut = 79;
constexpr uint16_t kAIChipKindSPWaller = 128;
constexpr uint16_t kAIChipKindFadeIn = 139;
constexpr uint16_t kAIChipKindPairSlave = 146;
constexpr uint16_t kAIChipKindBoozerSupport = 148;
constexpr uint16_t kAIChipKindWanderingMaster = 154;
constexpr uint16_t kAIChipKindChaser = 157;
constexpr uint16_t kAIChipKindWanderingBoozer = 165;

// The parameter block a data command handed a kind that sets itself up at its first step.
class AIChipMinimalBase : public AIChip {
public:
    // Records the set-up's parameter block.
    void BeginWithBlock(const WandererCommandBlock& block) {
        m_setup = block;
        m_begun = true;
    }
    WandererCommandBlock m_setup{};
    bool m_begun = false;
};

// "Idle": holds an idle motion, switches the owner's motion collision with the player's distance and lets
// a conversation partner look at the player. It never ends by itself.
class AIChip_Idle : public AIChip {
public:
    static constexpr uint16_t kKind = 0;
    // A motion id, or 0 for the action set's own idle; queues the idle command.
    void Begin(int32_t motion);
    void BeginById(int32_t motion) { Begin(motion); }
    // The motion the motion-set file gives for the name (the name is kept as given).
    void BeginByName(const char* motionName);
    // The action set's own idle, nothing queued.
    void BeginDefault();
    // The owner's standing idle motion of the action set (0 when the set has none).
    static int32_t StandingMotionOf(Human* owner);
    void Exit() override;
    int32_t Update() override;
    const char* m_motionName = nullptr;
    int32_t m_idleMode = 0;  // 1 explicit motion, 2 the action set's own idle
    int32_t m_idleMotion = 0;
    int32_t m_lookingAtPlayer = 0;
    int32_t m_collisionOn = 0;
};

#include "src/wanderer/idle_chips.h"

#include "src/wanderer/battle_wall_chips.h"

#include "src/wanderer/walk_path.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/guide_chips.h"
#include "src/wanderer/encounter_approach.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/encounter_chips.h"
#include "src/wanderer/barker_chips.h"
#include "src/wanderer/signing_chips.h"
#include "src/wanderer/pickpocket_chip.h"
#include "src/wanderer/bird_chips.h"
#include "src/wanderer/pair_walk_chips.h"
#include "src/wanderer/story_chips.h"
#include "src/wanderer/animal_chips.h"
#include "src/wanderer/wander_variants.h"
#include "src/wanderer/tag_chips.h"
#include "src/wanderer/scatter_chips.h"
#include "src/wanderer/referee_chips.h"
#include "src/wanderer/police_chips.h"
#include "src/wanderer/pair_chips.h"
#include "src/wanderer/drunk_chips.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/sp_wall_chip.h"

#include "src/wanderer/turn_chips.h"
AIChip* CreateAIChipTurn();
#include "src/wanderer/sense_chips.h"
#include "src/wanderer/display_chips.h"
AIChip* CreateAIChipEmpty();
AIChip* CreateAIChipInSight();
AIChip* CreateAIChipOutOfSight();
AIChip* CreateAIChipOutOfRange();
AIChip* CreateAIChipIsStuck();
AIChip* CreateAIChipLookAt();

// The creators. Each answers null when the pool is exhausted.
AIChip* CreateAIChipIdle();
AIChip* CreateAIChipWalkOnPath();
AIChip* CreateAIChipRunToEntity();
AIChip* CreateAIChipWandering();
AIChip* CreateAIChipApproach();
AIChip* CreateAIChipReturnHome();
AIChip* CreateAIChipStalk();
AIChip* CreateAIChipNavi();
AIChip* CreateAIChipSetScenarioState();
AIChip* CreateAIChipTalk();
AIChip* CreateAIChipRandomEncountApproach();
AIChip* CreateAIChipWalkToEntity();
AIChip* CreateAIChipTalkSmoking();
AIChip* CreateAIChipAdvActEscape();
AIChip* CreateAIChipEncountAround();
AIChip* CreateAIChipBarker();
AIChip* CreateAIChipSmokingEncountApproach();
AIChip* CreateAIChipEncountIdle();
AIChip* CreateAIChipSign();
AIChip* CreateAIChipPickpocket();
AIChip* CreateAIChipHato();
AIChip* CreateAIChipButukariLeader();
AIChip* CreateAIChipButukariMember();
AIChip* CreateAIChipScenarioBTLWaller();
AIChip* CreateAIChipArowana();
AIChip* CreateAIChipBrokerWait();
AIChip* CreateAIChipBrokerWalk();
AIChip* CreateAIChipShowPub();
AIChip* CreateAIChipFall();
AIChip* CreateAIChipKarasu();
AIChip* CreateAIChipBalloon();
AIChip* CreateAIChipStalkHaveBag();
AIChip* CreateAIChipCat();
AIChip* CreateAIChipDog();
AIChip* CreateAIChipCha06KorvNavi();
AIChip* CreateAIChipReturnHomeLater();
AIChip* CreateAIChipScenarioBTLWallerNoBibiri();
AIChip* CreateAIChipNaviHaveBag();
AIChip* CreateAIChipDashToEntity();
AIChip* CreateAIChipTroskReferee();
AIChip* CreateAIChipDamageWalkOnPath();
AIChip* CreateAIChipDamageWalkToEntity();
AIChip* CreateAIChipDamageRunToEntity();
AIChip* CreateAIChipWallReturn();
AIChip* CreateAIChipTagHunter();
AIChip* CreateAIChipDrovsCook();
AIChip* CreateAIChipDummyIdle();
AIChip* CreateAIChipCHA01Tamsel();
AIChip* CreateAIChipTroskWalkToEntity();
AIChip* CreateAIChipNPCAudience();
AIChip* CreateAIChipScatterLeader();
AIChip* CreateAIChipScatterMember();
AIChip* CreateAIChipMoveToEntity();
AIChip* CreateAIChipWalkUp();
AIChip* CreateAIChipWait();
AIChip* CreateAIChipPoliceCheckup();
AIChip* CreateAIChipProwl();
AIChip* CreateAIChipMinegawaTrace();
AIChip* CreateAIChipFixedAudience();
AIChip* CreateAIChipAttackWaller();
AIChip* CreateAIChipPoliceIdle();
AIChip* CreateAIChipFadeOut();
AIChip* CreateAIChipSPWaller();
AIChip* CreateAIChipFadeIn();
AIChip* CreateAIChipPairSlave();
AIChip* CreateAIChipBoozerSupport();
AIChip* CreateAIChipWanderingMaster();
AIChip* CreateAIChipWanderingBoozer();
