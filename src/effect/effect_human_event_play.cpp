/*
 * Drives a list of event elements for one human and supplies the default data for flashes. Setup
 * must come first: it replaces the list and fills it from the event action's data, if that data
 * can be had. Update hands the list the human's model and bones, then moves the clock on; without
 * a list it does nothing. The list belongs to the player, so Setup and the destructor both end the
 * old one through ReleaseList.
 */
#include "src/effect/effect_human_event_play.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/action_manager.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/mesh_human.h"
#include "src/motion/human_motion.h"
#include "src/motion/file_mep.h"
#include "src/stage/human_event_effect.h"

namespace {
namespace effect_human_event_play {

// Null when the action is absent or of another type; EventDataOf turns that into empty event data.
CActionEffectHumanEventMan* Manager() {
    return dynamic_cast<CActionEffectHumanEventMan*>(GetActionById(kHumanEventEffectActionId));
}

// The event data of the id as the event action hands it out (null while it is not ready), with its size.
struct EventData {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};
EventData EventDataOf(const CActionEffectHumanEventMan* manager, int32_t eventId) {
    if (manager == nullptr) return {};
    const void* data = manager->GetEventData(0, eventId);
    const CFileMep* file = manager->GetEventFileLoader(eventId);
    if (data == nullptr || file == nullptr) return {};
    return {static_cast<const uint8_t*>(data), uint32_t(file->GetDataSize())};
}

const void* DrawModel(Human* human) {
    CHumanDraw* draw = human->m_humanDraw;
    if (draw == nullptr) return nullptr;
    for (human_draw::CDrawObject* o = draw->m_first; o != nullptr; o = o->next)
        if (CHumanMesh* mesh = o->Mesh()) return mesh->model;
    return nullptr;
}

}  // namespace effect_human_event_play
}  // namespace

void CEffectHumanEventPlay::Setup(Human* human, int32_t id) {
    using namespace effect_human_event_play;
    ReleaseList();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    effects = new (std::nothrow) List();
    // Popped before the null test, so that a failed allocation does not leave the effect category
    // pushed.
    vqd::heap_pop_category();
    if (effects == nullptr || human == nullptr) return;
    eventId = id;
    effects->owner = human;
    effects->binder = &PlaceByMember<Human, &Human::LoadEffectAttachMatrix>;
    // Elements are added only here, so data that is not ready now leaves the list empty until the
    // next Setup.
    if (const EventData event = EventDataOf(Manager(), id); event.data != nullptr) {
        effects->Disable(0);
        effects->AddElements(event.data, event.size, 0);
    }
    time = 0.0f;
}

void CEffectHumanEventPlay::Update(Human* human, float factor) {
    using namespace effect_human_event_play;
    CActionEffectHumanEventMan* manager = Manager();
    // While the event data cannot be had, the clock stands still too.
    if (EventDataOf(manager, eventId).data == nullptr || effects == nullptr) return;
    if (human != nullptr) {
        effectFactor = factor;
        const float* bones = human->m_motion != nullptr ? human->m_motion->bones : nullptr;
        const int32_t count = human->m_motion != nullptr ? int32_t(human->m_motion->boneCount) : 0;
        effects->Update(time, DrawModel(human), bones, count, this, 1);
    }
    // The clock also runs while human is null, with no elements updated.
    if (g_pActionManager != nullptr) time += g_pActionManager->GetScaledDeltaTime(0);
}

void CEffectHumanEventPlay::DetachAll() {
    if (effects != nullptr) effects->Disable(0);
}

void CEffectHumanEventPlay::ReleaseList() {
    delete effects;
    effects = nullptr;
}

const HumanFlashData& DefaultHumanFlashParams() {
    static const HumanFlashData kDefault = [] {
        HumanFlashData d;
        d.version = 2;
        d.edge = 4.0f;
        d.edgeStart = 0.0f;
        d.edgeEnd = 0.2f;
        d.glowScale = 0.5f;
        d.tint[0] = 1.0f, d.tint[1] = 1.2f, d.tint[2] = 2.0f;
        d.secondWeight = 0.25f;
        return d;
    }();
    return kDefault;
}

void InitHumanFlashRequest(HumanFlashRequest* request) {
    if (request == nullptr) return;
    request->autoMode = 0;
    request->human = nullptr;
    request->draw = nullptr;
    // Pointing at the shared default is enough, because Init copies the data into the flash.
    request->data = &DefaultHumanFlashParams();
}
