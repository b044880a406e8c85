/*
 * Measures a font's line height by selecting it into a temporary screen device context and reading
 * its text metrics.
 */
#include "platform/gui/ControlLook.h"

#include "platform/gui/Gdi.h"

bool NewStyleControls = true;

int FontHeightOf(HGDIOBJ Font) {
    HDC dc = CreateScreenDC();
    HGDIOBJ old = SelectObject(dc, Font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight;
}
