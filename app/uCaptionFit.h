#pragma once
// Buttons and check boxes that show their whole captions in the language in
// force: the form files size them for the English words, and a language file
// (shipped or written by a player) may give longer ones.
class TWinControl;

// Grows each button and check box under Root whose caption is cut; one
// anchored to the right edge only grows to the left. None shrinks. A form
// (a dialog) widens to a control grown past its edge.
void FitButtonCaptions(TWinControl* Root);

// A paste page's options panel beside its memo: as wide as its widest
// caption needs, at least Designed and at most Widest; its check boxes fill
// it and its buttons fit their captions.
void FitOptionsPanel(TWinControl* Panel, int Designed, int Widest);
