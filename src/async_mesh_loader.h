// The asynchronous mesh loader. Minimal for now: nothing is ever loading.
#pragma once

class CAsyncMeshLoader {
public:
    static void Poll() {}
};
