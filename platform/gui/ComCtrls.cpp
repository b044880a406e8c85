/*
 * Implements four controls on a shared control framework: a page control with tab sheets and a
 * status bar with panels, both painted here through GDI-style calls, plus a progress bar and a
 * month calendar that wrap Qt widgets. A TPageControl keeps its sheets in pages_ and each sheet
 * points back through pageControl_, so InsertPage, RemovePage and the destructors must keep both
 * sides in step. Tab layout is recomputed on demand by TabPlaces, and painting, hit testing,
 * TabRect and DisplayRect all derive their geometry from it and RowHeight. Status panels report
 * edits through their collection, which repaints the owning bar. The native controls keep their
 * own fields and push them to the widget after each setter.
 */
#include "platform/gui/ComCtrls.h"

#include <QCalendarWidget>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "platform/gui/ControlLook.h"
#include "platform/gui/ControlProps_p.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Widgets_p.h"

namespace {

// Measures single-line text in the given font on a screen DC: DT_CALCRECT only widens the
// rectangle and draws nothing, and the old font is selected back before the DC is released.
int TextWidthOf(TFont* font, const AnsiString& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font->Handle());
    TRect r(0, 0, 32767, 0);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r.Width();
}

void Line(TCanvas* c, TColor color, int x1, int y1, int x2, int y2) {
    c->Pen()->SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

}  // namespace

// ---------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    // Sheets take child controls; each starts hidden and only ChangeActivePage shows it, while
    // alClient makes it fill the rectangle that TPageControl::AdjustClientRect hands out.
    controlStyle_ = controlStyle_ | csAcceptsControls;
    SetAlign(alClient);
    TControl::SetVisible(false);
    SetParentColor(true);
}

void TTabSheet::BeforeDestruction() {
    // Detaching first lets the control drop its pointer to this sheet and pick another active page
    // before the sheet goes.
    if (pageControl_) pageControl_->RemovePage(this);
    TWinControl::BeforeDestruction();
}

void TTabSheet::SetPageControl(TPageControl* Value) {
    if (pageControl_ == Value) return;
    if (pageControl_) pageControl_->RemovePage(this);
    // Reparenting happens before InsertPage so the sheet is already a child when the control
    // realigns; RemovePage above has cleared the old back pointer, and InsertPage sets the new
    // one.
    SetParent(Value);
    if (Value) Value->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    auto& pages = pageControl_->pages_;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
    if (!pageControl_) return;
    auto& pages = pageControl_->pages_;
    // The sheet is taken out before clamping, so the clamp is against the remaining count: with 3
    // pages, SetPageIndex(10) clamps to 2 and the sheet goes last.
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
    Value = std::clamp(Value, 0, static_cast<int>(pages.size()));
    pages.insert(pages.begin() + Value, this);
    pageControl_->TabsChanged();
}

int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    // Counts only visible tabs ahead of this one: for pages A, hidden B and C, C gets tab index 1.
    int index = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this) return index;
        if (p->tabVisible_) ++index;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
    if (tabVisible_ == Value) return;
    tabVisible_ = Value;
    if (pageControl_) pageControl_->TabsChanged();
}

void TTabSheet::SetParentComponent(TComponent* Value) {
    // A loader that names a page control as parent goes through SetPageControl so the sheet is
    // also registered in pages_.
    if (auto* pc = dynamic_cast<TPageControl*>(Value)) SetPageControl(pc);
    else TWinControl::SetParentComponent(Value);
}

TComponent* TTabSheet::GetParentComponent() const {
    if (pageControl_) return pageControl_;
    return TWinControl::GetParentComponent();
}

void TTabSheet::DoShow() {
    if (OnShow) OnShow(this);
}

void TTabSheet::DoHide() {
    if (OnHide) OnHide(this);
}

void TTabSheet::CMShowingChanged(TMessage& Message) {
    TWinControl::CMShowingChanged(Message);
    // Exceptions from OnShow or OnHide are handed to the application handler instead of leaving
    // the message handler.
    try {
        if (Showing()) DoShow();
        else DoHide();
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

void TTabSheet::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    // A new caption changes the tab's measured width and possibly the number of rows.
    if (pageControl_) pageControl_->TabsChanged();
}

// ---------------------------------------------------------------- TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    // csOpaque fits Paint, which fills the whole client area; repainting on focus change redraws
    // the focus rectangle on the active tab.
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
    repaintOnFocusChange_ = true;
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    SetParentColor(true);
}

