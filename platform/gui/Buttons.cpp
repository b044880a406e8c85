/*
 * Draws and drives a push button that shows a picture strip and a caption, and that can act as one
 * of a group of exclusive toggles. Mouse handlers move state_ through up, down and exclusive and
 * call Invalidate or Repaint; Paint turns that state into a frame and hands the inner area to
 * DrawGlyphAndCaption. Buttons in the same GroupIndex under one parent keep each other in step
 * through a CM_BUTTONPRESSED broadcast that Dispatch answers. A bound action sets Down through
 * TLink and runs on Click when no OnClick handler is set.
 */
#include "platform/gui/Buttons.h"

#include <algorithm>

#include "platform/gui/ActionClients_p.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Widgets_p.h"
#include "platform/rtti/Published.h"

// A bound action's Checked is the button's Down.
class TSpeedButton::TLink final : public TControlActionLink {
public:
    explicit TLink(TSpeedButton* Button) : TControlActionLink(Button), button_(Button) {}
    void SetChecked(bool Value) override {
        // Only grouped buttons follow Checked, since SetDown would force an ungrouped button back
        // up anyway.
        if (button_->GroupIndex() != 0) button_->SetDown(Value);
    }

private:
    TSpeedButton* button_;
};

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(new TBitmap()) {
    SetBounds(0, 0, 23, 22);
    controlStyle_ = csCaptureMouse | csDoubleClicks;
    SetParentFont(true);
    SetColor(clBtnFace);
    SetParentColor(true);
    // Any change to the bitmap rebuilds the image list that painting draws from.
    glyph_->OnChange = MakeEvent(this, &TSpeedButton::GlyphChanged);
}

TSpeedButton::~TSpeedButton() {
    // The button owns all three objects.
    delete actionLink_;
    delete glyphs_;
    delete glyph_;
}

void TSpeedButton::GlyphChanged(TObject*) {
    // The old list is always dropped, so a glyph that is empty, or narrower than numGlyphs_
    // pixels, leaves no glyph to draw.
    delete glyphs_;
    glyphs_ = nullptr;
    if (!glyph_->Empty() && numGlyphs_ > 0) {
        // Frames are equal slices of the strip: a 64x16 bitmap with numGlyphs_ 4 gives w 16.
        // Integer division drops spare columns, so with width 50 w is 12.
        int w = glyph_->Width() / numGlyphs_;
        if (w > 0) {
            glyphs_ = TCustomImageList::CreateSize(w, glyph_->Height());
            glyphs_->AddMasked(glyph_, glyph_->TransparentColor());
        }
    }
    Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* Value) {
    glyph_->Assign(Value);
    // A glyph several times as wide as high holds that many pictures.
    if (Value && Value->Height() > 0 && Value->Width() % Value->Height() == 0) {
        int n = Value->Width() / Value->Height();
        // A 48x16 bitmap sets 3 frames; 80x16 would give 5 and leaves numGlyphs_ as it was, as
        // does any width that is not a whole multiple of the height.
        if (n >= 1 && n <= 4) numGlyphs_ = n;
    }
    // Rebuilds the list with the count just worked out.
    GlyphChanged(this);
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
    numGlyphs_ = std::clamp(Value, 1, 4);
    GlyphChanged(this);
}

void TSpeedButton::SetGroupIndex(int Value) {
    if (groupIndex_ == Value) return;
    groupIndex_ = Value;
    // Tells the new group's members about this button, so they take its AllowAllUp and, if it is
    // down, release.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
    // An ungrouped button can never stay down.
    if (groupIndex_ == 0) Value = false;
    if (Value == down_) return;
    // Here Value is false, so a down button refuses to come up unless the group allows all buttons
    // up.
    if (down_ && !allowAllUp_) return;
    down_ = Value;
    if (Value) {
        // After a mouse press the state is already bsDown and painted pressed, so only a button
        // coming from bsUp needs repainting.
        if (state_ == bsUp) Invalidate();
        state_ = bsExclusive;
    } else {
        state_ = bsUp;
        Repaint();
    }
    // Only pressing down broadcasts, which releases the other button of the group.
    if (Value) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    if (allowAllUp_ == Value) return;
    allowAllUp_ = Value;
    // Broadcasting spreads the new setting, because receivers copy AllowAllUp from the sender.
    UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
    flat_ = Value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    layout_ = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
    // -1 means centre the picture and text; any lower value is raised to -1.
    margin_ = std::max(-1, Value);
    Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
    spacing_ = Value;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
    transparent_ = Value;
    if (Value) controlStyle_ &= ~csOpaque;
    else controlStyle_ |= csOpaque;
    Invalidate();
}

