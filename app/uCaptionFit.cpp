/*
 * Widens buttons and check boxes to the width their captions need, never narrower.
 * FitButtonCaptions walks every windowed control under a root, depth first, growing each fitted
 * control and tracking the furthest right grown edge in the root's client coordinates, so that a
 * form can widen to hold it. FitOptionsPanel looks only at one panel's direct children: it sizes
 * the panel from their captions first, then fits the children to that width.
 */
#include "app/uCaptionFit.h"

#include <algorithm>

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

namespace {

constexpr int Margin = 8;

// The buttons and check boxes, not the radio buttons a group lays out itself.
TButtonControl* FittedControl(TControl* Control) {
    if (auto* button = dynamic_cast<TButton*>(Control)) return button;
    if (auto* box = dynamic_cast<TCustomCheckBox*>(Control)) return box;
    return nullptr;
}

void Grow(TButtonControl* Control, int Width) {
    const int more = Width - Control->Width();
    if (more <= 0) return;
    const TAnchors anchors = Control->Anchors();
    // Anchored to the right only, the control moves left by as much as it grows, so its right edge
    // stays put: Left 200, Width 75, fit 90 gives Left 185 and the edge stays at 275.
    if ((anchors & AnchorBit(akRight)) && !(anchors & AnchorBit(akLeft))) Control->SetLeft(Control->Left() - more);
    Control->SetWidth(Width);
}

// Grows the controls under Parent (Offset from Root's client area); Right
// becomes the furthest right edge of a grown one.
void GrowUnder(TWinControl* Parent, int Offset, int& Right) {
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* child = Parent->Controls(i);
        if (TButtonControl* control = FittedControl(child)) {
            const int width = control->Width();
            Grow(control, control->CaptionFitWidth());
            // Only a control that actually grew moves Right; Offset turns its Left into the root's
            // coordinates.
            if (control->Width() != width) Right = std::max(Right, Offset + control->Left() + control->Width());
        }
        if (auto* inner = dynamic_cast<TWinControl*>(child)) GrowUnder(inner, Offset + inner->Left(), Right);
    }
}

}  // namespace

void FitButtonCaptions(TWinControl* Root) {
    if (!Root) return;
    int right = 0;
    GrowUnder(Root, 0, right);
    // A dialog widens to what grew past its edge.
    if (dynamic_cast<TCustomForm*>(Root) && right + Margin > Root->ClientWidth()) Root->SetClientWidth(right + Margin);
}

void FitOptionsPanel(TWinControl* Panel, int Designed, int Widest) {
    if (!Panel) return;
    int need = Designed;
    for (int i = 0; i < Panel->ControlCount(); ++i)
        if (TButtonControl* control = FittedControl(Panel->Controls(i)))
            need = std::max(need, control->Left() + control->CaptionFitWidth() + Margin);
    // Designed 120 and Widest 200: a need of 166 gives 166, a need of 250 is capped at 200; with
    // Widest under Designed the width is Designed.
    const int width = std::min(need, std::max(Designed, Widest));
    if (Panel->Width() != width) Panel->SetWidth(width);
    for (int i = 0; i < Panel->ControlCount(); ++i) {
        TControl* child = Panel->Controls(i);
        // Check boxes take the panel's width less Margin, so unlike buttons they may also shrink.
        if (dynamic_cast<TCustomCheckBox*>(child))
            child->SetWidth(Panel->ClientWidth() - child->Left() - Margin);
        else if (auto* button = dynamic_cast<TButton*>(child))
            Grow(button, button->CaptionFitWidth());
    }
}
