// The drawable of one person: its model key, character record, face state, load state and the services
// that choose its model (costume substitution, hostess parameters, height rows, human-list picks), its parts,
// their skinning and the per-frame preparation the passes draw from, and the small services the effects use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/human_allocator.h"
#include "src/human_draw_face.h"
#include "src/human_info.h"

class Human;
class CHumanMesh;
class CMesh;
struct HumanMeshPiece;
class CClothHuman;
class CClothObjChara;
class AfterImageMngr;
struct HostessParam;
struct AfterImageDesc;
struct AfterImageHandle;
class cgs_motion_ctrl;
namespace human_draw {
class CDrawObject;
struct HumanClothData;
}

// One cloth-mesh record of a costume set's mesh: the cloth-mesh buffer and its type number.
struct HumanClothMeshRecord {
    const void* data = nullptr;
    size_t size = 0;
    uint32_t typeNumber = 0;
};
constexpr uint32_t kHumanClothMeshRecords = 8;
// The cloth-mesh record `index` of the mesh with the name key; false when there is none. The default asks
// the mesh registry's loaded cloth slots; tests and tools may install their own.
using HumanClothMeshLookup = bool (*)(const uint8_t* nameKey, uint32_t index, HumanClothMeshRecord* out);
extern HumanClothMeshLookup g_HumanClothMeshLookup;
// The draw of one after-image copy: the draw passes install theirs at start-up (the draw with opacity in
// the trail's pose); until then nothing is drawn.
class CHumanDraw;
using HumanAfterImageDraw = void (*)(CHumanDraw* draw, float opacity);
extern HumanAfterImageDraw g_HumanAfterImageDraw;

class CHumanPartController;

// Created and deleted under the character heap category (the allocation base), wherever its owner is.
class CHumanDraw : public HumanAllocatorT<5> {
public:
    // An empty draw (no parts, no registry slot) that owners and tests fill themselves.
    CHumanDraw() = default;
    // A person's draw: name is a model, human-list or scene-set name; load mode is kept for the loaders;
    // height code 0 none, 0xFFFF from the record, else centimetres; id -1 for an anonymous person; with
    // cloth sets the cloth-pending flag; list index 0 none.
    CHumanDraw(const char* name, int32_t loadMode, int32_t heightCode, int32_t id, uint8_t withCloth, Human* owner,
               uint8_t listIndex);
    virtual ~CHumanDraw();
    CHumanDraw(const CHumanDraw&) = delete;
    CHumanDraw& operator=(const CHumanDraw&) = delete;

    static constexpr int32_t kReady = 3;
    static constexpr int32_t kNoHostess = 11;

    // State flags.
    static constexpr uint32_t kFlagEditHostess = 0x200;
    static constexpr uint32_t kFlagHostess = 0x400;
    static constexpr uint32_t kFlagOverlay = 0x800;
    static constexpr uint32_t kFlagFreezeExpressions = 0x4000;
    static constexpr uint32_t kFlagClothPending = 0x8000;
    static constexpr uint32_t kFlagHostessDress = 0x10000;
    static constexpr uint32_t kFlagSeparateHead = 0x40000;  // a separate body part and head part
    static constexpr uint32_t kFlagAmbientReset = 0x80000;  // the ambient block is set outright next time
    static constexpr uint32_t kFlagKeepChannelSpeeds = 0x100000;
    static constexpr uint32_t kFlagHidden = 0x80000000u;
    static constexpr uint32_t kFlagShadowLayerForced = 0x10000000u;  // near shadow layer even when switched off
    static constexpr uint32_t kFlagNoShadowLayer = 0x20000000u;      // never the near shadow layer

