/*
 * Creates invisible points, stalker positions and interest groups from placement records, and
 * takes listed entities out of the world again. Each manager's CreateEntity leaves the shared work
 * to CreateListed and then adds what its kind needs, such as a translator or new walk chips for
 * the stalkers. Deletion runs through the manager's list and ends in DestroyWorldEntity, which
 * also raises the shared change counter. Each destructor empties its list, so listed entities do
 * not outlive their manager.
 */
#include "src/action/listed_entity_managers.h"

#include "src/action/listed_entity_managers_impl.h"
#include "src/entity/invisible.h"
#include "src/action/action_manager.h"
#include "src/entity/translator.h"
#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/interest_group.h"

uint32_t g_EntityChangeCounter = 0;

// Does not touch a manager's list, so the entity must be off it beforehand. The delete comes last:
// the steps before it need the live object, and the active list must not keep a pointer to a freed
// one.
void DestroyWorldEntity(Entity* entity) {
    if (entity == nullptr) return;
    entity->ReleaseAttachments();
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(entity);
    ++g_EntityChangeCounter;
    delete entity;
}

template class CListingEntityManager<512>;
template class CListingEntityManager<64>;

// ---- invisible points

CActInvisibleManager::~CActInvisibleManager() { DeleteAllEntities(); }

// Replaces the shared Update, so it has to call CreatePending itself; points created there are
// stepped in the same update.
void CActInvisibleManager::Update() {
    CreatePending(GetEntityKind());
    for (uint64_t i = 0; i < m_list.Count(); ++i)
        if (translator* t = m_list.At(i)->GetTranslator()) t->Step();
}

Entity* CActInvisibleManager::CreateEntity(PlacementRecord* record) {
    Entity* entity = CreateListed(record, vqd::eHEAP_CATEGORY_WANDERER, "Invisible", true,
                                  [] { return static_cast<Entity*>(new (std::nothrow) Invisible); });
    if (entity != nullptr) entity->SetTranslator(entity->CreateTranslator());
    return entity;
}

// ---- stalker positions

CActStalkerPosManager::~CActStalkerPosManager() { DeleteAllEntities(); }

Entity* CActStalkerPosManager::CreateEntity(PlacementRecord* record) {
    Entity* entity = CreateListed(record, vqd::eHEAP_CATEGORY_WANDERER, "StalkerPos", true,
                                  [] { return static_cast<Entity*>(new (std::nothrow) StalkerPos); });
    if (entity == nullptr) return nullptr;
    // Every stalker gets a new walk chip towards the new position.
    auto* stalkers = g_pActionManager != nullptr
                         ? dynamic_cast<CActStalkerManager*>(g_pActionManager->GetById(kStalkerManagerActionId))
                         : nullptr;
    if (stalkers != nullptr && g_pEntityManager != nullptr) {
        // The stored count is capped at the size of the id array before it is used as the loop
        // bound.
        const uint32_t count = stalkers->count < CActStalkerManager::kMaxStalkers ? stalkers->count
                                                                                    : CActStalkerManager::kMaxStalkers;
        EntityVec4 target;
        entity->GetPosition(&target);
        for (uint32_t i = 0; i < count; ++i) {
            Entity* stalker = g_pEntityManager->FindById(uint32_t(stalkers->stalkerIds[i]));
            if (stalker == nullptr) continue;
            auto* human = dynamic_cast<Human*>(stalker);
            if (human == nullptr) continue;  // only humans run chips
            // Create takes no argument, so the owner is set beforehand. If no chip comes back, the
            // human keeps what it was running.
            AIChipRunner::SetCurrentOwner(human);
            auto* chip = static_cast<AIChip_ScenarioBTLWallerMain*>(AIChip_ScenarioBTLWallerMain::Create());
            if (chip == nullptr) continue;
            chip->BeginAtSpot(target);
            human->StartAIChip(chip);
        }
    }
    static_cast<StalkerPos*>(entity)->m_state = 0;
    return entity;
}

// ---- interest groups (placed by their own constructor)

CActInterestGroupManager::~CActInterestGroupManager() { DeleteAllEntities(); }

Entity* CActInterestGroupManager::CreateEntity(PlacementRecord* record) {
    return CreateListed(record, vqd::eHEAP_CATEGORY_INSTANCE, "InterestGroup", false,
                        [] { return static_cast<Entity*>(new (std::nothrow) InterestGroup); });
}
