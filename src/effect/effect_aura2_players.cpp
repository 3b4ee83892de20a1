/*
 * Turns effect event records into aura content: flame records become generators, cap records
 * become caps. An event with a fighter adds to that fighter's own aura; one with just a drawn
 * character goes through an interface shared by all players of that character and counted by
 * references. Begin reads the record, finds or makes the element of its tone and adds content,
 * which the player tracks in its own list. Update passes the owner's pose to the shared elements,
 * and End detaches the content before giving up the reference.
 */
#include "src/effect/effect_aura2_players.h"

#include <cctype>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/name_table.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/human_aura_effect.h"
#include "src/fighter/fighter.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/mesh.h"
#include "src/mesh_human.h"

namespace effect_aura2_players {

// The position in this table is the bone number used in the records, so the order must not change.
// The names serve to find the same bone in a model that numbers its nodes differently.
constexpr const char* kBoneNames[kAuraMaxBones] = {
    "CENTER_N",  "KETU_N",     "ASI1_R_N",   "ASI2_R_N",   "ASI3_R_N",  "ASI4_R_N",  "ASI1_L_N",  "ASI2_L_N",
    "ASI3_L_N",  "ASI4_L_N",   "KOSI_N",     "MUNE_N",     "KUBI_N",    "FACE",      "_EYEBROW_R", "_EYEBROW_L",
    "_EYELID_R", "_EYELID_L",  "_EYE_R",     "_EYE_L",     "_LIP_TOP",  "_LIP_SIDE_R", "_LIP_SIDE_L", "_JAW",
    "_LIP_BTM",  "KATA_R_N",   "UDE1_R_N",   "UDE2_R_N",   "UDE3_R_N",  "KOU_R",     "KOYU1_R",   "KOYU2_R",
    "KOYU3_R",   "KUSU1_R",    "KUSU2_R",    "KUSU3_R",    "NAKA1_R",   "NAKA2_R",   "NAKA3_R",   "HITO1_R",
    "HITO2_R",   "HITO3_R",    "OYA1_R",     "OYA2_R",     "OYA3_R",    "BUKI_R_N",  "UDE3_R2_N", "UDE1_R2_N",
    "KATA_L_N",  "UDE1_L_N",   "UDE2_L_N",   "UDE3_L_N",   "KOU_L",     "KOYU1_L",   "KOYU2_L",   "KOYU3_L",
    "KUSU1_L",   "KUSU2_L",    "KUSU3_L",    "NAKA1_L",    "NAKA2_L",   "NAKA3_L",   "HITO1_L",   "HITO2_L",
    "HITO3_L",   "OYA1_L",     "OYA2_L",     "OYA3_L",     "BUKI_L_N",  "UDE3_L2_N", "UDE1_L2_N", "PATTERN_N",
};

// The head is made on first use, so the list is ready however early an interface is acquired.
AuraLink<EffectAura2EventInterface>& Interfaces() {
    static AuraLink<EffectAura2EventInterface> head;
    return head;
}

// The model whose node names locate the character's bones.
const vqd::cgs_model* ModelOf(const CHumanDraw* draw) {
    if (draw == nullptr) return nullptr;
    // A main mesh settles the answer even if its model is null; the skeleton is asked only when
    // there is no main mesh.
    if (CHumanMesh* main = draw->GetMainModel()) return main->model;
    return draw->m_skeleton != nullptr ? draw->m_skeleton->model : nullptr;
}

// The record of the element, past its size check.
const uint8_t* Record(const EffectEventParams& params, size_t need, size_t* size) {
    // On failure the size is left untouched, so callers test the pointer first.
    const EffectCmnData* e = params.element;
    if (e == nullptr || e->kind == nullptr || e->kindSize < need) return nullptr;
    *size = e->kindSize;
    return e->kind;
}

Fighter* FighterOf(const EffectEventParams& params) {
    // A slot of 32 or more means no fighter, which sends the players down the path for a drawn
    // character.
    return params.fighterSlot < 32 ? GetFighterBySlot(params.fighterSlot) : nullptr;
}

}  // namespace effect_aura2_players

