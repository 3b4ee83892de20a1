#include "src/minigame/26Shooting/shooting_resource.h"

#include <new>

#include "src/cse/layout.h"
#include "src/file/file_texture.h"

namespace MGShooting {

namespace {
MGShootingResource* g_shootingResource = nullptr;
constexpr uint32_t kShootingPictureHeap = 10;
}  // namespace

MGShootingResource::MGShootingResource() { g_shootingResource = this; }

MGShootingResource::~MGShootingResource() {
    delete m_layout;
    delete m_picture;
    if (g_shootingResource == this) g_shootingResource = nullptr;
}

MGShootingResource* MGShootingResource::Instance() { return g_shootingResource; }

int32_t MGShootingResource::Load() {
    if (m_layout == nullptr) {
        m_layout = new (std::nothrow) CCSEObjAll(kShootingLayoutName, 0);
        if (m_layout == nullptr) return 0;
        m_flags = 0;
    }
    if (m_picture == nullptr) {
        m_picture =
            new (std::nothrow) CFileTexture(kShootingPicturePath, kShootingPictureHeap, 0, true, 0, 0, 0, false);
        if (m_picture == nullptr) return 0;
    }
    return 1;
}

int32_t MGShootingResource::IsReady() {
    if (m_picture == nullptr || m_layout == nullptr || !m_picture->IsLoaded()) return 0;
    if ((m_flags & 1u) == 0) {
        if (m_layout->Setup(0) == 0) return 0;
        m_flags |= 1u;
    }
    return 1;
}

CSEObj* MGShootingResource::GetLayoutObj(int32_t n) const {
    return m_layout != nullptr && (m_flags & 1u) != 0 ? m_layout->GetObj(n) : nullptr;
}

int32_t MGShootingResource::PlayLayout(CSEObj* object, int32_t anim) {
    if (object == nullptr) return 0;
    object->SetAnim(anim, 0);
    object->SetHidden(0);
    return 1;
}

int32_t MGShootingResource::PlayLayoutThen(CSEObj* object, int32_t anim, int32_t next) {
    if (object == nullptr) return 0;
    object->SetAnim(anim, 0);
    object->SetNextAnim(next, 0);
    object->SetHidden(0);
    return 1;
}

int32_t MGShootingResource::PlayLayout(int32_t object, int32_t anim) { return PlayLayout(GetLayoutObj(object), anim); }
int32_t MGShootingResource::PlayLayoutThen(int32_t object, int32_t anim, int32_t next) {
    return PlayLayoutThen(GetLayoutObj(object), anim, next);
}

int32_t MGShootingResource::GetPictureId(int32_t n) const {
    (void)n;
    return m_picture != nullptr ? m_picture->texture : -1;
}

}  // namespace MGShooting
