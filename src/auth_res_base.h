// The resources of a cut-scene: one object per resource entry of the scene data, told apart by kind
// (camera motion, model, motion, character). A resource pack's descriptions start loading a resource's
// file; the event polls until it has arrived, commits it in place of the current one and lets the track
// players bind again. Players find a resource by its 16-byte id and check its kind before using it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t kAuthResCameraMotion = 1;
constexpr uint32_t kAuthResModel = 2;
constexpr uint32_t kAuthResMotion = 3;
constexpr uint32_t kAuthResChara = 4;

class CAuthResBase {
public:
    CAuthResBase() { std::memset(id, 0xFF, sizeof id); }
    virtual ~CAuthResBase() = default;
    CAuthResBase(const CAuthResBase&) = delete;
    CAuthResBase& operator=(const CAuthResBase&) = delete;

    // Starts loading the resource's file for the current resource pack from its description.
    virtual int32_t Setup(const uint8_t* /*description*/, const uint8_t* /*descriptions*/) { return 0; }
    // Puts a newly loaded file in place of the current one.
    virtual int32_t Commit() { return 0; }
    // Advances loading; raises the loaded flag once the pending file has arrived.
    virtual int32_t Poll() { return 0; }
    virtual void Release() {}
    // 1 when no file request of the resource is still open.
    virtual int32_t AreRequestsDone() { return 1; }
    virtual void CancelRequests() {}
    virtual uint32_t GetKind() const { return 0; }
    virtual int32_t IsLoaded() const { return 1; }

    void SetId(const uint8_t* id16) { std::memcpy(id, id16, sizeof id); }
    // The ids compared as four 32-bit words.
    bool MatchesId(const uint8_t* id16) const {
        for (uint32_t i = 0; i < 16; i += 4) {
            uint32_t a, b;
            std::memcpy(&a, id + i, 4);
            std::memcpy(&b, id16 + i, 4);
            if (a != b) return false;
        }
        return true;
    }

    uint8_t id[16];
};

class CFileBase;
class CMesh;
template <typename Mesh>
class CFileMeshT;
namespace vqd {
struct cgs_motion_clip;
struct cgs_camera_path;
struct cgs_gmt_resource;
}

// Resource description fields (bytes from a 128-byte description of the resource pack).
constexpr uint32_t kAuthDescriptionName = 24;
constexpr uint32_t kAuthDescriptionParts = 28;
constexpr uint32_t kAuthDescriptionTimeOffset = 32;
constexpr uint32_t kAuthDescriptionPattern = 32;
// Character descriptions: words 40-52, 60-68 and 76 not 0 set flag bits 0-3, 4-6 and 7.
constexpr uint32_t kAuthDescriptionFlagWords[8] = {40, 44, 48, 52, 60, 64, 68, 76};

// The NUL-terminated name at the description's self-relative offset field, copied into out: false (out
// empty) when there is none, or when it does not end inside [begin, end) (unbounded when both are null) or
// within capacity.
bool AuthReadName(const uint8_t* description, uint32_t field, const uint8_t* begin, const uint8_t* end, char* out,
                  size_t capacity);
// The bytes of the running event's loaded resource list (both null without one).
void AuthResourceFileBounds(const uint8_t** begin, const uint8_t** end);
// AuthReadName within the running event's resource list.
bool AuthReadDescriptionName(const uint8_t* description, uint32_t field, char* out, size_t capacity);

// The resources made from one loaded file: a description starts loading it (pending), the poll sees it
// arrive (loaded), the commit makes it current and drops the file it replaces.
class CAuthResFile : public CAuthResBase {
public:
    ~CAuthResFile() override;
    int32_t Setup(const uint8_t* description, const uint8_t* descriptions) override;
    int32_t Poll() override;
    int32_t AreRequestsDone() override;
    void CancelRequests() override;
    int32_t IsLoaded() const override { return loaded; }
    float GetTimeOffset() const { return timeOffset; }

