#pragma once
// The "View Spy Reports" page: the planets, coloured by the highlight limits
// above the grid, sorted, filtered, found, rated and deleted, and their spy
// reports shown and copied.
#include <memory>
#include <vector>

#include "app/uFilterText.h"
#include "app/uMainPage.h"
#include "app/uPlanetHighlight.h"
#include "grid/DBGridGx.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtti/Published.h"

class TfrmFind;

TESK_PUBLISHED_RUN_DECL(TfrmMain, TViewSpyReportsMembers);

class TViewSpyReportsPage : public TMainPageOf<TViewSpyReportsPage> {
public:
    using TPublished = TViewSpyReportsMembers;
    ~TViewSpyReportsPage() override;
    TPageDescription Description() override;
    void LabelFields(TMyIniFile& Ini) override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;
    void Created() override;
    void Closed() override;
    void FirstShown() override;
    std::optional<TPageFilter> Filter() override;

    // The highlight limits above the grid: resources, fleet and defences, and
    // the assault and defence power derived from them.
    TPanel* pnlFilterPlanets = nullptr;
    TLabel* lblResources = nullptr;
    TLabel* lblTotal = nullptr;
    TEdit* edtTotalRes = nullptr;
    TLabel* lblMetal = nullptr;
    TEdit* edtMetal = nullptr;
    TLabel* lblCrystal = nullptr;
    TEdit* edtCrystal = nullptr;
    TLabel* lblDeuterium = nullptr;
    TEdit* edtDeut = nullptr;
    TLabel* lblEnergy = nullptr;
    TEdit* edtEnergy = nullptr;
    TLabel* lblAP = nullptr;
    TLabel* lblDP = nullptr;
    TLabel* lblLF = nullptr;
    TLabel* lblHF = nullptr;
    TLabel* lblCR = nullptr;
    TLabel* lblBS = nullptr;
    TLabel* lblBmbr = nullptr;
    TLabel* lblDest = nullptr;
    TLabel* lblDS = nullptr;
    TLabel* lblML = nullptr;
    TLabel* lblSL = nullptr;
    TLabel* lblHL = nullptr;
    TLabel* lblGC = nullptr;
    TLabel* lblIC = nullptr;
    TLabel* lblPC = nullptr;
    TEdit* edtLF = nullptr;
    TEdit* edtHF = nullptr;
    TEdit* edtCR = nullptr;
    TEdit* edtBS = nullptr;
    TEdit* edtBmbr = nullptr;
    TEdit* edtDest = nullptr;
    TEdit* edtDS = nullptr;
    TEdit* edtML = nullptr;
    TEdit* edtSL = nullptr;
    TEdit* edtHL = nullptr;
    TEdit* edtGC = nullptr;
    TEdit* edtIC = nullptr;
    TEdit* edtPC = nullptr;
    TEdit* edtAP = nullptr;
    TEdit* edtDP = nullptr;
    // The filter bar and the order's label, the grid and its popup menu.
    TPanel* pnlPlanetFilterBar = nullptr;
    TLabel* Label38 = nullptr;
    TEdit* edtPlanetFilter = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* cmbPlanetFilter = nullptr;
    TLabel* Label37 = nullptr;
    TComboBox* cmbAge = nullptr;
    TLabel* lblSorted = nullptr;
    TLabel* lblSort = nullptr;
    TDBGridGx* grdPlanet = nullptr;

    // The saved filters, listed in cmbPlanetFilter while the window is there.
    std::unique_ptr<TKeyValueList> PlanetFilters;
    TPopupMenu* popPlanet = nullptr;
    TMenuItem* pmOriginalEspReport = nullptr;

    // The report ages the cells are coloured by, and the view's two orders
    // with their captions, as "Tesk.ini" keeps them.
    int VeryOldReport = 10, OldReport = 5, AgingReport = 3, NewReport = 1, FreshReport = 0;
    AnsiString PrimaryOrderBy, PrimarySortOrder, SecondaryOrderBy, SecondarySortOrder;
    AnsiString PrimaryCaption, SecondaryCaption;
    // The limits the cell drawing compares with, from the boxes above.
    THighlightLimits HighlightLimits{};
    // The :ASSAULT, :DEFENCE and :RESOURCES a filter text may name.
    TFilterLimits FilterLimits() const;

