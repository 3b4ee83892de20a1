/*
 * Creates, shares and releases the gallery's assets through one registered instance. Load is built
 * to be called repeatedly: it returns 0 at the first piece it cannot get, keeps what it has and
 * goes on from there next time. IsReady then checks the picture and the water map and sets up the
 * layout, and layout objects can be fetched and played only after that. The getters give null or
 * -1 for what is not there yet.
 */
#include "src/minigame/26Shooting/shooting_resource.h"

#include <new>

#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_action.h"
#include "src/stage/water_map.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace MGShooting {

namespace {
MGShootingResource* g_shootingResource = nullptr;
constexpr uint32_t kShootingPictureHeap = 10;
constexpr uint32_t kShootingCubeTextureSize = 64;
constexpr uint32_t kShootingCubeTextureFormat = 0x8110ED57u;
constexpr int32_t kShootingStageAction = 7;
}  // namespace

// The newest instance becomes the shared one, replacing any earlier pointer.
MGShootingResource::MGShootingResource() { g_shootingResource = this; }

// Gives back what Load created or holds. The two stage meshes were only looked up, so they are
// left alone.
MGShootingResource::~MGShootingResource() {
    for (MGShootingPieceMesh*& mesh : m_pieceMeshes) ReleasePieceMesh(&mesh);
    if (m_waterMap != nullptr) {
        m_waterMap->Release();
        m_waterMap = nullptr;
    }
    if (m_cubeTexture != -1) {
        vqd::gs_release_texture(m_cubeTexture);
        m_cubeTexture = -1;
    }
    // Only sheets whose bit is set are released, which keeps the references balanced after a
    // partly failed Load.
    for (int32_t i = 0; i < 3; ++i)
        if ((m_sheetsLoaded >> i & 1u) != 0) snd_cue::ReleaseSheet(kShootingCueSheets[i], 0, 1);
    m_sheetsLoaded = 0;
    delete m_layout;
    delete m_picture;
    // A newer instance may have taken the pointer, and destroying the older one must not clear it.
    if (g_shootingResource == this) g_shootingResource = nullptr;
}

MGShootingResource* MGShootingResource::Instance() { return g_shootingResource; }

int32_t MGShootingResource::Load() {
    for (int32_t kind = 0; kind < kShootingPieceMeshKinds; ++kind) {
        // Meshes from an earlier call are kept, so a retry creates only the missing kinds.
        if (m_pieceMeshes[kind] != nullptr) continue;
        m_pieceMeshes[kind] = CreatePieceMesh(MGShootingPieceKindRecord{kind});
        if (m_pieceMeshes[kind] == nullptr) return 0;
    }
    if (m_waterMap == nullptr) {
        m_waterMap = CreateWaterMapRenderDefault();
        if (m_waterMap == nullptr) return 0;
    }
    // -1 marks the absence of a texture, because the id is a number and not a pointer.
    if (m_cubeTexture == -1) {
        m_cubeTexture = vqd::gs_create_render_cube_texture(kShootingCubeTextureSize, nullptr,
                                                           kShootingCubeTextureFormat, 1);
        if (m_cubeTexture == -1) return 0;
    }
    // A sheet is asked for once: every load holds a reference the destructor gives back.
    for (int32_t i = 0; i < 3; ++i)
        if ((m_sheetsLoaded >> i & 1u) == 0 && snd_cue::LoadSheet(kShootingCueSheets[i], nullptr, 1, 0) != 0)
            m_sheetsLoaded |= 1u << i;
    // 7 is bits 0 to 2, one for each of the three sheets. Sheets that did load keep their bits and
    // are not requested again on the next call.
    if (m_sheetsLoaded != 7u) return 0;
    // A request may only have been queued: the cues can be played once every sheet reports loaded.
    for (uint32_t sheet : kShootingCueSheets)
        if (snd_cue::IsSheetReady(sheet) == 0) return 0;
    // The lookup is done once, and the flag is set whatever it finds, so a mesh that is null here
    // stays null. It comes after the steps above, so the stage is not searched until they have all
    // succeeded.
    if (!m_stageMeshesLooked) {
        auto* stage = dynamic_cast<CActionStage*>(GetActionById(kShootingStageAction));
        stage::CStageArea* area = stage != nullptr ? stage->streaming.currentArea : nullptr;
        m_stageMesh1 = FindStageMeshById(stage, 1, area);
        m_stageMesh2 = FindStageMeshById(stage, 2, area);
        m_stageMeshesLooked = true;
    }
    if (m_layout == nullptr) {
        m_layout = new (std::nothrow) CCSEObjAll(kShootingLayoutName, 0);
        if (m_layout == nullptr) return 0;
        // A new layout has not been set up, so clearing the bit makes IsReady call Setup on it.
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
    if (m_waterMap == nullptr || m_waterMap->Rendered() == 0) return 0;
    // Setup runs until it first succeeds and is then skipped. It is not tried before the picture
    // and water map are ready, so a layout object is unavailable until then even though m_layout
    // exists.
    if ((m_flags & 1u) == 0) {
        if (m_layout->Setup(0) == 0) return 0;
        m_flags |= 1u;
    }
    return 1;
}

CSEObj* MGShootingResource::GetLayoutObj(int32_t n) const {
    // Before set-up this gives null, which the play functions turn into a return of 0, so early
    // play requests are dropped and not queued.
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
    // The follow-up animation is given along with the first, so the caller need not wait for the
    // first to end.
    object->SetNextAnim(next, 0);
    object->SetHidden(0);
    return 1;
}

int32_t MGShootingResource::PlayLayout(int32_t object, int32_t anim) { return PlayLayout(GetLayoutObj(object), anim); }
int32_t MGShootingResource::PlayLayoutThen(int32_t object, int32_t anim, int32_t next) {
    return PlayLayoutThen(GetLayoutObj(object), anim, next);
}

int32_t MGShootingResource::GetWaterMapId() const { return m_waterMap != nullptr ? m_waterMap->GetMapId() : -1; }

MGShootingPieceMesh* MGShootingResource::GetPieceMesh(int32_t kind) const {
    // Null means either a kind out of range or a mesh that is not created yet.
    return kind >= 0 && kind < kShootingPieceMeshKinds ? m_pieceMeshes[kind] : nullptr;
}

int32_t MGShootingResource::GetPictureId(int32_t n) const {
    (void)n;
    return m_picture != nullptr ? m_picture->texture : -1;
}

}  // namespace MGShooting
