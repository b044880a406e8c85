// Scrolling (TopLine, LeftChar, the scroll bars with their 16-bit scaling,
// the scroll messages, the hint and the wheel) and the mouse (caret placement,
// selection by click, Shift, Alt and drag, drag scrolling on the timer, word
// selection by double click, gutter clicks and the cursor).
#include <algorithm>
#include <climits>
#include <cmath>

#include "editor/TeEdit.h"
#include "editor/TeEditGuards.h"
#include "editor/TeEditWordWrap.h"
#include "platform/gui/Forms.h"

namespace {
// Created on first use and then shared by every editor instance in the process.
THintWindow* gScrollHint = nullptr;

// Creates the hint window, owned by Application, on the first call and returns that same window on
// every later call.
THintWindow* ScrollHintWindow() {
    if (!gScrollHint) gScrollHint = new THintWindow(Application);
    return gScrollHint;
}
}  // namespace

// Width in characters of the widest line. It serves as the horizontal range when scrolling past
// end of line is off.
int TCustomTeEdit::LongestLineLength() { return lines_->GetLengthOfLongestLine(); }

// ---------------------------------------------------------------------------
// TopLine and LeftChar

void TCustomTeEdit::SetTopLine(int Value) {
    // Highest allowed top row. With eoScrollPastEof the last row may sit at the top; otherwise it
    // must stay on the bottom row of the window. For 100 rows and 20 lines in the window that
    // gives 81. The std::max keeps the limit at 1 for a document shorter than the window.
    int maxTop = options_.Contains(eoScrollPastEof) ? DisplayLineCount() : DisplayLineCount() - linesInWindow_ + 1;
    Value = MinMax(Value, 1, std::max(maxTop, 1));
    if (Value == topLine_) return;
    // A positive delta means the view moved toward row 1, so the pixels shift down by delta rows.
    int delta = topLine_ - Value;
    topLine_ = Value;
    if (HandleAllocated()) {
        // A move smaller than the window blits the pixels it can reuse and lets Windows repaint
        // only the uncovered strip. A jump of a full window or more has nothing to reuse, so the
        // whole control is invalidated.
        if (std::abs(delta) < linesInWindow_) {
            TRect rc = ClientRect();
            ScrollWindow(Handle(), 0, textHeight_ * delta, &rc, &rc);
        } else {
            Invalidate();
        }
    }
    UpdateScrollBars();
    StatusChanged(scTopLine);
}

void TCustomTeEdit::SetLeftChar(int Value) {
    // With word wrap on, the horizontal position is pinned to column 1.
    if (wordWrap_) Value = 1;
    int maxVal;
    // There are three limits. Auto-sized width is practically unbounded, and the width grows below
    // to follow. Scroll past EOL uses the fixed past-EOL width. Otherwise the limit lets the end
    // of the longest line reach the right edge: with 120 characters and 80 visible, the maximum is
    // 41.
    if (options_.Contains(eoScrollPastEol) && options_.Contains(eoAutoSizeMaxScrollWidth))
        maxVal = INT_MAX - charsInWindow_;
    else if (options_.Contains(eoScrollPastEol))
        maxVal = PastEolScrollWidth() - charsInWindow_ + 1;
    else
        maxVal = std::max(LongestLineLength() - charsInWindow_ + 1, 1);
    Value = MinMax(Value, 1, std::max(maxVal, 1));
    if (Value == leftChar_) return;
    int delta = leftChar_ - Value;
    leftChar_ = Value;
    // This is the pixel x of column 1. Text starts 2 pixels right of the gutter, and each scrolled
    // column moves it left by one char width. With gutter 30, char width 8 and leftChar 5, that
    // gives 32 - 32 = 0.
    textOffset_ = gutterWidth_ + 2 - (leftChar_ - 1) * charWidth_;
    if (HandleAllocated()) {
        TRect rc = ClientRect();
        // Only the text area is scrolled, so the gutter stays in place.
        rc.Left = gutterWidth_ + 2;
        if (std::abs(delta) < charsInWindow_) ScrollWindow(Handle(), delta * charWidth_, 0, &rc, &rc);
        else InvalidateLines(-1, -1);
    }
    // With auto-sized width the scroll width grows to keep the new view inside the range;
    // otherwise only the bars are refreshed.
    if (options_.Contains(eoScrollPastEol) && options_.Contains(eoAutoSizeMaxScrollWidth) &&
        leftChar_ + charsInWindow_ > maxScrollWidth_)
        SetMaxScrollWidth(leftChar_ + charsInWindow_);
    else
        UpdateScrollBars();
    StatusChanged(scLeftChar);
}

