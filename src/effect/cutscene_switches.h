// Program-wide values that a running cut-scene and its effect elements set for the rest of the scene
// drawing: full detail on every mesh (which every player update clears while a stage exists, so a detail
// element holds it only for its window), stage shadows off, the scene switch word that every player
// update clears in part, and the count of introduction captions shown in this cut-scene.
#pragma once

#include <cstdint>

#include "src/entity/entity_detail_flag.h"  // EntityDetailFlag, the full-detail byte the entity pass reads

inline uint8_t StageShadowOffSwitch = 0;

// The scene switch word: the cut-scene clears bits 12, 13 and 23 and up at every player update and when it
// ends; the others are kept.
inline uint32_t SceneSwitchWord = 0;
constexpr uint32_t kSceneSwitchKeptBits = ~((1u << 12) | (1u << 13) | (0xFFFFFFFFu << 23));

inline int32_t g_IntroCaptionCounter = 0;
