// The environment file: the weather and time-of-day names of the entry the story state picks.
// Minimal for now: the names are whatever the loaded file (if any) was given.
#pragma once

class CFileEnvironment {
public:
    // Shift-JIS names, or null when no file is loaded or no entry exists.
    const char* GetWeatherName() const { return m_weatherName; }
    const char* GetTimeName() const { return m_timeName; }
    const char* m_weatherName = nullptr;
    const char* m_timeName = nullptr;
};

// The loaded environment file, or null.
inline CFileEnvironment* g_pFileEnvironment = nullptr;
