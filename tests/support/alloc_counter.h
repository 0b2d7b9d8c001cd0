#pragma once

// Heap allocations made by the program so far (global operator new calls).
long long AllocationCount();
