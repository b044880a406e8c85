#pragma once
// The "Paste Combat Reports" page: combat reports handed to the combat-report
// import, with the user's player name and what to subtract.
#include "app/uMainPage.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TPasteCombatReportsMembers);

class TPasteCombatReportsPage : public TMainPageOf<TPasteCombatReportsPage> {
public:
    using TPublished = TPasteCombatReportsMembers;
    TPageDescription Description() override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;
    void GroupChosen() override;
    void ImportCopy(const AnsiString& Text) override;

    TMemo* memCombat = nullptr;
    TLabel* lblPlayerName = nullptr;
    TEdit* edtPlayerName = nullptr;
    TCheckBox* cbxSubstractResources = nullptr;
    TCheckBox* cbxSubstractDefences = nullptr;
    TCheckBox* cbxSubstractFleet = nullptr;
    TButton* btnProcessCombatReport = nullptr;

    void actProcessCombatReportExecute(TObject* Sender);
    void memCombatKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
};
