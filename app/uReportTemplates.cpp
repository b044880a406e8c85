// Template reports.
#include "app/uReportTemplates.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/uProgress.h"
#include "app/uSpyReportText.h"
#include "data/uExceptions.h"
#include "text/UtStrings.h"
#include "data/uDatamodule.h"
#include "grid/DBGridGx.h"
#include "text/uQuickStrings.h"

namespace {

// Integer columns are printed with thousands separators; every other type is printed as its text.
bool IsWholeNumber(TField* Field) {
    return Field->DataType() == ftSmallint || Field->DataType() == ftInteger || Field->DataType() == ftLargeint;
}

// The "n" format with precision 0 gives digits grouped in thousands with no decimals.
AnsiString Thousands(int64_t Value) { return Format("%.0n", {Value}); }

}  // namespace

void ResolveCombatTag(AnsiString& Tag, intptr_t UserData) {
    auto* dm = reinterpret_cast<TdmMain*>(UserData);
    // A column of the current combat row wins over the sum names below. A tag that matches neither
    // is left unchanged.
    if (TField* field = dm->viewCombat->FindField(Tag)) {
        Tag = IsWholeNumber(field) ? Thousands(field->AsLargeInt()) : field->AsString();
        return;
    }
    const struct {
        const char* Name;
        std::optional<int64_t> Value;
    } sums[] = {{"summetalraided", dm->SumMetalRaided},     {"sumcrystalraided", dm->SumCrystalRaided},
                {"sumDeuteriumraided", dm->SumDeuteriumRaided}, {"summetaldebris", dm->SumMetalDebris},
                {"sumcrystaldebris", dm->SumCrystalDebris}};
    // The tag is compared without regard to case, as the sum names are.
    if (SameText(Tag, "selectioncount")) {
        Tag = IntToStr(dm->SelectionCount);
        return;
    }
    for (const auto& s : sums)
        if (SameText(Tag, s.Name)) {
            // As the sum boxes tell a total past 64 bits.
            Tag = s.Value ? Thousands(*s.Value) : AnsiString("Overflow");
            return;
        }
}

// A conditional section's "#>" is searched after its "<#", so a "#>" before
// the marker cannot make a negative field name.
void ResolveEspionageTag(AnsiString& Tag, intptr_t UserData) {
    auto* dm = reinterpret_cast<TdmMain*>(UserData);
    const int len = static_cast<int>(Tag.size());
    AnsiString name = Tag;
    bool conditional = false;
    // Positions here are 1-based. In "a<#Metal#>b" p is 2 and q is 9, so substr(3, 5) gives
    // "Metal".
    if (int p = FastPosNoCase(Tag, "<#", len, 2, 1); p > 0) {
        if (int q = FastPosNoCase(Tag, "#>", len, 2, p + 2); q > 0) {
            name = Tag.substr(p + 1, q - p - 2);
            conditional = true;
        }
    }
    // With no such column, value stays empty. A conditional section then keeps its text with the
    // marker replaced by nothing.
    TField* field = dm->viewPlanet->FindField(name);
    AnsiString value;
    if (field) {
        if (IsWholeNumber(field))
            value = field->IsNull() ? AnsiString("NULL") : Thousands(field->AsLargeInt());
        else
            value = field->AsString();
    }
    if (conditional) {
        // A Null or zero value drops the whole tag, section text included. Otherwise only the
        // "<#name#>" marker inside it is replaced.
        if (SameText(value, "NULL") || SameText(value, "0"))
            Tag.clear();
        else
            Tag = FastReplace(Tag, "<#" + name + "#>", value, false);
    } else if (field) {
        Tag = value;
    }
}

void ListTemplateFiles(const AnsiString& Folder, const AnsiString& Extension, TStrings* List) {
    List->Clear();
    AnsiString folder = Folder;
    // The trailing separator lets folder + name form a path. An empty folder lists the current
    // directory and yields bare names.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    std::vector<AnsiString> names;
    std::error_code error;
    // Errors go to error instead of throwing, so a missing folder just leaves the list empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (SameText(ext, "." + Extension)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; });
    for (const AnsiString& n : names) List->Add(folder + n);
}

void FillTemplateMenu(TStrings* List, TMenuItem* Parent, TMenuItem* Anchor, TNotifyEvent Handler) {
    // An Anchor not in Parent gives IndexOf -1, so insertion starts at the top. at++ keeps the
    // menu in the list's order.
    int at = Anchor ? Parent->IndexOf(Anchor) + 1 : 0;
    for (int i = 0; i < List->Count(); ++i) {
        AnsiString name = std::filesystem::path(List->Strings(i)).filename().string();
        auto* item = new TMenuItem(Parent->Owner());
        // A '&' of the name is shown, not taken as the item's accelerator.
        item->SetCaption(FastReplace(FileNameAsText(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0)), "&",
                                     "&&", true));
        item->OnClick = Handler;
        Parent->Insert(at++, item);
    }
}

std::vector<TBookmarkStr> SelectedBookmarks(TCustomDBGridGx* Grid) {
    TBookmarkListGx* selected = Grid->SelectedRows();
    std::vector<TBookmarkStr> rows;
    rows.reserve(static_cast<size_t>(selected->Count()));
    for (int i = 0; i < selected->Count(); ++i) rows.push_back(selected->Items(i));
    return rows;
}

AnsiString TemplateFileText(const AnsiString& File) {
    AnsiString text = FileToString(File);
    // Text with a zero byte is refused here rather than cut short later.
    if (text.find('\0') != AnsiString::npos)
        throw ETeskException(Format("The template file %s is no text: it holds a zero byte", {File}));
    return text;
}

AnsiString RenderTemplate(const AnsiString& Header, const AnsiString& Body, const AnsiString& Footer,
                          TCustomDBGridGx* Grid, TDataSet* View, void (*Resolve)(AnsiString&, intptr_t),
                          TdmMain* Dm, TProgressPass* Progress) {
    // Dm travels as the callbacks' UserData, and the Resolve* functions cast it back.
    const intptr_t data = reinterpret_cast<intptr_t>(Dm);
    AnsiString result = FastTagReplace(Header, "[#", "#]", Resolve, data);
    // The rows as selected now: a click on the grid while the progress
    // window lets the loop run does not change what is copied.
    const std::vector<TBookmarkStr> rows = SelectedBookmarks(Grid);
    const int count = static_cast<int>(rows.size());
    if (Progress) Progress->Begin(count, CopiesShownAtOnce);
    for (int i = 0; i < count; ++i) {
        if (Progress) {
            // The stop is checked before the row is moved to. A stop returns the header and the
            // bodies done so far, without footer or link line.
            Progress->Done(i);
            if (Progress->Stopped()) return result;
        }
        // Moving the view makes this row current, which the resolver reads.
        View->GotoBookmark(rows[static_cast<size_t>(i)]);
        result += "\r\n" + FastTagReplace(Body, "[#", "#]", Resolve, data);
    }
    result += "\r\n" + FastTagReplace(Footer, "[#", "#]", Resolve, data);
    return result + GeneratedByFooter(Dm->ProgramVersion);
}
