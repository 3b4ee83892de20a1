// The asynchronous mesh loader: the game's one owner of an engine model loader. Mesh-file loaders (its
// clients) take turns with it: a client claims it, starts its model file, gets its mesh as soon as the
// model object exists, and either finishes at once or leaves the texture loads to this object, whose
// per-frame update tells the client when they are done.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {
struct mesh_loader;
}

class CAsyncMeshClient;

constexpr uint32_t kAsyncMeshLoaderId = 2000;

class CAsyncMeshLoader {
public:
    CAsyncMeshLoader();
    // Cancels what runs and ends the engine loader's threads.
    virtual ~CAsyncMeshLoader();
    CAsyncMeshLoader(const CAsyncMeshLoader&) = delete;
    CAsyncMeshLoader& operator=(const CAsyncMeshLoader&) = delete;

    // True when the loader was free and the client now holds it.
    bool TryClaim(CAsyncMeshClient* client);
    // Starts building a model from its file image in a model and texture registry (-1: the default one);
    // false when the engine loader refused.
    bool StartFromFile(const void* image, size_t size, const char* textureFolder, uint32_t buildFlags,
                       uint32_t creationValue, const char* alternateFolder, int32_t registry = -1);
    // Loads the missing textures of an existing mesh's model in the background.
    bool StartFromModel(class CMesh* mesh, const char* textureFolder, uint32_t buildFlags, int32_t registry,
                        const char* alternateFolder);
    // A model id 0-0xFFF when finished, -1 or -5 on failure, else a busy value (0x1000 in the low 16 bits,
    // the result flags above).
    int32_t Poll();
    // The handle of the model the loader works on with one more reference on it, or -1.
    int32_t TakeModel();
    void ContinueInBackground() { background = 1; }
    // Drops the reference the finished request still holds on its model (once the client's mesh holds
    // its own), so that the model goes with the last mesh over it.
    void DropFinishedModel();
    void ReleaseClaim();
    // Drops the running request and frees the loader.
    void Abandon();
    // Once a frame: in the background state, tells the client when its request has finished.
    void Update();

    // The engine loader's first setting (2,000 at creation; some mission phases and the tools' sweeps raise
    // it): written into the loader it holds, and kept here too for a loader not made yet.
    void SetParameter(int32_t value);
    int32_t parameter = 2000;

    vqd::mesh_loader* loader = nullptr;
    CAsyncMeshClient* current = nullptr;
    int32_t background = 0;
};

// Runs right after a request has started (none by default). A run that must be the same frame for frame
// however fast the loader's threads work (the headless end-to-end run) waits in it for the request to
// finish, so that the poll that follows a start always sees the finished request.
inline void (*g_pMeshRequestStarted)() = nullptr;

// The game's instance (null before AsyncMeshLoaderCreate and after AsyncMeshLoaderDestroy).
CAsyncMeshLoader* AsyncMeshLoader();
void AsyncMeshLoaderCreate();
void AsyncMeshLoaderDestroy();

// A mesh-file loader's side of the protocol: once its file image has arrived it calls StepMeshLoad once a
// frame until the state is done or failed.
class CAsyncMeshClient {
public:
    enum : int32_t { kMeshLoadFailed = -1, kMeshLoadWaiting = 0, kMeshLoadPolling = 1, kMeshLoadBackground = 2, kMeshLoadDone = 3 };
    virtual ~CAsyncMeshClient();
    // Makes the client's mesh over a model handle (the mesh takes its own reference); false when it cannot.
    virtual bool CreateMeshOn(int32_t modelHandle) = 0;
    // The model file image is no longer needed.
    virtual void FreeFileImage() = 0;
    // The model and its textures are complete.
    virtual void OnMeshReady() = 0;

    // One step; the state after it.
    int32_t StepMeshLoad();
    // Gives the loader back when this client holds it (dropping its request).
    void CancelMeshLoad();
    // Called by the loader's update when the background request has finished.
    void FinishInBackground();

    int32_t meshLoadState = kMeshLoadWaiting;
    bool meshMade = false;
    const void* image = nullptr;
    size_t imageSize = 0;
    const char* textureFolder = nullptr;
    uint32_t buildFlags = 0;
    uint32_t creationValue = 0;
    int32_t registry = -1;                  // the model and texture registry of the build (-1: the default)
    const char* alternateFolder = nullptr;  // null or empty: none
    // A refused start fails the client (else it is tried again next frame).
    bool failWhenRefused = false;
    // The file image is kept until the request has finished in the background (else freed once the mesh
    // exists).
    bool keepImageInBackground = false;
};
