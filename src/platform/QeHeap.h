#pragma once
// How the program's heap hands memory back. A window that is opened again and again (a ledger,
// a long list) takes large blocks for its grid and rows each time: kept in the heap when the
// window closes, they are the same pages the next window writes into, rather than new pages the
// system must map in one by one. The heap still gives back what stays free beyond a bound.

namespace QeHeap {

// Blocks up to this size come from the heap rather than from a mapping of their own.
constexpr long MappedFrom = 32L * 1024 * 1024;
// Free memory at the top of the heap beyond this goes back to the system.
constexpr long KeptFree = 128L * 1024 * 1024;

// Sets both; called once as the process starts, before windows are made.
void Install();

} // namespace QeHeap
