// What the gallery loads once and shares: the layout project, the glyph picture and the stage meshes.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class IStagePartMesh;
class WaterMapRender;

namespace MGShooting {

struct MGShootingPieceMesh;

// The cue sheets the gallery plays from: the enemies', the shared one and the gallery's own.
constexpr uint32_t kShootingCueSheets[3] = {718, 2, 1113};

constexpr const char* kShootingLayoutName = "pjs_mg_shooting";
constexpr const char* kShootingPicturePath = "data/2d/picture/2d_zv_mg_shoot_text.dds";

class MGShootingResource {
public:
    MGShootingResource();
    ~MGShootingResource();
    MGShootingResource(const MGShootingResource&) = delete;
    MGShootingResource& operator=(const MGShootingResource&) = delete;
    static MGShootingResource* Instance();

    // Creates what is still missing; 1 once everything exists (a failure is retried on the next call).
    int32_t Load();
    // The picture has loaded and the layout is set up (its objects hidden and held).
    int32_t IsReady();
    int32_t PlayLayout(int32_t object, int32_t anim);
    int32_t PlayLayoutThen(int32_t object, int32_t anim, int32_t next);
    static int32_t PlayLayout(CSEObj* object, int32_t anim);
    static int32_t PlayLayoutThen(CSEObj* object, int32_t anim, int32_t next);
    CSEObj* GetLayoutObj(int32_t n) const;
    int32_t GetPictureId(int32_t n = 0) const;
    // The water map's texture once it has been rendered, else -1.
    int32_t GetWaterMapId() const;
    MGShootingPieceMesh* GetPieceMesh(int32_t kind) const;

    MGShootingPieceMesh* m_pieceMeshes[11] = {};
    WaterMapRender* m_waterMap = nullptr;
    int32_t m_cubeTexture = -1;
    uint32_t m_sheetsLoaded = 0;  // bit n: sheet n of kShootingCueSheets is held
    uint32_t m_flags = 0;  // bit 0: the layout is set up
    IStagePartMesh* m_stageMesh1 = nullptr;
    IStagePartMesh* m_stageMesh2 = nullptr;
    bool m_stageMeshesLooked = false;
    CCSEObjAll* m_layout = nullptr;
    CFileTexture* m_picture = nullptr;
};

}  // namespace MGShooting
