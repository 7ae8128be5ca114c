#pragma once
// The resource probe: how much of the machine's memory is in use, as a whole percentage.
// Opening a map or a new window goes on only at ResourceLimit or less; loading a map stops
// as soon as the probe reads ResourceLimit or more. Both show the settings text MEMORYTEXT.

constexpr int ResourceLimit = 80;

// Share of resources in use, 0 to 100: the memory load, as GetFreeResources answers -1 here.
int GetResourceUsage();
// Free system resources of an old resource heap; this platform has none and answers -1.
int GetFreeResources();
// Share of physical memory in use, from the Ui service.
int GetMemoryLoad();

// The callers' two rules on one reading of the probe.
bool ResourcesAllowOpening(); // GetResourceUsage() <= ResourceLimit
bool ResourcesAllowLoading(); // GetResourceUsage() < ResourceLimit
