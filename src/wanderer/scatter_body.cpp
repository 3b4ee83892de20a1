/*
 * Answers the street chips' questions about the world through one replaceable object and holds the
 * steps they share. Where a human, manager or module is missing, the methods mostly give a neutral
 * answer such as false, 0, null or a speed of 1.0, so chips can ask without checking first.
 * BeginStreetChipFromCommand unpacks a command block into the arguments of a chip's Begin.
 * StreetPlayEntry and StreetMotionDone work as a pair: the command id from the first is what the
 * second waits on.
 */
#include "src/wanderer/scatter_body.h"

#include <cstring>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/entity/translator.h"
#include "src/wanderer/barker_chips.h"
#include "src/wanderer/scatter_chips.h"
#include "src/wanderer/signing_chips.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/msg/ambient_voice.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_state.h"
#include "src/scene/culling.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/walker_generator.h"

namespace {
StreetChipBody g_scatterDefaultBody;
StreetChipBody* g_scatterBody = nullptr;
constexpr int32_t kScatterTalkDataActionId = 37;
constexpr int32_t kScatterStalkerManagerActionId = 290;
}  // namespace

StreetChipBody& GetStreetChipBody() { return g_scatterBody != nullptr ? *g_scatterBody : g_scatterDefaultBody; }
// Only the pointer is kept and nothing here deletes it, so the caller must keep the body alive
// until another one, or null, is installed.
void SetStreetChipBody(StreetChipBody* body) { g_scatterBody = body; }

// In view: the sphere of 1.0 round the human lies in the current camera's view volume (the current thread's
// camera view; the identity without a render context). No camera sees nobody.
bool StreetChipBody::InView(Human* human) {
    if (human == nullptr || g_pCullingFOV == nullptr) return false;
    EntityVec4 p;
    human->GetPosition(&p);
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float c[3] = {p.x, p.y, p.z};
    const vqd::render_context* rc = vqd::gs_current_render_context();
    // With the identity matrix the world position is tested unchanged, as if it were already in
    // camera space.
    const float (*view)[4] = rc != nullptr ? rc->transform.view.m : reinterpret_cast<const float (*)[4]>(kIdentity);
    return g_pCullingFOV->IsSphereVisible(nullptr, c, 1.0f, view) != 0;
}
bool StreetChipBody::ConversationRunning() { return GetTalkState().msgPlay != nullptr; }
// The running conversation's kind (3: the smoker's calling conversation); 0 while none runs.
int32_t StreetChipBody::ConversationKind() {
    // The kind is read only while a conversation runs, so a value left from an earlier one is not
    // reported.
    const CCCC* c = ConversationRunning() ? GetCCCC() : nullptr;
    return c != nullptr ? c->talkKind : 0;
}
bool StreetChipBody::MaySearch() { return GetActionById(kScatterTalkDataActionId) != nullptr && !ConversationRunning(); }
// The same reading as the onlookers' own motion: the name at +24 looked up in the motion set.
int32_t StreetChipBody::PlacedMotion(Human* human) { return GetOnlookerWorld().OwnMotionId(human); }
uint32_t StreetChipBody::PlacementWord(Human* human, uint32_t offset) {
    size_t size = 0;
    const uint8_t* payload = GetPlacementPayload(human, &size);
    // The whole word must fit: offset 52 needs a payload of at least 56 bytes. A shorter payload
    // reads as 0, the same as a word that holds 0.
    if (payload == nullptr || size < size_t(offset) + 4) return 0;
    uint32_t v;
    // Copied bytewise because the payload is a plain byte pointer and the offset need not be
    // aligned for a 32-bit read.
    std::memcpy(&v, payload + offset, 4);
    return v;
}
// Only a placed human has a bump resistance to change.
void StreetChipBody::SetBumpResistance(Human* human, int32_t value) {
    // Only the low byte is stored, so values belong in 0 to 255; 256 would become 0.
    if (human != nullptr && human->HasPlacementRecord() != 0) human->m_bumpResistance = uint8_t(value);
}
void StreetChipBody::Hide(Human* human) {
    if (human != nullptr) human->SetHidden(0);
}
bool StreetChipBody::Hidden(Entity* entity) { return entity != nullptr && (entity->GetFlags() & kEntityFlagHidden) != 0; }
void StreetChipBody::PlayAmbientVoice(Human* human, int32_t category) {
    // The leading :: is required: inside the class the plain name finds this two-argument method
    // and hides the global function.
    if (human != nullptr) ::PlayAmbientVoice(human->GetId(), GetReactBody().CharacterKind(human), category, -1);
}
uint32_t StreetChipBody::KindBit(Human* human) { return human != nullptr ? human->m_classBit : 0; }
uint32_t StreetChipBody::CharacterFlags(Human* human) { return ReactCharacterFlags(human); }
float StreetChipBody::SpeedFactor(Human* human) {
    // 1.0 leaves a speed unchanged when multiplied, which suits a human without a motion module.
    return human != nullptr && human->m_motion != nullptr ? human->m_motion->moveSpeedFactor : 1.0f;
}
// The second look solver (the head's).
void StreetChipBody::SetLookYawLimits(Human* human, float low, float high) {
    if (human != nullptr && human->m_motion != nullptr && human->m_motion->lookSolvers[1] != nullptr)
        human->m_motion->lookSolvers[1]->SetYawLimits(low, high);
}
void StreetChipBody::ReleaseLook(Human* human) {
    if (human != nullptr && human->m_motion != nullptr && human->m_motion->lookSolvers[1] != nullptr)
        human->m_motion->lookSolvers[1]->Release();
}
void StreetChipBody::WalkersNear(const EntityVec4& centre, float radius, bool wanderingOnly, std::vector<Human*>* out) {
    // Cleared first, so without a manager the caller gets an empty list and not the result of an
    // earlier query.
    out->clear();
    auto* manager = GetWandererManager();
    if (manager == nullptr) return;
    if (wanderingOnly) {
        // The search leaves its result with the manager and TakeQueryList fetches it, so the two
        // calls belong together with no other query between them.
        manager->FindWanderingNear(centre, radius);
        *out = manager->TakeQueryList();
    } else {
        const float p[4] = {centre.x, centre.y, centre.z, 1};
        *out = manager->GatherNear(p, radius);
    }
}
Human* StreetChipBody::PlayerFighter() { return GetWandererPlayerCache().player; }
bool StreetChipBody::StalkerManagerIdle() { return GetActionById(kScatterStalkerManagerActionId) != nullptr; }
Entity* StreetChipBody::FindEntity(uint32_t id) { return g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr; }