void TPageControl::BeforeDestruction() {
    // Clearing each sheet's back pointer first keeps sheets destroyed after this control from
    // calling RemovePage on it.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
    TCustomControl::BeforeDestruction();
}

void TPageControl::InsertPage(TTabSheet* Page) {
    pages_.push_back(Page);
    Page->pageControl_ = this;
    TabsChanged();
}

void TPageControl::RemovePage(TTabSheet* Page) {
    TTabSheet* next = nullptr;
    if (Page == activePage_) {
        // The successor is found before the page leaves pages_; while the control is being
        // destroyed hidden tabs are not skipped. With one page the search wraps back to the page
        // itself, which is turned into no successor.
        next = FindNextPage(Page, true, !InState(csDestroying));
        if (next == Page) next = nullptr;
    }
    pages_.erase(std::remove(pages_.begin(), pages_.end(), Page), pages_.end());
    Page->pageControl_ = nullptr;
    if (Page == activePage_) {
        activePage_ = nullptr;
        // activePage_ is cleared first so ChangeActivePage does not try to hide or defocus the
        // removed page; no successor is shown while the control is being destroyed.
        if (!InState(csDestroying)) ChangeActivePage(next);
    }
    TabsChanged();
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
    // An index outside 0..PageCount-1 leaves the control with no active page.
    if (Value >= 0 && Value < PageCount()) SetActivePage(pages_[static_cast<size_t>(Value)]);
    else SetActivePage(nullptr);
}

void TPageControl::SetActivePage(TTabSheet* Value) {
    // A sheet that belongs to another control is ignored; null is accepted and hides the current
    // page.
    if (Value && Value->pageControl_ != this) return;
    ChangeActivePage(Value);
}

void TPageControl::SetTabIndex(int Value) {
    // Value is an index among visible tabs; when no page has it, nothing changes.
    for (TTabSheet* p : pages_)
        if (p->TabIndex() == Value) {
            ChangeActivePage(p);
            return;
        }
}

void TPageControl::ChangeActivePage(TTabSheet* Page) {
    if (activePage_ == Page) return;
    TCustomForm* form = GetParentForm(this);
    // The focus leaves the page that goes.
    if (form && activePage_ && form->ActiveControl() && activePage_->ContainsControl(form->ActiveControl())) {
        // Focus inside the outgoing page would end up on a hidden control, so the form's active
        // control moves to the page control when it can take focus.
        if (CanFocus()) form->SetActiveControl(this);
    }
    TTabSheet* old = activePage_;
    activePage_ = Page;
    if (Page) {
        // The new page is raised and shown before the old one is hidden.
        Page->BringToFront();
        Page->SetVisible(true);
    }
    // The old page is hidden only while it still belongs to this control.
    if (old && old->pageControl_ == this) old->SetVisible(false);
    Invalidate();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible) {
    int count = PageCount();
    if (count == 0) return nullptr;
    auto it = std::find(pages_.begin(), pages_.end(), CurrentPage);
    // When CurrentPage is not in the list, the start is set one step before the end being searched
    // from: forward with 4 pages starts at 3, so the first candidate is 0; backward starts at 0,
    // so the first candidate is 3.
    int start = it == pages_.end() ? (GoForward ? count - 1 : 0) : static_cast<int>(it - pages_.begin());
    int i = start;
    do {
        // Steps with wrap-around; the loop stops after coming back to the start, so a full circle
        // with no match returns null.
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* p = pages_[static_cast<size_t>(i)];
        if (!CheckTabVisible || p->TabVisible()) return p;
    } while (i != start);
    return nullptr;
}

void TPageControl::UserSelect(TTabSheet* Page) {
    if (!Page || Page == activePage_) return;
    // OnChanging may veto; only when it allows does the page switch and OnChange run.
    if (!CanChange()) return;
    ChangeActivePage(Page);
    Change();
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    UserSelect(FindNextPage(activePage_, GoForward, CheckTabVisible));
}

bool TPageControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TPageControl::Change() {
    if (OnChange) OnChange(this);
}

void TPageControl::Loaded() {
    TCustomControl::Loaded();
    // A definition without an active page shows the first one.
    if (!activePage_) {
        for (TTabSheet* p : pages_)
            if (p->TabVisible()) {
                ChangeActivePage(p);
                break;
            }
    }
}

void TPageControl::SetTabHeight(int Value) {
    // Negative heights and widths become 0, which means the size comes from the font or the
    // caption.
    tabHeight_ = std::max(0, Value);
    TabsChanged();
}

void TPageControl::SetTabWidth(int Value) {
    tabWidth_ = std::max(0, Value);
    TabsChanged();
}

