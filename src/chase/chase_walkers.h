// The walker section of a chase project: the walkers that stand and walk along the chase course.
// Minimal for now: the walker graph and the walkers come with the chase walkers (subsystem 36, the walker
// section); until then the section loads, reports ready and places nothing.
#pragma once

#include "src/chase/chase_section.h"

class PathGroup;

class CFileChaseProjectWalker final : public CFileChaseProject {
public:
    explicit CFileChaseProjectWalker(const char* path) : CFileChaseProject(path, kChaseSectionWalker) {}

    void Place(ChaseEntityNumberPool*) override {}
    void Build(ChaseEntityNumberPool*) override {}
    void Release(ChaseEntityNumberPool*) override {}
    void Reserved7() override {}
    void Reserved8() override {}
    int32_t IsReady() override { return IsLoaded() ? 1 : 0; }
    void SpawnWalkers(ChaseEntityNumberPool*) override {}
    int32_t EvaluateLinked() override { return 1; }

    PathGroup* walkerGroup = nullptr;
};
