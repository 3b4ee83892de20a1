// Archive loaders whose member hooks hand particular members to the game object that uses them: cut-scene
// resources, boat-chase course files, massage-game records, pre-battle camera files and particle data.
// Each looks its receiver up in the action manager when a member arrives and skips members nobody takes.
#pragma once

#include <cstdint>

#include "src/file/file_archive.h"

// The folder a pack's particle textures are looked up in: the caller's path with its last four characters
// (".par") replaced by "/", so that name.par gives name/.
void ArchiveMemberDirectory(char* out, const char* requestedPath);

class CFileArchiveAuthUnknown : public CFileArchive {
public:
    CFileArchiveAuthUnknown(const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode);
    void RegisterMembers(const char* memberPath) override;
    char memberDir[vqd::kPathChars] = {};
};

class CFileArchiveMgBc : public CFileArchive {
public:
    CFileArchiveMgBc(int32_t number, const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode);
    void RegisterMembers(const char* memberPath) override;
    char bcdName[16] = {};
    char binName[16] = {};
    uint32_t bcdLength = 0;
    uint32_t binLength = 0;
};

class CFileArchiveMgMssg : public CFileArchive {
public:
    CFileArchiveMgMssg(const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode);
    void RegisterMembers(const char* memberPath) override;
};

class CFileArchivePreBtlCam : public CFileArchive {
public:
    CFileArchivePreBtlCam(const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode);
    void RegisterMembers(const char* memberPath) override;
};

class CFileArchivePtc : public CFileArchive {
public:
    CFileArchivePtc(uint8_t ownerKind, const char* path, uint32_t heapCategory, const char* mountName, uint32_t loadMode);
    void RegisterMembers(const char* memberPath) override;
    char memberDir[vqd::kPathChars] = {};
    uint8_t ownerKind;
};
