#pragma once
// The "View Spy Reports" page: the planets, coloured by the highlight limits
// above the grid, sorted, filtered, found, rated and deleted, and their spy
// reports shown and copied.
#include "app/uMainPage.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TViewSpyReportsMembers);

class TViewSpyReportsPage : public TMainPageOf<TViewSpyReportsPage> {
public:
    using TPublished = TViewSpyReportsMembers;
    TPageDescription Description() override;
    void LabelFields(TMyIniFile& Ini) override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;
    void FirstShown() override;
    std::optional<TPageFilter> Filter() override;

protected:
    // The name of the saved filter in force (empty: none).
    AnsiString planetListInForce_;
};