    CFileBase* current = nullptr;
    float timeOffset = 0.0f;
    CFileBase* pending = nullptr;
    float pendingTimeOffset = 0.0f;
    int32_t pendingFlag = 0;
    int32_t loaded = 1;

protected:
    // The loader of the kind for the path.
    virtual CFileBase* MakeLoader(const char* path) = 0;
    // Makes the pending file current (the previous current one is deleted first).
    void TakePending();
    void DeleteFiles();
};

class CAuthResCmt : public CAuthResFile {
public:
    ~CAuthResCmt() override;
    int32_t Commit() override;
    void Release() override;
    uint32_t GetKind() const override { return kAuthResCameraMotion; }
    // The camera path of the current file (null until one was committed, or when the file holds none).
    const vqd::cgs_camera_path* GetCameraMotion() const { return motion; }

    vqd::cgs_motion_clip** holder = nullptr;
    const vqd::cgs_camera_path* motion = nullptr;

protected:
    CFileBase* MakeLoader(const char* path) override;
};

class CAuthResGmd : public CAuthResFile {
public:
    ~CAuthResGmd() override { Release(); }
    int32_t Commit() override;
    void Release() override;
    uint32_t GetKind() const override { return kAuthResModel; }
    // The mesh of the current file, null until it was loaded and built.
    CMesh* GetMesh() const;

    // The file a commit replaced: its mesh may still be drawn until the players have bound again, so it is
    // deleted at the next commit or the release.
    CFileBase* retired = nullptr;

protected:
    CFileBase* MakeLoader(const char* path) override;
};

class CAuthResGmt : public CAuthResFile {
public:
    explicit CAuthResGmt(int32_t heapCategory) : heapCategory(heapCategory) {}
    ~CAuthResGmt() override;
    int32_t Commit() override;
    void Release() override;
    uint32_t GetKind() const override { return kAuthResMotion; }
    const vqd::cgs_gmt_resource* GetMotionResource() const { return resource; }

    vqd::cgs_gmt_resource* resource = nullptr;
    int32_t heapCategory;

protected:
    CFileBase* MakeLoader(const char* path) override;
};

class CHumanDraw;

// A character: a human draw built from a character name and up to five part names once the event's
// character preload is ready. Set up once; later descriptions for it are ignored.
class CAuthResChara : public CAuthResBase {
public:
    static constexpr uint32_t kNameBytes = 32;
    static constexpr uint32_t kParts = 5;
    // Flag-byte bits: 0-3 and 7 go to the character track; 4 keeps the draw's load setting clear, 5 shading
    // mode 4, 6 no cloth.
    static constexpr uint8_t kFlagClearLoadSetting = 0x10;
    static constexpr uint8_t kFlagShading4 = 0x20;
    static constexpr uint8_t kFlagNoCloth = 0x40;
    static constexpr int32_t kShadingMode = 4;

    ~CAuthResChara() override;
    int32_t Setup(const uint8_t* description, const uint8_t* descriptions) override;
    // The set-up from a description whose names must end inside [begin, end) (null: unbounded).
    void SetupIn(const uint8_t* description, const uint8_t* begin, const uint8_t* end);
    int32_t Poll() override;
    void Release() override;
    uint32_t GetKind() const override { return kAuthResChara; }
    int32_t IsLoaded() const override { return loaded; }
    // The human draw, only once it has loaded.
    CHumanDraw* GetDraw() const { return loaded != 0 ? draw : nullptr; }
    uint8_t GetFlags() const { return flagByte; }

    CHumanDraw* draw = nullptr;
    int32_t loaded = 1;
    char name[kNameBytes] = {};
    char parts[kParts][kNameBytes] = {};
    int32_t pattern = 0;
    uint8_t flagByte = 0;
    bool setUp = false;
};

// An 8-byte holder with a private camera-motion clip made from the data, or null (the holder freed) when
// no clip can be made from it.
vqd::cgs_motion_clip** CreateCameraMotionHolder(void* data, size_t size);
void ReleaseCameraMotionHolder(vqd::cgs_motion_clip** holder);
