// The game's one save-data object and one system-data object.
#pragma once

// Points g_pSaveData and g_pSystemData at the program's own objects (those already set are kept). The
// objects live for the whole run.
void InstallSaveDataObjects();