void TSpeedButton::UpdateExclusive() {
    // No group or no parent means there is nobody to tell.
    if (groupIndex_ == 0 || !Parent()) return;
    TMessage m;
    m.Msg = CM_BUTTONPRESSED;
    m.WParam = static_cast<WPARAM>(groupIndex_);
    m.LParam = reinterpret_cast<LPARAM>(this);
    Parent()->Broadcast(m);
}

// Button-group notices stop here and are not passed to the base class.
void TSpeedButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_BUTTONPRESSED) {
        auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
        if (static_cast<int>(Message.WParam) == groupIndex_ && sender != this && sender) {
            // The receiver sets down_ directly instead of calling SetDown, so it cannot refuse and
            // does not broadcast again.
            if (sender->Down() && down_) {
                down_ = false;
                state_ = bsUp;
                Invalidate();
            }
            allowAllUp_ = sender->AllowAllUp();
        }
        return;
    }
    TGraphicControl::Dispatch(Message);
}

bool TSpeedButton::Inside(int X, int Y) { return X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // dragging_ marks a press that MouseUp will finish; a button already down keeps its exclusive
    // look while pressed.
    if (Button == mbLeft && Enabled()) {
        if (!down_) {
            state_ = bsDown;
            Invalidate();
        }
        dragging_ = true;
    }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!dragging_) return;
    TButtonState next = down_ ? bsExclusive : bsUp;
    // While the button is held, leaving the control shows it up and coming back shows it pressed,
    // with a repaint only when the look changes.
    if (Inside(X, Y)) next = down_ ? bsExclusive : bsDown;
    if (next != state_) {
        state_ = next;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!dragging_) return;
    dragging_ = false;
    // Releasing outside the control cancels the click.
    bool doClick = Inside(X, Y);
    if (groupIndex_ == 0) {
        state_ = bsUp;
        Invalidate();
    } else if (doClick) {
        // SetDown may refuse to release; pressing an up button moves bsDown to bsExclusive without
        // an Invalidate, so it is repainted here.
        SetDown(!down_);
        if (down_) Repaint();
    } else {
        if (down_) state_ = bsExclusive;
        Repaint();
    }
    // The click fires for any release inside, even when SetDown refused to change Down.
    if (doClick) Click();
}

void TSpeedButton::Click() {
    // An OnClick handler replaces the action, which runs only when no handler is set.
    if (OnClick) OnClick(this);
    else if (actionLink_ && actionLink_->Action()) actionLink_->Execute(this);
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    if (!mouseInControl_ && Enabled()) {
        mouseInControl_ = true;
        // Hover only changes how a flat button looks.
        if (flat_) Invalidate();
    }
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    if (mouseInControl_) {
        mouseInControl_ = false;
        if (flat_) Invalidate();
    }
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
    TGraphicControl::CMEnabledChanged(Message);
    if (!Enabled()) {
        // A button that is disabled mid-press or mid-hover drops both.
        mouseInControl_ = false;
        dragging_ = false;
    }
    Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage&) { Invalidate(); }

