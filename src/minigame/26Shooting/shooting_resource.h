// What the gallery loads once and shares: the layout project, the glyph picture and the stage meshes.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;
class CFileTexture;

namespace MGShooting {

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

    int32_t m_cubeTexture = -1;
    uint32_t m_flags = 0;  // bit 0: the layout is set up
    void* m_stageMesh1 = nullptr;
    void* m_stageMesh2 = nullptr;
    CCSEObjAll* m_layout = nullptr;
    CFileTexture* m_picture = nullptr;
};

}  // namespace MGShooting
