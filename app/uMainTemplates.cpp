// Reports rendered through the user's template files, the combat summary and
// the sums of the selected combats.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/uGameText.h"
#include "app/uMainPages.h"
#include "app/uReportTemplates.h"
#include "data/uDatamodule.h"
#include "platform/classes/ProgramFolder.h"
#include "text/UtFileUtils.h"
#include "text/UtStrings.h"
#include "text/uQuickStrings.h"

// A missing spy-report template file counts as empty.
void TfrmMain::EspionageTemplateClick(TObject* Sender) {
    if (!dynamic_cast<TMenuItem*>(Sender)) return;
    const AnsiString folder = ProgramFolder(), name = TemplateBase(Sender);
    AnsiString texts[3];
    const char* extensions[] = {"erh", "erb", "erf"};
    for (int i = 0; i < 3; ++i)
        if (const AnsiString file = FileOfTitle(folder, name, extensions[i]); FileExists(file))
            texts[i] = FileToString(file);
    CopyToClipboard(
        RenderTemplate(texts[0], texts[1], texts[2], grdPlanet, dmMain->viewPlanet, ResolveEspionageTag, dmMain));
}

void TfrmMain::actPopulateEspionageReportsExecute(TObject*) {
    std::unique_ptr<TStringList> files(new TStringList());
    ListTemplateFiles(ProgramFolder(), "erb", files.get());
    FillTemplateMenu(files.get(), popPlanet->Items(), pmOriginalEspReport,
                     TNotifyEvent(this, &TfrmMain::EspionageTemplateClick));
}