void TSpeedButton::DrawGlyphAndCaption(const TRect& Rect, TPoint Offset) {
    TCanvas* canvas = Canvas();
    AnsiString caption = Caption();
    canvas->Font()->Assign(Font());
    TSize text(0, 0);
    if (!caption.empty()) {
        TRect calc(0, 0, Rect.Width(), 0);
        // Measures the caption on one line, width limited to the content area, without drawing it.
        DrawText(TextDC(canvas), caption.c_str(), static_cast<int>(caption.size()), &calc, DT_CALCRECT | DT_SINGLELINE);
        text = TSize(calc.Width(), calc.Height());
    }
    TSize glyph = glyphs_ ? TSize(glyphs_->Width(), glyphs_->Height()) : TSize(0, 0);
    bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    // The gap is used only when both a picture and text are present.
    int spacing = (glyph.cx > 0 && text.cx > 0) ? spacing_ : 0;
    int total = horizontal ? glyph.cx + spacing + text.cx : glyph.cy + spacing + text.cy;
    int room = horizontal ? Rect.Width() : Rect.Height();
    // Example: room 60, glyph 16, spacing 4 and text 30 give total 50; with margin -1, start is 5,
    // the glyph is at 5 and the text at 25.
    int start = margin_ < 0 ? (room - total) / 2 : margin_;
    TPoint glyphPos, textPos;
    switch (layout_) {
        case blGlyphLeft:
            glyphPos = TPoint(start, (Rect.Height() - glyph.cy) / 2);
            textPos = TPoint(start + glyph.cx + spacing, (Rect.Height() - text.cy) / 2);
            break;
        case blGlyphRight:
            // For right or bottom layouts start counts from the far edge: with the numbers above,
            // the glyph is at 60-5-16 = 39 and the text at 39-4-30 = 5.
            glyphPos = TPoint(room - start - glyph.cx, (Rect.Height() - glyph.cy) / 2);
            textPos = TPoint(glyphPos.X - spacing - text.cx, (Rect.Height() - text.cy) / 2);
            break;
        case blGlyphTop:
            glyphPos = TPoint((Rect.Width() - glyph.cx) / 2, start);
            textPos = TPoint((Rect.Width() - text.cx) / 2, start + glyph.cy + spacing);
            break;
        case blGlyphBottom:
            glyphPos = TPoint((Rect.Width() - glyph.cx) / 2, room - start - glyph.cy);
            textPos = TPoint((Rect.Width() - text.cx) / 2, glyphPos.Y - spacing - text.cy);
            break;
    }
    int ox = Rect.Left + Offset.X, oy = Rect.Top + Offset.Y;
    if (glyphs_) {
        int index = 0;
        bool enabled = Enabled();
        // Frames run up, disabled, down, exclusive; a state with no frame of its own uses frame 0,
        // and a disabled control always takes the disabled frame.
        switch (state_) {
            case bsDisabled: index = numGlyphs_ > 1 ? 1 : 0; break;
            case bsDown: index = numGlyphs_ > 2 ? 2 : 0; break;
            case bsExclusive: index = numGlyphs_ > 3 ? 3 : 0; break;
            default: break;
        }
        if (!enabled) index = numGlyphs_ > 1 ? 1 : 0;
        // Without a picture of its own, a disabled glyph is drawn embossed.
        glyphs_->Draw(canvas, glyphPos.X + ox, glyphPos.Y + oy, std::min(index, glyphs_->Count() - 1),
                      enabled || numGlyphs_ > 1);
    }
    if (!caption.empty()) {
        TRect t(textPos.X + ox, textPos.Y + oy, textPos.X + ox + text.cx, textPos.Y + oy + text.cy);
        canvas->Brush()->SetStyle(bsClear);
        // Disabled text is drawn twice, first in highlight one pixel down and right, then in
        // shadow on top, for an etched look.
        if (!Enabled()) {
            OffsetRect(&t, 1, 1);
            canvas->Font()->SetColor(clBtnHighlight);
            DrawText(TextDC(canvas), caption.c_str(), static_cast<int>(caption.size()), &t, DT_CENTER | DT_SINGLELINE);
            OffsetRect(&t, -1, -1);
            canvas->Font()->SetColor(clBtnShadow);
        }
        DrawText(TextDC(canvas), caption.c_str(), static_cast<int>(caption.size()), &t, DT_CENTER | DT_SINGLELINE);
        // Restores the brush style that was cleared so the text would not paint a background over
        // the face.
        canvas->Brush()->SetStyle(bsSolid);
    }
}

