#include "app/uProgress.h"

#include "app/uCommandGuard.h"
#include "platform/rtti/Published.h"
#include "platform/rtti/Resources.h"

TESK_PUBLISHED(TfrmProgress) {
    Field("lblProgress", &T::lblProgress);
    Field("pbRecord", &T::pbRecord);
    Handler("FormCreate", &T::FormCreate);
    Handler("FormClose", &T::FormClose);
}

TfrmProgress::TfrmProgress(TComponent* AOwner) : TForm(AOwner) { ReadComponentResource(this); }

void TfrmProgress::ShowAndPump() {
    ShowClosingNote();
    lblProgress->Repaint();
    pbRecord->Repaint();
    Application->ProcessMessages();
    // A close taken in this pass of the loop is told now, not a row later.
    if (ShowClosingNote()) lblProgress->Repaint();
}

bool TfrmProgress::ShowClosingNote() {
    if (!CloseAwaitsCommand() || ClosingNote.empty()) return false;
    const AnsiString row = lblProgress->Caption(), note = "\r" + ClosingNote;
    if (row.size() >= note.size() && row.compare(row.size() - note.size(), note.size(), note) == 0) return false;
    lblProgress->SetCaption(row + note);
    return true;
}

void TfrmProgress::FormCreate(TObject*) { Closed = false; }
void TfrmProgress::FormClose(TObject*, TCloseAction&) { Closed = true; }
