/*
 * Provides a set of ready-made controls: a panel with bevels and a caption, bevel lines and boxes,
 * pen-and-brush shapes, a picture box, a drag splitter, and a radio group that keeps one radio
 * button per string item. Frame3D is the shared drawing step: it paints nested frames and shrinks
 * the rectangle it is given, so Paint methods can stack bevels, borders and fills inward. Setters
 * store the value, then call Realign, Invalidate or RecreateWnd depending on whether layout,
 * painting or window styles depend on it. The radio group rebuilds its buttons from its item list
 * and lays them out again whenever the size, font, caption or column count changes. The published
 * blocks at the end register each control's streamed properties and their default values.
 */
#include "platform/gui/ExtCtrls.h"

#include <algorithm>

#include "platform/gui/ControlLook.h"
#include "platform/gui/ControlProps_p.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Widgets_p.h"
#include "platform/rtl/ScopeGuard.h"

// Draws Width nested one-pixel frames, with the top and left edges in TopColor and the bottom and
// right edges in BottomColor, and leaves Rect shrunk by Width on every side. For example, Rect
// 0,0,10,10 with Width 1 puts lines on pixels 0..9 and returns 1,1,9,9.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetMode(pmCopy);
    // Right and Bottom are exclusive, so stepping them in puts the lines on the last pixel column
    // and row; the two increments after the loop undo this.
    --Rect.Bottom;
    --Rect.Right;
    for (int i = 0; i < Width; ++i) {
        Canvas->Pen()->SetColor(TopColor);
        Canvas->Polyline({TPoint(Rect.Left, Rect.Bottom), TPoint(Rect.Left, Rect.Top), TPoint(Rect.Right, Rect.Top)});
        Canvas->Pen()->SetColor(BottomColor);
        // The end point is Left - 1 because Polyline does not draw its last point, so this still
        // reaches the corner pixel at Left,Bottom.
        Canvas->Polyline(
            {TPoint(Rect.Right, Rect.Top), TPoint(Rect.Right, Rect.Bottom), TPoint(Rect.Left - 1, Rect.Bottom)});
        InflateRect(&Rect, -1, -1);
    }
    ++Rect.Bottom;
    ++Rect.Right;
}

namespace {
// Lowered puts the shadow at the top left and the highlight at the bottom right; every other bevel
// value gets the reverse.
void BevelColors(TBevelCut bevel, TColor& top, TColor& bottom) {
    top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}
}  // namespace

// ---------------------------------------------------------------- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // The panel is marked opaque because Paint fills the whole client rectangle itself.
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks |
                    csReplicatable;
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    SetParentColor(true);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // A single border becomes a sunken client edge under Ctl3D and a flat WS_BORDER line
    // otherwise. Window styles are only read when the handle is created, which is why
    // SetBorderStyle recreates the window.
    if (borderStyle_ == bsSingle) {
        if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    }
}

// Children are laid out inside the border and each bevel that is present, using the same layers
// Paint draws. Example: outer bevel raised, inner bevel none, BevelWidth 1 and BorderWidth 2 give
// an inset of 3 pixels on every side.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    int size = borderWidth_;
    if (bevelOuter_ != bvNone) size += bevelWidth_;
    if (bevelInner_ != bvNone) size += bevelWidth_;
    InflateRect(&Rect, -size, -size);
}

// Paints from the outside in: outer bevel, then the border in the panel's own color, then the
// inner bevel. Each Frame3D call shrinks r, so the fill and the caption only cover what is left
// inside.
void TCustomPanel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    TColor top, bottom;
    if (bevelOuter_ != bvNone) {
        BevelColors(bevelOuter_, top, bottom);
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    }
    Frame3D(canvas, r, Color(), Color(), borderWidth_);
    if (bevelInner_ != bvNone) {
        BevelColors(bevelInner_, top, bottom);
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    }
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    AnsiString caption = Caption();
    if (caption.empty()) return;
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    // The caption gets a band one text line high, centred vertically in the remaining area.
    // Example: r.Top 2, r.Bottom 39 and h 13 give a band from 14 to 27.
    int h = canvas->TextHeight("W");
    r.Top = (r.Bottom + r.Top - h) / 2;
    r.Bottom = r.Top + h;
    // Every alignment other than left or right justified is drawn centred.
    UINT align = alignment_ == taLeftJustify ? DT_LEFT : alignment_ == taRightJustify ? DT_RIGHT : DT_CENTER;
    DrawText(TextDC(canvas), caption.c_str(), static_cast<int>(caption.size()), &r, DT_EXPANDTABS | DT_VCENTER | align);
}