void TCustomTeEdit::EnsureCursorPosVisible() { EnsureCursorPosVisibleEx(false); }

void TCustomTeEdit::EnsureCursorPosVisibleEx(bool ForceToMiddle) {
    TTePaintLock lock(this);
    int x = DisplayX();
    // The view scrolls just far enough that the caret column becomes the first or the last visible
    // column. With leftChar 1, 80 visible and the caret at column 95, leftChar becomes 16. The
    // final branch re-clamps the current value.
    if (x < leftChar_) SetLeftChar(x);
    else if (x >= leftChar_ + charsInWindow_ && charsInWindow_ > 0) SetLeftChar(x - charsInWindow_ + 1);
    else SetLeftChar(leftChar_);
    int y = DisplayY();
    // Vertically it works the same way, putting the caret row on the top or the bottom visible
    // row.
    if (!ForceToMiddle) {
        if (y < topLine_) SetTopLine(y);
        else if (y > topLine_ + std::max(linesInWindow_, 1) - 1) SetTopLine(y - (linesInWindow_ - 1));
        else SetTopLine(topLine_);
    } else if (y < topLine_ - 1 || y > topLine_ + linesInWindow_ - 2) {
        if (y < topLine_) SetTopLine(y - linesInWindow_ / 2);
        else SetTopLine(y - (linesInWindow_ - 1) + linesInWindow_ / 2);
    }
}

// ---------------------------------------------------------------------------
// Scroll bars

void TCustomTeEdit::UpdateScrollBars() {
    // Without a window, or while painting is locked, the bars are only flagged as stale so they
    // can be refreshed later.
    if (!HandleAllocated() || paintLock_ != 0) {
        scrollBarsChanged_ = true;
        return;
    }
    scrollBarsChanged_ = false;
    // Showing or hiding a bar resizes the client area, whose WM_SIZE asks for
    // another update. That one only takes note; the bars are set again here
    // from the new measures. Where a shown bar makes the text fit and a hidden
    // one makes it overflow, they would flip for ever: after two rounds the
    // bars stay shown.
    if (updatingScrollBars_) {
        scrollBarsResized_ = true;
        return;
    }
    TValueRestorer<bool> updating(updatingScrollBars_, true);
    // Rounds 0 and 1 may hide bars, while rounds 2 and 3 only show them. The loop stops at the
    // first round that causes no resize.
    for (int round = 0; round < 4; ++round) {
        scrollBarsResized_ = false;
        ApplyScrollBars(round < 2);
        if (!scrollBarsResized_) break;
    }
    scrollBarsChanged_ = false;
}

