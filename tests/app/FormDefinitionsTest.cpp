// Every window and data module of the program is built from its definition
// with each of its members bound: a control the definition misses fails the
// build at once instead of leaving a null member for a handler to find.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "app/uAbout.h"
#include "app/uFilterEditor.h"
#include "app/uFind.h"
#include "app/uLanguage.h"
#include "app/uProgress.h"
#include "app/uShowReport.h"
#include "data/uDeleteMasterRecord.h"
#include "data/uSelectDB.h"
#include "grid/CalcGx.h"
#include "grid/DBGridGxFindDlg.h"
#include "tests/app/AppTestSupport.h"

namespace {

template <class TForm>
std::function<void()> Builds() {
    return [] { std::unique_ptr<TForm> form(new TForm(nullptr)); };
}

TEST(FormDefinitions, EveryFormOfTheProgramBuildsWithEachMemberBound) {
    apptest::MainWindowFixture fixture;  // the data module and the main window
    ASSERT_NO_THROW(fixture.Open());
    const std::map<std::string, std::function<void()>> others = {
        {"TfrmAbout", Builds<TfrmAbout>()},
        {"TfrmFilterEditor", Builds<TfrmFilterEditor>()},
        {"TfrmFind", Builds<TfrmFind>()},
        {"TfrmLanguage", Builds<TfrmLanguage>()},
        {"TfrmProgress", Builds<TfrmProgress>()},
        {"TfrmShowReport", Builds<TfrmShowReport>()},
        {"TfrmSelectDB", Builds<TfrmSelectDB>()},
        {"TfmMasterDelete", Builds<TfmMasterDelete>()},
        {"TCalculatorGx", Builds<TCalculatorGx>()},
        {"TDBGridGxFindDlg", Builds<TDBGridGxFindDlg>()},
    };
    // A new form file is a new row here.
    const std::filesystem::path forms = std::filesystem::path(TESK_SOURCE_DIR) / "resources" / "forms";
    for (const auto& entry : std::filesystem::directory_iterator(forms)) {
        const std::string cls = entry.path().stem().string();
        if (cls == "TfrmMain" || cls == "TdmMain") continue;
        auto build = others.find(cls);
        if (build == others.end()) {
            ADD_FAILURE() << cls << ".form has no row in this test";
            continue;
        }
        try {
            build->second();
        } catch (const Exception& e) {
            ADD_FAILURE() << cls << ": " << e.Message();
        }
    }
}

}  // namespace
