/*
 * A two-column key/value grid that shows each "name=value" line of an owned string list as one
 * row, with an optional title row taken from a second list. Edits through Cells, SetCells,
 * SetValues, InsertRow and DeleteRow rewrite those lines. The list's change events then clamp the
 * current row, refresh the scroll bar and repaint. Grid row numbers include the title row, so a
 * data index is the row minus FixedRows(). Mouse, key, wheel and scroll input reach row_ and
 * topRow_ only through MoveCurrent and SetTopRow, which range-check or clamp.
 */
#include "platform/gui/ValEdit.h"

#include <algorithm>

#include "platform/gui/ControlProps_p.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Widgets_p.h"
#include "platform/rtti/Streaming.h"

namespace {
// Tests a single option by masking the set with that option's bit.
bool Has(TDisplayOptions set, TDisplayOption o) { return (set & DisplayOptionBit(o)) != 0; }
}  // namespace

// The control owns both lists, and the destructor frees them. Their events are routed to the
// handlers below, so any edit, including one made directly on Strings, keeps row_ and the scroll
// bar in step.
TValueListEditor::TValueListEditor(TComponent* AOwner) : TCustomControl(AOwner) {
    controlStyle_ = csCaptureMouse | csOpaque | csDoubleClicks | csClickEvents;
    repaintOnFocusChange_ = true;
    strings_ = new TStringList();
    strings_->OnChanging = MakeEvent(this, &TValueListEditor::StringsChanging);
    strings_->OnChange = MakeEvent(this, &TValueListEditor::StringsChanged);
    titleCaptions_ = new TStringList();
    titleCaptions_->Add("Key");
    titleCaptions_->Add("Value");
    titleCaptions_->OnChange = MakeEvent(this, &TValueListEditor::TitlesChanged);
    SetBounds(0, 0, 306, 300);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

TValueListEditor::~TValueListEditor() {
    delete titleCaptions_;
    delete strings_;
}

void TValueListEditor::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

int TValueListEditor::FixedRows() const { return Has(displayOptions_, doColumnTitles) ? 1 : 0; }

// Always reports at least one data row, even with no strings: with titles on and no strings it
// returns 2, and row 1 shows empty cells. With 5 strings and titles it returns 6.
int TValueListEditor::RowCount() const { return std::max(strings_->Count() + FixedRows(), FixedRows() + 1); }

// Turning titles on or off shifts every row number by one, so row_ and topRow_ move by the same
// amount to stay on the same line. For example, turning titles off moves row_ from 3 to 2.
void TValueListEditor::SetDisplayOptions(TDisplayOptions Value) {
    int oldFixed = FixedRows();
    displayOptions_ = Value;
    int shift = FixedRows() - oldFixed;
    row_ = std::max(FixedRows(), row_ + shift);
    topRow_ = std::max(FixedRows(), topRow_ + shift);
    UpdateScrollBar();
    Invalidate();
}

// Column 0 is the key and column 1 the value. Rows above the data return title captions. A bad
// column or a row past the data returns an empty string rather than failing.
AnsiString TValueListEditor::Cells(int ACol, int ARow) const {
    if (ACol < 0 || ACol > 1) return AnsiString();
    if (ARow < FixedRows()) return titleCaptions_->Count() > ACol ? titleCaptions_->Strings(ACol) : AnsiString();
    int i = ARow - FixedRows();
    if (i >= strings_->Count()) return AnsiString();
    return ACol == 0 ? strings_->Names(i) : strings_->ValueFromIndex(i);
}

void TValueListEditor::SetCells(int ACol, int ARow, const AnsiString& Value) {
    if (ACol < 0 || ACol > 1) return;
    // The caption list is padded with empty strings until the column exists, so setting caption 1
    // on an empty list works.
    if (ARow < FixedRows()) {
        while (titleCaptions_->Count() <= ACol) titleCaptions_->Add(AnsiString());
        titleCaptions_->SetStrings(ACol, Value);
        return;
    }
    int i = ARow - FixedRows();
    if (i < 0 || i >= strings_->Count()) return;
    // The line is rebuilt from the new side and the unchanged side, so a key edit keeps the value
    // and a value edit keeps the key.
    AnsiString key = ACol == 0 ? Value : strings_->Names(i);
    AnsiString value = ACol == 1 ? Value : strings_->ValueFromIndex(i);
    strings_->SetStrings(i, key + "=" + value);
}

// Updates the first line whose name matches Key, or appends a new line when none does.
void TValueListEditor::SetValues(const AnsiString& Key, const AnsiString& Value) {
    int row = 0;
    if (FindRow(Key, row)) SetCells(1, row, Value);
    else InsertRow(Key, Value, true);
}

// Returns the grid row of the new line. Without Append, the line goes before the current row's
// data index, clamped to 0..Count. For example, with titles on and row_ 3, the line is inserted at
// index 2 and 3 is returned.
int TValueListEditor::InsertRow(const AnsiString& KeyName, const AnsiString& Value, bool Append) {
    AnsiString line = KeyName + "=" + Value;
    if (Append || strings_->Count() == 0) {
        strings_->Add(line);
        return strings_->Count() - 1 + FixedRows();
    }
    int at = std::clamp(row_ - FixedRows(), 0, strings_->Count());
    strings_->Insert(at, line);
    return at + FixedRows();
}

// Title rows and rows past the data are ignored.
void TValueListEditor::DeleteRow(int ARow) {
    int i = ARow - FixedRows();
    if (i < 0 || i >= strings_->Count()) return;
    strings_->Delete(i);
}

bool TValueListEditor::FindRow(const AnsiString& KeyName, int& ARow) const {
    int i = strings_->IndexOfName(KeyName);
    // ARow is -1 when the key is not found.
    ARow = i >= 0 ? i + FixedRows() : -1;
    return i >= 0;
}

void TValueListEditor::StringsChanging(TObject*) {
    if (OnStringsChanging) OnStringsChanging(this);
}

void TValueListEditor::StringsChanged(TObject*) {
    // The current row stays within the rows there are.
    if (row_ >= RowCount()) row_ = RowCount() - 1;
    // RowCount always exceeds FixedRows, so after both clamps row_ sits on a data row.
    if (row_ < FixedRows()) row_ = FixedRows();
    UpdateScrollBar();
    Invalidate();
    if (OnStringsChange) OnStringsChange(this);
}

// Titles affect only painting, so a repaint is enough.
void TValueListEditor::TitlesChanged(TObject*) { Invalidate(); }

int TValueListEditor::ColWidths(int Index) const {
    if (Index < 0 || Index > 1) return 0;
    return colWidths_[static_cast<size_t>(Index)];
}

// Marking the column as set stops SetDefaultColWidth from overriding it and stops auto-resize from
// stretching column 1.
void TValueListEditor::SetColWidths(int Index, int Value) {
    if (Index < 0 || Index > 1) return;
    colWidths_[static_cast<size_t>(Index)] = std::max(0, Value);
    colWidthSet_[Index] = true;
    Invalidate();
}

void TValueListEditor::SetDefaultRowHeight(int Value) {
    // Every row step is this height plus one pixel for the grid line.
    defaultRowHeight_ = std::max(1, Value);
    UpdateScrollBar();
    Invalidate();
}

void TValueListEditor::SetDefaultColWidth(int Value) {
    defaultColWidth_ = std::max(0, Value);
    // Only columns never given an explicit width follow the default.
    for (int i = 0; i < 2; ++i)
        if (!colWidthSet_[i]) colWidths_[static_cast<size_t>(i)] = defaultColWidth_;
    Invalidate();
}

// With titles on and a row height of 18, data starts at y 19.
int TValueListEditor::FirstDataRowY() { return FixedRows() * (defaultRowHeight_ + 1); }

// Counts whole rows below the titles, and never fewer than one. For example, a client height of
// 300 with titles and height 18 gives (300 - 19) / 19 = 14.
int TValueListEditor::VisibleRowCount() {
    int h = ClientHeight() - FirstDataRowY();
    return std::max(1, h / (defaultRowHeight_ + 1));
}

// Column 0 spans 0..w0, then a one-pixel gap for the line. Data rows are placed relative to
// topRow_. With w0 150, client width 306 and auto-resize, w1 becomes 155 and column 1 runs from
// 151 to 306.
TRect TValueListEditor::CellRect(int ACol, int ARow) {
    int w0 = colWidths_[0];
    int w1 = colWidths_[1];
    // The value column fills the rest unless its width was given.
    if (Has(displayOptions_, doAutoColResize) && !colWidthSet_[1]) w1 = std::max(w1, ClientWidth() - w0 - 1);
    int left = ACol == 0 ? 0 : w0 + 1;
    int right = ACol == 0 ? w0 : left + w1;
    int top;
    if (ARow < FixedRows()) top = ARow * (defaultRowHeight_ + 1);
    else top = FirstDataRowY() + (ARow - topRow_) * (defaultRowHeight_ + 1);
    return TRect(left, top, right, top + defaultRowHeight_);
}

// Inverts CellRect's vertical layout. An X on the boundary counts as the key column, and any X
// beyond it counts as column 1. Negative points and points below the last row return false.
bool TValueListEditor::MouseToCell(int X, int Y, int& ACol, int& ARow) {
    ACol = -1;
    ARow = -1;
    if (Y < 0 || X < 0) return false;
    int rowHeight = defaultRowHeight_ + 1;
    if (Y < FirstDataRowY()) ARow = Y / rowHeight;
    else ARow = topRow_ + (Y - FirstDataRowY()) / rowHeight;
    if (ARow >= RowCount()) {
        ARow = -1;
        return false;
    }
    ACol = X <= colWidths_[0] ? 0 : 1;
    return true;
}

void TValueListEditor::SetTopRow(int Value) {
    // Scrolling stops once the last row reaches the bottom. For example, 20 strings with titles
    // and 14 visible rows give RowCount 21 and maxTop 7.
    int maxTop = std::max(FixedRows(), RowCount() - VisibleRowCount());
    Value = std::clamp(Value, FixedRows(), maxTop);
    if (topRow_ == Value) return;
    topRow_ = Value;
    UpdateScrollBar();
    Invalidate();
}

// Scrolls only as far as needed: up to put the row at the top, or down to make it the last visible
// row.
void TValueListEditor::MakeVisible(int ARow) {
    if (ARow < topRow_) SetTopRow(ARow);
    else if (ARow >= topRow_ + VisibleRowCount()) SetTopRow(ARow - VisibleRowCount() + 1);
}

void TValueListEditor::UpdateScrollBar() {
    // Skipped until the window exists. The range and position count only data rows, so 20 rows
    // with 14 visible give nMax 19 and page 14. The bar is shown only when the rows do not fit.
    if (!HandleAllocated()) return;
    int rows = RowCount() - FixedRows();
    int visible = VisibleRowCount();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, rows - 1);
    si.nPage = static_cast<UINT>(visible);
    si.nPos = topRow_ - FixedRows();
    SetScrollInfo(Handle(), SB_VERT, &si, 1);
    ShowScrollBar(Handle(), SB_VERT, rows > visible);
}

