#pragma once
// The "Calculate Power" page: the assault power of a fleet and the defence
// power of a planet's defences, each worked out as its boxes change.
#include "app/uMainPage.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TCalculatePowerMembers);

class TCalculatePowerPage : public TMainPageOf<TCalculatePowerPage> {
public:
    using TPublished = TCalculatePowerMembers;
    TPageDescription Description() override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;

    TGroupBox* grpFleetPower = nullptr;
    TLabel* lbloLF = nullptr;
    TLabel* lbloHF = nullptr;
    TLabel* lbloCR = nullptr;
    TLabel* lbloBS = nullptr;
    TLabel* lbloBmbr = nullptr;
    TLabel* lbloDest = nullptr;
    TLabel* lbloDS = nullptr;
    TEdit* edtoLF = nullptr;
    TEdit* edtoHF = nullptr;
    TEdit* edtoCR = nullptr;
    TEdit* edtoBS = nullptr;
    TEdit* edtoBmbr = nullptr;
    TEdit* edtoDest = nullptr;
    TEdit* edtoDS = nullptr;
    TEdit* edtoAssault = nullptr;
    TGroupBox* grpDefencePower = nullptr;
    TLabel* lbloML = nullptr;
    TLabel* lbloSL = nullptr;
    TLabel* lbloHL = nullptr;
    TLabel* lbloGC = nullptr;
    TLabel* lbloIC = nullptr;
    TLabel* lbloPC = nullptr;
    TLabel* lbloSSD = nullptr;
    TLabel* lbloLSD = nullptr;
    TEdit* edtoML = nullptr;
    TEdit* edtoSL = nullptr;
    TEdit* edtoHL = nullptr;
    TEdit* edtoGC = nullptr;
    TEdit* edtoIC = nullptr;
    TEdit* edtoPC = nullptr;
    TEdit* edtoSSD = nullptr;
    TEdit* edtoLSD = nullptr;
    TEdit* edtoDefence = nullptr;

    // The fleet's and the defences' totals, figured again as a box changes.
    void edtoLFChange(TObject* Sender);
    void edtoMLChange(TObject* Sender);
};
