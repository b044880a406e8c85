#pragma once
// Which desktop look the controls size themselves for, and the text height
// they size themselves by. The program always takes the newer look; the older
// sizes stay reachable for the controls that describe both.
#include "platform/gui/GdiTypes.h"

// The newer look: an edit's height comes from its font and its borders alone.
extern bool NewStyleControls;

// The height of a line of text in Font (a font's handle or a stock font).
int FontHeightOf(HGDIOBJ Font);
