#include "src/effect/effect_waterface.h"

#include "src/scene/water.h"

namespace {
namespace waterface_list {

// The stage's water face: the level plane at the stage water level. It answers every field, so that an
// answer the sea gave before it went (status on the sea, a tilted plane, a lift) is not kept.
class StageWaterface : public EffectWaterfacePtcMngr::Waterface {
public:
    void Query(WaterfaceAnswer* out, const float*) override {
        if (out == nullptr) return;
        *out = WaterfaceAnswer{};
        out->plane[3] = -WaterState::GetWaterLevel();
    }
};

otl::link<EffectWaterfacePtcMngr::Waterface>& Head() {
    static otl::link<EffectWaterfacePtcMngr::Waterface> head;
    return head;
}

// The stage face is the program's first face and stays last in the list.
void EnsureStageFace() {
    static StageWaterface stage;
    static bool linked = false;
    if (linked) return;
    linked = true;
    otl::link<EffectWaterfacePtcMngr::Waterface>* last = &Head();
    while (last->next_link() != nullptr) last = last->next_link();
    stage.link.insert_after(*last);
}

}  // namespace waterface_list
}  // namespace

void LinkWaterface(EffectWaterfacePtcMngr::Waterface* face) {
    waterface_list::EnsureStageFace();
    if (face != nullptr) face->link.insert_after(waterface_list::Head());
}

EffectWaterfacePtcMngr::Waterface* GetFirstWaterface() {
    waterface_list::EnsureStageFace();
    return waterface_list::Head().next_owner();
}
