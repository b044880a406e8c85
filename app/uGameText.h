#pragma once
// Scanning of text copied from the game's pages. Positions are 1-based and a
// scan moves a running position forward, so that one scan's end word can be
// the next scan's start word. Words are found without regard to case.
#include "platform/db/SqliteConnection.h"
#include "platform/rtl/DateTime.h"
#include "text/uQuickStrings.h"

// The 1-based position of Word in Text from From on, without regard to case;
// 0 when it is missing, Word is empty or From lies outside Text. The words
// looked for are the game's words, made ready once (any other text converts).
int FindWord(const TNoCaseWord& Word, const AnsiString& Text, int From = 1);

// The text between StartTag (searched from Pos) and the next EndTag after it,
// trimmed; "0" with Pos unchanged when StartTag is missing. Unless Peek, Pos
// moves to EndTag. A missing EndTag raises EAssertionFailed
// "Couldn't find <EndTag> in text starting from position <n> (uMain, line 938)".
AnsiString ExtractBetween(const TNoCaseWord& StartTag, const TNoCaseWord& EndTag, const AnsiString& Text, int& Pos,
                          bool Peek);
// ExtractBetween's text read as a count (GameNumberText), else "0".
AnsiString ExtractBetweenInt(const TNoCaseWord& StartTag, const TNoCaseWord& EndTag, const AnsiString& Text, int& Pos,
                             bool Peek);
// A count as the game writes it: decimal digits with an optional minus, the
// digits perhaps in groups of three joined by "." or "," ("15.400",
// "1,250,000"). The whole number's decimal text, of any length (the column
// it goes to decides whether it fits); empty when Text is no such count.
AnsiString GameNumberText(const AnsiString& Text);
// A coordinate of a page: plain decimal digits that fit an integer. Hex,
// signs, blanks and separators do not read.
bool TryReadCoordinate(const AnsiString& Text, int& Value);

// Text when it is an integer, else Default.
AnsiString IntTextOrDefault(const AnsiString& Text, const AnsiString& Default);
int StrToIntOrDefault(const AnsiString& Text, int Default);

// "mm-dd hh:nn:ss" (after trimming; anything after it is ignored) in the
// current year, or the year before when that date lies more than a day ahead
// of now (a December report read in January) or does not exist this year
// (29 February). EConvertError when it is no such date.
TDateTime ParseReportDateTime(const AnsiString& Text);

// The last coordinate group Open G:S:P Close that lies wholly in the 1-based
// range [From, To) of Text: each part plain digits, blanks around them
// allowed. A name may hold brackets or parentheses of its own, so the group
// that closes a line, not the first opening mark, bounds it.
struct TCoordinateGroup {
    int Open = 0, Close = 0;  // 1-based positions of the two marks
    int Galaxy = 0, System = 0, Position = 0;
};
bool FindLastCoordinates(const AnsiString& Text, int From, int To, char Open, char Close, TCoordinateGroup& Group);
// The 1-based position of the first CR or LF at or after From, or one past
// the end of Text.
int LineEndFrom(const AnsiString& Text, int From);

// What a piece of a page's HTML shows as text: tags (with their quoted
// attribute values) and comments removed, character entities decoded
// (named, decimal and hex ones, a character the code page lacks as its
// reference; an unknown "&" stays as it is), no-break spaces as blanks, outer
// blanks trimmed.
AnsiString HtmlText(const AnsiString& Html);
// The end (past its '>') of the tag that opens at Html[i], quoted attribute
// values skipped; Html's size when it does not close.
size_t TagClose(const AnsiString& Html, size_t i);
// Html with its character entities decoded as HtmlText decodes them, tags kept.
AnsiString DecodeHtmlEntities(const AnsiString& Html);

// The three single passes that every pasted game text gets: TAB to a blank,
// CR LF to CR LF and a blank, two blanks to one.
AnsiString NormaliseGameText(const AnsiString& Text);

// The start of every log line: now in the short date and long time format.
AnsiString LogTimeStamp();