// Pushes the range, page and position of each enabled axis to the native bars. MayHide false keeps
// shown a bar that would otherwise be hidden because its content fits.
void TCustomTeEdit::ApplyScrollBars(bool MayHide) {
    HWND h = Handle();
    if (scrollBars_ == ssNone) {
        ShowScrollBar(h, SB_BOTH, false);
        return;
    }
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    // Without eoHideShowScrollbars, a bar with nothing to scroll stays visible but disabled.
    if (!options_.Contains(eoHideShowScrollbars)) si.fMask |= SIF_DISABLENOSCROLL;
    auto setBar = [&](int bar, int range, int page, int pos) {
        // Scroll messages carry the thumb in 16 bits, so ranges above 32767 are mapped onto
        // 0..32767 with rounding. For range 100000, page 50 and position 40000, the page becomes
        // 16 and the position 13107.
        bool scaled = range > 32767;
        if (scaled) {
            si.nMin = 0;
            si.nMax = 32767;
            si.nPage = static_cast<UINT>(MulDiv(32767, page, range));
            si.nPos = MulDiv(32767, pos, range);
        } else {
            // Unscaled ranges are 1-based, matching TopLine and LeftChar.
            si.nMin = 1;
            si.nMax = std::max(range, 1);
            si.nPage = static_cast<UINT>(std::max(page, 0));
            si.nPos = pos;
        }
        // A bar is hidden only when hiding is allowed this round, the option is set, the range is
        // unscaled and the range fits within one page.
        bool show = !(MayHide && options_.Contains(eoHideShowScrollbars) && !scaled && range <= page);
        ShowScrollBar(h, bar, show);
        SetScrollInfo(h, bar, &si, true);
        UINT flags;
        // Both arrows are enabled when scrolling is possible, unless eoDisableScrollArrows is set.
        // Otherwise each arrow is disabled at its own end: left/up at position 1, right/down once
        // the page reaches the end of the range.
        if (!options_.Contains(eoDisableScrollArrows) && range > page) flags = ESB_ENABLE_BOTH;
        else if (pos <= 1 && range <= pos + page - 1) flags = ESB_DISABLE_BOTH;
        else flags = (pos <= 1 ? ESB_DISABLE_LTUP : 0u) | (range <= pos + page - 1 ? ESB_DISABLE_RTDN : 0u);
        EnableScrollBar(h, bar == SB_HORZ ? SB_HORZ : SB_VERT, flags);
    };
    if ((scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && !wordWrap_) {
        // This uses the same range as SetLeftChar's limit. Under word wrap no horizontal bar is
        // shown.
        int range = options_.Contains(eoScrollPastEol) ? PastEolScrollWidth() : std::max(LongestLineLength(), 1);
        setBar(SB_HORZ, range, charsInWindow_, leftChar_);
    } else {
        ShowScrollBar(h, SB_HORZ, false);
    }
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
        int range = DisplayLineCount();
        // The last row may reach the top, so the range grows by the window height minus one. With
        // 100 rows and 20 visible, the range is 119, and top 100 plus 20 visible minus 1 also
        // gives 119.
        if (options_.Contains(eoScrollPastEof)) range += linesInWindow_ - 1;
        setBar(SB_VERT, std::max(range, 1), linesInWindow_, topLine_);
    } else {
        ShowScrollBar(h, SB_VERT, false);
    }
}

// The hint shows the top line, or the first and last visible lines, converted from display rows
// through RowToLine.
void TCustomTeEdit::ShowScrollHint(bool Show) {
    THintWindow* hint = ScrollHintWindow();
    if (!Show) {
        if (hint->HandleAllocated()) ShowWindow(hint->Handle(), SW_HIDE);
        return;
    }
    hint->SetColor(scrollHintColor_);
    AnsiString text;
    if (scrollHintFormat_ == shfTopToBottom)
        text = Format("%d - %d", {RowToLine(topLine_),
                                  RowToLine(topLine_ + std::min(linesInWindow_, DisplayLineCount() - topLine_))});
    else
        text = Format("Top Line: %d", {RowToLine(topLine_)});
    TRect r = hint->CalcHintRect(200, text, nullptr);
    int w = r.Width(), hh = r.Height();
    // By default the hint sits at the top right of the client area, 4 pixels in from the edge and
    // 10 pixels down.
    TPoint p(ClientWidth() - w - 4, 10);
    // The hint y follows the thumb: trackpos/nMax scaled over the track between the two arrows,
    // plus half the hint height. With client height 400, arrow 17, trackpos 50 and nMax 100, y is
    // 17 + 183 + hh/2.
    if (options_.Contains(eoScrollHintFollows)) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(Handle(), SB_VERT, &si);
        int arrow = GetSystemMetrics(SM_CYVSCROLL);
        p.Y = arrow + (si.nMax > 0 ? static_cast<int>(
                                         std::lround(double(ClientHeight() - 2 * arrow) * si.nTrackPos / si.nMax))
                                   : 0) +
              hh / 2;
    }
    p = ClientToScreen(p);
    hint->ActivateHint(TRect(p.X, p.Y, p.X + w, p.Y + hh), text);
}

