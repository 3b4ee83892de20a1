// Talk events: the step events of kind 3 that make the world act while a talk runs. One handler per code
// 0-83 in a fixed table; code 1 selects a system event. Beside the dispatcher: applying a whole talk at once,
// preparing a talk before it plays (cue sheets, motion sets, the scenario it leads to) and releasing it.
#pragma once

#include "src/msg/ccc.h"

#include <cstddef>
#include <cstdint>

class CCCC;
class Entity;
struct SMsgHeader;
struct SMsgInstr;
struct SMsgTalk;

constexpr int32_t kTalkEventCodes = 84;
using TalkEventHandler = void (*)(SMsgInstr* event);
extern const TalkEventHandler TalkEventHandlers[kTalkEventCodes];

// Runs the handler of the record's code; codes outside the table do nothing.
void DispatchTalkEvent(SMsgInstr* event);
void ApplyStepEffects(SMsgTalk* talk, int32_t flush);
void PrepareTalkEvents(SMsgTalk* talk);
void ReleaseTalkEvents(SMsgTalk* talk);

// The state kept for the talk being played (one copy in the program).
struct TalkEventGlobals {
    int32_t scenarioPreselected = 0;
    int32_t sceneTaken = 0;
    int32_t battleLatch = 0;
    int32_t sceneLatch = 0;
    int32_t heatLatch = 0;
    int32_t screenEffectHandle = -1;
    int32_t values79[2] = {};
};
inline TalkEventGlobals g_TalkEvents;
// A talk applied at once since the talk trigger's scan began ran a battle, scene or heat-action event.
inline int32_t AnyTalkLatchSet() { return g_TalkEvents.battleLatch | g_TalkEvents.sceneLatch | g_TalkEvents.heatLatch; }

// The text buffer the item and counter notices are formatted into.
constexpr size_t kTalkNoticeBytes = 256;
inline char g_TalkNoticeText[kTalkNoticeBytes] = {};

// Name n and point n of the talk image (null / false outside its tables).
const char* GetTalkImageName(const SMsgHeader* image, uint32_t n);
bool GetTalkImagePoint(const SMsgHeader* image, uint32_t n, float out[4]);
// The motion id of a motion name, as the motion manager's property file knows it (0 when not found).
int32_t TalkMotionIdByName(const char* name);
// The entity of a talk id (0 the player, 1 the talk's speaker, others by id).
Entity* ResolveTalkEntity(int32_t id);
void* FindEntityModule(Entity* entity, const char* name);
void StartTalkFade(float frames, uint8_t r, uint8_t g, uint8_t b);
CCCC* GetTalkConversation();
SMsgHeader* GetCurrentTalkImage();
int32_t GetCurrentTalkIndex();
int32_t GetCurrentTalkSpeaker();

// Code 40's health change: the percentage p and spread s (signed, clamped to -100..100) of the maximum
// health, never below 1 health left; `random` is the next 15-bit value.
int32_t TalkHealthChange(int32_t health, int32_t maxHealth, int32_t p, int32_t s, int32_t random);

// Hands a target (TalkTargetSpec, the conversation action's) to a participant; the last target and its
// participant are also kept for inspection.
struct TalkParticipantCalls {
    int32_t targetCalls = 0;
    int32_t targetId = 0;
    TalkTargetSpec target;
    int32_t lookCalls = 0;
    float lookPoint[4] = {};
    int32_t placeCalls = 0;
    float placePosition[4] = {};
    int32_t placeHeading = 0;
    int32_t pathBlockRefreshes = 0;
    int32_t flushes = 0;
};
inline TalkParticipantCalls g_TalkParticipantCalls;
void SetParticipantTarget(int32_t id, const TalkTargetSpec& spec);
void SetParticipantLook(int32_t id, int32_t on, const float point[4]);
void PlaceTalkEntity(Entity* entity, const float position[4], int32_t heading, int32_t a, int32_t b, int32_t c);
void RefreshTalkPathBlock();

// The 96-byte command block of the walk and entity-command events, as the entity's controller receives it.
struct TalkCommandBlock {
    uint8_t bytes[96];
};
// The last controller command a talk event sent (the entity's translator command).
struct TalkCommandRecord {
    int32_t calls = 0;
    int32_t command = -1;
    TalkCommandBlock block = {};
    float pair[2] = {};
};
inline TalkCommandRecord g_TalkLastCommand;

// What the staging events handed to the modules they drive, for whoever checks them.
class CMsgCamera;
struct TalkStagingRecord {
    int32_t gesture = -1;
    int32_t gestureBlend = 0;
    int32_t gestureQueued = 0;
    char motionName[96] = {};
    int32_t lookReleases = 0;
    int32_t lookEngages = 0;
    int32_t cameraRemovals = 0;
};
inline TalkStagingRecord g_TalkStagingRecord;
// "ADV/" followed by the name, unless the name begins with it; cut to the buffer.
void FormatTalkMotionName(char* out, size_t capacity, const char* name);
// The camera's up vector turned about the view axis by the 16-bit angle.
void SetTalkCameraRoll(CMsgCamera* camera, int32_t angle);
// The record that follows an event in its own step, or null when it is the step's last (or not found in
// the talk image).
SMsgInstr* FindFollowingEvent(const SMsgInstr* event);