// The caption is drawn only in Paint, so a text change must trigger a repaint.
void TCustomPanel::CMTextChanged(TMessage& Message) {
    TCustomControl::CMTextChanged(Message);
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    alignment_ = Value;
    Invalidate();
}

// Bevel and border widths feed AdjustClientRect, so Realign places the children again before the
// repaint. The same holds for the three setters below.
void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    bevelInner_ = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    bevelOuter_ = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
    bevelWidth_ = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
    borderWidth_ = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    // Returning early when nothing changed avoids rebuilding the window handle for no reason.
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

// ---------------------------------------------------------------- TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    controlStyle_ |= csReplicatable;
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    shape_ = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    style_ = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetWidth(1);
    // Lowered draws shadow then highlight; the second line always lies one pixel below or to the
    // right of the first, which gives an etched look.
    TColor color1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor color2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
        canvas->Pen()->SetColor(c);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    int w = Width(), h = Height();
    TRect r = ClientRect();
    switch (shape_) {
        case bsBox: Frame3D(canvas, r, color1, color2, 1); break;
        // Draws two single-color frames, each one pixel smaller than the control, with the second
        // shifted by 1,1. Example: a 50x50 bevel gets its first frame on pixels 0..48 and its
        // second on 1..49.
        case bsFrame: {
            TRect inner = r;
            --inner.Right;
            --inner.Bottom;
            Frame3D(canvas, inner, color1, color1, 1);
            inner = r;
            OffsetRect(&inner, 1, 1);
            --inner.Right;
            --inner.Bottom;
            Frame3D(canvas, inner, color2, color2, 1);
            break;
        }
        case bsTopLine:
            line(color1, 0, 0, w, 0);
            line(color2, 0, 1, w, 1);
            break;
        case bsBottomLine:
            // Uses the last two rows, h-2 and h-1. An end x of w is enough because LineTo stops
            // before its end point.
            line(color1, 0, h - 2, w, h - 2);
            line(color2, 0, h - 1, w, h - 1);
            break;
        case bsLeftLine:
            line(color1, 0, 0, 0, h);
            line(color2, 1, 0, 1, h);
            break;
        case bsRightLine:
            line(color1, w - 2, 0, w - 2, h);
            line(color2, w - 1, 0, w - 1, h);
            break;
        case bsSpacer: break;
    }
}

// ---------------------------------------------------------------- TShape

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner), brush_(new TBrush()), pen_(new TPen()) {
    controlStyle_ |= csReplicatable;
    SetBounds(0, 0, 65, 65);
    brush_->OnChange = MakeEvent(this, &TShape::StyleChanged);
    pen_->OnChange = MakeEvent(this, &TShape::StyleChanged);
}

TShape::~TShape() {
    delete pen_;
    delete brush_;
}

void TShape::StyleChanged(TObject*) { Invalidate(); }

void TShape::SetShape(TShapeType Value) {
    shape_ = Value;
    Invalidate();
}

void TShape::Paint() {
    TCanvas* canvas = Canvas();
    canvas->SetPen(pen_);
    canvas->SetBrush(brush_);
    // The outline is inset by half the pen width so thick lines stay inside the bounds. Example: a
    // 65x65 shape with pen width 3 gives x = y = 1 and w = h = 63.
    int x = pen_->Width() / 2;
    int y = x;
    int w = Width() - pen_->Width() + 1;
    int h = Height() - pen_->Width() + 1;
    // With a zero-width pen, the +1 above would reach one pixel past the edge. Example: 65 - 0 + 1
    // = 66, and the decrement brings it back to 65.
    if (pen_->Width() == 0) {
        --w;
        --h;
    }
    int s = std::min(w, h);
    // Square and circle variants use the shorter side, centred along the longer one. Example:
    // 100x60 with pen width 1 gives s = 60, so x moves in by 20.
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (shape_) {
        case stRectangle:
        case stSquare:
        case stRoundRect:
        case stRoundSquare:  // drawn with square corners
            canvas->Rectangle(x, y, x + w, y + h);
            break;
        case stEllipse:
        case stCircle: canvas->Ellipse(x, y, x + w, y + h); break;
    }
}

