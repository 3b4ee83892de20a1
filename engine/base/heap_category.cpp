#include "engine/base/heap_category.h"

namespace vqd {

const heap_category_info kHeapCategories[kHeapCategoryCount] = {
    {"NULL", 128, 0x300},
    {"READBUF", 128, 0x2002000},
    {"INSTANCE", 128, 0x4E00000},
    {"MISSION", 128, 0x100000},
    {"STAGE", 128, 0x1000000},
    {"CHARA", 128, 0x5A00000},
    {"WANDERER", 128, 0x880000},
    {"SOUND", 128, 0x3000000},
    {"PHYSICS", 32, 0x2400000},
    {"EFFECT", 128, 0xC00000},
    {"2D", 128, 0x20D5000},
    {"MSG", 128, 0x800000},
    {"TEMP", 128, 0x20000000},
    {"DEBUG", 128, 0x10000000},
    {"TOOL", 128, 0x10000000},
};

const char* heap_category_name(int32_t index) {
    const uint32_t i = static_cast<uint32_t>(index);
    return i < kHeapCategoryCount ? kHeapCategories[i].name : "UNKNOWN";
}

}  // namespace vqd