void TPageControl::TabsChanged() {
    // Skipped during destruction; Realign reruns AdjustClientRect because the row count, and with
    // it the strip height, may have changed.
    if (InState(csDestroying)) return;
    Realign();
    Invalidate();
}

// A fixed TabHeight gets 2 pixels for the active tab's lift; otherwise the row is the font height
// plus 8.
int TPageControl::RowHeight() { return tabHeight_ > 0 ? tabHeight_ + 2 : FontHeightOf(Font()->Handle()) + 8; }

std::vector<TPageControl::TTabPlace> TPageControl::TabPlaces(int& Rows) {
    std::vector<TTabPlace> places;
    const int right = std::max(ClientWidth() - 2, 2);
    int x = 2, row = 0, activeRow = -1;
    for (TTabSheet* p : pages_) {
        if (!p->TabVisible()) continue;
        // Without a fixed TabWidth, the width is the caption text without its hotkey marker plus
        // 12 pixels of padding.
        const int w = tabWidth_ > 0 ? tabWidth_ : TextWidthOf(Font(), StripHotkey(p->Caption())) + 12;
        // A tab that would pass the right edge starts a new row; the active
        // tab's 2 pixels of lift on either side count too.
        if (x > 2 && x + w + 2 > right) {
            ++row;
            x = 2;
        }
        if (p == activePage_) activeRow = row;
        places.push_back({p, row, x, w});
        x += w;
    }
    Rows = row + 1;
    // The active tab's row moves next to the page, the rows above keep their order.
    if (activeRow >= 0)
        for (TTabPlace& t : places)
            t.Row = t.Row == activeRow ? Rows - 1 : (t.Row > activeRow ? t.Row - 1 : t.Row);
    return places;
}

int TPageControl::StripHeight() {
    int rows = 1;
    // Only the row count is wanted here; rows starts at 1 but TabPlaces always overwrites it.
    TabPlaces(rows);
    return rows * RowHeight();
}

TRect TPageControl::DisplayRect() {
    // For a 289 by 193 client with a 21-pixel strip, the top is 21, inflating gives (4, 25, 285,
    // 189), and the top goes back to 23, so the page sits 2 pixels under the frame line and 4
    // pixels inside the other sides.
    TRect r = ClientRect();
    r.Top += StripHeight();
    InflateRect(&r, -4, -4);
    r.Top -= 2;
    // The clamps keep a tiny control from getting an inverted rectangle.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void TPageControl::AdjustClientRect(TRect& Rect) { Rect = DisplayRect(); }

TRect TPageControl::PlaceRect(const TTabPlace& Place, int Height) const {
    const int top = Place.Row * Height;
    if (Place.Page == activePage_)
        return TRect(Place.Left - 2, top, Place.Left + Place.Width + 2, top + Height + 1);
    return TRect(Place.Left, top + 2, Place.Left + Place.Width, top + Height);
}

TRect TPageControl::TabRect(int Index) {
    int rows = 1;
    // The places are the visible tabs in order: a tab's index is its place.
    const std::vector<TTabPlace> places = TabPlaces(rows);
    if (Index < 0 || Index >= static_cast<int>(places.size())) return TRect();
    return PlaceRect(places[static_cast<size_t>(Index)], RowHeight());
}

int TPageControl::IndexOfTabAt(int X, int Y) {
    TPoint p(X, Y);
    int rows = 1;
    const std::vector<TTabPlace> places = TabPlaces(rows);
    const int height = RowHeight();
    // The active tab, lifted over its neighbours, is hit first.
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].Page == activePage_ && PtInRect(PlaceRect(places[i], height), p)) return static_cast<int>(i);
    for (size_t i = 0; i < places.size(); ++i)
        if (PtInRect(PlaceRect(places[i], height), p)) return static_cast<int>(i);
    return -1;
}

