// Reports rendered through the user's template files, the combat summary and
// the sums of the selected combats.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/uGameText.h"
#include "app/uMain.h"
#include "app/uReportTemplates.h"
#include "data/uDatamodule.h"
#include "platform/classes/ProgramFolder.h"
#include "text/UtFileUtils.h"
#include "text/UtStrings.h"
#include "text/uQuickStrings.h"

namespace {

// The three files of a combat template rendered over the selected combats,
// to the clipboard. A missing file is an error, which is logged and raised
// before anything reaches the clipboard.
void CopyCombatReport(TfrmMain* Form, const std::array<AnsiString, 3>& Names) {
    std::array<AnsiString, 3> texts;
    try {
        for (size_t i = 0; i < Names.size(); ++i) texts[i] = FileToString(Names[i]);
    } catch (const Exception& e) {
        Form->AddToLog(Format("%s - Error: %s", {LogTimeStamp(), AnsiString(e.what())}));
        throw;
    }
    Form->CopyToClipboard(RenderTemplate(texts[0], texts[1], texts[2], Form->grdCombat, dmMain->viewCombat,
                                         ResolveCombatTag, dmMain));
}

// The template's name: the menu item's caption without the hot-key marks
// ("&&" is a '&' of the name).
AnsiString TemplateBase(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    return item ? StripHotkey(item->Caption()) : AnsiString();
}

// A sum as the grid shows the column's values; "Overflow" past 64 bits, as
// the grid's footers tell it.
AnsiString SumText(TField* Field, const std::optional<int64_t>& Sum) {
    if (!Sum) return "Overflow";
    auto* numeric = dynamic_cast<TNumericField*>(Field);
    if (!numeric || numeric->DisplayFormat().empty()) return IntToStr(*Sum);
    return FormatInteger(numeric->DisplayFormat(), *Sum);
}

}  // namespace

void TfrmMain::grdCombatCellClick(TColumnGx*) { SumSelectedCombats(); }

// Also run whenever the view reopens, which empties the grid's selection, so
// the boxes and the summary's sums never count rows no longer selected. The
// sums are worked out whole before anything is shown: a raise part-way leaves
// the boxes, the sums and the count at an empty selection, never a mix.
void TfrmMain::SumSelectedCombats() {
    TdmMain* dm = dmMain;
    TEdit* boxes[] = {edtMetalRaided, edtCrystalRaided, edtDeutRaided, edtMetalDebris, edtCrystalDebris};
    std::optional<int64_t>* sums[] = {&dm->SumMetalRaided, &dm->SumCrystalRaided, &dm->SumDeuteriumRaided,
                                      &dm->SumMetalDebris, &dm->SumCrystalDebris};
    dm->SelectionCount = 0;
    for (std::optional<int64_t>* sum : sums) *sum = 0;
    for (TEdit* box : boxes) box->SetText("");
    TBookmarkListGx* selected = grdCombat->SelectedRows();
    if (selected->Count() == 0) return;
    TADOQuery* view = dm->viewCombat;
    TField* fields[] = {view->FieldByName("MetalRaided"), view->FieldByName("CrystalRaided"),
                        view->FieldByName("DeuteriumRaided"), view->FieldByName("tblCombat.MetalDebris"),
                        view->FieldByName("tblCombat.CrystalDebris")};
    // No count of rows can carry a sum of 64-bit counts past 128 bits.
    std::array<__int128, std::size(fields)> totals{};
    for (int i = 0; i < selected->Count(); ++i) {
        view->GotoBookmark(selected->Items(i));
        for (size_t k = 0; k < std::size(fields); ++k) totals[k] += fields[k]->AsLargeInt();
    }
    dm->SelectionCount = selected->Count();
    for (size_t k = 0; k < std::size(fields); ++k) {
        if (totals[k] >= INT64_MIN && totals[k] <= INT64_MAX)
            *sums[k] = static_cast<int64_t>(totals[k]);
        else
            sums[k]->reset();
        boxes[k]->SetText(SumText(fields[k], *sums[k]));
    }
}

void TfrmMain::actGenerateCombatSummaryExecute(TObject*) {
    const AnsiString base = ProgramFolder() + "combatsummary1";
    CopyCombatReport(this, {base + "header.ot", base + "body.ot", base + "footer.ot"});
}

// The files are those listed, their extensions in any letter case.
void TfrmMain::CombatTemplateClick(TObject* Sender) {
    if (!dynamic_cast<TMenuItem*>(Sender)) return;
    const AnsiString folder = ProgramFolder(), name = TemplateBase(Sender);
    CopyCombatReport(this, {FileOfTitle(folder, name, "crh"), FileOfTitle(folder, name, "crb"),
                            FileOfTitle(folder, name, "crf")});
}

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

void TfrmMain::actPopulateCombatReportsExecute(TObject*) {
    std::unique_ptr<TStringList> files(new TStringList());
    ListTemplateFiles(ProgramFolder(), "crh", files.get());
    FillTemplateMenu(files.get(), popCombat->Items(), nullptr, TNotifyEvent(this, &TfrmMain::CombatTemplateClick));
}

void TfrmMain::actPopulateEspionageReportsExecute(TObject*) {
    std::unique_ptr<TStringList> files(new TStringList());
    ListTemplateFiles(ProgramFolder(), "erb", files.get());
    FillTemplateMenu(files.get(), popPlanet->Items(), pmOriginalEspReport,
                     TNotifyEvent(this, &TfrmMain::EspionageTemplateClick));
}
