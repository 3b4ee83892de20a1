/*
 * Builds and owns the gallery's shared graphics and sound resources, and hands them out through
 * one registered instance. Load is meant to be called again until it returns 1, because each step
 * is guarded by its own check and a failed call resumes where it stopped. IsReady is then polled:
 * it waits for the pattern, the picture and the water map, and sets up the layout on the way.
 * Layout objects can be fetched and played only after that setup.
 */
#include "src/minigame/31Shooting2/shooting2_resource.h"

#include <cfloat>
#include <initializer_list>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/minigame/26Shooting/shooting_piece_mesh.h"
#include "src/minigame/26Shooting/shooting_piece_shapes.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_action.h"
#include "src/stage/water_map.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace MGShooting {

namespace {
MGShooting2Resource* g_shooting2Resource = nullptr;
constexpr uint32_t kShooting2PictureHeap = 10;
constexpr uint32_t kShooting2CubeTextureSize = 64;
constexpr uint32_t kShooting2TargetFormat = 0x8110ED57u;
constexpr uint32_t kShooting2StripeFormat = 0x8104DE3Du;
constexpr int32_t kShooting2StageAction = 7;
}  // namespace

MGShooting2Resource::MGShooting2Resource() {
    m_patternRef[0] = m_patternRef[1] = -FLT_MAX;
    g_shooting2Resource = this;
}

// Gives back what Load acquired, and copes with a Load that stopped halfway because each member
// still has its empty value. The two stage meshes were only looked up, so they are not released
// here.
MGShooting2Resource::~MGShooting2Resource() {
    for (MGShootingPieceMesh*& mesh : m_pieceMeshes) ReleasePieceMesh(&mesh);
    if (m_waterMap != nullptr) {
        m_waterMap->Release();
        m_waterMap = nullptr;
    }
    for (int32_t* texture : {&m_cubeTexture, &m_stripeTexture, &m_patternTexture}) {
        if (*texture != -1) vqd::gs_release_texture(*texture);
        *texture = -1;
    }
    for (int32_t i = 0; i < 2; ++i)
        if ((m_sheetsLoaded >> i & 1u) != 0) snd_cue::ReleaseSheet(kShooting2CueSheets[i], 0, 1);
    m_sheetsLoaded = 0;
    delete m_layout;
    m_layout = nullptr;
    delete m_picture;
    m_picture = nullptr;
    // A newer instance may have registered itself since, and its registration must stay.
    if (g_shooting2Resource == this) g_shooting2Resource = nullptr;
}

MGShooting2Resource* MGShooting2Resource::Instance() { return g_shooting2Resource; }

int32_t MGShooting2Resource::Load() {
    if (m_waterMap == nullptr) {
        m_waterMap = CreateWaterMapRenderDefault();
        if (m_waterMap == nullptr) return 0;
    }
    if (m_cubeTexture == -1) {
        m_cubeTexture = vqd::gs_create_render_cube_texture(kShooting2CubeTextureSize, nullptr, kShooting2TargetFormat, 1);
        if (m_cubeTexture == -1) return 0;
        vqd::gs_set_texture_address(m_cubeTexture, 0, -1, -1);
    }
    if (m_stripeTexture == -1) {
        m_stripeTexture = MakeStripeTexture();
        if (m_stripeTexture == -1) return 0;
    }
    if (m_patternTexture == -1) {
        m_patternTexture =
            vqd::gs_create_render_texture(kPatternSize, kPatternSize, nullptr, kShooting2TargetFormat, 1, nullptr);
        if (m_patternTexture == -1) return 0;
        // A new texture has no cells drawn yet, so IsReady has to hold back until the pattern is
        // built into it.
        m_patternBuilt = 0;
    }
    // A sheet is asked for once: every load holds a reference the destructor gives back.
    for (int32_t i = 0; i < 2; ++i)
        if ((m_sheetsLoaded >> i & 1u) == 0 && snd_cue::LoadSheet(kShooting2CueSheets[i], nullptr, 1, 0) != 0)
            m_sheetsLoaded |= 1u << i;
    // Both bits must be set. If only the second sheet was accepted the mask is 2, and the next
    // call asks for the first sheet alone.
    if (m_sheetsLoaded != 3u) return 0;
    // A request may only have been queued: the cues can be played once every sheet reports loaded.
    for (uint32_t sheet : kShooting2CueSheets)
        if (snd_cue::IsSheetReady(sheet) == 0) return 0;
    // The flag, not the pointers, records that the lookup was made, so a null result is kept and
    // not looked up again. The stage and its current area should therefore be in place before Load
    // first gets this far.
    if (!m_stageMeshesLooked) {
        auto* stage = dynamic_cast<CActionStage*>(GetActionById(kShooting2StageAction));
        stage::CStageArea* area = stage != nullptr ? stage->streaming.currentArea : nullptr;
        m_stageMesh3 = FindStageMeshById(stage, 3, area);
        m_stageMesh2 = FindStageMeshById(stage, 2, area);
        m_stageMeshesLooked = true;
    }
    if (m_layout == nullptr) {
        m_layout = new (std::nothrow) CCSEObjAll(kShooting2LayoutName, 0);
        if (m_layout == nullptr) return 0;
        // A new layout object has not been set up, so bit 0 must be clear for IsReady to run Setup
        // on it.
        m_flags = 0;
    }
    if (m_picture == nullptr) {
        m_picture =
            new (std::nothrow) CFileTexture(kShooting2PicturePath, kShooting2PictureHeap, 0, true, 0, 0, 0, false);
        if (m_picture == nullptr) return 0;
    }
    // Ten hex discs: the first with the default profile, each later one a new variant.
    for (int32_t n = 0; n < kShooting2PieceMeshKinds; ++n) {
        // Meshes from an earlier call are kept: after a failure at n = 6 the next call carries on
        // at 6.
        if (m_pieceMeshes[n] != nullptr) continue;
        m_pieceMeshes[n] = CreatePieceMesh(MGShootingPieceKindRecord{0, n}, kShooting2PieceKindTable, 2);
        if (m_pieceMeshes[n] == nullptr) return 0;
    }
    return 1;
}

