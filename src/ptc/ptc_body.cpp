/*
 * Manages what a particle body owns, its emitters and an optional file, and answers queries over
 * them. Emitters handed to AddEmitter are deleted by DeleteEmitters or the destructor, while Reset
 * only forgets them. The texture queries walk the emitters in slot order.
 */
#include "src/ptc/ptc_body.h"

#include <algorithm>
#include <iterator>

#include "engine/base/heap_category.h"
#include "src/effect/blood_manager.h"
#include "src/ptc/ptc_body_file.h"
#include "src/ptc/ptc_emitter.h"

CPtcBody::CPtcBody() = default;

CPtcBody::~CPtcBody() {
    ReleaseFile();
    DeleteEmitters();
}

bool CPtcBody::IsReady() const { return (flags & kPtcBodyLoaded) != 0 || (file != nullptr && file->IsLoaded()); }

void CPtcBody::LoadFile(const char* path) {
    ReleaseFile();
    // A null path still drops the earlier file and leaves the body with none.
    if (path == nullptr) return;
    file = new CFilePtc(path, vqd::eHEAP_CATEGORY_EFFECT, kFileLoadAlloc);
}

void CPtcBody::ReleaseFile() {
    delete file;
    file = nullptr;
}

const void* CPtcBody::GetFileData() const { return file != nullptr ? file->buffer : nullptr; }

bool CPtcBody::AddEmitter(CPtcEmit* emitter) {
    if (emitter == nullptr || emitterCount >= kPtcMaxEmitters) return false;
    emitters[emitterCount++] = emitter;
    return true;
}

void CPtcBody::DeleteEmitters() {
    for (int32_t i = 0; i < emitterCount; ++i) {
        delete emitters[i];
        emitters[i] = nullptr;
    }
    emitterCount = 0;
}

void CPtcBody::Reset() {
    lightKind = 0;
    std::fill(std::begin(lightColour), std::end(lightColour), uint8_t(0));
    lightIntensity = lightRadius = lightTime = 0.0f;
    // Emitters still owned here must go through DeleteEmitters first, since their pointers are
    // lost.
    for (CPtcEmit*& e : emitters) e = nullptr;
    emitterCount = 0;
    windSpeedMin = windSpeedMax = windRateMin = windRateMax = 0.0f;
    windSpeedPeriod = windRatePeriod = 0;
}

int32_t CPtcBody::GetTextureId(int32_t n) const {
    int32_t seen = 0;
    for (int32_t i = 0; i < emitterCount; ++i)
        for (int32_t t : emitters[i]->textures) {
            if (t == -1) continue;
            // Handles 5, -1, 9 give 5 for n 0 and 9 for n 1; valid n run below CountTextures.
            if (seen++ == n) return t;
        }
    return -1;
}

int32_t CPtcBody::CountTextures() const {
    int32_t n = 0;
    for (int32_t i = 0; i < emitterCount; ++i)
        for (int32_t t : emitters[i]->textures) n += t != -1 ? 1 : 0;
    return n;
}

void CPtcBody::UpdateSuppression() {
    // Cleared first so that a body shows again once blood is back on.
    flags &= ~kPtcBodySuppressed;
    if (id >= kPtcBloodIdFirst && id <= kPtcBloodIdLast && IsBloodSuppressed()) flags |= kPtcBodySuppressed;
}
