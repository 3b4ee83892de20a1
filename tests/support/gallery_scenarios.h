// A scenario manager holding one movie-gallery group (kind 4) with one opened movie scene: what the
// gallery's viewed words record as bit 31 of word 0.
#pragma once

#include "src/action/gallery_scene_list.h"
#include "src/mission/scenario_manager.h"

namespace zelk_test {

inline void AddOpenGalleryMovie(CScenarioManager& scenarios) {
    scenarios.ready_files[0] = reinterpret_cast<CFileBase*>(0x1000);  // the scenario data has loaded
    CScenarioManager::Group group;
    group.number = 0x301;
    group.kind = kGalleryGroupKind;
    group.scenarios.resize(1);
    group.scenarios[0].kind = kMovieScenarioKind;
    group.scenarios[0].open = true;
    group.scenarios[0].ints[47] = 0;
    scenarios.m_groups.push_back(group);
}

}  // namespace zelk_test