// ---------------------------------------------------------------- TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(new TPicture()) {
    controlStyle_ |= csReplicatable;
    picture_->OnChange = MakeEvent(this, &TImage::PictureChanged);
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() { delete picture_; }

TCanvas* TImage::ImageCanvas() { return picture_->Bitmap()->Canvas(); }

// Auto-sizing applies only when the picture has both a positive width and height, so an empty
// picture never collapses the control to 0x0. The transparency flag is passed on to the current
// graphic each time, because the graphic may have been replaced.
void TImage::PictureChanged(TObject*) {
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    if (TGraphic* g = picture_->Graphic()) g->SetTransparent(transparent_);
    Invalidate();
}

void TImage::SetAutoSize(bool Value) {
    autoSize_ = Value;
    // PictureChanged is called here so that turning AutoSize on resizes the control at once.
    PictureChanged(this);
}

void TImage::SetCenter(bool Value) {
    center_ = Value;
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    stretch_ = Value;
    Invalidate();
}

void TImage::SetProportional(bool Value) {
    proportional_ = Value;
    Invalidate();
}

void TImage::SetTransparent(bool Value) {
    transparent_ = Value;
    // A transparent image clears csOpaque so the parent shows through.
    if (Value) controlStyle_ &= ~csOpaque;
    PictureChanged(this);
}

// Stretch fills the whole control. Proportional keeps the picture's aspect ratio and, unless
// Stretch is also set, only shrinks a picture too big to fit. Example: a 200x100 picture in a
// 100x100 control with Proportional gives xy = 2 and a 100x50 result; with Center it is moved down
// by 25.
TRect TImage::DestRect() const {
    int w = picture_->Width(), h = picture_->Height();
    int cw = Width(), ch = Height();
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        // A picture with zero width or height skips the ratio, which would otherwise divide by
        // zero, and is stretched to the control's size.
        if (proportional_ && w > 0 && h > 0) {
            double xy = static_cast<double>(w) / h;
            if (cw / xy <= ch) {
                w = cw;
                h = static_cast<int>(cw / xy);
            } else {
                h = ch;
                w = static_cast<int>(ch * xy);
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r(0, 0, w, h);
    if (center_) OffsetRect(&r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint() {
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty()) return;
    Canvas()->StretchDraw(DestRect(), g);
}

// ---------------------------------------------------------------- TSplitter

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

void TSplitter::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
}

// Returns the first visible sibling, in the parent's control order, that has the splitter's own
// alignment and an edge touching the splitter's near side. Returns null if there is no parent, no
// matching sibling, or the alignment is not one of the four sides.
TControl* TSplitter::FindResizeControl() {
    TWinControl* parent = Parent();
    if (!parent) return nullptr;
    TRect me = BoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        TRect r = c->BoundsRect();
        switch (Align()) {
            case alLeft:
                if (r.Right == me.Left) return c;
                break;
            case alRight:
                if (r.Left == me.Right) return c;
                break;
            case alTop:
                if (r.Bottom == me.Top) return c;
                break;
            case alBottom:
                if (r.Top == me.Bottom) return c;
                break;
            default: break;
        }
    }
    return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    control_ = FindResizeControl();
    if (!control_) return;
    dragging_ = true;
    // The press point is kept in screen coordinates. Resizing the neighbour moves the splitter
    // itself, so client coordinates would drift during the drag.
    downPos_ = ClientToScreen(TPoint(X, Y));
    bool horizontal = Align() == alLeft || Align() == alRight;
    startSize_ = horizontal ? control_->Width() : control_->Height();
}

// Dragging right or down grows a left or top neighbour and shrinks a right or bottom one. The
// result never goes below minSize_, and OnCanResize may change it or refuse it. Example: alLeft, a
// starting size of 120 and a drag of -100 give max(30, 20) = 30 when minSize_ is 30.
void TSplitter::UpdateSize(int X, int Y) {
    TPoint p = ClientToScreen(TPoint(X, Y));
    int delta = 0;
    switch (Align()) {
        case alLeft: delta = p.X - downPos_.X; break;
        case alRight: delta = downPos_.X - p.X; break;
        case alTop: delta = p.Y - downPos_.Y; break;
        case alBottom: delta = downPos_.Y - p.Y; break;
        default: return;
    }
    int size = std::max(minSize_, startSize_ + delta);
    bool accept = true;
    if (OnCanResize) OnCanResize(this, size, accept);
    if (!accept) return;
    if (Align() == alLeft || Align() == alRight) control_->SetWidth(size);
    else control_->SetHeight(size);
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    // With rsNone the neighbour does not follow the mouse; the size is applied only on release.
    if (dragging_ && control_ && resizeStyle_ != rsNone) UpdateSize(X, Y);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // dragging_ is cleared before the final resize so a second release does nothing. OnMoved fires
    // only if a neighbour was found.
    if (!dragging_) return;
    dragging_ = false;
    if (control_) {
        UpdateSize(X, Y);
        if (OnMoved) OnMoved(this);
    }
}

// ---------------------------------------------------------------- TCustomRadioGroup

class TGroupButton final : public TRadioButton {
public:
    // Each button starts hidden until ArrangeButtons places it. Its clicks are routed to the
    // group's ButtonClick.
    explicit TGroupButton(TCustomRadioGroup* Group) : TRadioButton(Group), group_(Group) {
        TControl::SetVisible(false);
        SetEnabled(Group->Enabled());
        SetParentShowHint(false);
        OnClick = MakeEvent(Group, &TCustomRadioGroup::ButtonClick);
        SetParent(Group);
    }
    void Click() override {
        // inClick_ blocks re-entry if checking the button leads back into Click. When the group
        // refuses changes, the click is swallowed.
        if (inClick_) return;
        inClick_ = true;
        TScopeGuard done([this] { inClick_ = false; });
        if (group_->CanModify()) TRadioButton::Click();
    }
    void KeyPress(char& Key) override {
        TRadioButton::KeyPress(Key);
        // Backspace (8) and space can toggle a radio button, so they are discarded when the group
        // refuses changes.
        if (Key == 8 || Key == ' ') {
            if (!group_->CanModify()) Key = 0;
        }
    }

private:
    TCustomRadioGroup* group_;
    bool inClick_ = false;
};

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner) {
    controlStyle_ = csSetCaption | csDoubleClicks | csReplicatable;
    auto* items = new TStringList();
    items->OnChange = MakeEvent(this, &TCustomRadioGroup::ItemsChange);
    items_ = items;
    SetTabStop(true);
}

