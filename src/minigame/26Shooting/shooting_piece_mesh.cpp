#include "src/minigame/26Shooting/shooting_piece_mesh.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

namespace MGShooting {

MGShootingPieceMesh* CreatePieceMesh(int32_t kind) {
    if (kind < 0 || kind >= kShootingPieceMeshKinds) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    auto* holder = new (std::nothrow) MGShootingPieceMesh;
    vqd::heap_pop_category();
    return holder;
}

void ReleasePieceMesh(MGShootingPieceMesh** slot) {
    if (slot == nullptr || *slot == nullptr) return;
    delete *slot;
    *slot = nullptr;
}

}  // namespace MGShooting
