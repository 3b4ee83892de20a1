// Installs the node sets (camera, path, hotel door, human, weapon, custom weapon, custom object) and the
// weapon effects in the element framework's factories. Call once before a heat action is set up.
#pragma once

void RegisterHActObjectSets();
