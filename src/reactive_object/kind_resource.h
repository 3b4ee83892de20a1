// The files of a reactive-object kind as the wanderers, heat actions and humans ask for them by kind key:
// the requests, releases and readiness of the reactive-object layer.
#pragma once

#include <cstdint>

#include "src/reactive_object/reactive_object_manager.h"

constexpr int32_t kReactiveResourceReady = 4;
// Readiness answers that never change into ready: a kind the table does not know, and a kind without a model.
constexpr int32_t kReactiveKindUnknown = 0;
constexpr int32_t kReactiveKindWithoutModel = 1;

// Whether the kind's files were never requested (readiness 2): a held object of such a kind is not
// spawned without its files.
inline bool IsReactiveKindBusy(const uint8_t key[16]) { return IsReactiveObjectResourceReady(key) == 2; }
