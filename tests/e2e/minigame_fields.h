// The snapshot's fields of the minigames: the minigame action running and whether it is ready, the money,
// and each visited game's own state and records.
#pragma once

#include <cstdint>
#include <functional>

namespace e2e {

void PutMinigameFields(const std::function<void(const char*, int64_t)>& put);
void PutGolfFields(const std::function<void(const char*, int64_t)>& put);
void PutKaraokeFields(const std::function<void(const char*, int64_t)>& put);
void PutBilliardsFields(const std::function<void(const char*, int64_t)>& put);
void PutCraneFields(const std::function<void(const char*, int64_t)>& put);
void PutFishingFields(const std::function<void(const char*, int64_t)>& put);

}  // namespace e2e