void TCustomTeEdit::WMHScroll(TMessage& Message) {
    int code = LOWORD(Message.WParam);
    // The sign-extended value is cast back to uint16_t below, so thumb positions up to 65535 come
    // through whole.
    int pos = static_cast<int16_t>(HIWORD(Message.WParam));
    int range = options_.Contains(eoScrollPastEol) ? PastEolScrollWidth() : std::max(LongestLineLength(), 1);
    switch (code) {
        case SB_LINELEFT: SetLeftChar(leftChar_ - 1); break;
        case SB_LINERIGHT: SetLeftChar(leftChar_ + 1); break;
        // A page is the visible width, or one column less with eoScrollByOneLess so that one
        // column of context stays on screen.
        case SB_PAGELEFT: SetLeftChar(leftChar_ - (charsInWindow_ - (options_.Contains(eoScrollByOneLess) ? 1 : 0))); break;
        case SB_PAGERIGHT: SetLeftChar(leftChar_ + (charsInWindow_ - (options_.Contains(eoScrollByOneLess) ? 1 : 0))); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            isScrolling_ = true;
            // This reverses the scaling in ApplyScrollBars. With range 100000, position 13107 maps
            // back to column 40000.
            SetLeftChar(range > 32767 ? MulDiv(range, static_cast<uint16_t>(pos), 32767) : static_cast<uint16_t>(pos));
            break;
        case SB_LEFT: SetLeftChar(1); break;
        case SB_RIGHT:
            SetLeftChar(options_.Contains(eoScrollPastEol) ? PastEolScrollWidth() - charsInWindow_ + 1 : LongestLineLength());
            break;
        // isScrolling_ stays true from thumb tracking until the scroll ends.
        case SB_ENDSCROLL: isScrolling_ = false; break;
        default: break;
    }
    Message.Result = 0;
    if (OnScroll) OnScroll(this, sbHorizontal);
}

