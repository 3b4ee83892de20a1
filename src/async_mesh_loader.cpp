/*
 * Loads models through one engine loader that serves a single client at a time. A client's
 * StepMeshLoad, called repeatedly, claims the loader, starts the request, polls it and makes the
 * mesh from the result. When the model is usable before the request has ended, the client goes
 * into the background state and CAsyncMeshLoader::Update does the rest of the polling, ending with
 * FinishInBackground. The claim in current ties a result to its client, so it must be given back
 * when the request ends, fails or is cancelled.
 */
#include "src/async_mesh_loader.h"

#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/model/mesh_loader.h"
#include "engine/model/model_instance.h"
#include "src/mesh.h"
#include "src/util/math_helper.h"

namespace {
namespace async_mesh {
CAsyncMeshLoader* g_instance = nullptr;

// Highest poll result that names a finished model. StepMeshLoad takes a negative result as a
// failure, 0 to 0xFFF as a finished id, and tests a larger one for the built bits.
constexpr int32_t kIdMask = 0xFFF;

bool IsModelImage(const void* image, size_t size) {
    return image != nullptr && size >= vqd::kGmdHeaderBytes && std::memcmp(image, "GSGM", 4) == 0;
}
}  // namespace async_mesh
}  // namespace

CAsyncMeshLoader::CAsyncMeshLoader() {
    // The guard needs a name: an unnamed temporary would be destroyed before the engine call that
    // it is there for.
    MemoryCategoryScopeExit heap(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    loader = vqd::mesh_loader_create(kAsyncMeshLoaderId);
}

void CAsyncMeshLoader::SetParameter(int32_t value) {
    parameter = value;
    if (loader != nullptr) loader->first_setting = value;
}

CAsyncMeshLoader::~CAsyncMeshLoader() {
    MemoryCategoryScopeExit heap(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    vqd::mesh_loader_delete(loader);
    loader = nullptr;
}

// A claim also fails for the client that already holds it, so StepMeshLoad claims only in the
// waiting state.
bool CAsyncMeshLoader::TryClaim(CAsyncMeshClient* client) {
    if (current != nullptr || client == nullptr) return false;
    current = client;
    return true;
}

bool CAsyncMeshLoader::StartFromFile(const void* image, size_t size, const char* textureFolder, uint32_t buildFlags,
                                     uint32_t creationValue, const char* alternateFolder, int32_t registry) {
    MemoryCategoryScopeExit heap(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    // Only 0x80004005 counts as a refusal here; StartFromModel instead takes 0 alone as success.
    const bool started = vqd::mesh_loader_start_file(loader, image, size, textureFolder, buildFlags, creationValue,
                                                     registry, alternateFolder) != int32_t(0x80004005u);
    if (started && g_pMeshRequestStarted != nullptr) g_pMeshRequestStarted();
    return started;
}

bool CAsyncMeshLoader::StartFromModel(CMesh* mesh, const char* textureFolder, uint32_t buildFlags, int32_t registry,
                                      const char* alternateFolder) {
    MemoryCategoryScopeExit heap(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    // Leaves the polling to Update, which acts only while this is 1.
    background = 1;
    const bool started = vqd::mesh_loader_start_model(loader, mesh != nullptr ? mesh->model : nullptr, textureFolder,
                                                      buildFlags, registry, alternateFolder) == 0;
    if (started && g_pMeshRequestStarted != nullptr) g_pMeshRequestStarted();
    return started;
}

int32_t CAsyncMeshLoader::Poll() {
    MemoryCategoryScopeExit heap(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    return vqd::mesh_loader_poll(loader);
}

int32_t CAsyncMeshLoader::TakeModel() {
    // Through the engine loader: its thread may finish the request (and hand its model on) at any moment.
    return vqd::mesh_loader_take_model(loader);
}

void CAsyncMeshLoader::DropFinishedModel() {
    // Read only after a finished poll: the engine loader's thread has stopped touching the request.
    if (loader == nullptr || loader->finished_model == nullptr) return;
    vqd::cgs_model* model = loader->finished_model;
    loader->finished_model = nullptr;
    vqd::cgs_model_release(model);
}

void CAsyncMeshLoader::ReleaseClaim() {
    current = nullptr;
    background = 0;
}

// Unlike ReleaseClaim, which suits a finished request, this also cancels the work in the engine
// loader.
void CAsyncMeshLoader::Abandon() {
    current = nullptr;
    background = 0;
    MemoryCategoryScopeExit heap(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    vqd::mesh_loader_cancel(loader);
}

void CAsyncMeshLoader::Update() {
    if (background != 1) return;
    const int32_t r = Poll();
    if (uint32_t(r) > uint32_t(async_mesh::kIdMask)) return;
    // The client's mesh holds its own reference on the model: the request's goes.
    DropFinishedModel();
    // The claim is cleared before the client is told: FinishInBackground calls OnMeshReady, and a
    // new claim made from there would fail if current were still set, or be wiped if it were
    // cleared afterwards.
    CAsyncMeshClient* client = current;
    current = nullptr;
    background = 0;
    if (client != nullptr) client->FinishInBackground();
}

CAsyncMeshLoader* AsyncMeshLoader() { return async_mesh::g_instance; }

void AsyncMeshLoaderCreate() {
    if (async_mesh::g_instance != nullptr) return;
    MemoryCategoryScopeExit heap(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    async_mesh::g_instance = new CAsyncMeshLoader();
}

void AsyncMeshLoaderDestroy() {
    delete async_mesh::g_instance;
    async_mesh::g_instance = nullptr;
}

// Takes this client out of current, so that the loader is not left with a pointer to a destroyed
// object.
CAsyncMeshClient::~CAsyncMeshClient() { CancelMeshLoad(); }

int32_t CAsyncMeshClient::StepMeshLoad() {
    CAsyncMeshLoader* l = AsyncMeshLoader();
    switch (meshLoadState) {
        case kMeshLoadWaiting: {
            if (!async_mesh::IsModelImage(image, imageSize)) {
                meshLoadState = kMeshLoadFailed;
                break;
            }
            if (l == nullptr || !l->TryClaim(this)) break;
            const char* alternate = alternateFolder != nullptr && alternateFolder[0] != 0 ? alternateFolder : nullptr;
            if (!l->StartFromFile(image, imageSize, textureFolder, buildFlags, creationValue, alternate, registry)) {
                // Refused: give the loader back, so that no other request's result is ever taken for this
                // one; then either try again next frame or, for a client that asks for it, end failed (a
                // refusal is lasting: a folder that does not fit, an ended loader).
                if (failWhenRefused) {
                    l->Abandon();
                    l->ReleaseClaim();
                    meshLoadState = kMeshLoadFailed;
                } else {
                    l->ReleaseClaim();
                }
                break;
            }
            // Polled at once: a model that is already resident finishes in this very step.
            meshLoadState = kMeshLoadPolling;
            [[fallthrough]];
        }
        case kMeshLoadPolling: {
            // A result is taken only under this client's own claim; otherwise the poll could
            // return another client's model.
            if (l == nullptr || l->current != this) {
                meshLoadState = kMeshLoadFailed;
                break;
            }
            const int32_t r = l->Poll();
            if (r < 0) {
                l->Abandon();
                l->ReleaseClaim();
                meshLoadState = kMeshLoadFailed;
            } else if (r <= async_mesh::kIdMask) {
                if (!meshMade) {
                    // Poll ids start at 0 and model handles at 1, so id 0 becomes handle 1 and
                    // 0xFFF becomes 4096.
                    meshMade = CreateMeshOn(r + 1);
                    FreeFileImage();
                }
                // The mesh took its own reference on the model; the build's goes.
                l->DropFinishedModel();
                // Claim and state are settled before OnMeshReady, so the loader is free if the
                // client starts another load from there.
                l->ReleaseClaim();
                meshLoadState = meshMade ? kMeshLoadDone : kMeshLoadFailed;
                if (meshMade) OnMeshReady();
            } else if ((uint32_t(r) & vqd::kMeshLoaderBuilt) == vqd::kMeshLoaderBuilt && !meshMade) {
                const int32_t handle = l->TakeModel();
                if (handle > 0) {
                    meshMade = CreateMeshOn(handle);
                    // The taken handle is given back whether or not the mesh was made; if it was
                    // not, the state stays polling and the next step tries again.
                    ReleaseModelHandle(handle);
                }
                if (!meshMade) break;
                // A client may keep its file image until the loader's own update has finished the request.
                if (!keepImageInBackground) FreeFileImage();
                // FinishInBackground ignores a client in any other state, so this must be set
                // before Update can finish the request.
                meshLoadState = kMeshLoadBackground;
                l->ContinueInBackground();
            }
            break;
        }
        default:
            break;
    }
    return meshLoadState;
}

void CAsyncMeshClient::FinishInBackground() {
    if (meshLoadState != kMeshLoadBackground) return;
    meshLoadState = kMeshLoadDone;
    if (keepImageInBackground) FreeFileImage();
    OnMeshReady();
}

void CAsyncMeshClient::CancelMeshLoad() {
    CAsyncMeshLoader* l = AsyncMeshLoader();
    if (l != nullptr && l->current == this) {
        l->Abandon();
        l->ReleaseClaim();
    }
    // A load that is done keeps its state, so cancelling it does not mark a finished mesh as
    // failed.
    if (meshLoadState == kMeshLoadPolling || meshLoadState == kMeshLoadBackground || meshLoadState == kMeshLoadWaiting)
        meshLoadState = kMeshLoadFailed;
}
