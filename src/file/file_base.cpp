#include "src/file/file_base.h"

#include <algorithm>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/number_parse.h"
#include "engine/base/string_func.h"
#include "engine/system/file_request.h"
#include "port/utf8_file.h"
#include "src/file/file_manager.h"

namespace {
namespace file_base_path {

uint32_t StemTrailingNumber(const char* path) {
    char stem[vqd::kPathChars];
    vqd::path_get_part(stem, vqd::kPathChars, path, vqd::kPathBaseName);
    size_t end = std::strlen(stem);
    size_t start = end;
    while (start > 0 && stem[start - 1] >= '0' && stem[start - 1] <= '9') --start;
    return start < end ? vqd::str_to_uint(stem + start) : 0;
}

}  // namespace file_base_path
}  // namespace

CFileBase::CFileBase(const char* callerPath, uint32_t category, uint32_t mode, int32_t blockingArg, int32_t loadNow,
                     bool indexOnly, void* callerBuffer, uint32_t callerSize, bool rawPath)
    : blocking(blockingArg == 1), loadMode(static_cast<uint8_t>(mode)), heapCategory(category) {
    using namespace file_base_path;
    if (callerPath == nullptr) callerPath = "";
    if (rawPath) {
        std::strncpy(path, callerPath, sizeof path - 1);
    } else {
        FormatPathBuffer(path, callerPath);
    }

    char* slash = std::strrchr(path, '/');
    fileName = slash != nullptr ? slash + 1 : path;

    if (!rawPath) {
        char lowered[vqd::kPathChars] = {};
        std::strncpy(lowered, callerPath, sizeof lowered - 1);
        vqd::str_lower(lowered);
        requestedPath = std::strstr(path, lowered);
    }

    trailingNumber = StemTrailingNumber(path);

    char extension[vqd::kPathChars];
    vqd::path_get_part(extension, vqd::kPathChars, path, vqd::kPathExtension);
    if (std::strstr(extension, "par") != nullptr) {
        char base[vqd::kPathChars];
        vqd::path_get_part(base, vqd::kPathChars, path, vqd::kPathNoExtension);
        // base + "_hires.par", cut to 259 characters.
        static constexpr char kSuffix[] = "_hires.par";
        const size_t n = std::strlen(base);
        const size_t m = std::min(sizeof kSuffix - 1, sizeof hiresPath - 1 - n);
        std::memcpy(hiresPath, base, n);
        std::memcpy(hiresPath + n, kSuffix, m);
        hiresPath[n + m] = '\0';
        if (!vqd::file_exists(hiresPath)) std::memset(hiresPath, 0, sizeof hiresPath);
    }

    CFileManager* files = g_pFileManager;
    const char* load = LoadPath();
    // A caller-buffer load with no buffer could never deliver the file: it is read into a buffer of its own.
    const bool callerMode = loadMode == kFileLoadCallerBuffer && callerBuffer != nullptr;
    if (callerBuffer != nullptr && !callerMode) {
        externalBuffer = true;
        buffer = callerBuffer;
        if (files != nullptr) requestIndex = files->QueueReadyBuffer(load, callerBuffer, callerSize, &OnLoadComplete, this);
    } else if (loadNow == 1) {
        if (files == nullptr) return;
        int32_t got = 0;
        // A bad category pushes the current one in its place; only a full stack pushes nothing.
        const bool pushed = vqd::heap_push_category(static_cast<int32_t>(heapCategory), 0) != vqd::kHeapFail;
        if (callerMode) {
            externalBuffer = true;
            buffer = callerBuffer;
            files->LoadWholeFile(load, kFileNoHeapCategory, false, true, callerBuffer, callerSize, &got, true);
        } else {
            buffer = files->LoadWholeFile(load, heapCategory, loadMode == kFileLoadAllocFlagged, false, nullptr,
                                          kFileSizeNoLimit, &got, true);
        }
        if (pushed) vqd::heap_pop_category();
        // A failed read says -1: that is no size.
        size = got > 0 ? static_cast<uint32_t>(got) : 0;
        return;
    } else if (files != nullptr) {
        // A bad category pushes the current one in its place; only a full stack pushes nothing.
        const bool pushed = vqd::heap_push_category(static_cast<int32_t>(heapCategory), 0) != vqd::kHeapFail;
        if (callerMode) {
            externalBuffer = true;
            buffer = callerBuffer;
            requestIndex = files->RequestRead(load, callerBuffer, callerSize, &OnLoadComplete, this, blocking, nullptr,
                                              kFileNoHeapCategory, false, indexOnly, false);
        } else {
            requestIndex = files->RequestRead(load, nullptr, kFileSizeNoLimit, &OnLoadComplete, this, blocking, &buffer,
                                              heapCategory, loadMode == kFileLoadAllocFlagged, indexOnly, false);
        }
        if (pushed) vqd::heap_pop_category();
    }
    if (requestIndex == kFileRequestNone) {
        // No request could be queued (no file manager, or its ring is full): the load has failed.
        result = 0;
        size = 0;
        loaded = true;
    }
}

CFileBase::~CFileBase() {
    if (!loaded && requestIndex != kFileRequestNone && g_pFileManager != nullptr) {
        if (!blocking) g_pFileManager->CancelRequest(requestIndex);
        // The object is a plain CFileBase by now: the completion this runs calls the empty base hook.
        g_pFileManager->WaitRequest(requestIndex);
    }
    if (!externalBuffer && buffer != nullptr) {
        vqd::heap_free(buffer);
        buffer = nullptr;
    }
}

void CFileBase::CancelLoad() {
    if (loaded || blocking || requestIndex == kFileRequestNone || g_pFileManager == nullptr) return;
    g_pFileManager->CancelRequest(requestIndex);
}

void CFileBase::OnLoaded(uint32_t, int32_t, uint32_t) {}

bool CFileBase::IsLoaded() const { return loaded; }

void CFileBase::OnLoadComplete(void* loader, uint32_t size, int32_t result, uint32_t fileHandle) {
    auto* self = static_cast<CFileBase*>(loader);
    self->fileHandle = fileHandle;
    self->size = size;
    self->result = result;
    self->OnLoaded(size, result, fileHandle);
    self->loaded = true;
}

void CFileBase::WaitLoaded() {
    if (loaded || requestIndex == kFileRequestNone || g_pFileManager == nullptr) return;
    g_pFileManager->WaitRequest(requestIndex);
    // The completion has stored the real result; a request that could not be stepped has failed.
    if (!loaded) {
        result = 0;
        size = 0;
        loaded = true;
    }
}