TCustomRadioGroup::~TCustomRadioGroup() { delete items_; }

void TCustomRadioGroup::ItemsChange(TObject*) {
    // While the group is being read from a stream, rebuilding waits for Loaded.
    if (InState(csReading)) return;
    // Keeps the index inside the shortened list; an empty list gives -1.
    if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
    UpdateButtons();
}

// Grows or shrinks the button list to match the item count, freeing buttons from the end. The
// checks are set while updating_ is true, so any clicks they cause do not rewrite itemIndex_ or
// fire the group's Click.
void TCustomRadioGroup::UpdateButtons() {
    while (static_cast<int>(buttons_.size()) < items_->Count()) buttons_.push_back(new TGroupButton(this));
    while (static_cast<int>(buttons_.size()) > items_->Count()) {
        TRadioButton* b = buttons_.back();
        buttons_.pop_back();
        FreeObject(b);
    }
    updating_ = true;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->SetCaption(items_->Strings(static_cast<int>(i)));
        buttons_[i]->SetChecked(static_cast<int>(i) == itemIndex_);
    }
    updating_ = false;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    int count = static_cast<int>(buttons_.size());
    int columns = std::max(1, columns_);
    // Buttons fill the columns top to bottom, with perCol = ceil(count / columns). Example: 5
    // items in 2 columns give perCol 3, so item 3 is the first in the second column.
    int perCol = (count + columns - 1) / columns;
    int buttonWidth = (Width() - 10) / columns;
    // The caption's rows, or more where the style paints the frame's top
    // line below the caption: no button sits on that line.
    int captionHeight = std::max(FontHeightOf(Font()->Handle()), FrameContentTop() - 1);
    int room = Height() - captionHeight - 5;
    int buttonHeight = room / perCol;
    // Rows left over from the integer division are split above and below the buttons. Example:
    // Height 105 and a caption height of 13 give room 87, so 3 rows of 29 fit with nothing left
    // over.
    int topMargin = captionHeight + 1 + (room % perCol) / 2;
    for (int i = 0; i < count; ++i) {
        TRadioButton* b = buttons_[static_cast<size_t>(i)];
        b->SetBounds((i / perCol) * buttonWidth + 8, (i % perCol) * buttonHeight + topMargin, buttonWidth, buttonHeight);
        b->SetVisible(true);
    }
}