void TCustomTeEdit::WMVScroll(TMessage& Message) {
    int code = LOWORD(Message.WParam);
    int pos = static_cast<uint16_t>(HIWORD(Message.WParam));
    // A page step is the window height, less one row with eoScrollByOneLess.
    int step = linesInWindow_ - (options_.Contains(eoScrollByOneLess) ? 1 : 0);
    switch (code) {
        case SB_LINEUP: SetTopLine(topLine_ - 1); break;
        case SB_LINEDOWN: SetTopLine(topLine_ + 1); break;
        case SB_PAGEUP: SetTopLine(topLine_ - step); break;
        case SB_PAGEDOWN: SetTopLine(topLine_ + step); break;
        case SB_TOP: SetTopLine(1); break;
        case SB_BOTTOM: SetTopLine(DisplayLineCount()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            isScrolling_ = true;
            // In large documents the thumb position on the 0..32767 scale is mapped back to a row.
            if (DisplayLineCount() > 32767) SetTopLine(MulDiv(DisplayLineCount() + linesInWindow_ - 1, pos, 32767));
            else SetTopLine(pos);
            if (options_.Contains(eoShowScrollHint)) ShowScrollHint(true);
            break;
        case SB_ENDSCROLL:
            isScrolling_ = false;
            if (options_.Contains(eoShowScrollHint)) ShowScrollHint(false);
            break;
        default: break;
    }
    // Update repaints the invalidated areas immediately, so the text keeps up while the thumb is
    // dragged.
    Update();
    Message.Result = 0;
    if (OnScroll) OnScroll(this, sbVertical);
}

// Ctrl scrolls by a page, or half a page with eoHalfPageScroll. Otherwise the system wheel setting
// is used, capped at one page, and -1 also means a page.
void TCustomTeEdit::DoMouseWheelScroll(int Delta, TShiftState Shift) {
    int lines;
    if (Shift & ssCtrl) {
        lines = linesInWindow_;
        if (options_.Contains(eoHalfPageScroll)) lines /= 2;
    } else {
        lines = Mouse->WheelScrollLines();
        if (lines == -1 || lines > linesInWindow_) lines = linesInWindow_;
    }
    // Deltas are summed so wheels that send fractions of a 120-unit notch still scroll once a
    // whole notch adds up; the remainder keeps its sign. Deltas of 50, 50 and 50 give 0, 0 and
    // then 1 notch, with 30 left over.
    mouseWheelAccumulator_ += Delta;
    int notches = mouseWheelAccumulator_ / 120;
    mouseWheelAccumulator_ %= 120;
    // A positive delta moves the view toward row 1.
    if (notches != 0) SetTopLine(topLine_ - notches * lines);
    Update();
    if (OnScroll) OnScroll(this, sbVertical);
}

void TCustomTeEdit::WMMouseWheel(TMessage& Message) {
    TCustomControl::WMMouseWheel(Message);
    // At design time the base handling still runs, but the text does not scroll.
    if (ComponentState() & csDesigning) return;
    int delta = static_cast<int16_t>(HIWORD(Message.WParam));
    DoMouseWheelScroll(delta, KeysToShiftState(LOWORD(Message.WParam)));
    Message.Result = 1;
}

// ---------------------------------------------------------------------------
// Mouse

void TCustomTeEdit::ComputeCaret(int X, int Y) {
    // Maps the pixel to the nearest cell and clamps the row into the document, so a click below
    // the last line lands on it. The caret is then moved inside a paint lock.
    TDisplayCoord vc = PixelsToNearestRowColumn(X, Y);
    vc.Row = MinMax(vc.Row, 1, std::max(DisplayLineCount(), 1));
    IncPaintLock();
    InternalSetCaretXY(DisplayToBufferPos(vc));
    DecPaintLock();
}

void TCustomTeEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Left clicks put this selection back after ComputeCaret. That way the choice between a drag,
    // a Shift-extend and a new selection starts from the selection as it was before the click.
    TBufferCoord oldBegin = blockBegin_, oldEnd = blockEnd_;
    bool wasSelected = false;
    // The press point is kept only when there is a selection. MouseMove measures the drag
    // threshold from it.
    if (Button == mbLeft && SelAvail()) {
        mouseDownX_ = X;
        mouseDownY_ = Y;
        wasSelected = true;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // The second press of a double click is left to DblClick, which selects the word.
    if (Button == mbLeft && (Shift & ssDouble)) return;
    kbdHandler_->ExecuteMouseDown(this, Button, Shift, X, Y);
    // A right click moves the caret only with eoRightMouseMovesCursor, and only outside the
    // selection, so a menu opened over the selection keeps it. A right click elsewhere collapses
    // the selection first.
    if (Button == mbRight) {
        if (options_.Contains(eoRightMouseMovesCursor)) {
            TBufferCoord at = DisplayToBufferPos(PixelsToRowColumn(X, Y));
            if (SelAvail() && IsPointInSelection(at)) return;
            InvalidateSelection();
            blockEnd_ = blockBegin_;
            ComputeCaret(X, Y);
        } else {
            return;
        }
    }
    if (Button == mbLeft) {
        ComputeCaret(X, Y);
        blockBegin_ = oldBegin;
        blockEnd_ = oldEnd;
        SetMouseCapture(true);
        waitForDragging_ = false;
        // A drag is armed only when a normal-mode selection already existed and the press lands
        // inside it, past the gutter margin. The selection then stays untouched until MouseMove
        // passes the threshold or MouseUp treats the press as a click.
        bool prepare = wasSelected && options_.Contains(eoDragDropEditing) && X >= gutterWidth_ + 2 &&
                       selectionMode_ == smNormal &&
                       IsPointInSelection(DisplayToBufferPos(PixelsToRowColumn(X, Y)));
        if (prepare) {
            waitForDragging_ = true;
        } else if (!dblClicked_) {
            if (Shift & ssShift) {
                SetBlockEnd(CaretXY());
            } else {
                // With eoAltSetsColumnMode, Alt chooses column mode and a plain click returns to
                // normal mode, except while line mode is active.
                if (options_.Contains(eoAltSetsColumnMode) && activeSelectionMode_ != smLine)
                    SetSelectionMode((Shift & ssAlt) ? smColumn : smNormal);
                SetBlockBegin(CaretXY());
            }
        }
    }
    // A gutter press is remembered for MouseUp. Right clicks are reported at once because MouseUp
    // may return early for a popup menu.
    if (X < gutterWidth_) {
        possibleGutterClick_ = true;
        if (Button == mbRight) DoOnGutterClick(Button, X, Y);
    }
    if (CanFocus() && !Focused()) SetFocus();
}

// Sets the edge-scroll speed while capturing or dragging: one step just outside the text box, plus
// one more per full cell beyond it. With char width 8, box right edge 500 and X 517, that is 17/8
// + 1 = 3 columns per tick; one pixel left of the box gives -1.
void TCustomTeEdit::ComputeScroll(int X, int Y) {
    if (!MouseCapture() && !Dragging()) {
        scrollTimer_->SetEnabled(false);
        return;
    }
    TRect box(gutterWidth_, 0, gutterWidth_ + charsInWindow_ * charWidth_, linesInWindow_ * textHeight_);
    // Without a border the box shrinks 2 pixels on each side, so scrolling starts just inside the
    // edge.
    if (borderStyle_ == bsNone) box = TRect(box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2);
    // These keep the divisions below safe when the char width or line height is zero.
    int cw = std::max(charWidth_, 1), lh = std::max(textHeight_, 1);
    if (X < box.Left) scrollDeltaX_ = (X - box.Left) / cw - 1;
    else if (X >= box.Right) scrollDeltaX_ = (X - box.Right) / cw + 1;
    else scrollDeltaX_ = 0;
    if (Y < box.Top) scrollDeltaY_ = (Y - box.Top) / lh - 1;
    else if (Y >= box.Bottom) scrollDeltaY_ = (Y - box.Bottom) / lh + 1;
    else scrollDeltaY_ = 0;
    // The timer runs only while a delta is non-zero. Each tick calls back here, so it stops once
    // the pointer returns inside the box.
    scrollTimer_->SetEnabled(scrollDeltaX_ != 0 || scrollDeltaY_ != 0);
}

void TCustomTeEdit::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    // While a drag is armed, moves under the system drag threshold do nothing. Past the threshold
    // the drag starts, and no selection is made.
    if (MouseCapture() && waitForDragging_) {
        if (std::abs(mouseDownX_ - X) >= GetSystemMetrics(SM_CXDRAG) ||
            std::abs(mouseDownY_ - Y) >= GetSystemMetrics(SM_CYDRAG)) {
            waitForDragging_ = false;
            BeginDrag(false);
        }
        return;
    }
    // The caret follows the pointer and becomes the block end. On an axis the timer is scrolling,
    // the caret keeps its current coordinate so that only the timer moves it there.
    if ((Shift & ssLeft) && MouseCapture()) {
        ComputeScroll(X, Y);
        TDisplayCoord p = PixelsToNearestRowColumn(X, Y);
        p.Row = MinMax(p.Row, 1, std::max(DisplayLineCount(), 1));
        if (scrollDeltaX_ != 0) p.Column = DisplayX();
        if (scrollDeltaY_ != 0) p.Row = DisplayY();
        InternalSetCaretXY(DisplayToBufferPos(p));
        SetBlockEnd(CaretXY());
        // Leaving the pressed line after a gutter press marks a gutter drag.
        if (possibleGutterClick_ && blockBegin_.Line != caretY_) gutterDragging_ = true;
    }
}

