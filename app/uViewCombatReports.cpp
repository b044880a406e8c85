// The combat view page ("View Combat Reports" tab): the combats sorted by
// title clicks, the sums of the selected rows under the grid, a double click
// showing the report, deleting combats, the predefined filters, and the combat
// templates of the popup menu rendered to the clipboard.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/uViewCombatReports.h"

#include "app/uGameText.h"
#include "app/uKeyValueList.h"
#include "app/uMainPages.h"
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
void CopyCombatReport(TfrmMain* Form, const AnsiString& What, const std::array<AnsiString, 3>& Names) {
    std::array<AnsiString, 3> texts;
    try {
        for (size_t i = 0; i < Names.size(); ++i) texts[i] = TemplateFileText(Names[i]);
    } catch (const Exception& e) {
        Form->AddToLog(Format("%s - Error: %s", {LogTimeStamp(), AnsiString(e.what())}));
        throw;
    }
    Form->CopyReport(Form->grdCombat, What, "combat report(s)", [&](TProgressPass& Progress) {
        return RenderTemplate(texts[0], texts[1], texts[2], Form->grdCombat, dmMain->viewCombat, ResolveCombatTag,
                              dmMain, &Progress);
    });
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

// ---------------------------------------------------------------- sorting
void TViewCombatReportsPage::grdCombatTitleClick(TColumnGx* Column) {
    TfrmMain& W = Form();
    TField* field = Column->Field();
    if (!field) return;
    AnsiString orderBy = Column->FieldName(), caption = DisplayName(field);
    if (IsCoordinateColumn(orderBy, {"Galaxy", "SolarSystem", "Planet"})) {
        orderBy = CoordinateOrderBy;
        caption = W.iCoordinates;
    }
    CombatOrder.TitleClick(orderBy, caption, TfrmMain::IsControlKeyDown());
    dmMain->CombatSort = CombatOrder.SortText();
    W.ShowSortText(lblCombatSort, CombatOrder.Label());
    dmMain->viewCombat->SetSort(dmMain->CombatSort);
}

// The combat grid marks every column whose name occurs in its sort text (the
// coordinate order marks its three columns), with an upward arrow when the
// text holds no "ASC".
void TViewCombatReportsPage::grdCombatGetBtnParams(TObject*, TColumnGx* Column, TFont*, TColor&,
                                                   TSortMarkerGx& SortMarker, bool) {
    const AnsiString& sort = dmMain->CombatSort;
    if (Column->FieldName().empty() || sort.find(Column->FieldName()) == AnsiString::npos) return;
    SortMarker = sort.find("ASC") == AnsiString::npos ? smUpGx : smDownGx;
}

// ---------------------------------------------------------------- selection
void TViewCombatReportsPage::grdCombatDblClick(TObject*) {
    TADOQuery* view = dmMain->viewCombat;
    const std::vector<TBookmarkStr> rows = RowsToActOn(grdCombat, view);
    if (rows.empty()) return;
    view->GotoBookmark(rows[0]);
    const AnsiString report = view->FieldByName("tblCombat.Report")->AsString();
    Form().ShowReportWindow(report,
                            ifrmShowReportAttak + " " + view->FieldByName("Galaxy")->AsString() + ":" +
                                view->FieldByName("SolarSystem")->AsString() + ":" +
                                view->FieldByName("Planet")->AsString(),
                            !report.empty());
}

void TViewCombatReportsPage::grdCombatCellClick(TColumnGx*) { SumSelectedCombats(); }

// Also run whenever the view reopens, which empties the grid's selection, so
// the boxes and the summary's sums never count rows no longer selected. The
// sums are worked out whole before anything is shown: a raise part-way leaves
// the boxes, the sums and the count at an empty selection, never a mix.
void TViewCombatReportsPage::SumSelectedCombats() {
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

// ---------------------------------------------------------------- delete
void TViewCombatReportsPage::actDeleteCombatExecute(TObject*) {
    if (Form().pcMain->ActivePage() != Form().tsViewCombatReports) return;
    TADOQuery* view = dmMain->viewCombat;
    const std::vector<TBookmarkStr> rows = RowsToActOn(grdCombat, view);
    if (rows.empty()) return;
    const AnsiString question = DeleteQuestion(
        Format("Sure you want to delete %d selected combatreport(s)?", {static_cast<int>(rows.size())}), view, rows,
        [](TDataSet* Row) {
            return "[" + Row->FieldByName("Galaxy")->AsString() + ":" + Row->FieldByName("SolarSystem")->AsString() +
                   ":" + Row->FieldByName("Planet")->AsString() + "] " + Row->FieldByName("DateTime")->AsString();
        });
    if (MessageDlg(question, mtConfirmation, mbYesNoCancel) != mrYes) return;
    SetQueryStatement(dmMain->qryTmp, {"delete from tblCombat where id=:ID"});
    DeleteRows(rows, view, "tblCombat.ID", dmMain->qryTmp);
    dmMain->viewCombat->Close();
    dmMain->viewCombat->Open();
    // The sums would otherwise still count the deleted rows.
    SumSelectedCombats();
}

// ---------------------------------------------------------------- templates
void TViewCombatReportsPage::actGenerateCombatSummaryExecute(TObject*) {
    const AnsiString base = ProgramFolder() + "combatsummary1";
    CopyCombatReport(&Form(), "Combat summary", {base + "header.ot", base + "body.ot", base + "footer.ot"});
}

// The files are those listed, their extensions in any letter case.
void TViewCombatReportsPage::CombatTemplateClick(TObject* Sender) {
    if (!dynamic_cast<TMenuItem*>(Sender)) return;
    const AnsiString folder = ProgramFolder(), name = TemplateBase(Sender);
    CopyCombatReport(&Form(), name, {FileOfTitle(folder, name, "crh"), FileOfTitle(folder, name, "crb"),
                                     FileOfTitle(folder, name, "crf")});
}

void TViewCombatReportsPage::actPopulateCombatReportsExecute(TObject*) {
    std::unique_ptr<TStringList> files(new TStringList());
    ListTemplateFiles(ProgramFolder(), "crh", files.get());
    FillTemplateMenu(files.get(), popCombat->Items(), nullptr,
                     TNotifyEvent(this, &TViewCombatReportsPage::CombatTemplateClick));
}

// ---------------------------------------------------------------- filters
std::optional<TPageFilter> TViewCombatReportsPage::Filter() {
    return TPageFilter{edtCombatFilter,
                       dmMain->viewCombat,
                       CombatFilters.get(),
                       {{dmMain->viewCombat, true}},
                       [this] {
                           cmbCombatFilter->SetItemIndex(-1);
                           edtCombatFilter->SetText("");
                       },
                       cmbCombatFilter,
                       &combatListInForce_};
}

void TViewCombatReportsPage::cmbCombatFilterClick(TObject*) {
    TfrmMain& W = Form();
    if (W.pcMain->ActivePage() == W.tsViewCombatReports) W.ApplySavedFilter(*Filter());
}

// ---------------------------------------------------------------- texts
void TViewCombatReportsPage::LabelFields(TMyIniFile& Ini) {
    ApplyFieldLabels(Ini, dmMain->viewCombat,
                     {{"tblCombat.ID", "VBID", "ID"},
                      {"Galaxy", "VBGalaxy", "G"},
                      {"SolarSystem", "VBSolarSystem", "S"},
                      {"Planet", "VBPlanet", "P"},
                      {"tblAlliance.Name", "VBAlliance", "Alliance"},
                      {"tblPlayer.Name", "VBPlayer", "Player"},
                      {"Moon", "VBMoon", "M"},
                      {"DateTime", "VBWhen", "When"},
                      {"BattleResult", "VBResult", "Result"},
                      {"MetalRaided", "VBMetalRaided", "Metal raided"},
                      {"CrystalRaided", "VBCrystalRaided", "Crystal raided"},
                      {"DeuteriumRaided", "VBDeuteriumRaided", "Deuterium raided"},
                      {"AttackerLostRes", "VBAttackerLostRes", "Attacker lost res."},
                      {"DefenderLostRes", "VBDefenderLostRes", "Defender lost res."},
                      {"tblCombat.MetalDebris", "VBMetalDebris", "Metal debris"},
                      {"tblCombat.CrystalDebris", "VBCrystalDebris", "Crystal debris"}});
}

void TViewCombatReportsPage::ApplyLanguage(TMyIniFile& Ini) {
    ApplyControlTexts(Ini, {{Form().tsViewCombatReports, "iCombatName", "View Combat Reports"},
                            {grdCombat, "ihCombatTable", "Doubleclick to view the combat report", TTextRole::Hint},
                            {lblCombatSorted, "iSorted", "Sorted by "},
                            {lblMetalRaided, "iCombatMetalRaided", "Metal raided"},
                            {lblCrystalRaided, "iCombatCrystalRaided", "Crystal raided"},
                            {lblDeutRaided, "iCombatDeuteriumRaided", "Deut raided"},
                            {lblMetalDebris, "iCombatMetalDebris", "Metal debris"},
                            {lblCrystalDebris, "iCombatCrystalDebris", "Crystal debris"},
                            {Label5, "iFilter", "Filter"},
                            {Label6, "iPredefined", "Predefined"},
                            {btnDeleteCombat, "iCombatDelete", "&Delete"}});
    TitlesFromLabels(grdCombat);
    LayOutCombatBars();
}

// The combat page's bars: the Delete button at the top bar's right end with
// the sort order before it; under the grid the five sums, each label beside
// its box, as many on a line as the bar's width holds, then the filter and
// the predefined filters each on a line of its own. The bar is as high as its
// lines.
void TViewCombatReportsPage::LayOutCombatBars() {
    ChainControls({lblCombatSorted, lblCombatSort});
    if (const int width = pnlCombatTop->ClientWidth(); width > 0) {
        btnDeleteCombat->SetLeft(width - BarMargin - btnDeleteCombat->Width());
        lblCombatSort->SetWidth(std::max(0, btnDeleteCombat->Left() - lblCombatSort->Left() - ControlGap));
    }

    const int width = pnlCombatBottom->ClientWidth();
    const int right = width > 0 ? width - BarMargin : std::numeric_limits<int>::max();
    const std::pair<TLabel*, TEdit*> sums[] = {{lblMetalRaided, edtMetalRaided},
                                               {lblCrystalRaided, edtCrystalRaided},
                                               {lblDeutRaided, edtDeutRaided},
                                               {lblMetalDebris, edtMetalDebris},
                                               {lblCrystalDebris, edtCrystalDebris}};
    int line = 0, left = BarMargin;
    for (const auto& [label, box] : sums) {
        if (left > BarMargin && left + label->Width() + LabelGap + box->Width() > right) {
            ++line;
            left = BarMargin;
        }
        PlaceOnBarLine(label, left, line);
        PlaceOnBarLine(box, left + label->Width() + LabelGap, line);
        left = box->Left() + box->Width() + ControlGap;
    }
    PlaceOnBarLine(Label5, BarMargin, ++line);
    PlaceOnBarLine(edtCombatFilter, Label5->Left() + Label5->Width() + LabelGap, line);
    PlaceOnBarLine(Label6, BarMargin, ++line);
    PlaceOnBarLine(cmbCombatFilter, Label6->Left() + Label6->Width() + LabelGap, line);
    pnlCombatBottom->SetHeight((line + 1) * BarLineHeight + 4);
}

TESK_PUBLISHED_RUN(TfrmMain, TViewCombatReportsMembers) {
    TESK_FIELDS(pnlCombatTop, lblCombatSorted, lblCombatSort, pnlCombatBottom, lblMetalRaided,
                edtMetalRaided, lblCrystalRaided, edtCrystalRaided, lblDeutRaided, edtDeutRaided, lblMetalDebris,
                edtMetalDebris, lblCrystalDebris, edtCrystalDebris, Label5, edtCombatFilter, Label6, cmbCombatFilter,
                btnDeleteCombat, grdCombat, popCombat, pmGenerateCombatSummary);
    TESK_HANDLERS(grdCombatTitleClick, grdCombatGetBtnParams, grdCombatDblClick, grdCombatCellClick,
                  actDeleteCombatExecute, actGenerateCombatSummaryExecute, actPopulateCombatReportsExecute,
                  CombatTemplateClick, cmbCombatFilterClick, CombatBarResize);
}

// ---------------------------------------------------------------- the page
namespace {

TStoredOrder CombatViewOrder() { return {"ViewCombats", "CombatSort", "DateTime DESC", &dmMain->CombatSort}; }

}  // namespace

// The order after the combat paste page's keys, the saved filters after the planet view's.
std::vector<TSettingsKeys> TViewCombatReportsPage::SettingsKeys() {
    return {OrderKeys(50, CombatViewOrder()), FilterKeys(90, "CombatFilter", CombatFilters)};
}

void TViewCombatReportsPage::FirstShown() { Form().actPopulateCombatReports->Execute(); }
void TViewCombatReportsPage::PageShown() { SumSelectedCombats(); }

// The filter box reaches to the window's right edge.
void TViewCombatReportsPage::Resized() { edtCombatFilter->SetWidth(Form().Width() - edtCombatFilter->Left() - 25); }

void TViewCombatReportsPage::Created() {
    CombatFilters = std::make_unique<TKeyValueList>();
    CombatFilters->SetCombobox(cmbCombatFilter);
}

void TViewCombatReportsPage::Closed() { CombatFilters.reset(); }

// The combo box may be gone already: the list must not touch it.
TViewCombatReportsPage::~TViewCombatReportsPage() {
    if (CombatFilters) CombatFilters->SetCombobox(nullptr);
}

TPageDescription TViewCombatReportsPage::Description() {
    TfrmMain& W = Form();
    return {.Sheet = W.tsViewCombatReports,
            .Focus = grdCombat,
            .Grid = grdCombat,
            .Source = dmMain->dsCombat,
            .Layout = "Combat.grd",
            .Order = CombatViewOrder(),
            .RowActions = {W.actDeleteCombat}};
}
