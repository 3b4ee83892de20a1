// The street-encounter leaders' talks as the talk system holds them: whether each talk is enabled, and the
// model name and height byte that its talk record refers to. Enabling a leader's talk also points the
// leader's entry of the conversation database at the encounter message its talk data chooses; disabling
// takes the entry out of the talks again. The last state of each talk id is kept here for the talk code (or
// a test) to read.
#pragma once

#include <cstdint>

struct EncounterTalkData;

struct EncounterTalkEntry {
    int32_t talkId = 0;  // 0: an unused entry
    bool enabled = false;
    char model[64] = {};
    uint8_t height = 255;
};

constexpr int32_t kEncounterTalkEntries = 256;
inline EncounterTalkEntry g_EncounterTalkEntries[kEncounterTalkEntries];

// The entry of a talk id; with `create`, a free entry is taken for a new id (null when all are in use).
EncounterTalkEntry* FindEncounterTalk(int32_t talkId, bool create = false);
// Enables (with the talk data that chooses the encounter message: message type the family, talk mode the
// variant, parameter the message, each wrapped to what the encounter messages hold) or disables a leader's
// talk; both mark the talk data changed.
void EnableEncounterTalk(int32_t talkId, bool enabled, const EncounterTalkData* data = nullptr);
// Points the talk's record at a model name (copied, cut to fit) and a height byte.
void PointEncounterTalkAt(int32_t talkId, const char* model, uint8_t height);
// Forgets which encounter messages have been used, so that every message may be chosen again.
void ResetEncounterTalkRecords();
void ClearEncounterTalks();
// Puts the prepared reward's text (the amount or the item's name) where the reward message reads it.
void SetEncounterRewardText(const char* text);
// Has the talk system choose again the line an encounter member shows over its head (its encounter mode
// picks the line); nothing without the conversation action or the member's person.
void RepickEncounterMemberLine(uint32_t entityId);
