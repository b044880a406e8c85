#pragma once
// The "View Combat Reports" page: the combats, sorted and filtered, the sums
// of the selected ones, their summary and templates, and deleting them.
#include "app/uMainPage.h"
#include "platform/rtti/Published.h"

TESK_PUBLISHED_RUN_DECL(TfrmMain, TViewCombatReportsMembers);

class TViewCombatReportsPage : public TMainPageOf<TViewCombatReportsPage> {
public:
    using TPublished = TViewCombatReportsMembers;
    TPageDescription Description() override;
    void LabelFields(TMyIniFile& Ini) override;
    void ApplyLanguage(TMyIniFile& Ini) override;
    std::vector<TSettingsKeys> SettingsKeys() override;
    void FirstShown() override;
    void PageShown() override;
    std::optional<TPageFilter> Filter() override;
    void Resized() override;

protected:
    // The name of the saved filter in force (empty: none).
    AnsiString combatListInForce_;
};