void TSpeedButton::Paint() {
    TCanvas* canvas = Canvas();
    // Paint keeps state_ in line with Enabled: disabling sets bsDisabled, and on enabling again a
    // grouped button that is down shows exclusive, any other shows up.
    if (!Enabled()) {
        state_ = bsDisabled;
        dragging_ = false;
    } else if (state_ == bsDisabled) {
        state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
    }
    TRect r = ClientRect();
    bool pressed = state_ == bsDown || state_ == bsExclusive;
    if (!flat_) {
        TRect face = r;
        DrawFrameControl(canvas->Handle(), &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? UINT(DFCS_PUSHED) : 0u));
        if (state_ == bsExclusive) {
            // A button that stays down shows a lighter face.
            TRect inner = r;
            InflateRect(&inner, -2, -2);
            canvas->Brush()->SetColor(cl3DLight);
            canvas->FillRect(inner);
        }
    } else {
        if (!transparent_) {
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(r);
        }
        // A flat button shows an edge only when pressed or hovered.
        if (pressed || (mouseInControl_ && state_ != bsDisabled)) {
            TRect edge = r;
            DrawEdge(canvas->Handle(), &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
    }
    TRect content = r;
    InflateRect(&content, -1, -1);
    // The content sits one pixel inside the frame and shifts by one pixel when pressed.
    DrawGlyphAndCaption(content, pressed ? TPoint(1, 1) : TPoint(0, 0));
}

TBasicAction* TSpeedButton::Action() const { return LinkedAction(actionLink_); }

void TSpeedButton::SetAction(TBasicAction* Value) {
    auto makeLink = [this] {
        auto* link = new TLink(this);
        link->OnChange = MakeEvent(this, &TSpeedButton::DoActionChange);
        return link;
    };
    // The link is made only if needed, and the action's properties are copied at once when
    // LinkClientToAction returns true.
    if (LinkClientToAction(this, actionLink_, Value, makeLink)) ActionChange(Value, false);
}

void TSpeedButton::DoActionChange(TObject* Sender) {
    // Ignores change notices from any object other than the current action.
    if (actionLink_ && Sender == actionLink_->Action()) ActionChange(Sender, false);
}

void TSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    TakeActionProperties(this, action, CheckDefaults);
    // With CheckDefaults set, a button that is already down keeps its Down.
    if (groupIndex_ != 0 && (!CheckDefaults || !down_)) SetDown(action->Checked());
}

void TSpeedButton::Loaded() {
    TGraphicControl::Loaded();
    if (actionLink_ && actionLink_->Action()) ActionChange(actionLink_->Action(), false);
    // After loading, a button that is down releases the others in its group.
    if (down_) UpdateExclusive();
}

void TSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // Drops the link when its action is removed.
    if (Operation == opRemove && actionLink_ && AComponent == actionLink_->Action()) SetAction(nullptr);
}

#include "platform/gui/ControlProps_p.h"

// SetDown forces Down to false while GroupIndex is 0, so a stored Down only holds if GroupIndex is
// set before it.
TESK_PUBLISHED(TSpeedButton) {
    Property("Action", &T::Action, &T::SetAction);
    Property("Align", &T::Align, &T::SetAlign).Default(alNone);
    Property("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp).Default(false);
    Property("Anchors", &T::Anchors, &T::SetAnchors).Default(akDefault);
    Property("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0);
    Property("Down", &T::Down, &T::SetDown).Default(false);
    Property("Caption", TypeInfoTCaption(), &T::Caption, &T::SetCaption);
    Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    Property("Flat", &T::Flat, &T::SetFlat).Default(false);
    Property("Font", &T::Font, &T::SetFont);
    Property("Glyph", &T::Glyph, &T::SetGlyph);
    Property("Layout", &T::Layout, &T::SetLayout).Default(blGlyphLeft);
    Property("Margin", &T::Margin, &T::SetMargin).Default(-1);
    Property("NumGlyphs", &T::NumGlyphs, &T::SetNumGlyphs).Default(1);
    Property("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true);
    Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint).Default(true);
    Property("PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
    Property("ShowHint", &T::ShowHint, &T::SetShowHint);
    Property("Spacing", &T::Spacing, &T::SetSpacing).Default(4);
    Property("Transparent", &T::Transparent, &T::SetTransparent).Default(true);
    Property("Visible", &T::Visible, &T::SetVisible).Default(true);
    Property("OnClick", &T::OnClick, &T::OnClick);
    Property("OnDblClick", &T::OnDblClick, &T::OnDblClick);
    Property("OnMouseDown", &T::OnMouseDown, &T::OnMouseDown);
    Property("OnMouseMove", &T::OnMouseMove, &T::OnMouseMove);
    Property("OnMouseUp", &T::OnMouseUp, &T::OnMouseUp);
}