bool TValueListEditor::SelectCell(int ACol, int ARow) {
    bool can = true;
    // The handler can veto the move by clearing can.
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
    return can;
}

// Title rows and out-of-range cells throw. A vetoed move leaves col_ and row_ as they were and
// fires no Click.
void TValueListEditor::MoveCurrent(int ACol, int ARow) {
    if (ACol < 0 || ACol > 1 || ARow < FixedRows() || ARow >= RowCount())
        throw EInvalidOperation("Grid index out of range");
    if (!SelectCell(ACol, ARow)) return;
    col_ = ACol;
    row_ = ARow;
    MakeVisible(ARow);
    Invalidate();
    Click();
}

void TValueListEditor::Paint() {
    TCanvas* canvas = Canvas();
    TRect client = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(client);
    canvas->Font()->Assign(Font());
    // Fixed cells get the button face and a raised edge, and the current cell is highlighted. Text
    // is inset 2 pixels, drawn on one line and centred vertically. The brush is cleared while
    // drawing text so only the glyphs paint over the fill.
    auto drawCell = [&](int col, int row, bool fixed) {
        TRect r = CellRect(col, row);
        bool current = !fixed && col == col_ && row == row_;
        canvas->Font()->Assign(Font());
        if (fixed) canvas->Brush()->SetColor(clBtnFace);
        else if (current) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        } else canvas->Brush()->SetColor(Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(r);
        if (fixed) {
            TRect edge = r;
            DrawEdge(canvas->Handle(), &edge, BDR_RAISEDINNER, BF_RECT);
        }
        AnsiString text = Cells(col, row);
        TRect t = r;
        t.Left += 2;
        t.Right -= 2;
        canvas->Brush()->SetStyle(bsClear);
        DrawText(TextDC(canvas), text.c_str(), static_cast<int>(text.size()), &t,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        canvas->Brush()->SetStyle(bsSolid);
        if (current && Focused()) canvas->DrawFocusRect(r);
    };
    // Grid lines between the cells.
    canvas->Pen()->SetColor(clBtnFace);
    canvas->Pen()->SetWidth(1);
    // With this option the key column is drawn as a fixed cell. Because current requires a
    // non-fixed cell, the key cell of the current row is then never highlighted.
    bool keyFixed = Has(displayOptions_, doKeyColFixed);
    for (int row = 0; row < FixedRows(); ++row) {
        drawCell(0, row, true);
        drawCell(1, row, true);
    }
    // One row past the visible count is drawn so a partly shown last row still appears.
    int last = std::min(RowCount(), topRow_ + VisibleRowCount() + 1);
    for (int row = topRow_; row < last; ++row) {
        drawCell(0, row, keyFixed);
        drawCell(1, row, false);
        TRect r0 = CellRect(0, row);
        TRect r1 = CellRect(1, row);
        canvas->Pen()->SetColor(clBtnFace);
        // Draws a horizontal line under the row across both columns, and a vertical line at the
        // key column's right edge.
        canvas->MoveTo(r0.Left, r0.Bottom);
        canvas->LineTo(r1.Right, r1.Bottom);
        canvas->MoveTo(r0.Right, r0.Top);
        canvas->LineTo(r0.Right, r0.Bottom + 1);
    }
}

void TValueListEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        int col = 0, row = 0;
        // Clicks on the title row do not move the current cell. The inherited handler runs for
        // every button.
        if (MouseToCell(X, Y, col, row) && row >= FixedRows()) MoveCurrent(col, row);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TValueListEditor::WMKeyDown(TMessage& Message) {
    if (DoKeyDown(Message)) return;
    int row = row_, col = col_;
    // Page keys move one row less than a screenful, so one row stays in view. With row_ 3 and 14
    // visible rows, PageDown goes to row 16 before clamping.
    int page = std::max(1, VisibleRowCount() - 1);
    switch (Message.WParam) {
        case VK_UP: --row; break;
        case VK_DOWN: ++row; break;
        case VK_PRIOR: row -= page; break;
        case VK_NEXT: row += page; break;
        case VK_HOME: row = FixedRows(); break;
        case VK_END: row = RowCount() - 1; break;
        case VK_LEFT: col = 0; break;
        case VK_RIGHT: col = 1; break;
        // Other keys are left unhandled here.
        default: return;
    }
    row = std::clamp(row, FixedRows(), RowCount() - 1);
    if (row != row_ || col != col_) MoveCurrent(col, row);
}

void TValueListEditor::WMVScroll(TMessage& Message) {
    int page = VisibleRowCount();
    switch (LOWORD(Message.WParam)) {
        case SB_LINEUP: SetTopRow(topRow_ - 1); break;
        case SB_LINEDOWN: SetTopRow(topRow_ + 1); break;
        case SB_PAGEUP: SetTopRow(topRow_ - page); break;
        case SB_PAGEDOWN: SetTopRow(topRow_ + page); break;
        case SB_THUMBTRACK:
        // The thumb position counts data rows, so the title row is added back.
        case SB_THUMBPOSITION: SetTopRow(HIWORD(Message.WParam) + FixedRows()); break;
        // SB_TOP and SB_BOTTOM pass extreme values that SetTopRow clamps.
        case SB_TOP: SetTopRow(0); break;
        case SB_BOTTOM: SetTopRow(RowCount()); break;
        default: break;
    }
}

void TValueListEditor::WMSize(TMessage& Message) {
    // The visible row count and the auto column width depend on the client size.
    TCustomControl::WMSize(Message);
    UpdateScrollBar();
    Invalidate();
}

void TValueListEditor::Dispatch(TMessage& Message) {
    // Asks dialog navigation to pass arrow keys to the control instead of moving focus.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    if (Message.Msg == WM_MOUSEWHEEL) {
        // Each 120-unit wheel notch scrolls three rows, and a positive delta scrolls up. Integer
        // division drops partial notches, so a delta of 60 does nothing and 240 moves up six rows.
        SetTopRow(topRow_ - GET_WHEEL_DELTA_WPARAM(Message.WParam) / 120 * 3);
        Message.Result = 1;
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TValueListEditor::DefineProperties(TFiler& Filer) {
    TCustomControl::DefineProperties(Filer);
    // Widths are stored only when at least one column was set explicitly. Reading passes each
    // entry to SetColWidths, which marks the column as set and ignores entries past index 1.
    bool set = colWidthSet_[0] || colWidthSet_[1];
    Filer.DefineProperty(
        "ColWidths",
        [this](TReader& r) {
            r.ReadListBegin();
            int i = 0;
            while (!r.EndOfList()) SetColWidths(i++, r.ReadInteger());
            r.ReadListEnd();
        },
        [this](TWriter& w) {
            w.WriteListBegin();
            for (int width : colWidths_) w.WriteInteger(width);
            w.WriteListEnd();
        },
        set);
}

// Registers the streamed properties and events, with the listed defaults for column width, row
// height and display options.
TESK_PUBLISHED(TValueListEditor) {
    TESK_PUBLISH_CONTROL_COMMON();
    TESK_PUBLISH_WINCONTROL_COMMON();
    Property("DefaultColWidth", &T::DefaultColWidth, &T::SetDefaultColWidth).Default(150);
    Property("DefaultRowHeight", &T::DefaultRowHeight, &T::SetDefaultRowHeight).Default(18);
    Property("DisplayOptions", &T::DisplayOptions, &T::SetDisplayOptions)
        .Default(DisplayOptionBit(doColumnTitles) | DisplayOptionBit(doAutoColResize) | DisplayOptionBit(doKeyColFixed));
    Property("KeyOptions", &T::KeyOptions, &T::SetKeyOptions);
    Property("Strings", &T::Strings, &T::SetStrings);
    Property("TitleCaptions", &T::TitleCaptions, &T::SetTitleCaptions);
    Property("OnSelectCell", &T::OnSelectCell, &T::OnSelectCell);
    Property("OnStringsChange", &T::OnStringsChange, &T::OnStringsChange);
    Property("OnStringsChanging", &T::OnStringsChanging, &T::OnStringsChanging);
}
