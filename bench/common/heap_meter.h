#pragma once
// The heap in use by the whole process: every block that malloc and its kin hand out (the C++
// allocations, SQLite's, cairo's and pango's alike) counts with its usable size from its allocation
// to its free. A benchmark that links heap_meter.cpp gets these figures; in a build with
// AddressSanitizer, which has its own allocator, HeapMeterActive() is false and the figures are 0.

namespace bench {

bool HeapMeterActive();
double HeapInUse();       // bytes
double HeapPeak();        // the most in use since the last ResetHeapPeak, bytes
void ResetHeapPeak();     // starts a new peak at what is in use now

} // namespace bench