    // 1 when the draw has a character record of kind code 0, 3, 4 or 5.
    int32_t IsKindCode0() const { return IsKindCode(0); }
    int32_t IsKindCode3() const { return IsKindCode(3); }
    int32_t IsKindCode4() const { return IsKindCode(4); }
    int32_t IsKindCode5() const { return IsKindCode(5); }
    int32_t IsKindCode(int32_t code) const {
        return m_info != nullptr && human_draw::CHumanInfo::GetKindCode(m_info) == code ? 1 : 0;
    }
    // The variant value of the model (1 and 2 mark variants that carry nothing). Where it comes from is not
    // given, so it is whatever the builder of the draw stores.
    int32_t m_variantValue = 0;
    // The carry category 0-10 of this draw, 11 when it carries nothing; an item 0-15 drawn for that category
    // from the shared 15-bit generator, 16 for none (src/wanderer/walker_items.cpp).
    int32_t GetCarryCategory() const;
    int32_t PickCarriedItem() const;
    // Whether the walker kind table's word of the info's kind code has any of the bits (false without info).
    bool HasKindBit(uint32_t bits) const {
        if (m_info == nullptr) return false;
        const int32_t code = human_draw::CHumanInfo::GetKindCode(m_info);
        return code >= 0 && uint32_t(code) < kWalkerKindCodes && (g_WalkerKindTable[code] & bits) != 0;
    }
    uint8_t m_flagByte = 1;      // clear: footsteps take the remapped surfaces
    human_draw::CHumanInfo* m_info = nullptr;
    int32_t m_state = 0;         // load state 0-3
    uint32_t m_flags = 0x80000;  // state flags
    int32_t m_hostess = kNoHostess;
    // ---- hostess parameters (src/human_draw_hostess.cpp)
    using HostessParam = ::HostessParam;
    // The hostess of a part name (0-10), or 11.
    static int32_t GetHostessIndex(const uint8_t partKey[32]);
    // Fills the entries from a club dress record (128 bytes). A hair or dress byte outside its table is
    // refused (hair 0, dress 255: the hostess's own look) and reported. Colours go to colours[11][4].
    static void LoadHostessDress(int32_t h, const uint8_t* record, float (*colours)[4], bool edit);
    static uint64_t GetHostessDrawFlags(const uint8_t partKey[32], uint64_t word, bool edit);
    static uint64_t MergeDrawFlagWords(uint64_t a, uint64_t b);
    static bool AreDressColoursEmpty(const float (*colours)[4]);
    static void SetDefaultDressColours(int32_t h, float (*colours)[4]);
    static void SetDefaultHairColour(int32_t h, float (*colours)[4]);
    int32_t m_detailLevel = 1;
    HumanFaceState m_face;

