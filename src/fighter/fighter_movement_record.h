// What the movement states keep of a fighter: the body points and the body's push, the carried and attached
// objects, the body motion and the held weapons' windows, the quickstep, grab, heat-action damage, stance,
// guard and air, style change and special action values. Fighter derives from it, so each field is a member
// of the fighter as it always was; the operations that use them are Fighter's.
#pragma once

#include <cstdint>

#include "src/fighter/fighter_record_types.h"
#include "src/fighter/fighter_records.h"

struct FighterAttachmentNode;

struct FighterMovementRecord {
    // Body points and the body's push and velocity.
    float bodyPointOffsets[15][4] = {};
    float bodyPointBuffers[2][15][4] = {};
    uint8_t bodyPointCurrent = 0;
    uint8_t bodyPointsBuilt = 0;
    float lastPush[4] = {};
    float pushRecord[4] = {};
    // The motion's velocity: ReadMotionBack copies the motion's move vector (a fighter without a motion keeps
    // what a caller or a test wrote). The motion system has no push-out of a fighter's body points, so pushes
    // move the fighter itself; the body collision adds the frame's push to the motion's move vector.
    float bodyVelocity[4] = {};
    // The wall the motion's body ran into this frame (Fighter::WallContact).
    FighterWallContact motionWallContact;
    // Carried and attached objects, the held kinds and the weapon poses.
    int32_t carriedBone = 0;
    float carriedTransform[4][4] = {};
    FighterAttachmentNode* attachments = nullptr;
    int32_t storedHeldKind = 0;  // the held kind the moveset was chosen for
    int32_t humanHeldKind = 0;   // the held kind the hands' kind query reported
    uint8_t stanceByte = 0;
    uint8_t weaponPose[2] = {255, 255};
    // The motion of the fighter as the movement states read it (Fighter::BodyMotion).
    FighterBodyMotion bodyMotion;
    // Held weapons: the launcher shot, the firearm's shells and the prop window.
    int32_t launcherShotPlay = -1;  // the motion play whose launcher shot went off
    // The firearm's shell window: the value of the body motion's part-31 record (0 ejects shells) and the
    // frames until the next shell (60 after the magazine ran dry).
    uint32_t shellWindowValue = 0;
    int32_t shellTimer = 0;
    // The prop window (property 27) as the last motion-control step saw it: its motion play, -1 while off.
    // A prop is spawned only in the frame the window comes on, not on every frame it stays on.
    int32_t propWindowPlay = -1;
    // Quickstep.
    float stepSlide[4] = {};  // the slide the step last added to its motion's move of the frame
    uint16_t stepHeading = 0;  // the step's world direction as it was aimed (stepAngle turns relative)
    uint32_t stepKind = 0;
    int16_t stepAngle = 0;
    uint8_t stepSide = 0;
    uint8_t noStep = 0;  // the human's no-step bit
    // Grabs.
    uint8_t grabMashCount = 0;
    uint8_t escapeCount = 0;
    uint16_t struggleFrames = 0;
    uint8_t lastGrabPartner = kNoSlot;
    int32_t grabAttemptKind = 0;
    // The hold time the receiver's struggle timer starts from when its own grab hold time answers 0 (every
    // fighter but an enemy, whose hold time its installers set).
    int32_t grabHoldTimeBase = 60;
    // Heat-action damage and the heat result.
    uint8_t heatDamageProperty = 0;
    uint8_t heatDamageOption4 = 0;  // the fourth option of the last heat-action damage taken
    uint8_t heatCooldown = 0;
    float heatResultId = 0.0f;
    uint8_t delayedDamageKind = 0;
    // The heat-action damage stored during the running heat action, summed: the damage step spends the
    // stored amount the next frame, so the end-of-heat reward reads this instead.
    uint32_t heatDamageTotal = 0;
    // Stance.
    uint8_t stanceTarget = kNoSlot;
    int16_t stanceAngle = 0;
    uint8_t stanceTimer = 0;
    uint8_t stanceWindow = 0;
    // Guard, air and landing.
    // The height of the feet above the ground the motion's collision found: ReadMotionBack writes it (a
    // fighter without a motion keeps what a test wrote).
    float feetHeight = 0.0f;
    // Fall (state 13) and jump (state 21). The fall's variant (1 jump-off, 3 ledge) is set by the fall
    // request of the neutral state.
    uint8_t fallVariant = 0;
    uint8_t airFrames = 0;  // 255 stops counting
    float moveVector[4] = {};
    float ledgeDrop = 0.0f;
    uint8_t guardSpecialByte = 0;
    int32_t guardMotionCode = 0;  // the moveset code the last guard motion was found under (0: none)
    // Battle-style change.
    uint32_t oldStyle = 0;
    uint32_t newStyle = 0;
    int32_t stylesApplied = 0;
    // Special actions.
    uint32_t specialKind = 0;
    uint32_t specialEntity = 0;
    uint32_t specialValue = 0;
    uint8_t specialTurnFlag = 0;
    uint8_t specialSweepStarted = 0;
};
