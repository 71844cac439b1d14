// Ctrl-C (SIGINT), SIGTERM and SIGHUP during an import, a reindex or a pack: the first one is
// noted, so that the work stops at the next record and the book is closed as cleanly as what
// is stored allows, instead of ending the program with the book "not closed properly". A
// second signal of the same kind ends the program at once, as usual.
#pragma once

namespace zantp::tool {

// Installs the handlers (once per signal: the next one of the kind has its usual effect).
void CatchInterrupts();
// The signal caught since CatchInterrupts, or 0.
int InterruptSignal();

}  // namespace zantp::tool
