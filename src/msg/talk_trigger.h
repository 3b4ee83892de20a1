// Talk triggers: each frame the conversation action decides whether a wanderer talk starts by itself or is
// offered to the player, from trigger areas around the people and the talks' own conditions; it starts the
// idle (smoking) talk after a while without input, picks street-encounter message variants without
// repeating them, and maps AI characters to their popup lines.
#pragma once

#include <cstdint>

class CCCC;
class CMsgPopup;
class Entity;
class Fighter;
struct SMsgTalk;
struct SMsgHeader;
struct SMsgTalkAttr;
struct WandererTalkEntry;

constexpr float kIdleTalkUnits = 420.0f;
constexpr uint32_t kItemFarTalk = 905;
constexpr uint32_t kItemNearTalk = 903;

// The trigger area of a talk. `rel` is the other party's position relative to the area's centre; `heading`
// orients the area, `facing` is the heading the facing test uses. A negative distance limit is none.
int32_t TestTriggerArea(SMsgTalk* talk, const float rel[3], int32_t heading, float distanceSq, float distanceLimit,
                        float scale, int32_t facing);
// The same for a person (null when it need not exist yet): in the first-person view a look-at target of the
// talk (attribute 28) doubles the area and must be on the screen; without one the person must be.
int32_t TestTriggerArea(Entity* person, SMsgTalk* talk, const float rel[3], int32_t heading, float distanceSq,
                        float distanceLimit, float scale, int32_t facing);
// The current camera is the first-person view.
bool IsFirstPersonView();
// The range scale of random-encounter slot-2 talks: 2.0 with item 905 equipped, 0.5 with item 903 or outside
// player states 1 and 2, else 1.0.
float EncounterRangeScale(bool item905, bool item903, bool inState1or2);
// The button that starts a talk the player stands in reach of: the pad's confirm button unless the input
// settings name another (`g_talkButtonIndex` at 0 or more). While bit 8 or 9 is held the button starts none.
inline int32_t g_talkButtonIndex = -1;
int32_t TalkButtonIndex();
constexpr uint32_t kTalkButtonRefusingBits = (1u << 8) | (1u << 9);
// The talk button was pressed this frame in the conversation's pad listener (and is not refused).
bool TalkButtonPressed(const CCCC& c);
// The scan the player fighter calls once a frame; 1 when a talk started (or a latch is set).
int32_t TalkTriggerScan(CCCC& c, int32_t mayStartByButton);
// Hands the talk offer on to the people's idle chips (the wanderer offered a talk of prompt 3 turns its look
// to the player until the offer is withdrawn).
void ShareTalkOffer(CCCC& c);
// The near-talk test of an area's first condition pass.
bool HasNearTalk(CCCC& c);
// The idle talk: 1 when it started the smoking talk. `anyInput` is the frame's pad input.
int32_t CheckIdleTalk(CCCC& c, bool anyInput, float frameTime);
// The same for the scan's frame: also held while the story gives no objective, in the first-person view,
// during the pub show and while the club-management game runs; the input is the action's pad listener's.
int32_t CheckIdleTalk(CCCC& c);
// The three player states that talks can require (whether the player is in state n, 0-2). The fighter side
// installs the query; without one no state holds.
using PlayerTalkStateQuery = bool (*)(Fighter* player, int32_t n);
inline PlayerTalkStateQuery s_playerTalkStateQuery = nullptr;
PlayerTalkStateQuery SetPlayerTalkStateQuery(PlayerTalkStateQuery query);
// Talk condition type 4 holds while the player's health is at most this share of its maximum, in per cent.
constexpr float kTalkLowHealthPercent = 19.0f;
// Each state that holds adds the frame time to its accumulator; one that does not starts it again at 0.
void UpdatePlayerStateTimes(CCCC& c, float frameTime);
// Talk condition on the player: types 0-2 state n held at least `amount` seconds; 3 the first-person view; 4
// his health at most 19 per cent; any other type holds.
bool TestPlayerState(const CCCC& c, int32_t type, float amount);
// The entity's point (raised by height) lies in front of the current camera and on the screen (64 units of
// margin with a height); ray kind 1 or 2 also needs a clear line from the eye (mask 4 or 32).
bool IsOnScreen(Entity* entity, float height, int32_t rayKind);
// A line of "ai_popup.bin" in a balloon over the speaker (0 the player, 1 the talk's speaker, else an id), by
// the speaker's AI-chip kind; row and line (-1 at random). Null when nothing is shown.
CMsgPopup* ShowAiPopup(CCCC& c, int32_t speaker, int32_t aiChipKind, uint32_t row, int32_t line);
// A random line of the rows of interest (21-23 by the person's random-encounter state) over the entity.
CMsgPopup* ShowInterestPopup(CCCC& c, Entity* entity);
// The person of a placement id in the entity registry, null when absent.
Entity* FindTalkPerson(uint32_t id);

// Writes the two-bit level of every talk of every message of an image.
void SetTalkImageLevel(SMsgHeader* image, int32_t level);
// Encounter messages of "pac_encount.bin".
struct EncountVariant {
    uint8_t category = 0;
    uint8_t list = 0;
    uint16_t message = 0;
};
EncountVariant PickEncountVariant(CCCC& c, uint32_t category);
void SetEncountMessage(CCCC& c, WandererTalkEntry* entry, int32_t enable, const EncountVariant* variant);
void SetEncountMessageById(CCCC& c, uint32_t id, uint32_t category, uint32_t list, uint32_t item);
void ResetEncountUsage(CCCC& c);
float GetEncountParam(const CCCC& c, int32_t id);
int32_t WrapEncountIndex(const CCCC& c, uint32_t* category, uint32_t* list, uint32_t* item);
void SetTalkLevel(CCCC& c, int32_t level);
// Clears the done bits of every talk of every encounter message.
void ClearEncountTalkFlags(CCCC& c);

// The popup kind of an AI-chip kind, -1 for the kinds that show no popup.
int32_t AiPopupKind(int32_t aiChipKind);

// The scan for the player fighter's frame: nothing without the conversation action.
int32_t RunTalkTriggerScan(int32_t mayStartByButton);
