/*
 * Adapts the stage's configuration records to the weather effects: each taker unpacks a record
 * into a data pointer and a size for its effect, and WeatherStageConfigTakers bundles the takers
 * with the matching release functions into one set of function pointers.
 */
#include "src/effect/weather_stage.h"

#include "src/effect/effect_rain_filter.h"
#include "src/effect/rain_line.h"
#include "src/effect/weather_managers.h"

void TakeRainFilterStageRecord(const stage::StageConfigRecord* record) {
    // A missing record and a record without data count as the same: the effect is still called,
    // with null and size 0.
    if (record == nullptr || record->data == nullptr) SetRainFilterParamsFromStage(nullptr, 0);
    else SetRainFilterParamsFromStage(record->data, record->size);
}

void TakeRainLineStageRecord(const stage::StageConfigRecord* record) {
    if (record == nullptr || record->data == nullptr) SetStageRainLineDefaults(nullptr, 0);
    else SetStageRainLineDefaults(record->data, record->size);
}

void TakeSnowStageRecord(const stage::StageConfigRecord* record) {
    if (record == nullptr || record->data == nullptr) SetSnowParamsFromStage(nullptr, 0);
    else SetSnowParamsFromStage(record->data, record->size);
}

stage::StageConfigTakers WeatherStageConfigTakers() {
    stage::StageConfigTakers takers;
    takers.rainLines = &TakeRainLineStageRecord;
    takers.releaseRainLines = &ClearStageRainLineDefaults;
    takers.rainFilter = &TakeRainFilterStageRecord;
    takers.snow = &TakeSnowStageRecord;
    takers.releaseRainFilter = &ReleaseEffectRainFilter;
    takers.releaseSnow = &ClearSnowStageHook;
    return takers;
}
