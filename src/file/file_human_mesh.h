// What the drawing code asks of a character model: its mesh interface (the model's CHumanMesh, cloth data,
// face animation tables and texture handles) and, per colour, its texture interface (texture handles).
// Each exists bare (filled by a character pack) and as a loading form that reads the model's own file:
// "%s%s/mesh.par" (folder prefix, model name) and "%s%s/tex%02d%s" (prefix, model, colour, ".par").
// The model-folder rules by which a member fills a mesh interface are shared with the character packs.
#pragma once

#include <cstdint>

#include "src/file/file_archive.h"
#include "src/file/human_array.h"

class CHumanMesh;

constexpr uint32_t kHumanClothSlots = 8;
constexpr uint32_t kHumanFaceSlots = 20;
constexpr uint32_t kHumanTextureRegistry = 4;
// The face animation slots in slot order.
extern const char* const kHumanFaceSlotNames[kHumanFaceSlots];

// Heap category of human member buffers: TEMP while the mission asks for it (attribute bit 30), else CHARA.
uint32_t HumanMemberCategory();
// Reads a member whole from the mounted archive (or the file tree): the buffer and its size, or null.
void* HumanReadMember(const char* path, uint32_t heapCategory, bool allocFlag, uint32_t* size);
// Creates a texture from a member read whole, runs the caches' collection first; the handle or -1.
int32_t HumanCreateTexture(const void* data, uint32_t size, const char* name);

class CFileHumanMeshInterface {
public:
    CFileHumanMeshInterface() = default;
    // Releases the textures, deletes the mesh, frees the cloth data and face tables.
    virtual ~CFileHumanMeshInterface();
    CFileHumanMeshInterface(const CFileHumanMeshInterface&) = delete;
    CFileHumanMeshInterface& operator=(const CFileHumanMeshInterface&) = delete;

    virtual CHumanMesh* GetMesh() { return mesh; }
    // The cloth data of a slot (0-7): null without cloth data or for another index.
    virtual void* GetCloth(uint32_t index);
    // The byte size of a slot's cloth data (0 without it).
    uint32_t GetClothSize(uint32_t index) const {
        return clothTable != nullptr && index < kHumanClothSlots && clothTable[index] != nullptr ? clothSizes[index] : 0;
    }
    // The face table of a slot (0-19): null when empty or for another index.
    virtual void* GetFaceTable(uint32_t index);
    // The bare form is filled at once.
    virtual bool IsLoaded() const { return true; }

    // The model-folder rules: a cloth ("cth"), model ("gmd") or face animation ("ifa") member.
    void ApplyModelFolderMember(const char* memberPath);

    CHumanMesh* mesh = nullptr;
    HumanArray<int32_t, 16> textureHandles;  // one reference each
    void** clothTable = nullptr;              // kHumanClothSlots buffers, made on the first cloth member
    uint32_t clothSizes[kHumanClothSlots] = {};
    void* faceTables[kHumanFaceSlots] = {};
};

class CFileHumanMeshASync : public CFileHumanMeshInterface, public CFileArchive {
public:
    explicit CFileHumanMeshASync(const char* path);
    ~CFileHumanMeshASync() override;
    bool IsLoaded() const override { return loaded; }
    void RegisterMembers(const char* memberPath) override;
    // A member of the model's own mesh archive: the model-folder rules, or a loose texture ("dds").
    void LoadMeshMember(const char* memberPath);
};

class CFileHumanTexInterface {
public:
    explicit CFileHumanTexInterface(uint32_t colour) : colourNumber(colour) {}
    // Releases the textures.
    virtual ~CFileHumanTexInterface();
    CFileHumanTexInterface(const CFileHumanTexInterface&) = delete;
    CFileHumanTexInterface& operator=(const CFileHumanTexInterface&) = delete;
    virtual bool IsLoaded() const { return true; }

    // Every entry of the mounted archive's folder at mountPath becomes a texture, in the archive's order.
    void AddTexturesFromArchive(uint32_t archive, const char* mountPath);
    void AddTextureFile(const char* path);
    // Appends a texture that a texture list names (one more reference on it).
    void AddExistingTexture(int32_t handle);

    uint32_t colourNumber;
    HumanArray<int32_t, 16> textureHandles;
};

class CFileHumanTexASync : public CFileHumanTexInterface, public CFileBase {
public:
    CFileHumanTexASync(const char* path, uint32_t colour);
    ~CFileHumanTexASync() override;
    bool IsLoaded() const override { return loaded; }
    // Mounts the arrived archive in memory, turns its entries into textures, unmounts and lets the bytes go.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
};