// Each tick scrolls by the deltas from ComputeScroll and puts the caret on the edge the view moved
// toward. Horizontally that is leftChar, plus the window width when scrolling right; vertically it
// is the top or the bottom visible row.
void TCustomTeEdit::ScrollTimerHandler(TObject*) {
    TPoint p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    TDisplayCoord c = PixelsToRowColumn(p.X, p.Y);
    c.Row = MinMax(c.Row, 1, std::max(DisplayLineCount(), 1));
    if (scrollDeltaX_ != 0) {
        SetLeftChar(leftChar_ + scrollDeltaX_);
        c.Column = leftChar_;
        if (scrollDeltaX_ > 0) c.Column += charsInWindow_;
    }
    if (scrollDeltaY_ != 0) {
        // Holding Shift scrolls a whole window per step.
        if (GetKeyState(VK_SHIFT) & 0x8000) SetTopLine(topLine_ + scrollDeltaY_ * linesInWindow_);
        else SetTopLine(topLine_ + scrollDeltaY_);
        c.Row = topLine_;
        if (scrollDeltaY_ > 0) c.Row += linesInWindow_ - 1;
        c.Row = MinMax(c.Row, 1, std::max(DisplayLineCount(), 1));
    }
    TBufferCoord target = DisplayToBufferPos(c);
    // The caret and block end change only when the target cell differs, and both are set inside
    // one paint lock.
    if (!(target == CaretXY())) {
        IncPaintLock();
        InternalSetCaretXY(target);
        if (MouseCapture()) SetBlockEnd(CaretXY());
        DecPaintLock();
    }
    // Deltas are recomputed from the live pointer, so the speed follows it and the timer stops
    // once the pointer is back inside.
    ComputeScroll(p.X, p.Y);
}

void TCustomTeEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    kbdHandler_->ExecuteMouseUp(this, Button, Shift, X, Y);
    scrollTimer_->SetEnabled(false);
    // A right click with no modifier or other button held, on a control with a popup menu, returns
    // here. Capture and the per-click flags are left as they are.
    if (Button == mbRight && (Shift & (ssShift | ssAlt | ssCtrl | ssLeft | ssMiddle)) == 0 && PopupMenu()) return;
    SetMouseCapture(false);
    // A left or middle release inside the gutter after a gutter press fires the gutter event;
    // right clicks were already reported on press.
    if (possibleGutterClick_ && X < gutterWidth_ && Button != mbRight) {
        DoOnGutterClick(Button, X, Y);
    } else if (waitForDragging_ && !dblClicked_) {
        ComputeCaret(X, Y);
        if (!(Shift & ssShift)) SetBlockBegin(CaretXY());
        SetBlockEnd(CaretXY());
        waitForDragging_ = false;
    }
    // The per-click flags are reset so the next press starts fresh.
    dblClicked_ = false;
    possibleGutterClick_ = false;
    gutterDragging_ = false;
}

void TCustomTeEdit::DblClick() {
    TPoint p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    // This runs only in the text area. It selects the word at the caret placed by the first press,
    // sets dblClicked_ so that MouseUp keeps the selection, and drops capture so that no drag
    // selection follows.
    if (p.X >= gutterWidth_ + 2) {
        if (!options_.Contains(eoNoSelection)) SetWordBlock(CaretXY());
        TCustomControl::DblClick();
        dblClicked_ = true;
        SetMouseCapture(false);
    } else {
        TCustomControl::DblClick();
    }
}

