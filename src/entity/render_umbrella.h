// Umbrella renderers: umbrellas are not drawn one by one but together, in scene pass 18, by the single
// renderUmbrellaMngr, an effect updater that exists while at least one umbrella renderer exists.
#pragma once

#include <cstdint>

#include "src/effect/effect_updater.h"
#include "src/entity/render.h"
#include "src/otl/ilist.h"

class geometry;
class geomRigidMesh;

constexpr uint32_t kUmbrellaPassMask = 0x40000;  // pass 18
constexpr int32_t kUmbrellaUpdateGroup = 1;  // advanced in the post-update pass
constexpr int32_t kUmbrellaDrawList = 8;      // drawn with the effect draw lists of pass 18

class renderUmbrella : public render {
public:
    explicit renderUmbrella(geometry* g) : render(g), m_umbrellaLink(this) {}
    ~renderUmbrella() override;
    void Register() override;
    void DrawBody() override {}

    otl::ilist_node<renderUmbrella> m_umbrellaLink;
};

class renderUmbrellaMngr : public Singleton<renderUmbrellaMngr>, public EffectUpdater {
public:
    renderUmbrellaMngr() = default;
    ~renderUmbrellaMngr() override;
    void Release() override;
    int32_t Setup() override;
    void RunPass(int32_t pass) override;

    otl::ilist<renderUmbrella>& Ring() { return m_ring; }
    // How many umbrellas the last pass drew.
    uint32_t m_lastDrawn = 0;
    // Its entry in the effect update manager's draw list.
    UpdaterLink m_drawLink{this};

private:
    friend void UnlinkUmbrella(renderUmbrella* renderer);
    otl::ilist<renderUmbrella> m_ring;
};

// The manager, or null while no umbrella renderer exists.
renderUmbrellaMngr* GetUmbrellaManager();

renderUmbrella* CreateUmbrellaRenderer(geomRigidMesh* g);
int32_t LinkUmbrella(renderUmbrella* renderer);
void UnlinkUmbrella(renderUmbrella* renderer);
uint32_t DrawUmbrellasOpaque();
uint32_t DrawUmbrellasTranslucent();
uint32_t DrawUmbrellasMask();
