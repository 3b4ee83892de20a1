#include "src/human_preload.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_info.h"
#include "src/wanderer/random15.h"

namespace {
namespace human_preload {
constexpr const char* kSource = "src/human_preload";
const uint8_t* g_lastChosen = nullptr;
}  // namespace human_preload
}  // namespace

const uint8_t* LastChosenPreloadMember() { return human_preload::g_lastChosen; }

CHumanPreload::~CHumanPreload() {
    Clear();
    vqd::heap_free(objects);
    objects = nullptr;
    objectCapacity = 0;
}

void CHumanPreload::Clear() {
    for (uint32_t i = 0; i < objectCount; ++i) delete objects[i];
    objectCount = 0;
    ready = 1;
}

int32_t CHumanPreload::IsReady() {
    if (ready != 0) return 1;
    ready = 1;
    for (uint32_t i = 0; i < objectCount; ++i) {
        human_draw::CDrawObjectBase* o = objects[i];
        o->ContinueLoad();
        if (!o->IsLoaded()) ready = 0;
    }
    return ready;
}

void CHumanPreload::AddByName(CHumanPreload* list, const uint8_t key[32]) {
    if (list == nullptr || key == nullptr) return;
    if (list->count < kCapacity) std::memcpy(list->keys[list->count++], key, 32);
    human_draw::CHumanList* members = human_draw::CHumanList::FindByName(key);
    if (members == nullptr) {
        list->AddOne(key);
        return;
    }
    const uint32_t n = members->EntryCount();
    for (uint32_t i = 0; i < n; ++i)
        if (const uint8_t* member = members->EntryName(i)) list->AddOne(member);
}

void CHumanPreload::AddOne(const uint8_t key[32]) {
    // A member that is itself a non-empty list only picks one of its members.
    if (human_draw::CHumanList* inner = human_draw::CHumanList::FindByName(key)) {
        const uint32_t n = inner->EntryCount();
        if (n != 0) {
            const float x = float(Random15()) / 32767.0f;
            uint32_t pick = uint32_t(x * float(n));
            if (pick >= n) pick = n - 1;
            human_preload::g_lastChosen = inner->EntryName(pick);
            return;
        }
    }
    const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(key);
    if (info == nullptr) return;
    if (const char* costume = CHumanDraw::GetCostumeModelName(key, info)) {
        uint8_t c[32];
        MakeNameKey(c, costume);
        if (const human_draw::CHumanInfo* sub = human_draw::CHumanInfo::FindByName(c)) info = sub;
    }
    const uint32_t word = info->GetColourWord();
    const int32_t variantFace = int32_t((word >> 8) & 0xFF), variantOther = int32_t(word & 0xFF);
    const uint8_t* face = info->GetFirstPart();
    const uint8_t* hair = info->GetSecondPart();
    auto preload = [&](const uint8_t* part) {
        const int32_t kind = CHumanDraw::GetPartKind(part);
        PreloadPart(part, kind, kind == 4 ? variantFace : variantOther);
    };
    if (face != nullptr) preload(face);
    if (hair != nullptr) preload(hair);
    if (face == nullptr && hair == nullptr) PreloadPart(info->nameKey, info->GetPartKind(), variantOther);
    char model[31];
    std::memcpy(model, info->nameKey + 2, 30);
    model[30] = 0;
    for (int32_t i = 0; i <= 9; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "b%d_%s", i, model);
        uint8_t k[32];
        MakeNameKey(k, name);
        if (!ElementExists(k)) break;
        PreloadPart(k, 5, variantOther);
    }
}

void CHumanPreload::PreloadPart(const uint8_t key[32], int32_t kind, int32_t variant) {
    int32_t n = 1, b = 0;
    if (!LookupElement(key, &n, &b)) return;
    if (!CHumanDraw::IsColourIndexValid(variant, n, b)) variant = 0;
    if (objectCount == objectCapacity) {
        const uint32_t grown = objectCapacity + 16;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        auto** bigger = static_cast<human_draw::CDrawObjectBase**>(
            vqd::heap_alloc_tagged(sizeof(human_draw::CDrawObjectBase*) * grown, human_preload::kSource, __LINE__));
        vqd::heap_pop_category();
        if (bigger == nullptr) return;
        if (objects != nullptr) std::memcpy(bigger, objects, sizeof(*objects) * objectCount);
        vqd::heap_free(objects);
        objects = bigger;
        objectCapacity = grown;
    }
    human_draw::CDrawObjectBase* o = human_draw::CreateDrawObjectBase(kind, key, variant, n + b);
    o->StartLoad(loadMode);
    objects[objectCount++] = o;
    ready = 0;
}
