// The action-type table: 280 types, each covering an id or (one of them) a range of ids, held as
// three parallel constant arrays indexed by the type's position: lowest id, highest id, factory.
#pragma once

#include <cstdint>

class CActionBase;

// Builds one action of a type's class with (requested id, parent id); null when allocation fails.
using ActionFactory = CActionBase* (*)(int32_t id, int32_t parentId);

constexpr int32_t kActionTypeCount = 280;

namespace ActionTypeTable {
extern const int32_t LowId[kActionTypeCount];
extern const int32_t HighId[kActionTypeCount];
extern const ActionFactory Factory[kActionTypeCount];
}  // namespace ActionTypeTable
