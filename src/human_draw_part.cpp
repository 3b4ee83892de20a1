// Replacing one model part of a person: the new part takes the list place and part mask of the draw object
// of its part kind, and the person loads again.
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"

namespace {
namespace human_draw_part {

constexpr uint32_t kDefaultPartMask = 0x80000000u;
constexpr uint32_t kGlassesClearedFlags = 0x30080u;

bool Replace(CHumanDraw* d, const uint8_t nameKey[32], uint32_t colourWord, int32_t loadSetting) {
    const int32_t kind = CHumanDraw::GetPartKind(nameKey);
    human_draw::CDrawObject* old = nullptr;
    for (human_draw::CDrawObject* o = d->m_first; o != nullptr; o = o->next)
        if (o->kind == kind) {
            old = o;
            break;
        }
    const uint32_t partMask = old != nullptr ? old->value : kDefaultPartMask;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    // The new part is appended first (an unknown name leaves the person as it was), then moved to the old
    // part's place.
    human_draw::CDrawObject* made = d->AddDrawObject(nameKey, colourWord, loadSetting, kind, partMask);
    if (made != nullptr && old != nullptr) {
        // Skinning jobs of this frame still read the old part.
        d->FinishSkinJobs();
        // Unlink the new object from the tail...
        d->m_last = made->prev;
        if (d->m_last != nullptr)
            d->m_last->next = nullptr;
        else
            d->m_first = nullptr;
        // ...and put it where the old one was.
        made->prev = old->prev;
        made->next = old->next;
        if (old->prev != nullptr)
            old->prev->next = made;
        else
            d->m_first = made;
        if (old->next != nullptr)
            old->next->prev = made;
        else
            d->m_last = made;
        --d->m_objectCount;
        // A part that gave the skeleton takes it along: the next loaded part with bones gives it again.
        if (d->m_skeleton != nullptr && old->Mesh() == d->m_skeleton) d->m_skeleton = nullptr;
        // The person's motion may play on the old part's model: it takes none until the draw is ready again.
        if (d->m_owner != nullptr) d->m_owner->SetMotionDrawModel(nullptr);
        old->Release();
        delete old;
    }
    vqd::heap_pop_category();
    return made != nullptr;
}

}  // namespace human_draw_part
}  // namespace

bool CHumanDraw::ChangePartByKey(const uint8_t nameKey[32], int32_t loadSetting, int32_t colour) {
    return human_draw_part::Replace(this, nameKey, colour < 0 ? 0u : uint32_t(colour), loadSetting);
}

bool CHumanDraw::ChangePart(const human_draw::CHumanInfo* info, int32_t loadSetting, int32_t colour) {
    if (info == nullptr) return false;
    const uint32_t colourWord = colour < 0 ? info->GetColourWord() : uint32_t(colour);
    const uint8_t* first = info->GetFirstPart();
    const uint8_t* second = info->GetSecondPart();
    bool any = false;
    using human_draw_part::Replace;
    if (first != nullptr) any |= Replace(this, first, colourWord, loadSetting);
    if (second != nullptr) any |= Replace(this, second, colourWord, loadSetting);
    if (first == nullptr && second == nullptr) any = Replace(this, info->nameKey, colourWord, loadSetting);
    return any;
}

void CHumanDraw::PutOnGlasses() {
    if (m_bodyClass != 41 && m_bodyClass != 13) return;
    m_flags &= ~human_draw_part::kGlassesClearedFlags;
    const char* part = m_variantValue == 1   ? "c_fm_blk_glassB"
                       : m_variantValue == 2 ? "c_fm_blk_glassC"
                                             : "c_fm_blk_glassA";
    uint8_t key[32];
    MakeNameKey(key, part);
    if (const human_draw::CHumanInfo* info = human_draw::CHumanInfo::FindByName(key))
        ChangePart(info, m_loadMode, -1);
    else
        ChangePartByKey(key, m_loadMode, -1);
    if (m_loadMode != 0) UpdateLoadState(this);
}
