// What the second gallery loads once and shares: the water map, the environment cube map, the stripe and
// cell pattern textures, the cue sheets, the stage meshes, the layout project, the glyph picture and the
// piece meshes.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class IStagePartMesh;
class WaterMapRender;

namespace MGShooting {

struct MGShootingPieceMesh;

constexpr uint32_t kShooting2CueSheets[2] = {718, 2};
constexpr int32_t kShooting2PieceMeshKinds = 10;
constexpr const char* kShooting2LayoutName = "pjs_mg_shooting2";
constexpr const char* kShooting2PicturePath = "data/2d/picture/2d_zv_mg_shoot_text.dds";

class MGShooting2Resource {
public:
    static constexpr uint32_t kPatternSize = 128;
    static constexpr uint32_t kStripeSize = 8;

    MGShooting2Resource();
    ~MGShooting2Resource();
    MGShooting2Resource(const MGShooting2Resource&) = delete;
    MGShooting2Resource& operator=(const MGShooting2Resource&) = delete;
    static MGShooting2Resource* Instance();

    // Creates what is still missing, in order; 1 once everything exists (a failure returns 0 at once and is
    // retried on the next call).
    int32_t Load();
    // The pattern is built, the picture has loaded, the layout is set up and the water map is ready.
    int32_t IsReady();
    int32_t PlayLayout(int32_t object, int32_t anim);
    int32_t PlayLayoutThen(int32_t object, int32_t anim, int32_t next);
    static int32_t PlayLayout(CSEObj* object, int32_t anim);
    static int32_t PlayLayoutThen(CSEObj* object, int32_t anim, int32_t next);
    CSEObj* GetLayoutObj(int32_t n) const;
    int32_t GetWaterMapId() const;
    int32_t GetPictureId(int32_t n = 0) const;
    // An 8 x 8 one-byte texture of alternating full and empty rows; -1 when it cannot be made.
    static int32_t MakeStripeTexture();
    // Draws the enemy cubes' cell pattern into the pattern texture; leaves the built flag clear on failure.
    void BuildPatternTexture();

    WaterMapRender* m_waterMap = nullptr;
    int32_t m_cubeTexture = -1;
    uint32_t m_flags = 0;  // bit 0: the layout is set up
    IStagePartMesh* m_stageMesh3 = nullptr;
    IStagePartMesh* m_stageMesh2 = nullptr;
    CCSEObjAll* m_layout = nullptr;
    CFileTexture* m_picture = nullptr;
    MGShootingPieceMesh* m_pieceMeshes[kShooting2PieceMeshKinds] = {};
    int32_t m_stripeTexture = -1;
    int32_t m_patternBuilt = 0;
    float m_patternRef[2];
    int32_t m_patternTexture = -1;

    uint32_t m_sheetsLoaded = 0;  // bit n: sheet n of kShooting2CueSheets is held
    bool m_stageMeshesLooked = false;
};

}  // namespace MGShooting
