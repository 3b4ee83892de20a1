// The scenario manager: scenario state and the scenario data files.
#pragma once

class CFileBase;

class CScenarioManager {
public:
    // The manager's data file n, or null when it is absent, not loaded or not ready.
    // Minimal for now: no files are loaded yet.
    CFileBase* GetLoadedFile(int /*n*/) { return nullptr; }
};

// The one scenario manager; null until the game creates it.
inline CScenarioManager* g_pScenarioManager = nullptr;