void TPageControl::Paint() {
    TCanvas* canvas = Canvas();
    TRect client = ClientRect();
    int rows = 1;
    const std::vector<TTabPlace> places = TabPlaces(rows);
    const int height = RowHeight();
    const int strip = rows * height;
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(client);
    // The raised frame begins at the strip's bottom edge and encloses the pages.
    TRect frame(0, strip, client.Right, client.Bottom);
    DrawEdge(canvas->Handle(), &frame, EDGE_RAISED, BF_RECT);
    canvas->Font()->Assign(Font());
    auto drawTab = [&](const TTabPlace& place) {
        TTabSheet* page = place.Page;
        TRect t = PlaceRect(place, height);
        bool active = page == activePage_;
        canvas->Brush()->SetColor(Color());
        // The active tab's fill extends one pixel lower to paint over the frame's top line,
        // joining the tab to the page.
        canvas->FillRect(TRect(t.Left + 1, t.Top + 1, t.Right - 1, active ? t.Bottom + 1 : t.Bottom));
        // Highlight on the left and top with a one-pixel cut corner, shadow and dark shadow on the
        // right; no line is drawn at the bottom, so the tab stays open towards the page.
        Line(canvas, clBtnHighlight, t.Left, t.Bottom - 1, t.Left, t.Top + 1);
        Line(canvas, clBtnHighlight, t.Left + 1, t.Top + 1, t.Left + 2, t.Top);
        Line(canvas, clBtnHighlight, t.Left + 2, t.Top, t.Right - 2, t.Top);
        Line(canvas, clBtnShadow, t.Right - 2, t.Top + 1, t.Right - 2, t.Bottom);
        Line(canvas, cl3DDkShadow, t.Right - 1, t.Top + 2, t.Right - 1, t.Bottom);
        canvas->SetPixels(t.Right - 2, t.Top + 1, cl3DDkShadow);
        AnsiString caption = page->Caption();
        TRect text = t;
        // The active rectangle already starts 2 pixels higher and ends 1 lower than an inactive
        // one; moving its top up one more centres the caption one pixel above where it sits on
        // inactive tabs.
        if (active) text.Top -= 1;
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
        DrawText(TextDC(canvas), caption.c_str(), static_cast<int>(caption.size()), &text,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        canvas->Brush()->SetStyle(bsSolid);
        if (active && Focused()) {
            TRect focus = t;
            InflateRect(&focus, -3, -3);
            focus.Bottom += 1;
            canvas->DrawFocusRect(focus);
        }
    };
    // Inactive tabs are drawn first and the active one last, so its lifted edges paint over its
    // neighbours.
    for (const TTabPlace& place : places)
        if (place.Page != activePage_) drawTab(place);
    for (const TTabPlace& place : places)
        if (place.Page == activePage_) drawTab(place);
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        // The hit index counts visible tabs, so the page is found by matching TabIndex instead of
        // indexing pages_.
        int index = IndexOfTabAt(X, Y);
        if (index >= 0) {
            if (CanFocus() && !Focused()) SetFocus();
            for (TTabSheet* p : pages_)
                if (p->TabIndex() == index) {
                    UserSelect(p);
                    break;
                }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPageControl::WMKeyDown(TMessage& Message) {
    // When DoKeyDown reports the key as handled, the arrow keys do not switch pages.
    if (DoKeyDown(Message)) return;
    if (Message.WParam == VK_LEFT || Message.WParam == VK_UP) SelectNextPage(false);
    else if (Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN) SelectNextPage(true);
}

void TPageControl::CMDialogKey(TMessage& Message) {
    HWND focus = GetFocus();
    // Ctrl+Tab is taken only while focus is on this control or on one of its child windows.
    bool inside = HandleAllocated() && (Focused() || IsChild(Handle(), focus));
    if (inside && Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        // GetKeyState is negative while a key is down: Ctrl+Tab goes forward, Ctrl+Shift+Tab
        // backward; Result 1 marks the key as used.
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        Message.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(Message);
}

void TPageControl::CMDialogChar(TMessage& Message) {
    // The character is upper-cased before it is compared with each visible tab's hotkey taken from
    // its caption.
    char key = AnsiUpperCase(AnsiString(1, static_cast<char>(Message.WParam)))[0];
    for (TTabSheet* p : pages_) {
        if (p->TabVisible() && GetHotkey(p->Caption()) == key && CanFocus()) {
            Message.Result = 1;
            UserSelect(p);
            return;
        }
    }
    TCustomControl::CMDialogChar(Message);
}

void TPageControl::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    TabsChanged();
}

void TPageControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_GETDLGCODE) {
        // Asking for the arrow keys keeps dialog navigation from taking them, so they reach
        // WMKeyDown.
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------- status bar

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
        text_ = p->text_;
        width_ = p->width_;
        alignment_ = p->alignment_;
        bevel_ = p->bevel_;
        style_ = p->style_;
        // Copies every field from another panel and reports one change; any other source goes to
        // the base Assign.
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

AnsiString TStatusPanel::GetDisplayName() const { return text_.empty() ? TCollectionItem::GetDisplayName() : text_; }

void TStatusPanel::SetText(const AnsiString& Value) {
    if (text_ == Value) return;
    text_ = Value;
    Changed(false);
}

void TStatusPanel::SetWidth(int Value) {
    if (width_ == Value) return;
    width_ = Value;
    // Width is the one setter that passes true to Changed; TStatusPanels::Update invalidates the
    // whole bar whatever item it is given.
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
    alignment_ = Value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
    bevel_ = Value;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
    style_ = Value;
    Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* StatusBar) : TCollection(&ItemClassOf<TStatusPanel>), statusBar_(StatusBar) {
    SetPropName("Panels");
}

TPersistent* TStatusPanels::GetOwner() { return statusBar_; }

// Any panel edit, with or without an item, repaints the whole bar.
void TStatusPanels::Update(TCollectionItem*) { statusBar_->Invalidate(); }

// The panel collection is owned by the bar and deleted in its destructor; SetPanels copies into it
// through Assign.
TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), panels_(new TStatusPanels(this)) {
    controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
    SetColor(clBtnFace);
    SetBounds(0, 0, 0, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() { delete panels_; }

void TStatusBar::SetSimplePanel(bool Value) {
    simplePanel_ = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& Value) {
    simpleText_ = Value;
    Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
    sizeGrip_ = Value;
    Invalidate();
}

TRect TStatusBar::PanelRect(int Index) {
    TRect client = ClientRect();
    int x = 0;
    for (int i = 0; i < panels_->Count(); ++i) {
        bool last = i == panels_->Count() - 1;
        // Panels sit 2 pixels apart and the last one runs to the client's right edge: widths 50
        // and 80 followed by a last panel give 0..50, 52..132 and 134..right. The max keeps a
        // panel from having negative width; an index with no panel yields an empty rectangle.
        int right = last ? client.Right : x + panels_->Items(i)->Width();
        if (i == Index) return TRect(x, 2, std::max(x, right), client.Bottom);
        x = right + 2;
    }
    return TRect();
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
    // An owner-drawn panel without an OnDrawPanel handler falls through to drawing its text.
    if (Panel->Style() == psOwnerDraw && OnDrawPanel) {
        OnDrawPanel(this, Panel, Rect);
        return;
    }
    TCanvas* canvas = Canvas();
    TRect r = Rect;
    InflateRect(&r, -2, -1);
    AnsiString text = Panel->Text();
    // DT_NOPREFIX shows an ampersand literally, and DT_END_ELLIPSIS cuts text that does not fit.
    UINT align = Panel->Alignment() == taRightJustify ? DT_RIGHT : Panel->Alignment() == taCenter ? DT_CENTER : DT_LEFT;
    canvas->Brush()->SetStyle(bsClear);
    DrawText(TextDC(canvas), text.c_str(), static_cast<int>(text.size()), &r,
             align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    canvas->Brush()->SetStyle(bsSolid);
}

void TStatusBar::Paint() {
    TCanvas* canvas = Canvas();
    TRect client = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(client);
    canvas->Font()->Assign(Font());
    TCustomForm* form = GetParentForm(this);
    // The grip is drawn only when the parent form can be resized and the bar sits at the bottom.
    bool grip = sizeGrip_ && form && (form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin) &&
                Align() == alBottom;
    // Reserving a scroll bar's width on the right keeps panels and simple text clear of the grip.
    if (grip) client.Right -= GetSystemMetrics(SM_CXVSCROLL);
    // With no panels and SimplePanel off, the bar is left as a plain filled area.
    if (simplePanel_ || panels_->Count() == 0) {
        TRect r(0, 2, client.Right, client.Bottom);
        if (simplePanel_) {
            TRect t = r;
            InflateRect(&t, -2, -1);
            canvas->Brush()->SetStyle(bsClear);
            DrawText(TextDC(canvas), simpleText_.c_str(), static_cast<int>(simpleText_.size()), &t,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            canvas->Brush()->SetStyle(bsSolid);
        }
    } else {
        for (int i = 0; i < panels_->Count(); ++i) {
            TStatusPanel* panel = panels_->Items(i);
            TRect r = PanelRect(i);
            // PanelRect runs to the full client width, so the last panel is cut back to the edge
            // that leaves room for the grip.
            if (i == panels_->Count() - 1) r.Right = std::max(r.Left, client.Right);
            if (panel->Bevel() != pbNone) {
                TRect edge = r;
                DrawEdge(canvas->Handle(), &edge, panel->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                         BF_RECT);
            }
            DrawPanel(panel, r);
        }
    }
    if (grip) {
        TRect g(client.Right, client.Bottom - GetSystemMetrics(SM_CYHSCROLL), client.Right + GetSystemMetrics(SM_CXVSCROLL),
                client.Bottom);
        // The grip fills the reserved strip at the bottom-right, one scroll bar in width and in
        // height.
        DrawFrameControl(canvas->Handle(), &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
}

// ---------------------------------------------------------------- TProgressBar

namespace {
QProgressBar* BarOf(TNativeWidget* n) { return static_cast<QProgressBar*>(n->Widget.data()); }
}  // namespace

TProgressBar::TProgressBar(TComponent* AOwner) : TWidgetControl(AOwner, new TNativeWidget(new QProgressBar())) {
    BarOf(native_)->setTextVisible(false);
    SetBounds(0, 0, 150, 16);
    UpdateNative();
}

void TProgressBar::UpdateNative() {
    QProgressBar* bar = BarOf(native_);
    // The native range never has its maximum below its minimum, even when Max is set under Min.
    bar->setRange(min_, std::max(min_, max_));
    bar->setValue(position_);
    bar->setOrientation(orientation_ == pbVertical ? Qt::Vertical : Qt::Horizontal);
}

void TProgressBar::SetMin(int Value) {
    min_ = Value;
    // Raising Min drags the position up with it, and lowering Max drags it down, before the native
    // bar is updated.
    if (position_ < min_) position_ = min_;
    UpdateNative();
}

void TProgressBar::SetMax(int Value) {
    max_ = Value;
    if (position_ > max_) position_ = max_;
    UpdateNative();
}

void TProgressBar::SetPosition(int Value) {
    // The position is clamped into Min..Max, with Max taken as at least Min.
    position_ = std::clamp(Value, min_, std::max(min_, max_));
    UpdateNative();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
    orientation_ = Value;
    UpdateNative();
}

void TProgressBar::StepIt() {
    int pos = position_ + step_;
    // Past the end the bar starts again from the beginning.
    if (pos > max_ && max_ > min_) pos = min_ + (pos - max_);
    SetPosition(pos);
}

void TProgressBar::StepBy(int Delta) { SetPosition(position_ + Delta); }

// ---------------------------------------------------------------- TMonthCalendar

namespace {

const QDate kDateBase(1899, 12, 30);

QCalendarWidget* CalendarOf(TNativeWidget* n) { return static_cast<QCalendarWidget*>(n->Widget.data()); }

// A date is the count of whole days from kDateBase; an invalid date becomes 0.
TDateTime ToDateTime(QDate d) { return d.isValid() ? static_cast<TDateTime>(kDateBase.daysTo(d)) : 0; }

// The fraction of the day is dropped by flooring, so -0.5 gives day -1, the day before kDateBase
// instead of kDateBase itself.
QDate ToQDate(TDateTime t) { return kDateBase.addDays(static_cast<qint64>(std::floor(t))); }

}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWidgetControl(AOwner, new TNativeWidget(new QCalendarWidget())) {
    QCalendarWidget* cal = CalendarOf(native_);
    // Starts without week numbers to match weekNumbers_ false.
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    cal->setContextMenuPolicy(Qt::NoContextMenu);
    // A selection made in the widget reaches OnChange through FromWidget; SetDate blocks the
    // signal, so dates set in code do not run OnChange.
    QObject::connect(cal, &QCalendarWidget::selectionChanged, cal, [this] {
        FromWidget([this] {
            if (OnChange) OnChange(this);
        });
    });
    QSize hint = cal->sizeHint();
    // The initial size is the widget's own size hint.
    SetBounds(0, 0, hint.width(), hint.height());
    SetTabStop(true);
}

TDateTime TMonthCalendar::Date() const { return ToDateTime(CalendarOf(native_)->selectedDate()); }

void TMonthCalendar::SetDate(TDateTime Value) {
    QCalendarWidget* cal = CalendarOf(native_);
    QSignalBlocker block(cal);
    cal->setSelectedDate(ToQDate(Value));
}

void TMonthCalendar::SetMinDate(TDateTime Value) {
    minDate_ = Value;
    // A value of 0 is stored but leaves the widget's limit as it stands.
    if (Value != 0) CalendarOf(native_)->setMinimumDate(ToQDate(Value));
}

void TMonthCalendar::SetMaxDate(TDateTime Value) {
    maxDate_ = Value;
    if (Value != 0) CalendarOf(native_)->setMaximumDate(ToQDate(Value));
}

void TMonthCalendar::SetWeekNumbers(bool Value) {
    weekNumbers_ = Value;
    CalendarOf(native_)->setVerticalHeaderFormat(Value ? QCalendarWidget::ISOWeekNumbers
                                                       : QCalendarWidget::NoVerticalHeader);
}

void TMonthCalendar::DefaultHandler(TMessage& Message) {
    QCalendarWidget* cal = CalendarOf(native_);
    switch (Message.Msg) {
        case MCM_GETMINREQRECT:
            // The required size is the larger of the minimum size hint and the size hint in each
            // direction; a null rectangle pointer is skipped and the message still answers 1.
            if (auto* r = reinterpret_cast<TRect*>(Message.LParam)) {
                QSize s = cal->minimumSizeHint().expandedTo(cal->sizeHint());
                *r = TRect(0, 0, s.width(), s.height());
            }
            Message.Result = 1;
            return;
        case MCM_HITTEST: {
            auto* info = reinterpret_cast<MCHITTESTINFO*>(Message.LParam);
            if (!info) return;
            info->uHit = MCHT_NOWHERE;
            QPoint pt(info->pt.X, info->pt.Y);
            QWidget* child = cal->childAt(pt);
            // Walks up from the child under the point until the calendar, matching the object
            // names of its navigation children; the navigation bar itself counts only when nothing
            // more specific matched.
            for (QWidget* w = child; w && w != cal; w = w->parentWidget()) {
                QString name = w->objectName();
                if (name == "qt_calendar_prevmonth") info->uHit = MCHT_TITLEBTNPREV;
                else if (name == "qt_calendar_nextmonth") info->uHit = MCHT_TITLEBTNNEXT;
                else if (name == "qt_calendar_monthbutton") info->uHit = MCHT_TITLEMONTH;
                else if (name == "qt_calendar_yearbutton" || name == "qt_calendar_yearedit") info->uHit = MCHT_TITLEYEAR;
                else if (name == "qt_calendar_navigationbar" && info->uHit == MCHT_NOWHERE) info->uHit = MCHT_TITLEBK;
                if (info->uHit != MCHT_NOWHERE) break;
                // Within the day grid, row 0 holds the day names and, with week numbers on, column
                // 0 holds the week numbers.
                if (auto* view = qobject_cast<QTableView*>(w)) {
                    QModelIndex idx = view->indexAt(view->viewport()->mapFrom(cal, pt));
                    if (!idx.isValid()) {
                        info->uHit = MCHT_CALENDARBK;
                    } else if (idx.row() == 0) {
                        info->uHit = MCHT_CALENDARDAY;
                    } else if (weekNumbers_ && idx.column() == 0) {
                        info->uHit = MCHT_CALENDARWEEKNUM;
                    } else {
                        // The day shown; the first weeks may show the month before, the
                        // last ones the month after.
                        int day = idx.data(Qt::DisplayRole).toInt();
                        QDate first(cal->yearShown(), cal->monthShown(), 1);
                        QDate date = first.addDays(day - 1);
                        info->uHit = MCHT_CALENDARDATE;
                        // Rows 1 and 2 are the first weeks and rows 5 and up the last: a 28 in row
                        // 1 must belong to the previous month and a 3 in row 6 to the next, and
                        // each gets its own hit code and date.
                        if (idx.row() <= 2 && day > 20) {
                            QDate prev = first.addMonths(-1);
                            date = QDate(prev.year(), prev.month(), day);
                            info->uHit = MCHT_CALENDARDATEPREV;
                        } else if (idx.row() >= 5 && day < 15) {
                            QDate next = first.addMonths(1);
                            date = QDate(next.year(), next.month(), day);
                            info->uHit = MCHT_CALENDARDATENEXT;
                        }
                        info->st = ToDateTime(date);
                    }
                    break;
                }
            }
            // The hit code is returned as well as written into the info record.
            Message.Result = info->uHit;
            return;
        }
        default: break;
    }
    // Every other message goes to the base handler.
    TWidgetControl::DefaultHandler(Message);
}

// ---------------------------------------------------------------- published

TESK_PUBLISHED(TTabSheet) {
    // Registers the sheet's published properties; each Default matches the field initialiser in
    // the header, such as ImageIndex 0 and TabVisible true.
    Property("Caption", TypeInfoTCaption(), &T::Caption, &T::SetCaption);
    Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    Property("Font", &T::Font, &T::SetFont);
    Property("Highlighted", &T::Highlighted, &T::SetHighlighted).Default(false);
    Property("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(0);
    // PageIndex is not stored, so after loading the page order comes from the order in which the
    // sheets are inserted.
    Property("PageIndex", &T::PageIndex, &T::SetPageIndex).Stored(false);
    Property("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true);
    Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint).Default(true);
    Property("PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
    Property("ShowHint", &T::ShowHint, &T::SetShowHint);
    Property("TabVisible", &T::TabVisible, &T::SetTabVisible).Default(true);
    Property("OnEnter", &T::OnEnter, &T::OnEnter);
    Property("OnExit", &T::OnExit, &T::OnExit);
    Property("OnHide", &T::OnHide, &T::OnHide);
    Property("OnResize", &T::OnResize, &T::OnResize);
    Property("OnShow", &T::OnShow, &T::OnShow);
}

TESK_PUBLISHED(TPageControl) {
    // Adds the shared control and windowed-control properties before the page control's own ones.
    TESK_PUBLISH_CONTROL_COMMON();
    TESK_PUBLISH_WINCONTROL_COMMON();
    Property("ActivePage", &T::ActivePage, &T::SetActivePage);
    Property("HotTrack", &T::HotTrack, &T::SetHotTrack).Default(false);
    Property("MultiLine", &T::MultiLine, &T::SetMultiLine).Default(false);
    Property("Style", &T::Style, &T::SetStyle).Default(tsTabs);
    Property("TabHeight", &T::TabHeight, &T::SetTabHeight).Default(0);
    Property("TabPosition", &T::TabPosition, &T::SetTabPosition).Default(tpTop);
    Property("TabWidth", &T::TabWidth, &T::SetTabWidth).Default(0);
    Property("OnChange", &T::OnChange, &T::OnChange);
    Property("OnChanging", &T::OnChanging, &T::OnChanging);
}

TESK_PUBLISHED(TStatusPanel) {
    // The defaults match TStatusPanel's initialisers: left aligned, lowered bevel, text style.
    Property("Alignment", &T::Alignment, &T::SetAlignment).Default(taLeftJustify);
    Property("Bevel", &T::Bevel, &T::SetBevel).Default(pbLowered);
    Property("Style", &T::Style, &T::SetStyle).Default(psText);
    Property("Text", &T::Text, &T::SetText);
    Property("Width", &T::Width, &T::SetWidth);
}

// The collection publishes no properties of its own; its items are published through TStatusPanel.
TESK_PUBLISHED(TStatusPanels) {}

TESK_PUBLISHED(TStatusBar) {
    TESK_PUBLISH_CONTROL_COMMON();
    Property("Panels", &T::Panels, &T::SetPanels);
    Property("SimplePanel", &T::SimplePanel, &T::SetSimplePanel).Default(false);
    Property("SimpleText", &T::SimpleText, &T::SetSimpleText);
    // SizeGrip defaults to true, matching sizeGrip_.
    Property("SizeGrip", &T::SizeGrip, &T::SetSizeGrip).Default(true);
    Property("OnDrawPanel", &T::OnDrawPanel, &T::OnDrawPanel);
    Property("OnResize", &T::OnResize, &T::OnResize);
}

TESK_PUBLISHED(TProgressBar) {
    TESK_PUBLISH_CONTROL_COMMON();
    TESK_PUBLISH_WINCONTROL_COMMON();
    // These defaults match the progress bar's initialisers: range 0 to 100, position 0, step 10,
    // horizontal.
    Property("Max", &T::Max, &T::SetMax).Default(100);
    Property("Min", &T::Min, &T::SetMin).Default(0);
    Property("Orientation", &T::Orientation, &T::SetOrientation).Default(pbHorizontal);
    Property("Position", &T::Position, &T::SetPosition).Default(0);
    Property("Smooth", &T::Smooth, &T::SetSmooth).Default(false);
    Property("Step", &T::Step, &T::SetStep).Default(10);
}

TESK_PUBLISHED(TMonthCalendar) {
    TESK_PUBLISH_CONTROL_COMMON();
    TESK_PUBLISH_WINCONTROL_COMMON();
    // The dates use the date type info, so only their whole-day part is meaningful, as ToQDate
    // drops the fraction.
    Property("Date", TypeInfoTDate(), &T::Date, &T::SetDate);
    Property("MaxDate", TypeInfoTDate(), &T::MaxDate, &T::SetMaxDate);
    Property("MinDate", TypeInfoTDate(), &T::MinDate, &T::SetMinDate);
    Property("WeekNumbers", &T::WeekNumbers, &T::SetWeekNumbers).Default(false);
    Property("OnChange", &T::OnChange, &T::OnChange);
}
