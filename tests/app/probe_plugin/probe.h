#pragma once

// Called by a probe plugin when Qt creates it. Appends to the file that
// RIGSET_PROBE_FILE names one line per thread of the process with its
// capability sets, as /proc shows them:
//   <plugin> <moment> <thread id> CapInh CapPrm CapEff CapBnd CapAmb (hex)
// once now (moment "load") and once at the first event the application
// delivers ("event", followed by "<plugin> platform <name>"); then ends the
// application's event loop, so that the program ends by itself.
// In the ThreadSanitizer build it first hands a buffer between two threads
// inside Qt's own code, which the program must not report as a race.
void ProbeLoaded(const char* plugin);
