/*
 * Keeps a fixed table of talk states looked up by talk id, and passes each enabling or disabling
 * on to the conversation database held by the CCCC object. The table is written first and does not
 * need that object; the database step is left out when the object is absent or has no entry for
 * the id. Clearing the table does not touch the database.
 */
#include "src/msg/encounter_talks.h"

#include <cstdio>
#include <cstring>

#include "src/action/action_random_encount.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/wanderer_talk_db.h"

EncounterTalkEntry* FindEncounterTalk(int32_t talkId, bool create) {
    if (talkId == 0) return nullptr;
    EncounterTalkEntry* unused = nullptr;
    for (EncounterTalkEntry& e : g_EncounterTalkEntries) {
        if (e.talkId == talkId) return &e;
        // The first free entry is only remembered, because the id may still sit further on. With
        // ids 5, 0, 7 in the table, a search for 7 has to pass the free entry, or 7 would be
        // entered twice.
        if (e.talkId == 0 && unused == nullptr) unused = &e;
    }
    if (!create || unused == nullptr) return nullptr;
    *unused = EncounterTalkEntry{};
    unused->talkId = talkId;
    return unused;
}

void EnableEncounterTalk(int32_t talkId, bool enabled, const EncounterTalkData* data) {
    // The flag doubles as the create argument, so disabling an id that was never entered takes up
    // no entry.
    if (EncounterTalkEntry* e = FindEncounterTalk(talkId, enabled)) e->enabled = enabled;
    CCCC* c = GetCCCC();
    WandererTalkEntry* entry = c != nullptr ? FindTalkEntryById(c->talkDb, uint32_t(talkId)) : nullptr;
    if (entry == nullptr) return;
    EncountVariant v;
    if (data != nullptr) v = EncountVariant{data->messageType, data->talkMode, data->parameter};
    SetEncountMessage(*c, entry, enabled ? 1 : 0, &v);
}

void PointEncounterTalkAt(int32_t talkId, const char* model, uint8_t height) {
    EncounterTalkEntry* e = FindEncounterTalk(talkId, true);
    if (e == nullptr) return;
    std::strncpy(e->model, model != nullptr ? model : "", sizeof e->model - 1);
    e->model[sizeof e->model - 1] = '\0';
    e->height = height;
}

void ResetEncounterTalkRecords() {
    if (CCCC* c = GetCCCC()) ResetEncountUsage(*c);
}

void ClearEncounterTalks() {
    for (EncounterTalkEntry& e : g_EncounterTalkEntries) e = EncounterTalkEntry{};
}

void RepickEncounterMemberLine(uint32_t entityId) {
    CCCC* c = GetCCCC();
    Entity* person = g_pEntityManager != nullptr ? g_pEntityManager->FindById(entityId) : nullptr;
    if (c != nullptr && person != nullptr) ShowInterestPopup(*c, person);
}

void SetEncounterRewardText(const char* text) {
    CCCC* c = GetCCCC();
    if (c != nullptr) std::snprintf(c->paramTexts[0], CCCC::kParamTextBytes, "%s", text != nullptr ? text : "");
}