    // The bar is laid out again at each new width.
    void PlanetFilterBarResize(TObject*) { LayOutPlanetFilterBar(); }
    void grdPlanetTitleClick(TColumnGx* Column);
    void grdPlanetDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnGx* Column,
                                 TGridDrawState State);
    void grdPlanetGetBtnParams(TObject* Sender, TColumnGx* Column, TFont* AFont, TColor& Background,
                               TSortMarkerGx& SortMarker, bool IsDown);
    void grdPlanetDblClick(TObject* Sender);
    void edtLFChange(TObject* Sender);
    void actRefreshPlanetGridExecute(TObject* Sender);
    void actDeletePlanetExecute(TObject* Sender);
    void actRateRaidableExecute(TObject* Sender);
    void actRateNormalExecute(TObject* Sender);
    void actRateFriendlyExecute(TObject* Sender);
    void actRateDangerousExecute(TObject* Sender);
    void actRateCrashableExecute(TObject* Sender);
    void actRatePlayerRaidableExecute(TObject* Sender);
    void actRatePlayerNormalExecute(TObject* Sender);
    void actRatePlayerFriendlyExecute(TObject* Sender);
    void actRatePlayerDangerousExecute(TObject* Sender);
    void actRatePlayerCrashableExecute(TObject* Sender);
    void actRateAllianceRaidableExecute(TObject* Sender);
    void actRateAllianceNormalExecute(TObject* Sender);
    void actRateAllianceFriendlyExecute(TObject* Sender);
    void actRateAllianceDangerousExecute(TObject* Sender);
    void actRateAllianceCrashableExecute(TObject* Sender);
    void actShowGeneratedEspionageReportExecute(TObject* Sender);
    void actShowOriginalEspionageReportExecute(TObject* Sender);
    void actCopyReportPlainTextExecute(TObject* Sender);
    void actCopyReportEnhancedExecute(TObject* Sender);
    void actPopulateEspionageReportsExecute(TObject* Sender);
    void EspionageTemplateClick(TObject* Sender);
    void actFilterByAllianceExecute(TObject* Sender);
    void actFilterByPlayerExecute(TObject* Sender);
    void actFindExecute(TObject* Sender);
    void FilterChange(TObject* Sender);
    void cmbPlanetFilterClick(TObject* Sender);
    void edtPlanetFilterKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void edtPlanetFilterDblClick(TObject* Sender);

private:
    // The limits of the planet view from its edits, the derived two shown.
    void UpdateHighlightThresholds();
    // The planet view failed to open: on research columns left in the planet
    // table, says so and offers reprocessing.
    bool OfferReprocessing();
    // Ratings 0..4 of the selected planets, of the one selected planet's
    // player, or of its alliance's players' planets.
    void RateSelectedPlanets(BYTE Rating);
    void RatePlayerOfSelectedPlanet(BYTE Rating);
    void RateAllianceOfSelectedPlanet(BYTE Rating);
    void FilterByCurrent(const char* Column, const char* FilterColumn);
    bool FindInPlanetView(TfrmFind* Find);
    // After a find sorted the planet view by its key: the label and the arrow.
    void ShowFoundOrder(const AnsiString& OrderBy, const AnsiString& Caption);
    // The bar whose lines follow the words' widths and the window's width.
    void LayOutPlanetFilterBar();

    // The name of the saved filter in force (empty: none).
    AnsiString planetListInForce_;
    bool offeringReprocessing_ = false;
    // The planet view's fields that its cell drawing reads, found once.
    std::shared_ptr<struct TPlanetDrawFields> planetDrawFields_;
    // The faults of the planet cells' colouring already told in the log:
    // a paint repeats them many times a second.
    std::vector<AnsiString> planetPaintFaults_;
};
