// Gang bosses (kinds 61-63, 65-69) and training masters (kinds 162-166): variants of the brawler shape. The
// bosses rage once at low health, pick from weighted lists while waitTimer runs and answer an attacking target
// with a heavy counter or a guard; the masters take their chances from the training record, change their
// motion speed by posture and follow the current training lesson.
#pragma once

#include <cstdint>

#include "src/enemy/enemy_control.h"

namespace enemy_gang {

constexpr int32_t kRaged = 3;        // S3: the rage rule has fired
constexpr int32_t kCounterLock = 3;  // T3
constexpr int32_t kRunAttackLock = 2; // T2
constexpr int32_t kLowBoneLock = 6;  // T6 of kind 165
constexpr int32_t kMasterRunLock = 2;  // T2 of the training masters

void RegisterGangBossInstallers(EnemyInstallFn* table);
void InstallGangBoss(EnemyControl& c);
int32_t ThinkGangBoss(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);

void RegisterTrainingMasterInstallers(EnemyInstallFn* table);
void InstallTrainingMaster(EnemyControl& c);
int32_t ThinkTrainingMaster(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);
int32_t ThinkTrainingMaster165(EnemyControl& c, const EnemySituation& s, FighterInputRecord& input);

// The height of a bone of a fighter (kind 165 reads bone 10 of its target): the bone's world height from the
// fighter's motion. Without a motion (or a bone query) the fighter's position height plus a scripted bone
// height stands in (1.0 unless a test sets one).
float GetFighterBoneHeight(const Fighter& f, int32_t bone);
void SetFighterBoneHeightStandIn(float height);

}  // namespace enemy_gang
