// The page's allocator: the standard one, noting each allocation that failed, so the page can
// say that memory ran out (the editor itself only refuses the figure, as in the window).
//
// A reserve is held back for the containers that queue the user's input: when the browser
// gives no more memory, a key or a click can still be queued (so Del can make room), while
// the editor's own nothrow allocations (a new figure) are refused at once.
#pragma once

namespace figedit {

// Whether an allocation failed since the last call. Sets the reserve aside again when it
// was spent and memory allows.
bool TakeAllocationFailure();

}  // namespace figedit
