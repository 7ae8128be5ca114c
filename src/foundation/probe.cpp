/*
 * GetFreeResources always answers -1, so usage is always the memory load.
 */
#include "probe.h"

#include "Ui.h"

int GetFreeResources() { return -1; }

int GetMemoryLoad() { return Ui::get().MemoryLoad(); }

int GetResourceUsage()
{
    const int free = GetFreeResources();
    return free == -1 ? GetMemoryLoad() : 100 - free;
}

bool ResourcesAllowOpening() { return GetResourceUsage() <= ResourceLimit; }

// At exactly 80, opening goes on but loading stops.
bool ResourcesAllowLoading() { return GetResourceUsage() < ResourceLimit; }
