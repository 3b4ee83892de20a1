// The second gallery's enemies. Minimal for now: the run end's call that ends every enemy, with no enemies
// to end yet.
#pragma once

namespace MGShooting {

inline void DestroyAllEnemies() {}

}  // namespace MGShooting
