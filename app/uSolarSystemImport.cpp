#include "app/uSolarSystemImport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/uGameText.h"
#include "app/uPasteBox.h"
#include "app/uVocabulary.h"
#include "data/uExceptions.h"
#include "platform/db/SqliteConnection.h"
#include "text/Regex.h"
#include "text/uQuickStrings.h"

namespace {

// The Cyrillic letters of the Windows code page, so that \w takes Cyrillic names.
AnsiString CyrillicLetters() {
    AnsiString s;
    for (int c = 0xC0; c <= 0xFF; ++c) s += static_cast<char>(c);
    s += static_cast<char>(0xA8);  // capital Yo
    s += static_cast<char>(0xB8);  // small Yo
    return s;
}

AnsiString WithoutLineBreaks(const AnsiString& s) { return StringReplace(s, "\r\n", "", rfReplaceAll); }

AnsiString WithoutChar(AnsiString s, char c) {
    s.erase(std::remove(s.begin(), s.end(), c), s.end());
    return s;
}

// Hands every warning of a planet to the window's log.
struct PlanetLog {
    IImportHost& Host;
    void Log(TObject*, const AnsiString& Text) { Host.AddToLog(Text); }
};

[[noreturn]] void CellMissing(const char* Cell, const TRegex& Cells, const AnsiString& Row) {
    throw ETeskException(Format("Cell '%s' not found in galaxy table row. Expression: %s InputString: %s",
                                {Cell, Cells.Expression(), Row}));
}

// The page header "<word> G:S", found or raised.
void ReadHeader(TRegex& Regex, const AnsiString& Text, AnsiString& Galaxy, AnsiString& SolarSystem) {
    Regex.SetExpression(SolarSystemHeaderPattern());
    if (!Regex.Exec(Text)) throw ETeskException(Format("'%s x:x' not found", {SSSolarSystem.Text()}));
    Galaxy = Regex.Match(1);
    SolarSystem = Regex.Match(2);
}

// A status text of the plain form: each blank-separated token compared with
// the indicator letters as it stands, so "i" and "I" set different flags.
bool HasToken(const AnsiString& Status, const AnsiString& Indicator) {
    if (Indicator.empty()) return false;
    size_t i = 0;
    while (i < Status.size()) {
        while (i < Status.size() && Status[i] == ' ') ++i;
        size_t j = i;
        while (j < Status.size() && Status[j] != ' ') ++j;
        if (j > i && Status.compare(i, j - i, Indicator) == 0) return true;
        i = j;
    }
    return false;
}

// ASCII letters in lower case, other bytes as they are: tag names are found
// in a copy made so, at the same positions.
AnsiString AsciiLower(AnsiString s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Whether Lower[i] opens a tag named Name ("<span", "</span").
bool OpensTag(const AnsiString& Lower, size_t i, const char* Name) {
    const size_t n = std::strlen(Name);
    if (Lower.compare(i, n, Name) != 0) return false;
    const char next = i + n < Lower.size() ? Lower[i + n] : '>';
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// The shown text of the first span of the cell that shows any, nested spans
// included; HasSpan tells whether the cell holds a span at all.
AnsiString FirstSpanText(const AnsiString& Cell, bool& HasSpan) {
    const AnsiString lower = AsciiLower(Cell);
    HasSpan = false;
    for (size_t open = lower.find("<span"); open != AnsiString::npos; open = lower.find("<span", open + 1)) {
        if (!OpensTag(lower, open, "<span")) continue;
        HasSpan = true;
        const size_t content = TagClose(Cell, open);
        int depth = 1;
        size_t k = content;
        for (; k < lower.size(); ++k) {
            if (lower[k] != '<') continue;
            if (OpensTag(lower, k, "<span")) ++depth;
            if (OpensTag(lower, k, "</span") && --depth == 0) break;
        }
        const AnsiString text = HtmlText(Cell.substr(content, k - content));
        if (!text.empty()) return text;
        // The spans inside one that shows nothing show nothing either.
        open = k;
    }
    return AnsiString();
}

AnsiString StoppedMessage() { return "Stopped while the page was read; nothing of it was stored"; }

void StoreGalaxyTableRow(TdmMain* dm, ISolarSystemPage& Page, PlanetLog& log, const AnsiString& Galaxy,
                         const AnsiString& SolarSystem, const AnsiString& PageText, const AnsiString& RowText);

// The HTML form stored whole, or nothing of it.
void StoreHtml(TdmMain* dm, ISolarSystemPage& Page, const AnsiString& Text) {
    const bool cfHtml = Text.compare(0, 11, "Version:0.9") == 0;
    TRegex rows;
    rows.SetModifierStr("igs");
    AnsiString galaxy, system;
    ReadHeader(rows, Text, galaxy, system);
    const int start = rows.MatchPos(0) + rows.MatchLen(0);
    rows.SetModifierStr("-g");
    if (cfHtml) {
        rows.SetExpression("(<TH.*>.*</TH>\\s+)</TR>");
        if (!rows.ExecPos(start))
            throw ETeskException(Format("First galaxy table row not found. Expression: %s", {rows.Expression()}));
    } else {
        rows.SetExpression("<TR>(.*)</TR>");
        if (!rows.ExecPos(start))
            throw ETeskException(Format("Galaxy table headers not found. Expression: %s", {rows.Expression()}));
        if (!rows.ExecNext())
            throw ETeskException(Format("First galaxy table row not found. Expression: %s", {rows.Expression()}));
    }
    // Ranks are found by the names as the page shows them, "&" and all.
    const AnsiString shown = DecodeHtmlEntities(Text);
    // The view is stored whole or not at all, so a long page may be stopped
    // between its positions.
    PlanetLog log{Page};
    TTransactionScope transaction(dm->adoConnection);
    Page.BeginItems(15);
    if (Page.StopRequested()) throw ETeskException(StoppedMessage());
    StoreGalaxyTableRow(dm, Page, log, galaxy, system, shown, rows.Match(1));
    for (int read = 1; read < 15 && rows.ExecNext(); ++read) {
        Page.ItemsDone(read);
        if (Page.StopRequested()) throw ETeskException(StoppedMessage());
        StoreGalaxyTableRow(dm, Page, log, galaxy, system, shown, rows.Match(1));
    }
    transaction.Commit();
    Page.AddToLog(Format("%s - Message: Solar system %s:%s processed successfully", {LogTimeStamp(), galaxy, system}));
}

}  // namespace

namespace {

// A cell "Name (status)": the name and what the closing parentheses hold; a
// cell without them (or with a parenthesis of the name's own, "Fort (East")
// is the name whole.
void SplitStatusSuffix(const AnsiString& Cell, AnsiString& Name, AnsiString& Status) {
    // Blanks before the parenthesis count: " (i)" is a status without a name.
    const AnsiString cell = TrimRight(Cell);
    const size_t open = cell.rfind(" (");
    if (cell.size() >= 2 && cell.back() == ')' && open != AnsiString::npos) {
        Name = Trim(cell.substr(0, open));
        Status = cell.substr(open + 2, cell.size() - open - 3);
    } else {
        Name = Trim(cell);
        Status.clear();
    }
}

}  // namespace

AnsiString SolarSystemHeaderPattern() { return SSSolarSystem + " (\\d+):(\\d+)"; }

AnsiString FillPattern(const AnsiString& Pattern, const AnsiString& Value) {
    AnsiString out;
    bool filled = false;
    for (size_t i = 0; i < Pattern.size(); ++i) {
        if (Pattern[i] == '%' && i + 1 < Pattern.size()) {
            if (Pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (!filled && (Pattern[i + 1] == 's' || Pattern[i + 1] == 'S')) {
                out += Value;
                filled = true;
                ++i;
                continue;
            }
        }
        out += Pattern[i];
    }
    return out;
}

void SetPlayerStatusFromClass(TPlanet& Planet, const AnsiString& ClassName) {
    struct Status {
        const AnsiString& Word;
        bool TPlanet::*Flag;
    };
    const Status statuses[] = {{SSStrong, &TPlanet::Strong},   {SSNoob, &TPlanet::Noob},
                               {SSVacation, &TPlanet::Vacation}, {SSBanned, &TPlanet::Banned},
                               {SSInactive, &TPlanet::Inactive}, {SSLongInactive, &TPlanet::LongInactive}};
    for (const Status& s : statuses)
        if (!s.Word.empty() && SameText(ClassName, s.Word)) {
            Planet.*s.Flag = true;
            return;
        }
}

namespace {

// The position cell: the position, and the debris the row shows.
void ReadPositionCell(TRegex& Cells, TRegex& Item, const AnsiString& Row, TPlanet& Planet) {
    Cells.SetModifierStr("ris-g");
    Cells.SetExpression("<TH.*>(.*)</TH>\\s+");
    if (!Cells.Exec(Row)) CellMissing("Pos", Cells, Row);
    Item.SetExpression(">(\\d+)<");
    if (!Item.Exec(Cells.Match(1)))
        throw ETeskException(Format("Planetnumber not found in 'pos' cell. Expression: %s InputString: %s",
                                    {Item.Expression(), Cells.Match(1)}));
    Planet.Position = Item.Match(1);
    const int position = StrToIntOrDefault(Planet.Position, 0);
    if (position < 1 || position > 15) throw ETeskException("Planetnumber outside of scope 1..15.");

    Item.SetModifierStr("sir-g");
    Item.SetExpression(SSDebris);
    if (Item.Exec(Cells.Match(0))) {
        Planet.MetalDebris = WithoutChar(Item.Match(1), '.');
        Planet.CrystalDebris = WithoutChar(Item.Match(2), '.');
    } else {
        Planet.MetalDebris = Planet.CrystalDebris = "0";
    }
}

// The player cell: the name its span shows (a status suffix is left to the
// span classes), the player's rank on the page, and the status classes.
void ReadPlayerCell(TRegex& Item, const AnsiString& Cell, const AnsiString& PageText, TPlanet& Planet) {
    bool hasSpan;
    const AnsiString shown = FirstSpanText(Cell, hasSpan);
    if (!hasSpan)
        throw ETeskException(Format("Playername not found in 'player' cell. Expression: %s InputString: %s",
                                    {AnsiString("<span>"), Cell}));
    AnsiString status;
    SplitStatusSuffix(WithoutLineBreaks(shown), Planet.PlayerName, status);

    Item.SetModifierStr("i-s");
    // Names are matched as they stand: "." or "(" in a name is no pattern.
    Item.SetExpression(FillPattern(SSPlayerNameOnRank, QuoteRegExprMetaChars(Planet.PlayerName)));
    if (Item.Exec(PageText)) Planet.PlayerRank = Item.Match(1);

    Item.SetModifierStr("is-g");
    Item.SetExpression("<SPAN.*class=(.*)>");
    for (bool more = Item.Exec(Cell); more; more = Item.ExecNext())
        SetPlayerStatusFromClass(Planet, WithoutChar(WithoutChar(Item.Match(1), '\''), '"'));
}

// The alliance cell's name, with its rank and members from the cell or,
// where the cell shows the name alone, from the page.
void ReadAllianceCell(TRegex& Item, const AnsiString& Cell, const AnsiString& PageText, TPlanet& Planet) {
    const AnsiString whole = WithoutLineBreaks(HtmlText(Cell));
    if (whole.empty()) return;
    Item.SetExpression(FillPattern(SSAllianceNameOnRankWithMembers, "(.*)"));
    if (Item.Exec(whole)) {
        Planet.AllianceName = Item.Match(1);
        Planet.AllianceRank = Item.Match(2);
        Planet.AllianceMembers = Item.Match(3);
        return;
    }
    // " (*)" marks the viewer's own alliance, as in the text form.
    const bool marked = whole.size() > 4 && whole.compare(whole.size() - 4, 4, " (*)") == 0;
    Planet.AllianceName = Trim(marked ? whole.substr(0, whole.size() - 4) : whole);
    Item.SetExpression(FillPattern(SSAllianceNameOnRankWithMembers, QuoteRegExprMetaChars(Planet.AllianceName)));
    if (Item.Exec(PageText)) {
        Planet.AllianceRank = Item.Match(1);
        Planet.AllianceMembers = Item.Match(2);
    }
}

// One row stored, its warnings handed to Log. They are logged when the
// view's transaction commits, so Log lives as long as the view.
void StoreGalaxyTableRow(TdmMain* dm, ISolarSystemPage& Page, PlanetLog& log, const AnsiString& Galaxy,
                         const AnsiString& SolarSystem, const AnsiString& PageText, const AnsiString& RowText) {
    if (RowText.empty()) return;
    TRegex cells, item;
    cells.WordChars += CyrillicLetters();
    item.WordChars += CyrillicLetters();
    TPlanet planet(dm);
    planet.OnLog = MakeEvent(&log, &PlanetLog::Log);
    planet.Galaxy = Galaxy;
    planet.SolarSystem = SolarSystem;
    ReadPositionCell(cells, item, RowText, planet);

    if (!cells.ExecNext()) CellMissing("Planet", cells, RowText);
    if (!cells.ExecNext()) CellMissing("Name", cells, RowText);
    // The name is what the cell shows; only a cell that shows nothing is an
    // empty position. A trailing "(...)" is the planet's activity, as in the
    // text form.
    AnsiString activity;
    SplitStatusSuffix(HtmlText(cells.Match(1)), planet.PlanetName, activity);
    if (planet.PlanetName.empty()) {
        if (Page.DeletePlanets()) planet.CheckDestroyedColony();
        return;
    }

    if (!cells.ExecNext()) CellMissing("Moon", cells, RowText);
    planet.HasMoon = SmartPos("<IMG", cells.Match(0), false, 1, true) > 0;
    if (!cells.ExecNext()) CellMissing("Debris", cells, RowText);
    if (!cells.ExecNext()) CellMissing("Player", cells, RowText);
    ReadPlayerCell(item, cells.Match(0), PageText, planet);
    if (!cells.ExecNext()) CellMissing("Alliance", cells, RowText);
    ReadAllianceCell(item, cells.Match(1), PageText, planet);
    planet.Store();
}

}  // namespace

void ParseGalaxyTableRow(TdmMain* dm, ISolarSystemPage& Page, const AnsiString& Galaxy,
                         const AnsiString& SolarSystem, const AnsiString& PageText, const AnsiString& RowText) {
    PlanetLog log{Page};
    StoreGalaxyTableRow(dm, Page, log, Galaxy, SolarSystem, PageText, RowText);
}

namespace {

constexpr size_t kLongPage = 1 << 20;

}  // namespace

namespace {

// One position line of the text form, read before anything is stored.
struct TextPosition {
    bool Parsed = false;  // a line with the view's layout was found
    bool HasPlanet = false;
    AnsiString Name, Moon, Player, Alliance;
};

// The lines of the text, without their line breaks.
std::vector<AnsiString> TextLines(const AnsiString& Text) {
    std::vector<AnsiString> lines;
    size_t start = 0;
    while (start <= Text.size()) {
        size_t end = Text.find_first_of("\r\n", start);
        if (end == AnsiString::npos) end = Text.size();
        lines.push_back(Text.substr(start, end - start));
        start = end + 1;
        if (end < Text.size() && Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n') ++start;
    }
    return lines;
}

// The position a line shows: its first word, when that is a number 1..15.
int LinePosition(const AnsiString& Line) {
    size_t i = 0;
    while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t')) ++i;
    size_t j = i;
    while (j < Line.size() && j - i < 3 && Line[j] >= '0' && Line[j] <= '9') ++j;
    if (j == i || (j < Line.size() && Line[j] != ' ' && Line[j] != '\t')) return 0;
    const int position = std::atoi(Line.substr(i, j - i).c_str());
    return position >= 1 && position <= 15 ? position : 0;
}

// A line of only its position number, blanks and at least one TAB: an empty
// position, however many of its trailing empty cells the copy dropped.
bool IsEmptyPositionLine(const AnsiString& Line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < Line.size() && blank(Line[i])) ++i;
    while (i < Line.size() && Line[i] >= '0' && Line[i] <= '9') ++i;
    while (i < Line.size() && blank(Line[i])) ++i;
    return i == Line.size() && Line.find('\t') != AnsiString::npos;
}

// The third TAB-separated cell, the planet's name, holds only blanks.
bool NameCellIsEmpty(const AnsiString& Line) {
    const size_t first = Line.find('\t');
    const size_t second = first == AnsiString::npos ? first : Line.find('\t', first + 1);
    if (second == AnsiString::npos) return false;
    const size_t third = Line.find('\t', second + 1);
    return Trim(Line.substr(second + 1, third == AnsiString::npos ? AnsiString::npos : third - second - 1)).empty();
}

// The view's columns (position, planet, name, moon, debris, player,
// alliance, action) each end with a TAB.
constexpr int kTextColumns = 8;

// Every position line of the text form (Lines: what follows the header),
// read before anything changes: a line that lost the view's layout (its
// TABs, a column) refuses the whole view, and a position without a line of
// its own is left as stored. Position lines come in ascending order, so a
// number not above the last one read begins no position line (a footer
// such as "3 planets populated").
std::array<TextPosition, 16> ReadTextPositions(TRegex& Regex, const AnsiString& Lines) {
    std::array<TextPosition, 16> positions;
    int lastPosition = 0;
    for (const AnsiString& line : TextLines(Lines)) {
        const int position = LinePosition(line);
        if (position <= lastPosition) continue;
        lastPosition = position;
        TextPosition& p = positions[position];
        p.Parsed = true;
        if (IsEmptyPositionLine(line)) continue;
        if (std::count(line.begin(), line.end(), '\t') < kTextColumns)
            throw ETeskException(
                Format("Line of position %d does not have the solar system view's layout: %s", {position, line}));
        Regex.SetExpression("\\s" + IntToStr(position) + " \\t \\t(.*)\\t( ?)\\t( ?)\\t(.*)\\t(.*)\\t *\\t");
        if (Regex.Exec(" " + line)) {
            p.Name = Regex.Match(1);
            p.Moon = Regex.Match(2);
            p.Player = Regex.Match(4);
            p.Alliance = Regex.Match(5);
            p.HasPlanet = true;
        } else if (!NameCellIsEmpty(line)) {
            // A planet whose line cannot be read is no empty position.
            throw ETeskException(
                Format("Line of position %d does not have the solar system view's layout: %s", {position, line}));
        }
    }
    return positions;
}

// One position line read into its planet, stored, or checked when it shows
// no planet.
void StoreTextPosition(TdmMain* dm, ISolarSystemPage& Page, PlanetLog& Log, const AnsiString& Galaxy,
                       const AnsiString& SolarSystem, int Position, const TextPosition& P) {
    TPlanet planet(dm);
    planet.OnLog = MakeEvent(&Log, &PlanetLog::Log);
    planet.Position = IntToStr(Position);
    planet.Galaxy = Galaxy;
    planet.SolarSystem = SolarSystem;
    AnsiString activity;
    if (P.HasPlanet) SplitStatusSuffix(P.Name, planet.PlanetName, activity);
    // A line whose name cell is empty shows no planet, as in the HTML
    // form, and the same box decides whether that deletes what is stored.
    if (Trim(planet.PlanetName).empty()) {
        if (Page.DeletePlanets()) planet.CheckDestroyedColony();
        return;
    }
    planet.HasMoon = P.Moon == " ";
    AnsiString status;
    SplitStatusSuffix(P.Player, planet.PlayerName, status);
    planet.PlayerName = Trim(planet.PlayerName);
    planet.Inactive = HasToken(status, SSInactiveIndicator);
    planet.LongInactive = HasToken(status, SSLongInactiveIndicator);
    planet.Banned = HasToken(status, SSBannedIndicator);
    planet.Vacation = HasToken(status, SSVacationIndicator);
    planet.Noob = HasToken(status, SSNoobIndicator);
    planet.Strong = HasToken(status, SSStrongIndicator);
    const AnsiString& alliance = P.Alliance;
    const bool marked = alliance.size() >= 4 && alliance.compare(alliance.size() - 4, 4, " (*)") == 0;
    planet.AllianceName = Trim(marked ? alliance.substr(0, alliance.size() - 4) : alliance);
    // The text form shows no rank: the ones stored stay.
    planet.ShowsAllianceFigures = false;
    planet.ShowsPlayerRank = false;
    planet.Store();
}

// The text form stored whole, or nothing of it.
void StoreText(TdmMain* dm, ISolarSystemPage& Page, const AnsiString& Text) {
    TRegex regex;
    regex.SetModifierStr("ig");
    AnsiString galaxy, system;
    ReadHeader(regex, Text, galaxy, system);
    regex.SetModifierStr("-g");
    const std::array<TextPosition, 16> positions =
        ReadTextPositions(regex, Text.substr(regex.MatchPos(0) - 1 + regex.MatchLen(0)));

    PlanetLog log{Page};
    TTransactionScope transaction(dm->adoConnection);
    for (int position = 1; position <= 15; ++position)
        if (positions[position].Parsed)
            StoreTextPosition(dm, Page, log, galaxy, system, position, positions[position]);
    transaction.Commit();
    Page.AddToLog(Format("%s - Message: Solar system %s:%s processed successfully", {LogTimeStamp(), galaxy, system}));
}

// The page in the box stored in one of its forms: stored, nothing of it
// stays; refused, it stays whole and the error is logged with its sound.
bool StorePage(TdmMain* dm, ISolarSystemPage& Page, TLeftInBox& Left, bool Html) {
    try {
        (Html ? StoreHtml : StoreText)(dm, Page, Left.Whole());
        Left.TakenAll();
        Left.Put();
        return true;
    } catch (const std::exception& e) {
        Left.Put();
        Page.ReportError("solar system", e);
        return false;
    }
}

// What of the page stays goes into the page's box.
TLeftInBox PageLeft(ISolarSystemPage& Page) {
    return TLeftInBox(TLeftInBox::lfAsCut, [&Page](const AnsiString& Text) { Page.SetSolarSystemText(Text); });
}

}  // namespace

void ProcessSolarSystem(TdmMain* dm, ISolarSystemPage& Page) {
    TLeftInBox left = PageLeft(Page);
    try {
        AnsiString text = Page.SolarSystemText();
        if (text.empty()) throw ETeskException("Nothing to process");
        // A page of megabytes takes a moment before its first position.
        if (text.size() >= kLongPage) Page.Working("Reading the solar system", true);
        left.Read(std::move(text));
        left.Show();
    } catch (const std::exception& e) {
        Page.ReportError("solar system", e);
        return;
    }
    // The text form plays no sound of its own on success.
    const bool html = SmartPos("<table", left.Whole(), false, 1, true) > 0;
    if (StorePage(dm, Page, left, html) && html) Page.Beep(MB_ICONASTERISK);
}

void ProcessSolarSystemText(TdmMain* dm, ISolarSystemPage& Page, const AnsiString& Text) {
    TLeftInBox left = PageLeft(Page);
    left.Read(Text, true);
    StorePage(dm, Page, left, false);
}