namespace {
int32_t StreetWord(const WandererCommandBlock* b, int i) { return b != nullptr ? int32_t(b->w[i]) : 0; }
// Reads the word's bits as a float without converting the number: 0x3F800000 gives 1.0. A null
// block gives 0, as in StreetWord.
float StreetFloat(const WandererCommandBlock* b, int i) {
    float f = 0;
    if (b != nullptr) std::memcpy(&f, &b->w[i], 4);
    return f;
}
}  // namespace

void BeginStreetChipFromCommand(AIChip* chip, int32_t command, const WandererCommandBlock* b) {
    // The casts below are unchecked and rely on this test: the chip's kind must equal the command
    // before it is treated as that class.
    if (chip == nullptr || chip->m_kind != command) return;
    switch (command) {
    case AIChip_Barker::kKind:
        // Takes words 0 and 2 and passes over word 1; of word 2 only the low byte counts, so 0x105
        // arrives as 5.
        static_cast<AIChip_Barker*>(chip)->Begin(StreetFloat(b, 0), uint8_t(StreetWord(b, 2)));
        break;
    case AIChip_BrokerWait::kKind:
        static_cast<AIChip_BrokerWait*>(chip)->Begin(StreetFloat(b, 0));
        break;
    case AIChip_BrokerWalk::kKind:
        static_cast<AIChip_BrokerWalk*>(chip)->Begin(StreetWord(b, 0));
        break;
    case AIChip_Sign::kKind:
        // Words 0 and 3 are floats and word 1 is an integer; word 2 is not read.
        static_cast<AIChip_Sign*>(chip)->Begin(StreetFloat(b, 0), StreetWord(b, 1), StreetFloat(b, 3));
        break;
    case AIChip_ScatterLeader::kKind:
        static_cast<AIChip_ScatterLeader*>(chip)->Begin();
        break;
    case AIChip_ScatterMember::kKind:
        static_cast<AIChip_ScatterMember*>(chip)->Begin(StreetWord(b, 0));
        break;
    // A chip of any other kind is left as created, without a Begin from here.
    default:
        break;
    }
}

int32_t StreetPlayEntry(Human* owner, int32_t entry) {
    ReactBody& body = GetReactBody();
    const int32_t motion = body.ActionSetMotion(owner, entry);
    // Motion numbers start at 1 here: 0 or less counts as a missing entry and queues nothing. The
    // -1 can be passed on to StreetMotionDone, which then looks only at the current motion.
    return motion > 0 ? body.QueueMotion(owner, motion, false) : -1;
}

bool StreetMotionDone(Human* owner, int32_t command) {
    ReactBody& body = GetReactBody();
    if (command >= 0) {
        // States 0 and 1 mean the command is still under way. The motion must not be asked yet,
        // because the one playing may be an earlier motion that has already ended. A negative
        // state, or 2 and above, goes on to the motion check.
        const int32_t state = body.CommandState(owner, command);
        if (state >= 0 && state < 2) return false;
    }
    return body.MotionEnded(owner);
}

void StreetSetEngaged(Entity* entity, bool on) {
    if (entity == nullptr) return;
    // Writes back the flags just read with only the engaged bit changed, so the entity's other
    // flags are kept.
    entity->SetFlags(on ? (entity->GetFlags() | kEntityFlagEngaged) : (entity->GetFlags() & ~kEntityFlagEngaged));
}

void StreetPushTurnTo(AIChip* self, Entity* target) {
    if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
        turn->BeginToEntity(target, 0);
        // The push also sets kAIChipNoSuspend on self, so the calling chip is not suspended while
        // the turn stands in front of it.
        ReactPushFront(self, turn);
    }
}

void StreetAbandon(AIChipHandle* handle) {
    // A handle without a chip is left untouched, so callers may use this in their clean-up whether
    // or not a child was started.
    if (handle->chip != nullptr) AIChip::Abandon(handle);
}
