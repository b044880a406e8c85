// The main window's whole-database commands: importing another database file,
// exporting the open one and reprocessing the stored planets. Import and
// reprocessing show the progress window, which pumps the message loop once
// per row inside that row's transaction: the window's commands stay disabled
// and clipboard notices are ignored meanwhile. Failures are shown to the
// user, never passed over in silence; an import or export that went through
// ends with a message naming the file and what was written.
#include <memory>

#include "app/uCommandGuard.h"
#include "app/uDatabaseTransfer.h"
#include "app/uMain.h"
#include "app/uProgress.h"
#include "data/uDatamodule.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Services.h"

namespace {

class ProgressWindow : public ITransferProgress {
public:
    explicit ProgressWindow(TfrmProgress* Form) : form_(Form) {}
    void Start(int RowCount) override {
        form_->pbRecord->SetMaxValue(RowCount);
        form_->Show();
    }
    void ShowRow(const AnsiString& Position) override {
        form_->lblProgress->SetCaption(Position);
        form_->lblProgress->Repaint();
    }
    void RowDone() override {
        form_->pbRecord->AddProgress(1);
        form_->ShowAndPump();
    }
    bool Stopped() const override { return form_->Closed; }

private:
    TfrmProgress* form_;
};

void ShowFailure(const Exception& E) { MessageDlg(E.Message(), mtError, MsgDlgButtons({mbOK})); }

void ShowDone(const AnsiString& Text) { MessageDlg(Text, mtInformation, MsgDlgButtons({mbOK})); }

// A pass over rows with the progress window up; a failure is shown once the
// window is gone. False after a failure.
template <class Pass>
bool RunWithProgress(const char* Caption, Pass Run) {
    std::unique_ptr<TfrmProgress, TFormFree> progress(CreateForm<TfrmProgress>(nullptr));
    if (Caption) progress->SetCaption(Caption);
    ProgressWindow window(progress.get());
    try {
        Run(window);
        return true;
    } catch (const Exception& E) {
        progress.reset();
        ShowFailure(E);
        return false;
    }
}

// The import merges; it is no restore, so the message says what it leaves.
AnsiString ImportSummary(const AnsiString& FileName, const TImportedPlanets& Planets) {
    AnsiString text =
        Planets.Read() < Planets.Total
            ? Format("Import from \"%s\" stopped after %d of %d planets and moons. ",
                     {FileNameAsText(FileName), Planets.Read(), Planets.Total})
            : Format("Imported from \"%s\". ", {FileNameAsText(FileName)});
    text += Format("Planets and moons: %d added, %d updated, %d skipped (the stored spy report was as new or newer).",
                   {Planets.Added, Planets.Updated, Planets.Skipped});
    return text + "\r\rOnly planets and moons are merged, with the players and alliances they belong to; combats "
                  "and attack counts are not imported, and nothing stored here is removed.";
}

AnsiString ExportSummary(const AnsiString& FileName, const TExportedRows& Rows) {
    return Format("Database exported to \"%s\": alliances %d, players %d, planets and moons %d, combats %d.",
                  {FileNameAsText(FileName), Rows.Alliances, Rows.Players, Rows.Planets, Rows.Combats});
}

}  // namespace

void TfrmMain::actImportDataExecute(TObject*) {
    if (CommandRunning()) return;
    foImport->SetInitialDir(ProgramFolder());
    if (!foImport->Execute()) return;
    const AnsiString fileName = foImport->FileName();
    TImportedPlanets planets;
    bool done;
    {
        TCommandGuard guard(alMain);
        done = RunWithProgress(
            nullptr, [&](ProgressWindow& window) { planets = ImportDatabaseFile(*dmMain, fileName, window); });
        for (TMainPage* page : Pages()) page->DatabaseImported();
    }
    ReopenShownView();
    // Closed meanwhile, the window has saved and is going: no box after it.
    if (done && !closing_) ShowDone(ImportSummary(fileName, planets));
}

void TfrmMain::actExportDataExecute(TObject*) {
    fsaExport->SetInitialDir(ProgramFolder());
    if (!fsaExport->Execute()) return;
    const AnsiString fileName = fsaExport->FileName();
    try {
        const TExportedRows rows = ExportDatabase(*dmMain, fileName);
        if (rows.Written) ShowDone(ExportSummary(fileName, rows));
    } catch (const Exception& E) {
        ShowFailure(E);
    }
}

// The dialog closes all the same; the export then copies nothing.
void TfrmMain::fsaExportSaveDialogCanClose(TObject*, bool&) {
    if (SameDatabaseFile(fsaExport->FileName(), dmMain->DatabasePath))
        MessageDlg("You can export to the source database dummy", mtWarning, MsgDlgButtons({mbOK}));
}

void TfrmMain::actReprocessPlanetsExecute(TObject*) {
    if (CommandRunning()) return;
    {
        TCommandGuard guard(alMain);
        RunWithProgress("Reprocessing data", [](ProgressWindow& window) { ReprocessPlanets(*dmMain, window); });
    }
    ReopenShownView();
}
