#pragma once
// The menu a text box shows on a right click when neither it nor a parent has
// a popup menu, as the desktop's edit controls do: Undo, Cut, Copy, Paste,
// Delete and Select All, each greyed when it cannot act. It asks and drives
// the box only through the edit messages (EM_CANUNDO, EM_GETSEL,
// WM_GETTEXTLENGTH, WM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, EM_SETSEL),
// so an edit, a memo and a combo box's edit share it.
#include "platform/gui/Controls.h"

// What the box's own state says beyond the messages.
struct TEditMenuState {
    bool ReadOnly = false;   // nothing may change the text
    bool Concealed = false;  // a password box: its text never leaves it
};

// Answers WM_CONTEXTMENU as a text box's own window procedure does: the
// parents are asked first, as for any window; when none shows a menu, the
// edit menu opens at the message's point (under the box's middle when the
// message comes from the keyboard).
void EditContextMenu(TWinControl* Edit, TMessage& Message, TEditMenuState State);