// Mark icons for the line sit left to right from x 0, each Xoffset pixels wide, and the first
// whose right edge passes X is chosen; the list ends at the first null. With Xoffset 12 and X 20,
// the second mark is chosen.
void TCustomTeEdit::DoOnGutterClick(TMouseButton Button, int X, int Y) {
    if (!OnGutterClick) return;
    int line = RowToLine(PixelsToRowColumn(X, Y).Row);
    // Rows past the last line report nothing.
    if (line > lines_->Count()) return;
    TTeEditMark* marks[TTeEditMarkList::kMaxMarksPerLine];
    marks_->GetMarksForLine(line, marks);
    TTeEditMark* clicked = nullptr;
    int offset = 0;
    for (TTeEditMark* m : marks) {
        if (!m) break;
        offset += bookMarkOpt_->Xoffset();
        if (offset > X) {
            clicked = m;
            break;
        }
    }
    OnGutterClick(this, Button, X, Y, line, clicked);
}

// This applies only to the client area of this window outside design mode; other cases go to the
// default handler.
void TCustomTeEdit::WMSetCursor(TMessage& Message) {
    if (LOWORD(Message.LParam) == HTCLIENT && !(ComponentState() & csDesigning) && HandleAllocated() &&
        reinterpret_cast<HWND>(Message.WParam) == Handle()) {
        UpdateMouseCursor();
        Message.Result = 1;
        return;
    }
    TCustomControl::WMSetCursor(Message);
}

// The gutter uses its own cursor. Over text, a selection that could be dragged shows an arrow, and
// anywhere else the control cursor shows. OnMouseCursor and then the keyboard handler may change
// the choice.
void TCustomTeEdit::UpdateMouseCursor() {
    TPoint p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    TCursor cursor;
    if (p.X < gutterWidth_) {
        cursor = gutter_->Cursor();
    } else {
        TBufferCoord at = DisplayToBufferPos(PixelsToRowColumn(p.X, p.Y));
        cursor = (options_.Contains(eoDragDropEditing) && !MouseCapture() && IsPointInSelection(at)) ? crArrow
                                                                                                     : Cursor();
        if (OnMouseCursor) OnMouseCursor(this, at, cursor);
        kbdHandler_->ExecuteMouseCursor(this, at, cursor);
    }
    ::SetCursor(Screen->Cursors(cursor));
}

// Only another editor of this type may drop here, and only onto a writable one; Ctrl shows
// crMultiDrag. For another source the caret just follows the pointer. For this editor, leaving the
// window puts the caret back at the press point, and inside the window the caret is kept within
// the visible cells while ComputeScroll drives edge scrolling.
void TCustomTeEdit::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    TCustomControl::DragOver(Source, X, Y, State, Accept);
    auto* src = dynamic_cast<TCustomTeEdit*>(Source);
    if (!src || ReadOnly()) {
        Accept = false;
        return;
    }
    Accept = true;
    SetDragCursor((GetKeyState(VK_CONTROL) & 0x8000) ? crMultiDrag : crDrag);
    if (src != this) {
        ComputeCaret(X, Y);
        return;
    }
    if (State == dsDragLeave) {
        ComputeCaret(mouseDownX_, mouseDownY_);
        return;
    }
    TDisplayCoord c = PixelsToNearestRowColumn(X, Y);
    c.Column = MinMax(c.Column, leftChar_, leftChar_ + charsInWindow_ - 1);
    c.Row = MinMax(c.Row, topLine_, topLine_ + linesInWindow_ - 1);
    InternalSetCaretXY(DisplayToBufferPos(c));
    ComputeScroll(X, Y);
}

// Edge scrolling stops once a drag ends.
void TCustomTeEdit::DoEndDrag(TObject* Target, int X, int Y) {
    TCustomControl::DoEndDrag(Target, X, Y);
    scrollTimer_->SetEnabled(false);
}