const char* AuraStandardBoneName(int32_t index) {
    return index >= 0 && index < kAuraMaxBones ? effect_aura2_players::kBoneNames[index] : nullptr;
}

// Looks at the low 16 bits only, so 0x10003 means bone 3. A number past the table becomes bone 0,
// which keeps later indexing in range.
uint32_t MapAuraRecordBone(uint32_t id) { return (id & 0xFFFFu) < uint32_t(kAuraMaxBones) ? (id & 0xFFFFu) : 0u; }

// The tone lies at byte 4 and the parameters start at byte 8. Copying them out avoids any demand
// on the record's alignment. Both outputs are left alone when the record is missing or too short.
bool ReadAuraFlameRecord(const uint8_t* data, size_t size, int32_t* tone, EffectAura2::GenParam* param) {
    if (data == nullptr || size < kAuraFlameRecordBytes) return false;
    std::memcpy(tone, data + 4, 4);
    std::memcpy(param, data + 8, sizeof *param);
    param->boneA = MapAuraRecordBone(param->boneA);
    param->boneB = MapAuraRecordBone(param->boneB);
    // A version 0 record gets fixed values for the cross fields. The half width of 0.15 is above
    // 0, so such a flame also gets cross generators in Begin.
    if (param->version == 0) {
        param->version = -1;
        param->crossPosition = 0.5f;
        param->crossHalfWidth = 0.15f;
        param->last = 0.0f;
    }
    return true;
}

bool ReadAuraCapRecord(const uint8_t* data, size_t size, int32_t* tone, EffectAura2::CapParam* param) {
    if (data == nullptr || size < kAuraCapRecordBytes) return false;
    std::memcpy(tone, data + 4, 4);
    std::memcpy(param, data + 8, sizeof *param);
    param->boneA = MapAuraRecordBone(param->boneA);
    param->boneB = MapAuraRecordBone(param->boneB);
    return true;
}

// ---- bone remap

void EffectAura2Event::MapBones(uint32_t* remap, const CHumanDraw* character) {
    // Without a character or model the names are null and the remap stays one to one.
    const vqd::cgs_model* model = effect_aura2_players::ModelOf(character);
    MapBonesByNames(remap, model != nullptr ? model->node_names : nullptr);
}

void EffectAura2Event::MapBonesByNames(uint32_t* remap, const vqd::cgs_name_table* names) {
    // Filled with the identity first, so a bone the model lacks keeps its own number, as does the
    // whole table when there are no names.
    for (int32_t i = 0; i < kAuraMaxBones; ++i) remap[i] = uint32_t(i);
    if (names == nullptr) return;
    for (int32_t i = 0; i < kAuraMaxBones; ++i) {
        // Holds up to 31 characters, and the zero fill ends the string. The key is made from the
        // lower-case name: CENTER_N is looked up as center_n.
        char lower[32] = {};
        const char* name = effect_aura2_players::kBoneNames[i];
        for (size_t k = 0; name[k] != 0 && k + 1 < sizeof lower; ++k)
            lower[k] = char(std::tolower(static_cast<unsigned char>(name[k])));
        uint8_t key[32];
        MakeNameKey(key, lower);
        const int32_t found = vqd::cgs_name_table_find(names, *reinterpret_cast<const vqd::gs_name_key*>(key));
        if (found >= 0) remap[i] = uint32_t(found);
    }
}

// ---- the shared interface of a cut-scene character

EffectAura2EventInterface::~EffectAura2EventInterface() { globalLink.unlink(); }

