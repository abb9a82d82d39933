#pragma once
// The growth of the heap over a stretch of a benchmark: every block that malloc and its kin hand out
// (the C++ allocations, SQLite's, cairo's and pango's alike) counts with its usable size from its
// allocation to its free, while the meter runs; it costs nothing measurable while it does not. A
// benchmark that links heap_meter.cpp gets these figures; in a build with AddressSanitizer, which has
// its own allocator, HeapMeterActive() is false and the figures are 0.

namespace bench {

bool HeapMeterActive();
// Starts counting at 0: blocks given out add their size, blocks freed (also those given out before
// the start) take theirs off.
void StartHeapMeter();
void StopHeapMeter();
// The most the count reached since the start, in bytes: the heap's peak above what it held then.
double HeapGrowthPeak();

} // namespace bench
