// The draw objects of a person: one per model part, binding a shared mesh container (the part's model) and
// a shared colour set (its textures). A draw object follows the loading of both, picks the textures of the
// person's skin tone, hostess makeup or texture variation, and builds its bone matrices from the motion.
#pragma once

#include <cstddef>
#include <cstdint>

class CHumanDraw;
class CHumanMesh;
struct FacePose;

namespace human_draw {

class CHumanMeshContainer;
class CHumanColor;

class CDrawObjectBase {
public:
    CDrawObjectBase() = default;
    CDrawObjectBase(const CDrawObjectBase&) = delete;
    CDrawObjectBase& operator=(const CDrawObjectBase&) = delete;
    virtual ~CDrawObjectBase();
    // Drops the references on the colour set and the model (each deleted at zero by its cache's rules).
    void Release();
    void StartLoad(int32_t mode);
    // Both resources loaded (state 3) or absent.
    bool IsLoaded() const;
    // Lets a loaded model take its loader's result and gives the colour set the model to colour.
    void ContinueLoad();
    int32_t ModelState() const;
    int32_t ColourState() const;
    // 1 when neither resource is loading (state 1) or one of them is not requested yet (state 0); otherwise
    // the loading is continued and the answer is 0 while a resource is still loading.
    int32_t IsLoadStarted();

    CHumanMeshContainer* model = nullptr;
    CHumanColor* colour = nullptr;
};

class CDrawObject : public CDrawObjectBase {
public:
    // A draw object for a part (kind = part kind 0-5, the folder of its files). Colour code 255 takes no
    // colour set.
    static CDrawObject* Create(int32_t kind, const uint8_t nameKey[32], CHumanMesh* skeleton, int32_t colourCode,
                               int32_t colourTotal, int32_t variation, int32_t loadMode, uint32_t partMask);
    ~CDrawObject() override;

    // Advances the load state (0-3) for the draw; true when it changed.
    bool StepLoad(CHumanDraw* draw);
    // The loaded part mesh, or null.
    CHumanMesh* Mesh() const;
    // Bone count of the part mesh (0 without one).
    uint32_t BoneCount() const;
    // Writes the part's bone matrices from the motion's matrices through its bone map; bones without a
    // mapped motion bone take their rest pose below the parent (unless restOutput says to leave them).
    void CopySkin(const float (*motion)[16], uint32_t motionCount, const float world[16], float (*out)[16]) const;
    // Runs the current human mesh routine on the part's mesh with the palette, with the object's own
    // texture table (or its colour set's) in place of the model's for the draw; nothing before the model
    // has loaded.
    void Draw(const float (*palette)[12]);
    // Texture handle of slot i (the object's own table), or 0 when none.
    uint32_t TextureOf(uint32_t slot) const;
    // Whether the loaded model's bounding sphere, placed by the top of the thread's matrix stack, may be seen
    // (its view depth to depth when not null); 0 before the model has loaded.
    int32_t IsModelInView(float* depth) const;

    // Face channel records (slots 0-19 of the model) and the bone map.
    void* GetChannelData(uint32_t slot) const;
    bool HasChannelData(uint32_t slot) const;
    bool HasBoneMap() const;
    // Stores a record in a slot of the model (shared by every person with this part); null empties it.
    void SetChannelData(uint32_t slot, void* record);
    // The same for a record of `size` bytes, bound to the loaded model. With `swap` set it is the file as
    // read and is swapped when big-endian; without, it was prepared before (a record that another part
    // shares keeps its swap byte, so swapping it again would undo the first). A record whose entries do
    // not fit is refused.
    void SetChannelDataPrepared(uint32_t slot, void* record, uint32_t size, int32_t swap);
    // Binds the bone numbers of every channel record to the loaded model.
    void BindChannelData();
    // The face of the part: the channel records blended by the twenty weights (and the eyelid record) into
    // the work pose place the bones below "face" in out (or only the eyelids); the face-offset entry is
    // written to the out translation and rotation (zero when there is none).
    void Skin(float (*out)[16], uint32_t outCount, FacePose* pose, const float weights[20], uint8_t faceOn,
                  uint8_t eyelidsOn, float outTranslation[4], float outRotation[4], const void* eyelidRecord) const;

    CDrawObject* next = nullptr;
    CDrawObject* prev = nullptr;
    // Two blend values of the part that an owner may set (a boat's rider takes both at 1.0 once).
    float blend[2] = {};
    int32_t loadState = 0;
    int32_t unknown = -1;
    uint8_t ready = 0;
    uint8_t restOutput = 0;
    uint8_t variation = 0;
    uint32_t value = 0;  // the part mask
    int32_t kind = 0;
    uint8_t nameKey[32] = {};
    float (*bones)[16] = nullptr;  // own bone matrices when the part's bone count differs from the skeleton's
    uint32_t boneCount = 0;
    uint32_t* textures = nullptr;  // own copy of the colour set's texture table
    uint32_t textureCount = 0;
    // Preparation state of the frame.
    int32_t jobSlot = -1;          // the skinning job's list index, -1 none
    float (*palette)[12] = nullptr;  // this frame's skinning palette the part draws with (3 x 4 rows per bone)
    uint8_t skipOnce = 0;

private:
    void PrepareDrawObjectBones(CHumanDraw* draw);
    void AssignDrawObjectTextures(CHumanDraw* draw);
};

// Attaches the shared resources of a part to an object (found and referenced, or created).
void AttachDrawResources(CDrawObjectBase* object, int32_t kind, const uint8_t nameKey[32], CHumanMesh* skeleton,
                         int32_t colourCode, int32_t colourTotal, int32_t loadMode);
// A bare object for preloading a part.
CDrawObjectBase* CreateDrawObjectBase(int32_t kind, const uint8_t nameKey[32], int32_t colourCode,
                                      int32_t colourTotal);

// The substitute texture name of a plain skin texture slot for the draw's skin tone (2 for the hostesses 0,
// 1, 4 and 6-10, else bits 10-11 of its state flags), or null: tone 0, another slot or an empty entry.
const char* FindSkinToneTexture(const uint8_t slotKey[32], int32_t hostess, uint32_t stateFlags);
// The hostess's makeup texture name ("%s_%02d" of the slot name and her choice) for a slot of her texture
// table, written to out; false when the slot is not hers or her choice leaves the texture as it is.
bool MakeHostessTextureName(const uint8_t slotKey[32], int32_t hostess, bool edit, char* out, size_t outSize);

}  // namespace human_draw
