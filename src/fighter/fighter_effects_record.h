// What a fighter keeps for its effects and sounds: the aura mask and colour, the HUD health value, the
// voice, footstep and prop state, the heat drain and tutorial page, the talk state's values, what its
// motion reports after every motion pass, and the motion whose swing leaves a trail. Fighter derives from
// it, so each field is a member of the fighter as it always was; the operations that use them are Fighter's.
#pragma once

#include <cstdint>

struct FighterEffectsRecord {
    // Auras and the HUD health value.
    uint32_t auraMask = 0;
    int32_t auraColor = 0;
    int32_t partEffectTimer = -1;
    float hudHealthPercent = 100.0f;
    // Voice, motion props, footsteps and cues.
    uint8_t voiceKind = 0;
    int32_t voiceCue = -1;
    int32_t motionPropsSpawned = 0;
    uint8_t voiceClaimed = 0;
    uint8_t footLandingHeard[2] = {};  // the landing a foot's record still shows was sounded
    int32_t dashCueHandle = -1;
    uint8_t propSpawnTimer = 0;
    // The damage taken while turning, the heat drain, the tutorial page and the talk stance byte.
    uint16_t receivedDamage = 0;  // follows damageDealt: the damage taken while turning toward the attacker
    float heatDrainStep = 0.0f;
    uint16_t heatIdleFrames = 0;
    int32_t tutorialPage = 0;
    uint8_t talkStanceByte = 0;
    // Talk.
    int32_t talkState = 0;
    int32_t talkPoseValue = 0;
    int32_t talkReturnState = 0;
    int32_t freeToConverse = 0;
    int32_t protagonistField = 0;
    // What the fighter's motion reports (read back after every motion pass): the current motion id, the
    // part-state entries (11 immortality, 20 the pad vibration), the vibration pattern part 20 names and the
    // previous and current root positions. The heat
    // byte weighs the heat the motion's hits give; no record of the motion data carries one, so it stays 0
    // (a weight of 1.0) unless a caller sets it.
    int32_t motionId = 0;
    uint8_t motionHeatByte = 0;
    uint8_t motionPartState[32] = {};
    // The heat weight of the current motion: its heat byte in tenths, 1.0 without one.
    float GetMotionHeatFactor() const { return motionHeatByte != 0 ? float(motionHeatByte) * 0.1f : 1.0f; }
    // Whether the human motion's part 6, 7 or 15 is in its state 2 (its window is on).
    int32_t IsMotionPart6() const { return motionPartState[6] == 2 ? 1 : 0; }
    int32_t IsMotionPart7() const { return motionPartState[7] == 2 ? 1 : 0; }
    int32_t IsMotionPart15() const { return motionPartState[15] == 2 ? 1 : 0; }
    int32_t motionVibrationPattern = 0;
    uint16_t motionInterruptBits = 0;
    float motionPreviousRoot[3] = {};
    float motionRoot[3] = {};
    uint8_t motionRootKnown = 0;
    // Weapon trails.
    int32_t trailMotion = 0;             // the motion whose swing leaves a trail
};
