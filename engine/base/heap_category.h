// The game heap's memory categories: name, requested block granularity and size of each.
#pragma once

#include <cstdint>

namespace vqd {

enum eHEAP_CATEGORY_ : int32_t {
    eHEAP_CATEGORY_NULL = 0,
    eHEAP_CATEGORY_READBUF = 1,
    eHEAP_CATEGORY_INSTANCE = 2,
    eHEAP_CATEGORY_MISSION = 3,
    eHEAP_CATEGORY_STAGE = 4,
    eHEAP_CATEGORY_CHARA = 5,
    eHEAP_CATEGORY_WANDERER = 6,
    eHEAP_CATEGORY_SOUND = 7,
    eHEAP_CATEGORY_PHYSICS = 8,
    eHEAP_CATEGORY_EFFECT = 9,
    eHEAP_CATEGORY_2D = 10,
    eHEAP_CATEGORY_MSG = 11,
    eHEAP_CATEGORY_TEMP = 12,
    eHEAP_CATEGORY_DEBUG = 13,
    eHEAP_CATEGORY_TOOL = 14,
};

constexpr uint32_t kHeapCategoryCount = 15;

struct heap_category_info {
    const char* name;
    uint32_t granularity;
    uint32_t size;
};

extern const heap_category_info kHeapCategories[kHeapCategoryCount];

// The category's name; "UNKNOWN" for any index above 14 (negative ones included).
const char* heap_category_name(int32_t index);

}  // namespace vqd