// The character serves as an identity and is compared by address, never read through.
EffectAura2EventInterface* EffectAura2EventInterface::Find(const void* character) {
    for (EffectAura2EventInterface* in = effect_aura2_players::Interfaces().next_owner(); in != nullptr;
         in = in->globalLink.next_owner())
        if (in->key == character) return in;
    return nullptr;
}

// Returns the character's existing interface with one more reference, or makes and lists a new
// one. Null means the allocation failed. Each successful call needs one matching Release.
EffectAura2EventInterface* EffectAura2EventInterface::Acquire(const void* character) {
    if (EffectAura2EventInterface* in = Find(character)) {
        ++in->references;
        return in;
    }
    // An effect object: made on the effect heap whatever its creator has current.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* in = new (std::nothrow) EffectAura2EventInterface;
    vqd::heap_pop_category();
    if (in == nullptr) return nullptr;
    in->key = character;
    in->globalLink.insert_after(effect_aura2_players::Interfaces());
    return in;
}

// Unlinking is what moves First on to the next element, so it has to happen in every round for the
// loop to end.
void EffectAura2EventInterface::DetachAll() {
    while (EffectAura2* e = First()) {
        e->interfaceLink.unlink();
        // The element fades on after its player has gone, and the cut-scene may free its character before
        // that: the fading mask draws the flames alone, never the character's silhouette.
        e->draw = nullptr;
        // Clearing the flag marks the generators as finished while the elements themselves live on
        // to fade.
        for (EffectAura2::Gen* g = e->gens.next_owner(); g != nullptr; g = g->elementLink.next_owner()) g->alive = 0;
    }
}

// Accepts null, so a player that never got an interface can end like any other. With two
// references the first call only counts down; the second detaches the elements and deletes.
void EffectAura2EventInterface::Release(EffectAura2EventInterface* in) {
    if (in == nullptr) return;
    if (in->references < 2) {
        in->DetachAll();
        delete in;
    } else {
        --in->references;
    }
}

// ---- players

template <class Content>
EffectAura2PlayerBase<Content>::~EffectAura2PlayerBase() {
    // The content goes first, since deleting the interface below can take the elements holding it
    // along.
    DetachContent();
    if (interface != nullptr) {
        // A holder destroyed instead of ended: the last reference takes the elements with it at once.
        if (interface->references < 2)
            delete interface;
        else
            --interface->references;
        interface = nullptr;
    }
    DetachContent();
    content.unlink();
}

// Detach has to take the item out of this list, because the loop asks for the first one again
// until none is left.
template <class Content>
void EffectAura2PlayerBase<Content>::DetachContent() {
    while (Content* c = content.next_owner()) c->Detach();
}

// Clearing the pointer makes a second call harmless, so End followed by the destructor gives the
// reference back once.
template <class Content>
void EffectAura2PlayerBase<Content>::DropInterface() {
    EffectAura2EventInterface::Release(interface);
    interface = nullptr;
}

template <class Content>
void EffectAura2PlayerBase<Content>::End() {
    DetachContent();
    DropInterface();
}

// A player on a fighter has no interface and leaves at once. Otherwise every element of the
// character gets the pose, including those made by other players sharing the interface.
template <class Content>
void EffectAura2PlayerBase<Content>::Update(const EffectEventParams& params) {
    if (interface == nullptr) return;
    for (EffectAura2* e = interface->First(); e != nullptr; e = EffectAura2Interface::Next(e))
        e->SetBoneMatrices(reinterpret_cast<const float(*)[16]>(params.ownerPose), params.ownerNodeCount);
}

