// The protagonists' model names as the menus keep them: the special costume of a player slot and each
// protagonist's default model. Minimal for now (item, shop and popup menus): the costume and model tables
// are not built, so no special costume applies (null) and no default model is named (null).
#pragma once

#include <cstdint>

inline const char* GetSpecialCostume(int32_t /*slot*/) { return nullptr; }
inline const char* GetDefaultModelName(int32_t /*protagonist*/) { return nullptr; }