void TCustomRadioGroup::ButtonClick(TObject* Sender) {
    // Ignores the clicks caused by UpdateButtons setting checks. A sender that is not one of this
    // group's buttons is also ignored.
    if (updating_) return;
    auto it = std::find(buttons_.begin(), buttons_.end(), Sender);
    if (it == buttons_.end()) return;
    itemIndex_ = static_cast<int>(it - buttons_.begin());
    Click();
}

void TCustomRadioGroup::SetItemIndex(int Value) {
    // While reading, the raw value is stored because the buttons do not exist yet; ItemsChange and
    // Loaded apply it later.
    if (InState(csReading)) {
        itemIndex_ = Value;
        return;
    }
    // Otherwise the value is clamped to -1 through the last button. Example: 3 buttons and a Value
    // of 7 give 2; -1 unchecks every button.
    Value = std::clamp(Value, -1, static_cast<int>(buttons_.size()) - 1);
    if (itemIndex_ == Value) return;
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
    itemIndex_ = Value;
    if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int Value) {
    // The column count is held between 1 and 16.
    Value = std::clamp(Value, 1, 16);
    if (columns_ == Value) return;
    columns_ = Value;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    // Buttons are built once, after every streamed property (items and index) has been read.
    UpdateButtons();
}

void TCustomRadioGroup::WMSize(TMessage& Message) {
    TCustomGroupBox::WMSize(Message);
    ArrangeButtons();
}

// The keyboard's way into the group leads to its chosen button, or to the
// first while none is chosen; Shift+Tab from one of its buttons goes on to
// the control before the group.
void TCustomRadioGroup::WMSetFocus(TMessage& Message) {
    TCustomGroupBox::WMSetFocus(Message);
    if (buttons_.empty()) return;
    // WM_SETFOCUS carries the window that lost focus in WParam.
    const HWND from = reinterpret_cast<HWND>(Message.WParam);
    const bool fromButton = std::any_of(buttons_.begin(), buttons_.end(), [from](TRadioButton* b) {
        return from && b->HandleAllocated() && b->Handle() == from;
    });
    if (fromButton) {
        if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, false, true);
        return;
    }
    TRadioButton* chosen = itemIndex_ >= 0 && itemIndex_ < ButtonCount() ? buttons_[static_cast<size_t>(itemIndex_)]
                                                                         : buttons_.front();
    if (chosen->CanFocus()) chosen->SetFocus();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& Message) {
    TCustomGroupBox::CMEnabledChanged(Message);
    // Each button follows the group's enabled state.
    for (TRadioButton* b : buttons_) b->SetEnabled(Enabled());
}

void TCustomRadioGroup::CMFontChanged(TMessage& Message) {
    TCustomGroupBox::CMFontChanged(Message);
    // The font decides the caption height and so the buttons' top margin.
    ArrangeButtons();
}

// A caption given or taken away moves the frame's top line.
void TCustomRadioGroup::CMTextChanged(TMessage& Message) {
    TCustomGroupBox::CMTextChanged(Message);
    ArrangeButtons();
}

// ---------------------------------------------------------------- published

TESK_PUBLISHED(TCustomPanel) {}

// Registers the panel's streamed properties; Default gives each property's default value.
TESK_PUBLISHED(TPanel) {
    TESK_PUBLISH_CONTROL_COMMON();
    TESK_PUBLISH_WINCONTROL_COMMON();
    Property("Alignment", &T::Alignment, &T::SetAlignment).Default(taCenter);
    Property("BevelInner", &T::BevelInner, &T::SetBevelInner).Default(bvNone);
    Property("BevelOuter", &T::BevelOuter, &T::SetBevelOuter).Default(bvRaised);
    Property("BevelWidth", &T::BevelWidth, &T::SetBevelWidth).Default(1);
    Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(bsNone);
    Property("BorderWidth", &T::BorderWidth, &T::SetBorderWidth).Default(0);
    Property("Caption", TypeInfoTCaption(), &T::Caption, &T::SetCaption);
    Property("FullRepaint", &T::FullRepaint, &T::SetFullRepaint).Default(true);
    Property("Locked", &T::Locked, &T::SetLocked).Default(false);
    Property("OnResize", &T::OnResize, &T::OnResize);
}

