// Everything loaded for one batting game: the five ".tec" tables of "data/minigame/batting/", the pitch
// types and per-course pitch lists built from them, and the pin-up pictures. The game starts the load,
// polls it until ready and releases it when it ends.
#pragma once

#include <cstdint>
#include <list>

#include "src/minigame/18BattingCenter/batting_tables.h"

class teResourceCSV;
class CFileTexture;
class IStagePartMesh;
class CCSEObjAll;
class CMesh;
class CHumanDraw;
namespace vqd {
struct cgs_model;
}

// A stage mesh of the cage whose textures can be replaced (meshes 101-105): the mesh draws from an own copy
// of its model's texture list while the game runs, and the entries that name the nine render textures
// "rendertex01"-"rendertex09" are found once so that the game can put its own pictures there.
struct MGBattingTextureRemap {
    IStagePartMesh* mesh = nullptr;
    vqd::cgs_model* model = nullptr;
    int32_t index[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t* copy = nullptr;
    uint32_t* original = nullptr;

    // Takes the mesh's list over; false (nothing changed) for a mesh without a model or textures.
    bool Install(IStagePartMesh* stageMesh, const int32_t (&renderTextures)[9]);
    // Gives the mesh its own list back.
    void Restore();
    // Puts a texture id (0-based) at the entry of render texture n; false when the mesh does not use it.
    bool SetRenderTexture(int32_t n, int32_t textureId);
};

constexpr int32_t kBattingStageId = 111;
constexpr int32_t kBattingMarkerCount = 17;
// The course boards are the models of slots 1-4 (meshes 101-104); the swinging bonus boards take models
// 9-11 (meshes 109-111).
constexpr int32_t kBattingBoardCount = 4;
constexpr int32_t kBattingFirstBonusModel = 9;

enum : int32_t { kBattingTablePitch, kBattingTableType, kBattingTableItem, kBattingTableBillboard, kBattingTablePinup };
constexpr int32_t kBattingTableCount = 5;

class MGBattingResource {
public:
    MGBattingResource();
    ~MGBattingResource();
    MGBattingResource(const MGBattingResource&) = delete;
    MGBattingResource& operator=(const MGBattingResource&) = delete;

    // Starts every load; false while a request cannot be made yet (retried next frame).
    bool Load(uint32_t flags);
    // True once everything has loaded and the pitch tables are built.
    bool Poll();
    void Release();

    const teResourceCSV* GetTable(int32_t index) const;
    // The tables for the queries.
    MGBattingTables Tables() const;

    // True when the row's picture is loaded, under way, or cannot be had at all (a name that forms no path):
    // such a picture is kept as failed, so the game goes on without it; false only while a loader cannot
    // be made yet.
    bool RequestPicture(int32_t row);
    bool ArePicturesLoaded() const;
    void ReleasePicture(int32_t row);
    void ReleaseAllPictures();
    int32_t GetPictureTextureId(int32_t row) const;
    int32_t PictureCount() const { return static_cast<int32_t>(m_pictures.size()); }

    // The stage of the cage has targets (only the batting stage 111 has a cage).
    bool HasStage() const { return m_hasStage; }
    // Stage mesh 0 (the ball) or 101-111 of the cage; null when absent.
    IStagePartMesh* StageMesh(int32_t id) const;
    // The texture remap of stage mesh 101-105 once the load is built; null otherwise or without the mesh.
    MGBattingTextureRemap* TextureRemap(int32_t id);
    // The graphics resource "rendertex%02d" with n + 1 (n 0-8), -1 when there is none.
    static int32_t GetRenderTextureId(int32_t n);
    // The cue sheets taken for the flags, in load order; the count of them.
    static int32_t SheetsForFlags(uint32_t flags, uint32_t* out, int32_t capacity);
    // The motion sets of the people the flags bring.
    static int32_t MotionSetsForFlags(uint32_t flags, int32_t* out, int32_t capacity);

    uint32_t flags = 0;
    // The batter's model, loaded ahead so the batter appears with it at the start of the game.
    CHumanDraw* batterDraw = nullptr;
    uint32_t targetReady = 0;
    uint32_t mainReady = 0;  // bit 0 the main batting layout, bit 1 the ranking layout
    // Slots 17-33 the target layouts, 34 the main batting layout, 35 the ranking layout.
    static constexpr int32_t kLayoutSlots = 19;
    CCSEObjAll* layouts[kLayoutSlots] = {};
    CCSEObjAll* Layout(int32_t slot) const { return slot >= 17 && slot <= 35 ? layouts[slot - 17] : nullptr; }
    // Pass 1: every target layout whose draw slot is set is drawn into its texture.
    void DrawLayouts();
    // The draw slots of target layouts 17-33: the texture each is drawn into, -1 while none.
    int32_t drawSlots[kBattingMarkerCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The targets' markers (0-8 bingo cells, 9-11 Easy, 12-16 Normal) and their textures, each course
    // layout's board model and the bonus models, by number; null or -1 where absent. The poll makes the
    // models from the cage's stage meshes: model n is the mesh of slot n (mesh 100 + n), and the board of
    // course layout L is model 1 + L, whose replaceable entries take the markers' textures.
    CCSEObjAll* markers[kBattingMarkerCount] = {};
    int32_t markerTextures[kBattingMarkerCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    CMesh* boardModels[4] = {};
    CMesh* bonusModels[12] = {};
    // The texture slots of layout L's board: the remap of its mesh, null when the mesh has none.
    MGBattingTextureRemap* BoardTextures(int32_t layout) {
        return layout >= 0 && layout < 4 ? TextureRemap(101 + layout) : nullptr;
    }
    MGBattingPitchTypeTable pitchTypes;
    MGBattingPitchLists pitchLists;

private:
    struct Picture {
        int32_t row;
        CFileTexture* loader;  // null: the picture failed and shows nothing
    };
    teResourceCSV* m_tables[kBattingTableCount] = {};
    IStagePartMesh* m_meshes[12] = {};
    // The drawable models over the stage meshes' own models, by slot; each holds a reference to its model.
    CMesh* m_models[12] = {};
    bool m_modelsBuilt = false;
    void BuildModels();
    void ReleaseModels();
    MGBattingTextureRemap m_remaps[5];
    bool m_remapsBuilt = false;
    int32_t m_renderTextures[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t m_sheets[8] = {};
    int32_t m_sheetCount = 0;
    int32_t m_sheetTried = 0;
    bool m_sheetsLoaded = false;
    bool m_motionsRequested = false;
    bool m_layoutsCreated = false;
    void CreateLayouts();
    bool PollLayouts();
    void TakeDrawSlots();
    bool m_drawSlotsTaken = false;
    bool m_loadStarted = false;
    bool m_built = false;
    bool m_hasStage = false;
    std::list<Picture> m_pictures;
};
