#pragma once

// Tunes the C library's heap for the exporter: one arena that is never trimmed, large blocks kept
// in the heap instead of fresh mappings, and the heap backed by transparent huge pages. An export
// builds and frees big per-frame tables (face nets, beam trees, rasters); without this, much of
// its time goes into page faults on memory that was just released to the system and taken back.
namespace hostapp {

// The C library reads these settings only when a process starts, so the host restarts itself
// once with them in its environment. Returns (without restarting) when the environment already
// names heap settings, the user's own or ours from the restart, or when the restart fails.
void RestartWithTunedHeap(char** argv);

}  // namespace hostapp