TESK_PUBLISHED(TBevel) {
    Property("Align", &T::Align, &T::SetAlign).Default(alNone);
    Property("Anchors", &T::Anchors, &T::SetAnchors).Default(akDefault);
    Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint).Default(true);
    Property("Shape", &T::Shape, &T::SetShape).Default(bsBox);
    Property("ShowHint", &T::ShowHint, &T::SetShowHint);
    Property("Style", &T::Style, &T::SetStyle).Default(bsLowered);
    Property("Visible", &T::Visible, &T::SetVisible).Default(true);
}

TESK_PUBLISHED(TShape) {
    Property("Align", &T::Align, &T::SetAlign).Default(alNone);
    Property("Anchors", &T::Anchors, &T::SetAnchors).Default(akDefault);
    Property("Brush", &T::Brush, &T::SetBrush);
    Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    Property("Pen", &T::Pen, &T::SetPen);
    Property("Shape", &T::Shape, &T::SetShape).Default(stRectangle);
    Property("Visible", &T::Visible, &T::SetVisible).Default(true);
    Property("OnMouseDown", &T::OnMouseDown, &T::OnMouseDown);
    Property("OnMouseMove", &T::OnMouseMove, &T::OnMouseMove);
    Property("OnMouseUp", &T::OnMouseUp, &T::OnMouseUp);
}

TESK_PUBLISHED(TImage) {
    Property("Align", &T::Align, &T::SetAlign).Default(alNone);
    Property("Anchors", &T::Anchors, &T::SetAnchors).Default(akDefault);
    Property("AutoSize", &T::AutoSize, &T::SetAutoSize).Default(false);
    Property("Center", &T::Center, &T::SetCenter).Default(false);
    Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    Property("Picture", &T::Picture, &T::SetPicture);
    Property("PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
    Property("Proportional", &T::Proportional, &T::SetProportional).Default(false);
    Property("ShowHint", &T::ShowHint, &T::SetShowHint);
    Property("Stretch", &T::Stretch, &T::SetStretch).Default(false);
    Property("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
    Property("Visible", &T::Visible, &T::SetVisible).Default(true);
    Property("OnClick", &T::OnClick, &T::OnClick);
    Property("OnDblClick", &T::OnDblClick, &T::OnDblClick);
    Property("OnMouseDown", &T::OnMouseDown, &T::OnMouseDown);
    Property("OnMouseMove", &T::OnMouseMove, &T::OnMouseMove);
    Property("OnMouseUp", &T::OnMouseUp, &T::OnMouseUp);
}

TESK_PUBLISHED(TSplitter) {
    Property("Align", &T::Align, &T::SetAlign).Default(alLeft);
    Property("AutoSnap", &T::AutoSnap, &T::SetAutoSnap).Default(true);
    Property("Color", TypeInfoTColor(), &T::Color, &T::SetColor);
    // MinSize is the floor UpdateSize applies to the neighbour's width or height.
    Property("MinSize", &T::MinSize, &T::SetMinSize).Default(30);
    Property("ParentColor", &T::ParentColor, &T::SetParentColor);
    // Only rsNone changes behaviour in the shown code: it turns off live resizing in MouseMove.
    Property("ResizeStyle", &T::ResizeStyle, &T::SetResizeStyle).Default(rsPattern);
    Property("Visible", &T::Visible, &T::SetVisible).Default(true);
    Property("OnCanResize", &T::OnCanResize, &T::OnCanResize);
    Property("OnMoved", &T::OnMoved, &T::OnMoved);
}

TESK_PUBLISHED(TCustomRadioGroup) {}

TESK_PUBLISHED(TRadioGroup) {
    TESK_PUBLISH_CONTROL_COMMON();
    TESK_PUBLISH_WINCONTROL_COMMON();
    Property("Caption", TypeInfoTCaption(), &T::Caption, &T::SetCaption);
    Property("Columns", &T::Columns, &T::SetColumns).Default(1);
    // An ItemIndex of -1 means no button is chosen; while one is, WMSetFocus sends the focus to
    // the first button.
    Property("ItemIndex", &T::ItemIndex, &T::SetItemIndex).Default(-1);
    Property("Items", &T::Items, &T::SetItems);
}
