#pragma once
// The "Paste Spy Reports" page: spy reports handed to the spy-report import,
// with the owner's player and alliance boxes, the rating and what to keep.
#include "app/uMainPage.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Delegate.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TPasteSpyReportsMembers);

// Raised by a find-or-create when it adds a name (see OnAddAlliance).
using TEntityAddedEvent = Delegate<void(TObject* Sender, const AnsiString& AEntity)>;

class TPasteSpyReportsPage : public TMainPageOf<TPasteSpyReportsPage> {
public:
    using TPublished = TPasteSpyReportsMembers;
    TPageDescription Description() override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;
    void FirstShown() override;
    void DatabaseCleared() override;
    void DatabaseImported() override;
    void ImportCopy(const AnsiString& Text) override;

    TMemo* memSpy = nullptr;
    TLabel* lblPlayer = nullptr;
    TComboBox* cmbPlayer = nullptr;
    TLabel* lblAlliance = nullptr;
    TComboBox* cmbAlliance = nullptr;
    TLabel* lblPlanetFound = nullptr;
    TRadioGroup* grpRating = nullptr;
    TCheckBox* cbxKeepTech = nullptr;
    TCheckBox* cbxKeepDefs = nullptr;
    TCheckBox* cbxKeepBuilds = nullptr;
    TButton* btnProcessSpyReport = nullptr;

    // The owner boxes list the database's players and alliances; the
    // alliance paste fills the alliances' box again too.
    void FillPlayerCombo();
    void FillAllianceCombo();
    void AddAlliance(TObject* Sender, const AnsiString& AEntity);
    void AddPlayer(TObject* Sender, const AnsiString& AEntity);
    TEntityAddedEvent OnAddAlliance{this, &TPasteSpyReportsPage::AddAlliance};
    TEntityAddedEvent OnAddPlayer{this, &TPasteSpyReportsPage::AddPlayer};

    void actProcessSpyReportExecute(TObject* Sender);
    void memSpyExit(TObject* Sender);
    void memSpyKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
};