// The heap category is pushed for the whole function and popped at its single exit, so a failure
// must fall through to the end and not return early.
int32_t MGShooting2Resource::MakeStripeTexture() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    int32_t texture = vqd::gs_create_texture_2d(kStripeSize, kStripeSize, kShooting2StripeFormat, 1, nullptr, -1, 0, nullptr);
    if (texture != -1) {
        vqd::gs_set_texture_address(texture, 1, -1, -1);
        vqd::cgs_texture_map_record map{};
        auto* texels = static_cast<uint8_t*>(vqd::gs_texture_lock_level(&map, texture, 0));
        // Without a lock the texture would stay unfilled, so it is dropped and -1 makes Load try
        // again.
        if (texels == nullptr) {
            vqd::gs_release_texture(texture);
            texture = -1;
        } else {
            // Rows are stepped by the locked level's pitch, which can be wider than the 8 texels
            // written; a reported pitch of 0 is taken as tightly packed. With a pitch of 256, row
            // 2 starts at byte 512.
            const uint32_t pitch = map.row_pitch != 0 ? map.row_pitch : kStripeSize;
            for (uint32_t row = 0; row < kStripeSize; ++row)
                for (uint32_t col = 0; col < kStripeSize; ++col) texels[row * pitch + col] = (row & 1u) == 0 ? 255 : 0;
            vqd::gs_texture_unlock_level(texture, 0);
        }
    }
    vqd::heap_pop_category();
    return texture;
}

// More than a query: the first call that finds the pattern built and the picture loaded also runs
// the layout's Setup. A Setup that returns 0 is tried again on the next call.
int32_t MGShooting2Resource::IsReady() {
    if (m_patternBuilt == 0) return 0;
    if (m_picture == nullptr || m_layout == nullptr || !m_picture->IsLoaded()) return 0;
    if ((m_flags & 1u) == 0) {
        if (m_layout->Setup(0) == 0) return 0;
        m_flags |= 1u;
    }
    return m_waterMap != nullptr && m_waterMap->Rendered() != 0 ? 1 : 0;
}

// Null until IsReady has set up the layout, which makes the index-based PlayLayout calls return 0
// before then.
CSEObj* MGShooting2Resource::GetLayoutObj(int32_t n) const {
    return m_layout != nullptr && (m_flags & 1u) != 0 ? m_layout->GetObj(n) : nullptr;
}

int32_t MGShooting2Resource::PlayLayout(CSEObj* object, int32_t anim) {
    if (object == nullptr) return 0;
    object->SetAnim(anim, 0);
    object->SetHidden(0);
    return 1;
}

// Plays anim and queues next to follow it, then unhides the object; 0 means there was no object to
// play.
int32_t MGShooting2Resource::PlayLayoutThen(CSEObj* object, int32_t anim, int32_t next) {
    if (object == nullptr) return 0;
    object->SetAnim(anim, 0);
    object->SetNextAnim(next, 0);
    object->SetHidden(0);
    return 1;
}

int32_t MGShooting2Resource::PlayLayout(int32_t object, int32_t anim) { return PlayLayout(GetLayoutObj(object), anim); }
int32_t MGShooting2Resource::PlayLayoutThen(int32_t object, int32_t anim, int32_t next) {
    return PlayLayoutThen(GetLayoutObj(object), anim, next);
}

int32_t MGShooting2Resource::GetWaterMapId() const { return m_waterMap != nullptr ? m_waterMap->GetMapId() : -1; }

// The index has no effect: each n gives the one picture's texture, or -1 before Load has created
// it.
int32_t MGShooting2Resource::GetPictureId(int32_t n) const {
    (void)n;
    return m_picture != nullptr ? m_picture->texture : -1;
}

}  // namespace MGShooting
