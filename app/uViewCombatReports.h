#pragma once
// The "View Combat Reports" page: the combats, sorted and filtered, the sums
// of the selected ones, their summary and templates, and deleting them.
#include <memory>

#include "app/uMainPage.h"
#include "app/uViewOrder.h"
#include "grid/DBGridGx.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TViewCombatReportsMembers);

class TViewCombatReportsPage : public TMainPageOf<TViewCombatReportsPage> {
public:
    using TPublished = TViewCombatReportsMembers;
    ~TViewCombatReportsPage() override;
    TPageDescription Description() override;
    void LabelFields(TMyIniFile& Ini) override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;
    void Created() override;
    void Closed() override;
    void FirstShown() override;
    void PageShown() override;
    std::optional<TPageFilter> Filter() override;
    void Resized() override;

    TPanel* pnlCombatTop = nullptr;
    TLabel* lblCombatSorted = nullptr;
    TLabel* lblCombatSort = nullptr;
    TPanel* pnlCombatBottom = nullptr;
    TLabel* lblMetalRaided = nullptr;
    TEdit* edtMetalRaided = nullptr;
    TLabel* lblCrystalRaided = nullptr;
    TEdit* edtCrystalRaided = nullptr;
    TLabel* lblDeutRaided = nullptr;
    TEdit* edtDeutRaided = nullptr;
    TLabel* lblMetalDebris = nullptr;
    TEdit* edtMetalDebris = nullptr;
    TLabel* lblCrystalDebris = nullptr;
    TEdit* edtCrystalDebris = nullptr;
    TLabel* Label5 = nullptr;
    TEdit* edtCombatFilter = nullptr;
    TLabel* Label6 = nullptr;
    TComboBox* cmbCombatFilter = nullptr;
    TButton* btnDeleteCombat = nullptr;
    TDBGridGx* grdCombat = nullptr;
    // The grid's popup menu, with the combat templates listed in it.
    TPopupMenu* popCombat = nullptr;
    TMenuItem* pmGenerateCombatSummary = nullptr;

    // The saved filters, listed in cmbCombatFilter while the window is there.
    std::unique_ptr<TKeyValueList> CombatFilters;

    // The sums of the combat grid's selected rows, in the boxes under it and
    // for the summary's tags.
    void SumSelectedCombats();
    // The bars are laid out again at each new width.
    void CombatBarResize(TObject*) { LayOutCombatBars(); }
    void grdCombatTitleClick(TColumnGx* Column);
    void grdCombatGetBtnParams(TObject* Sender, TColumnGx* Column, TFont* AFont, TColor& Background,
                               TSortMarkerGx& SortMarker, bool IsDown);
    void grdCombatDblClick(TObject* Sender);
    void grdCombatCellClick(TColumnGx* Column);
    void actDeleteCombatExecute(TObject* Sender);
    void actGenerateCombatSummaryExecute(TObject* Sender);
    void actPopulateCombatReportsExecute(TObject* Sender);
    void CombatTemplateClick(TObject* Sender);
    void cmbCombatFilterClick(TObject* Sender);

private:
    // The Delete button and the sort order above the grid, the sums and the
    // filters under it, whose lines follow the words' widths and the window's.
    void LayOutCombatBars();
    // The combat grid's order, as its title clicks made it.
    TViewOrder CombatOrder;
    // The name of the saved filter in force (empty: none).
    AnsiString combatListInForce_;
};
