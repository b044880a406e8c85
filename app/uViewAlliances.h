#pragma once
// The "View Alliances" page: the alliance table as the user edits it through
// its navigator.
#include "app/uMainPage.h"
#include "platform/gui/DBCtrls.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TViewAlliancesMembers);

class TViewAlliancesPage : public TMainPageOf<TViewAlliancesPage> {
public:
    using TPublished = TViewAlliancesMembers;
    TPageDescription Description() override;
    void LabelFields(TMyIniFile& Ini) override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;

    TDBNavigator* dbnavAlliances = nullptr;
    TDBGridGx* grdAlliance = nullptr;
};
