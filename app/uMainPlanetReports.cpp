// The spy reports of the planet view ("View Spy Reports" tab): the selected
// planets' reports copied as plain text or for a forum, the generated or the
// original report shown in a window, and the espionage templates of the
// popup menu rendered to the clipboard.
#include <memory>

#include "app/uLanguage.h"
#include "app/uMainPages.h"
#include "app/uReportTemplates.h"
#include "app/uSpyReportText.h"
#include "data/uDatamodule.h"
#include "platform/classes/ProgramFolder.h"
#include "platform/gui/Services.h"
#include "platform/rtl/ScopeGuard.h"
#include "text/UtFileUtils.h"

namespace {

// The planet view moved to each selected row in turn; Each gets the row's ID.
template <class F>
void ForEachSelectedPlanet(TDBGridGx* Grid, F Each) {
    TBookmarkListGx* selected = Grid->SelectedRows();
    for (int i = 0; i < selected->Count(); ++i) {
        dmMain->viewPlanet->GotoBookmark(selected->Items(i));
        Each(dmMain->viewPlanet->FieldByName("tblplanet.ID")->AsInteger());
    }
}

}  // namespace

// An empty selection returns before CopyReport is reached, so nothing is copied.
void TfrmMain::actCopyReportPlainTextExecute(TObject*) {
    if (grdPlanet->SelectedRows()->Count() == 0) return;
    CopyReport(grdPlanet, "Spy reports", "planet(s)", [&] {
        AnsiString text;
        ForEachSelectedPlanet(grdPlanet, [&](int ID) {
            // Each report ends with a blank line, so three planets give three reports, each
            // followed by "\r\n\r\n".
            text += GenerateEspionageReport(dmMain, ID, dmMain->ProgramVersion) + "\r\n\r\n";
        });
        return text;
    });
}

void TfrmMain::actCopyReportEnhancedExecute(TObject*) {
    // The scope guard puts the default cursor back whenever the method leaves, also when
    // CopyReport throws.
    Screen->SetCursor(crHourGlass);
    TScopeGuard cursor([] { Screen->SetCursor(crDefault); });
    CopyReport(grdPlanet, "Forum spy reports", "planet(s)", [&] {
        AnsiString text;
        bool first = true;
        ForEachSelectedPlanet(grdPlanet, [&](int ID) {
            // The separator goes only between reports: a line of 52 underscores and a blank line,
            // so three planets give two separators.
            if (!first) text += AnsiString(52, '_') + "\r\n\r\n";
            first = false;
            text += GenerateEspionageReportBBCode(dmMain, ID);
        });
        // The footer comes once, after the last report.
        return text + GeneratedByFooter(dmMain->ProgramVersion);
    });
}

void TfrmMain::actShowGeneratedEspionageReportExecute(TObject*) {
    TADOQuery* view = dmMain->viewPlanet;
    // Only one report is shown: that of rows[0] when rows are selected, otherwise the current row.
    const std::vector<TBookmarkStr> rows = RowsToActOn(grdPlanet, view);
    if (rows.empty()) return;
    // The view is moved first because the caption's coordinates and the report's ID are both read
    // from its current row.
    view->GotoBookmark(rows[0]);
    const AnsiString caption = ifrmShowReportPlanet + " " + PlanetCoordinates(view);
    ShowReportWindow(
        GenerateEspionageReport(dmMain, view->FieldByName("tblplanet.ID")->AsInteger(), dmMain->ProgramVersion),
        caption);
}

void TfrmMain::actShowOriginalEspionageReportExecute(TObject*) {
    TADOQuery* view = dmMain->viewPlanet;
    const std::vector<TBookmarkStr> rows = RowsToActOn(grdPlanet, view);
    if (rows.empty()) return;
    view->GotoBookmark(rows[0]);
    // An empty stored report shows the text "No intel available" instead, and the last argument is
    // true only when a stored report exists.
    const AnsiString report = view->FieldByName("Report")->AsString();
    ShowReportWindow(report.empty() ? AnsiString("No intel available") : report,
                     ifrmShowReportPlanet + " " + PlanetCoordinates(view), !report.empty());
}

// A missing spy-report template file counts as empty.
void TfrmMain::EspionageTemplateClick(TObject* Sender) {
    // Only a menu item goes on, since TemplateBase takes the template's name from the sender.
    if (!dynamic_cast<TMenuItem*>(Sender)) return;
    const AnsiString folder = ProgramFolder(), name = TemplateBase(Sender);
    // texts[i] holds the file with extensions[i]; a part whose file is absent stays empty and is
    // handed to RenderTemplate as it is.
    AnsiString texts[3];
    const char* extensions[] = {"erh", "erb", "erf"};
    for (int i = 0; i < 3; ++i)
        if (const AnsiString file = FileOfTitle(folder, name, extensions[i]); FileExists(file))
            texts[i] = FileToString(file);
    // The three files are read before CopyReport starts, so the rendering inside it works on text
    // already loaded.
    CopyReport(grdPlanet, name, "planet(s)", [&] {
        return RenderTemplate(texts[0], texts[1], texts[2], grdPlanet, dmMain->viewPlanet, ResolveEspionageTag, dmMain);
    });
}

void TfrmMain::actPopulateEspionageReportsExecute(TObject*) {
    std::unique_ptr<TStringList> files(new TStringList());
    // The "erb" files of the program folder are listed, and FillTemplateMenu gets them with
    // EspionageTemplateClick as the handler.
    ListTemplateFiles(ProgramFolder(), "erb", files.get());
    FillTemplateMenu(files.get(), popPlanet->Items(), pmOriginalEspReport,
                     TNotifyEvent(this, &TfrmMain::EspionageTemplateClick));
}
