#pragma once
// Which desktop look the controls size themselves for. The program always
// takes the newer one; the older sizes stay reachable for the controls that
// describe both.

// The newer look: an edit's height comes from its font and its borders alone.
extern bool NewStyleControls;