    // Identity, model and parts.
    int32_t m_id = -1;
    uint32_t m_seed = 0;
    float m_random01 = 0.0f;
    uint64_t m_materialMask = 0;  // optional material groups shown
    int32_t m_bodyType = 0;
    int32_t m_bodyClass = -1;  // skeleton and body class of the model: what every body-kind test reads
    int32_t m_heightClass = 0;
    // The low-health switch: the fighter's damage step turns it on once the fighter drawn is down to a
    // fifth of its health or less; nothing turns it off.
    uint8_t m_lowHealth = 0;
    uint8_t m_modelKey[32] = {};
    uint8_t m_costumeA[32] = {};
    uint8_t m_costumeB[32] = {};
    int32_t m_loadMode = 0;
    int32_t m_textureVariation = 9;
    uint32_t m_partMask = 0x80000000u;
    uint32_t m_registryId = 0;
    float m_registryIdFloat = 0.0f;
    CMesh* m_skeleton = nullptr;  // shared skeleton mesh of the body class, or the first part mesh
    uint32_t m_boneCount = 0;
    float (*m_boneMatrices)[16] = nullptr;
    int32_t m_shadowBones[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Set by the model constructor and by adding a part: an empty draw that never had a part list keeps the
    // load state its owner gives it.
    bool m_hasPartList = false;
    human_draw::CDrawObject* m_first = nullptr;
    human_draw::CDrawObject* m_last = nullptr;
    uint32_t m_objectCount = 0;
    float m_bounds[4] = {};
    int32_t m_faceBone = -1, m_eyeBoneR = -1, m_eyeBoneL = -1;
    float (*m_dressColours)[4] = nullptr;
    CClothHuman* m_cloth = nullptr;
    Human* m_owner = nullptr;

    // ---- after-images
    // The character's trail manager: made on its first trail, deleted with the draw.
    AfterImageMngr* m_afterImages = nullptr;
    // Starts a trail (the handle, when given, follows it), making the manager on the first one or
    // registering it again with a new after-image action; false when none can be had or the trail is refused.
    bool AddAfterImage(AfterImageHandle* handle, const AfterImageDesc& desc);
    // Deletes the manager and every trail it holds.
    void DeleteAfterImage();
    // The skinning palette (3 x 4 bone matrices, m_boneCount of them) the character is drawn with; an
    // after-image points it at a recorded pose for one copy and back. Null while there is none.
    const float (*m_palette)[12] = nullptr;
    // The model's bind vector per bone (m_boneCount of them), or null.
    const float (*m_boneBindVectors)[4] = nullptr;
    // Draws the character with the current palette at the opacity, for one after-image copy.
    void DrawAfterImage(float opacity);

    // ---- silhouette mask (highlights and the fighting aura): every part's sections of the current pass
    // drawn flat into the bound target under the mask programs, the cloth after them. The caller sets the
    // target and the screen rectangle; scratch holds at most capacity section pointers a part.
    void DrawMask(const void** scratch, uint32_t capacity);

    // ---- parts
    // Adds one part; null when the element table does not know the name.
    human_draw::CDrawObject* AddDrawObject(const uint8_t nameKey[32], uint32_t colourWord, int32_t loadMode,
                                           int32_t partKind, uint32_t partMask);
    void AddModelParts(const human_draw::CHumanInfo* info, int32_t loadMode, uint32_t partMask);
    // The numbered cloth parts "b<n>_" + name of a costume, stopping at the first unknown number.
    void AddNumberedParts(const uint8_t nameKey[32], uint32_t colourWord, int32_t loadMode, uint32_t partMask);
    void AddStoryPart();
    // The name key of the info's first part, else its second, else the default key.
    static const uint8_t* GetModelKey(const uint8_t* defaultKey, const human_draw::CHumanInfo* info);
    int32_t GetInfoClass() const { return m_info != nullptr ? m_info->GetClass() : 10; }
    // The class of the info registered under the name, read as GetInfoClass does (10 without one).
    static int32_t GetInfoClassForName(const uint8_t nameKey[32]);
    // The info's voice byte (0 without info). An anonymous person (id -1) first draws once from the shared
    // 15-bit generator, as its other choices do, so that the crowd's sequence stays in step.
    uint8_t GetVoiceKind();
    // The voice byte of the info registered under the name, 0 when there is none.
    static uint8_t GetVoiceKindForName(const uint8_t nameKey[32]);
    // The mesh of the first draw object, in list order, that has a loaded one (null when none): the model
    // whose bone names locate a person's bones.
    CHumanMesh* GetMainModel() const;
    void SetSkeleton(CMesh* mesh);
    void FindFaceBones(const CMesh* mesh);
    void AllocateBoneMatrices(uint32_t count);
    void GrowBounds(const float sphere[4]);
    // Cloth: the set-up runs once when the person becomes ready (the pending flag cleared).
    static void SetUpCloth(CHumanDraw* draw);
    // Raises the cloth set's reset request (when there is a set).
    static void ResetCloth(CHumanDraw* draw);
    // The cloth set, created on first use (null only when it cannot be allocated).
    CClothHuman* GetCloth();
    // Deletes the cloth set and the skeletons it reads.
    void DestroyCloth();
    // The cloth starts from the pose just skinned (its own copy: the skinning jobs read the draw's matrices).
    void TakeClothPose();
    // Once the parts are skinned: the bones the cloth wrote reach the palettes drawn, then the cloth objects'
    // per-frame preparation.
    void PrepareCloth();
    void SetClothLevelOfDetail(int32_t level);
    // Every cloth object takes the length scale.
    void SetClothScale(float scale);
    // The cloth objects whose draw mask shares a bit with the mask, through the callback.
    void DrawCloth(uint32_t mask, void (*callback)(CClothObjChara* object, void* context), void* context,
                   int32_t globalClothOption);
    uint32_t m_clothSetUps = 0;
    human_draw::HumanClothData* m_clothData = nullptr;
    // The set-up's object building: costume cloth, mesh cloth records, numbered parts' bone cloth.
    void BuildClothObjects(CClothHuman* set, human_draw::HumanClothData* data);

    // ---- load selection: once per frame the nearest person whose parts have not started begins loading
    static void BeginLoadSelection();
    // Offers a draw with its squared distance; returns the all-ready flag.
    static uint8_t OfferForLoad(CHumanDraw* draw, float squaredDistance);
    // Starts loading the selected draw; returns the all-ready flag.
    static uint8_t LoadSelected();
    // Steps the draw's parts and records the lowest state (a draw without parts is ready); reaching the
    // ready state runs the cloth set-up once.
    static int32_t UpdateLoadState(CHumanDraw* draw);
    static void UpdateDrawObjects(CHumanDraw* draw);
    static CHumanDraw* SelectedForLoad();
    // A draw that goes away leaves the selection, so that a later LoadSelected does not start it.
    static void ForgetForLoad(const CHumanDraw* draw);

    // ---- per-frame preparation
    // Registers the person for the frame, records its position from the matrix (rows, translation last),
    // builds the bone matrices of every part from the pose (null: the skeleton's rest pose) with the face
    // channels modulated, and smooths the look angles. Returns the light count.
    // The pose is in the person's model space (the world matrix is applied by the skinning); a null world
    // matrix is the top of the thread's matrix stack. The eyelid record (a face-channel record, may be null)
    // is blended over the eyelids.
    int32_t PrepareDraw(const float (*pose)[16], uint32_t poseCount, const float world[16], uint8_t eyelidFlag,
                        const void* eyelidRecord = nullptr);
    // Between these two calls (main thread), PrepareDraw does at once only what touches shared state (the
    // registry, the frame memory, the heap categories) and lists the rest of its work, which touches only
    // the person's own data; the second call runs the listed work of every person on the job workers and
    // returns when all of it is done. A person prepared twice in the batch finishes its first preparation
    // before the second begins, as a preparation at once would. A listed person's pose is read when the
    // batch finishes, so it must stay unchanged until then (the eyelid record is copied).
    // ReleasePrepared hands the people listed so far to the workers, in jobs of a few people, while the
    // caller goes on listing; the caller must not touch the released people's draws until the batch is done.
    static void BeginPrepareBatch();
    static void ReleasePrepared();
    static void FinishPrepareBatch();
    // PrepareDraw's two steps: the shared one (it returns the palette memory) and the person's own.
    float (*PrepareShared(const float (*pose)[16], uint32_t poseCount, const float world[16]))[12];
    int32_t PrepareOwn(float (*palettes)[12], const float (*pose)[16], uint32_t poseCount, uint8_t eyelidFlag,
                       const void* eyelidRecord);
    // Not drawn this frame: the queued bit is cleared.
    void ClearQueued() { m_frameFlags &= ~2u; }
    uint32_t m_frameFlags = 0;  // bit 0 prepared this frame, bit 1 queued for this frame
    float m_position[4] = {};
    uint8_t m_faceOn = 1, m_eyelidsOn = 1;
    uint8_t m_groundFlag = 1;
    uint8_t m_groundFlagRemembered = 255;  // the ground flag kept while the person is in the air
    int32_t m_lightCount = 0;

    // ---- draw passes (human_draw_pass*.cpp): each pass operation takes the opacity x (alpha times fade)
    static constexpr uint32_t kFlagShadowOffset = 0x1000;    // shadow casters use the global offset and scale
    static constexpr uint32_t kFlagShadowDouble = 0x2000;    // shadow-caster extents doubled
    static constexpr uint32_t kFlagMaterialOverride = 0x400000;
    static constexpr uint32_t kFlagShadowNoCull = 0x40000000;
    // Draws every part whose mask meets the person's part mask with the current mesh routine.
    void DrawParts();
    // A hostess's parts in drawing order (bodies and dresses, faces, accessories, hair, then the rest; at
    // most 16), ended by a null entry; only the null entry for anyone else. The array is the calling
    // thread's and holds until its next call.
    human_draw::CDrawObject* const* GetHostessPartOrder() const;
    void DrawOpaque(float x);
    void DrawSort(float x);
    void DrawOpaqueLuminanceMap(float x);
    void DrawSortLuminanceMap(float x);
    void DrawShadowMap(float x);
    void DrawShadowMapOffset(float x);
    void DrawOverlay();
    void DrawIfVisible();
    void DrawFaded(float x, int32_t variant);
    void DrawWithOpacity(float x);
    void DrawEditPreview();
    // The parts under a routine with the stage's local light of the person's range area, if any.
    void DrawWithStageLight(void (*routine)(CHumanMesh* mesh, const float (*palette)[12]));
    // Registers the shadow-caster bounds with the shadow map: parent matrix (rows) or null, the bone
    // matrices, the shadow layer and whether the alternative extents are used.
    void AddShadowCasters(const float* parent, const float (*bones)[16], uint32_t layer, int32_t alternative);
    // Body class 57's casters: the skeleton mesh's boxes carried by "mune1_n" (bone 0 when missing), culled
    // like the limb rows. False when the mesh has no boxes.
    static constexpr int32_t kBoxListBodyClass = 57;
    bool AddSkeletonBoxCasters(const float* parent, const float (*bones)[16], uint32_t layer);
    // The bounds sphere through matrix a then b (either null: none) against the view; out gets the depth.
    int32_t IsSphereVisible(float* out, const float* a, const float* b) const;
    // Overrides the parameter (a >= 0) and alpha (b >= 0) of the mesh's override materials, saving them.
    static void ApplyMaterialOverride(CHumanMesh* mesh, float a, float b);
    static void RestoreMaterialOverride(CHumanMesh* mesh);
    // The person's screen rectangle in fractions of the main target (made on first use).
    void SetScreenRect(float fx, float fy, float fw, float fh);
    void BeginScreenRect();
    void EndScreenRect();
    // Rebuilds the offset shadow view from the current view, camera and main light.
    static void BuildOffsetShadowView();
    float m_materialOverride[3] = {1.0f, 0.0f, 1.0f};  // value, second value, alpha
    uint8_t m_useVariation = 0;                          // the opaque pass applies the texture variation
    int32_t* m_screenRect = nullptr;                     // x, y, width, height; null for the whole target
    // ---- skinning, look and shader constants
    // Builds the bone matrices of every part from the pose (the skeleton's rest pose when null), runs the face
    // of the parts that share the skeleton, and queues one skinning-palette job per skinned part.
    void Skin(const float (*pose)[16], uint32_t poseCount, const float world[16], uint8_t eyelidFlag,
              const void* eyelidRecord);
    // Skin in its two steps: the memory of the palettes (the frame memory of the calling thread, which only
    // the thread that records the draw has; null when the person has no palette to fill), then the rest,
    // which touches only the person's own data and may run on a job worker.
    float (*SkinMemory())[12];
    void SkinPose(float (*palettes)[12], const float (*pose)[16], uint32_t poseCount, const float world[16],
                  uint8_t eyelidFlag, const void* eyelidRecord);
    // The bone copies SkinPose would allocate for the parts mapped onto their own bones, allocated here
    // (on the calling thread, under its heap category), so that a SkinPose on a job allocates nothing that
    // lasts.
    void ReserveOwnBones(float (*palettes)[12], uint8_t eyelidFlag);
    bool CanSkin() const;
    // Waits for this frame's skinning jobs (every pass calls it before drawing), then prepares the cloth.
    void WaitSkinning();
    // Waits for the jobs only (a draw that goes away, or is skinned again).
    void FinishSkinJobs();
    // Copies the 16 constant rows (and a hostess's dress colours) into the thread's render state.
    void UploadConstants();
    void UpdateAmbientLight();
    void UpdateWindVector();
    // Sets the look targets towards a point (4 floats) seen from the person's matrix.
    void LookAtPoint(const float point[4], const float matrix[16]);
    // Applies a pending look preset, moves the offsets a tenth towards the targets and clears the targets.
    void SmoothLookAngles();
    // Turns both eye bones of the matrices by the look offsets.
    void ApplyLookAngles(float (*bones)[16]) const;
    // Turns the face bone by the head turn (yaw about its vertical axis, pitch about its side axis) and takes
    // every bone below it along; nothing while the turn is at rest.
    void ApplyHeadTurn(float (*bones)[16]) const;
    // Every part texture equal to the first name's texture becomes the second's (both must exist).
    void ReplaceTextureId(const uint8_t oldKey[32], const uint8_t newKey[32]);
    // Installs record r of the person's special-face pack in a channel slot of the first part; 1 when found.
    int32_t SetSpecialFaceChannel(int32_t record, int32_t slot);
    // The mesh pieces the body effects draw again, part by part while room remains, each with the palette
    // the part is drawn with; the protagonists' cloth-driven base parts give none. Returns the number written.
    uint32_t CollectMeshPieces(HumanMeshPiece* out, uint32_t room) const;
    // The matrices a part draws with: the person's for a part with the whole skeleton, else its own.
    const float (*PaletteOf(const human_draw::CDrawObject* o) const)[16];
    // The part mask a part's sections are chosen by when this person is drawn again by an effect: the
    // person's own render mask at its own detail level, whichever person a pass drew last.
    uint64_t PieceMaskOf(const human_draw::CDrawObject* o) const;

    uint8_t m_skinningIdle = 1;  // 1 while no skinning job of this person is running
    int32_t m_prepareEntry = -1;  // the person's entry in the open preparation batch, -1 for none
    uint8_t m_clothPrepPending = 0;  // skinned since the cloth last took the bone matrices
    uint8_t m_sharedSkinMapped = 0;  // the shared palette was skinned from its part's mapped bones
    uint16_t m_lightIndices[2] = {0xFFFF, 0xFFFF};
    float m_ambientScale = 0.0f;
    float m_ambientIntensity = 0.0f;
    float m_windVector[4] = {};
    float m_colourScale = 1.0f;
    // Takes over another person's colours (colour scale and effect colour): a fighter that replaces a
    // passer-by keeps the look it had.
    void CopyColoursFrom(const CHumanDraw& other);
    // The constant rows: 0-1 face offset, 2 ambient and material override, 3 wind and colour scale, 4-15 the
    // spherical-harmonic ambient block.
    alignas(16) float m_constants[16][4] = {};
    float (*AmbientBlock())[4] { return &m_constants[4]; }
    float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // the matrix of the last preparation
    // Palettes kept by the draw for frames when frame memory has no room (grown, never shrunk).
    float (*m_paletteStore)[12] = nullptr;
    uint32_t m_paletteStoreCount = 0;
    uint32_t m_paletteStoreUsed = 0;
    // ---- unique face packs
    // Takes a reference on the model's unique face pack while the mission asks for it (attribute bit 27 or
    // a voice-talk macro); released by ReleaseFacePack (the destructor).
    void AcquireFaceSpecialPack();
    void ReleaseFacePack();
    int32_t m_faceSpecialHeld = 0;

    // ---- face channels
    void UpdateEffectChannels() { m_face.Update(HumanFaceFrameStep()); }
    void SetEffectChannelSpeed(int32_t n, float speed) { m_face.SetChannelSpeed(n, speed); }
    // Whether one of the draw objects carries a head (the skeleton has its "face" bone).
    bool CarriesHead() const { return m_faceBone >= 0; }
    // The head turn an owner asks for (16-bit yaw and pitch), each kept within the draw's own limits; a draw
    // whose objects carry no head keeps it at rest.
    void SetHeadTurn(int32_t yaw, int32_t pitch) {
        if (!CarriesHead()) return;
        m_headYaw = int16_t(yaw < -m_headYawLimit ? -m_headYawLimit : yaw > m_headYawLimit ? m_headYawLimit : yaw);
        m_headPitch = int16_t(pitch < -m_headPitchLimit ? -m_headPitchLimit : pitch > m_headPitchLimit ? m_headPitchLimit : pitch);
    }
    int16_t m_headYaw = 0, m_headPitch = 0;
    int16_t m_headYawLimit = 8192, m_headPitchLimit = 2048;
    void SetEffectChannelSpeedOnly(int32_t n, float speed) { m_face.SetChannelSpeedOnly(n, speed); }
    void SetEffectChannel(int32_t n, float value) { m_face.SetChannel(n, value); }
    void SetAllEffectChannelSpeeds(float speed) { m_face.SetAllSpeeds(speed); }
    void SetEffectSlotSpeed(int32_t slot, float speed) { m_face.SetSlotSpeed(slot, speed); }
    void ResetEffectChannels() { m_face.Reset(); }
    void RestartTalkPulses() { m_face.RestartTalkPulses(); }
    void ClampLookAngles(int32_t pitch, int32_t yaw) { m_face.ClampLookAngles(pitch, yaw); }
    // Refuses (false) an index outside the eight presets.
    bool SetLookPreset(uint8_t index) { return m_face.SetLookPreset(index); }

    // ---- costume substitution
    static bool IsCostumeChangeAllowed(const human_draw::CHumanInfo* info);
    // The model of the costume the person wears now for a requested model, or null when nothing is
    // substituted. The result lives in a static buffer until the next call.
    static const char* GetCostumeModelName(const uint8_t requested[32], const human_draw::CHumanInfo* info);
    static const char* GetCostumeModelNameForKey(const uint8_t requested[32]);

    // ---- model choice helpers
    // 5 for names beginning with "b"/"B"; else by the third letter: "b" 3, "f" 4, "a" 1, otherwise 0.
    static int32_t GetPartKind(const uint8_t nameKey[32]);
    // 0 for "_norm", 1 "_mus", 2 "_fat", else 0.
    static int32_t GetBodyType(const char* name);
    // The height-table row for a height code (0 none, 0xFFFF from the info) and a body class.
    static int32_t ChooseHeightClass(int32_t heightCode, int32_t bodyClass, const human_draw::CHumanInfo* info);
    // The entry of a human list for a number x in [0, 1]: by cumulative weight, or evenly when the total
    // weight is 0. -1 for an empty list.
    static int32_t PickHumanListEntry(const human_draw::CHumanList* list, float x);
    // The index 0-15 of the first of the sixteen story-stage flags that is clear; 0 when all are set.
    static int32_t GetStoryStage();
    // A scene-set name resolved to its model or set name (the input itself when it is none of them).
    static const char* ResolveSceneSetName(const char* name);
    static int32_t IsProtagonistKind(const human_draw::CHumanInfo* info);
    // Element-table test of a colour index: true when the name is known (the index kept when valid, else
    // 0, and the total n + b); unknown names keep the index and give a total of 99.
    static bool CheckColourIndex(const uint8_t nameKey[32], int32_t* colourIndex, int32_t* colourTotal);
    // Whether a colour index is valid for n colours from base b.
    static bool IsColourIndexValid(int32_t c, int32_t n, int32_t b) {
        return (c < 50 && c < n) || (c >= 50 && c < b + 50);
    }
    static bool NameExists(const uint8_t nameKey[32]);

    // ---- cut-scene and timeline services (human_draw_timeline.cpp)
    // The effect frame of a timeline is kFlagKeepChannelSpeeds (bit 20): its elements set the channels and
    // draw flags.
    // Draw-flag bits cleared at each effect frame: 12, 13 and 21-31.
    static constexpr uint32_t kDrawFlagBits = (1u << 12) | (1u << 13) | 0xFFE00000u;
    // Raises the effect frame, sets every effect-channel speed to -1/16, clears the draw flags and resets
    // the per-frame effect values.
    void ResetEffectState();
    // Sets the flag-word bit of a draw flag n (1-8: bits 30-23, 10: 13, 11: 12, 9: none, others 31).
    void ApplyDrawFlag(int32_t n);
    // Samples the pattern channel (when the model has one) from layer 0 of the controller.
    void SamplePatternTrack(cgs_motion_ctrl* controller);
    // The index of the "pattern_n" node of the main model, or -1.
    int32_t FindPatternChannel() const;
    // Draws the parts that can be seen (a culled depth draw); the opacity is kept for the callers' sake.
    void DrawCulled(float x);
    // The shadow map from the offset shadow view the scene built for this frame.
    void DrawShadowMapFixedView(float x) { DrawShadowMapOffset(x); }
    // Whether the bounds sphere under the matrix (null: the last preparation's) may be seen.
    int32_t IsVisibleInView(const float* matrix = nullptr) const;
    // Registers the shadow-caster bounds in the layer (1 or 2) from the bone matrices.
    void RegisterShadowCaster(const float* bounds, const float (*bones)[16], int32_t layer, int32_t flag) {
        AddShadowCasters(bounds, bones, uint32_t(layer), flag);
    }
    // Adds a part from a human info (its model parts) or, without one, by its name key.
    void ApplyInfoAsPart(const human_draw::CHumanInfo* info, uint32_t partMask) { AddModelParts(info, 1, partMask); }
    void SetPartByName(const uint8_t nameKey[32], uint32_t partMask) {
        AddDrawObject(nameKey, 0, 1, GetPartKind(nameKey), partMask);
    }
    int32_t m_shadingMode = 0;
    int32_t m_patternChannel = -1;
    float m_patternSample[2][4] = {};
    // ---- face blood: a draw with the capability shows the chosen pattern (0-8), any other the plain
    // pattern 9, while the switch is on
    static constexpr uint32_t kFaceBloodCapable = 0x40000;
    static constexpr int32_t kFaceBloodPlainPattern = 9;
    uint32_t m_faceBloodCaps = 0;
    int32_t m_faceBloodPattern = 0;
    int32_t m_faceBloodOn = 0;
    // ---- effect elements: overlays, face records and the per-frame values the elements set
    // Per-frame effect values, reset by ResetEffectState. The elements change the draw only while its
    // effect-frame bit (kFlagKeepChannelSpeeds) is set.
    static constexpr uint32_t kEffectFlagWordReset = 0x80000000u;
    uint16_t m_effectValue16 = 0xFF01;
    float m_effectColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_effectFloat = 0.0f;
    uint32_t m_effectWord = 0;
    uint32_t m_effectFlagWord = kEffectFlagWordReset;
    float m_effectParams[3] = {};
    uint8_t m_modeByte = 0;
    int16_t m_overlayOffsets[2] = {};
    CHumanPartController* m_partController = nullptr;  // not owned
    void SetModeByte(uint8_t mode) { m_modeByte = mode; }
    // The 32-byte face record of the human's information, or null (no information, index 0xFFFF or
    // outside its table).
    const uint8_t* GetFaceRecord() const;
    // The first part takes the overlay set into channel slot 0-19; for slots 17 and 19 the set's limit
    // entries give the overlay offsets. 0 when there is no part or the slot is outside.
    int32_t ApplyOverlay(int32_t slot, void* set);
    // The first part's slot loses its overlay.
    void ClearOverlay(int32_t slot);

    // ---- part change (human_draw_part.cpp): a part of the person replaced by another model part
    // The parts of the info (its first and second part, else its own name) each take the place of the draw
    // object of their part kind, keeping its part mask (a kind the person lacks is added under the default
    // mask). Colour -1 keeps the info's own colour word. False when no new part could be made.
    bool ChangePart(const human_draw::CHumanInfo* info, int32_t loadSetting, int32_t colour);
    // The same for a part known only by its name key (colour -1: colour 0).
    bool ChangePartByKey(const uint8_t nameKey[32], int32_t loadSetting, int32_t colour);
    // Characters 41 and 13 put on the glasses of their variant as their face part.
    void PutOnGlasses();

    // ---- body effects: the model-type number (the index of the model's name in the model-type table, 41
    // when it is not there) chooses the wetness bone layout; the model builder stores it.
    int32_t m_modelTypeNumber = 41;
};

// The human size table, by height class (the draw's height row): centimetres and three scale factors, the
// body scale s, its inverse and the head factor (1 + 1/s) / 2 that keeps a scaled body's head nearer its
// natural size. Rows 0-7 are children (1.0 at 130 cm), 8-21 adults (1.0 at 185 cm); the last two rows carry
// no scale.
struct HumanHeightEntry {
    uint16_t centimetres;
    uint16_t pad;
    float scale[3];
};
constexpr HumanHeightEntry HumanHeightOf(uint16_t centimetres, float s) {
    return HumanHeightEntry{centimetres, 0, {s, 1.0f / s, (1.0f + 1.0f / s) * 0.5f}};
}
constexpr uint32_t kHumanHeightClasses = 24;
inline constexpr HumanHeightEntry HumanHeightTable[kHumanHeightClasses] = {
    HumanHeightOf(80, 0.6f),   HumanHeightOf(90, 0.68f),  HumanHeightOf(100, 0.76f), HumanHeightOf(110, 0.84f),
    HumanHeightOf(120, 0.92f), HumanHeightOf(130, 1.0f),  HumanHeightOf(140, 1.07f), HumanHeightOf(150, 1.15f),
    HumanHeightOf(150, 0.8f),  HumanHeightOf(155, 0.83f), HumanHeightOf(160, 0.86f), HumanHeightOf(165, 0.89f),
    HumanHeightOf(170, 0.91f), HumanHeightOf(175, 0.94f), HumanHeightOf(178, 0.96f), HumanHeightOf(180, 0.97f),
    HumanHeightOf(185, 1.0f),  HumanHeightOf(190, 1.02f), HumanHeightOf(195, 1.05f), HumanHeightOf(200, 1.08f),
    HumanHeightOf(205, 1.1f),  HumanHeightOf(230, 1.24f), HumanHeightOf(100, 1.0f),  HumanHeightOf(100, 1.0f),
};
// The draw's height rows are the table's first 22 (rows 0-7 children, 8-21 adults).
constexpr int32_t kHumanHeightRows = 22;