// The player takes its reference once and keeps it for later calls. An element of the same tone is
// shared; otherwise one is made. On null the player holds no interface any more.
template <class Content>
EffectAura2* EffectAura2PlayerBase<Content>::EnsureEventElement(const EffectEventParams& params, int32_t tone) {
    if (interface == nullptr) interface = EffectAura2EventInterface::Acquire(params.humanDraw);
    if (interface == nullptr) return nullptr;
    if (EffectAura2* e = interface->FindByTone(tone)) return e;
    EffectAura2Setup setup;
    setup.toneIndex = tone;
    setup.heatKind = 4;
    setup.draw = params.humanDraw;
    setup.boneMatrices = reinterpret_cast<const float(*)[16]>(params.ownerPose);
    setup.boneCount = params.ownerNodeCount;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* e = new (std::nothrow) EffectAura2Event;
    // Initialised while the effect heap is still current, so what it allocates under the current
    // category lands there too.
    const bool made = e != nullptr && e->InitEvent(setup);
    vqd::heap_pop_category();
    if (!made) {
        // Deleting null is allowed, so this covers both a failed allocation and a failed start.
        delete e;
        DropInterface();
        return nullptr;
    }
    // Linked only once it is fully set up, so other players never find a half-made element.
    interface->Link(e);
    return e;
}

// The member bodies are in this source file, so both content types have to be instantiated here
// for other files to link against them.
template class EffectAura2PlayerBase<EffectAura2::Gen>;
template class EffectAura2PlayerBase<EffectAura2::Cap>;

bool EffectAura2CapEventPlayer::Begin(const EffectEventParams& params) {
    using namespace effect_aura2_players;
    size_t size = 0;
    const uint8_t* record = Record(params, kAuraCapRecordBytes, &size);
    int32_t tone = 0;
    EffectAura2::CapSetup setup;
    if (record == nullptr || !ReadAuraCapRecord(record, size, &tone, &setup.param)) return false;
    setup.gameplay = 0;
    if (Fighter* f = FighterOf(params)) {
        // The aura is attached for this tone before it is looked up, so the lookup can find one
        // made just now.
        if (!AttachHumanAura2(f, tone)) return false;
        HumanAura2Effect* m = FindHumanAura2(f);
        return m != nullptr && m->auras.AddCaps(&content, tone, setup) > 0;
    }
    if (params.humanDraw == nullptr) return false;
    if (EnsureEventElement(params, tone) == nullptr) return false;
    // Nothing added means no content to keep the player going, so its reference is returned before
    // reporting failure.
    if (interface->AddCaps(&content, tone, setup) > 0) return true;
    DropInterface();
    return false;
}

bool EffectAura2EventPlayer::Begin(const EffectEventParams& params) {
    using namespace effect_aura2_players;
    size_t size = 0;
    const uint8_t* record = Record(params, kAuraFlameRecordBytes, &size);
    int32_t tone = 0;
    EffectAura2::GenParam param;
    if (record == nullptr || !ReadAuraFlameRecord(record, size, &tone, &param)) return false;
    EffectAura2::GenSetup setup;
    setup.rate = 0.8f;
    setup.gameplay = 0;
    // The record's own values stay in param, so the cross generators below can be jittered afresh
    // from them instead of inheriting this variation.
    setup.param = JitterGenParam(param);
    EffectAura2Interface* in = nullptr;
    if (Fighter* f = FighterOf(params)) {
        if (!AttachHumanAura2(f, tone)) return false;
        HumanAura2Effect* m = FindHumanAura2(f);
        if (m == nullptr) return false;
        in = &m->auras;
    } else {
        if (params.humanDraw == nullptr) return false;
        if (EnsureEventElement(params, tone) == nullptr) return false;
        in = interface;
    }
    if (in->AddGens(&content, tone, setup) == 0) {
        // On the fighter path there is no interface to give back.
        if (interface != nullptr) DropInterface();
        return false;
    }
    // A half width of 0 or less turns the cross generators off for this flame.
    if (param.crossHalfWidth > 0.0f) {
        EffectAura2::GenSetup cross = setup;
        cross.param = JitterGenParam(param);
        in->AddGenCrosses(&content, tone, cross);
    }
    // Content was made: the player has begun, whether or not the cross generators could be added (asking
    // again would add the plain generators a second time).
    return true;
}
