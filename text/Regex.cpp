/*
 * A backtracking regular-expression engine that compiles a pattern into a byte program of linked
 * nodes and runs that program over a zero-terminated input. Each node is a kind byte and a
 * relative next offset, followed by operands. ParseReg, ParseBranch, ParsePiece and ParseAtom emit
 * nodes and link them with Tail and OpTail. ComputeStartInfo then derives a first literal, an
 * anchor flag, a must-have substring, a first-character set and per-repeat follow sets. Exec,
 * ExecPos and ExecNext go through ExecPrim, which compiles on demand in CheckProgram, skips
 * positions that cannot start a match, and calls MatchAt at each candidate. MatchAt alternates
 * MatchNode and Backtrack over a heap stack, and writes 0-based offsets to startp_ and endp_;
 * Match, MatchPos and MatchLen read those offsets back, with MatchPos reporting 1-based positions.
 */
#include "text/Regex.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>

#include "platform/rtl/Processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Flags returned by each parsing step.
constexpr int WORST = 0;     // may match the empty string
// Flags are ORed together as pieces combine. A branch keeps HASWIDTH if any of its pieces has it,
// and a group keeps it only if every branch does; SPSTART comes from the first piece of a branch.
constexpr int HASWIDTH = 1;  // never matches the empty string
constexpr int SIMPLE = 2;    // exactly one character: STAR, PLUS and BRACES take it directly
constexpr int SPSTART = 4;   // starts with * or +: the must-have text is worth computing

// The next offset is relative to the node's own start and may be negative. A next offset of 0
// means the chain ends there until Tail links it, and operands begin at node + kHeader.
constexpr int kHeader = 5;  // kind byte and next offset
// Upper bound written for *, + and open {n,}. STAR and PLUS nodes store no bounds, so DecodeRepeat
// gives them kStarInf instead. Both lie above any count RegRepeat can return, because counts are
// clamped to the remaining input and ExecPrim refuses inputs near INT32_MAX.
constexpr int32_t kBraceInf = 2147483646;
constexpr int32_t kStarInf = 2147483647;
// Group 0 is the whole match, so real groups are numbered from 1 to NSUBEXP-1. Group g is encoded
// in the kind byte as OPEN+g and CLOSE+g.
constexpr int kMaxGroups = TRegex::NSUBEXP - 1;

// Characters that end a literal run in ParseLiteralRun. '{' is listed so that QuantifierAt can
// decide whether it opens a quantifier, while ']' and '}' are not listed and so stay ordinary
// characters.
const char kMeta[] = "^$.[()|?+*\\{";
// Initial WordChars. PrepareTables turns it into wordSet_ for \b and \B before every search, while
// \w and \W read it only while compiling.
const char kDefaultWordChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
const char kDefaultSpaceChars[] = " \t\n\r\f";
// Line separators used by ^, $ and '.' under m. CheckProgram rebuilds lineSepSet_ from this on
// every search.
const char kDefaultLineSeparators[] = "\r\n";
// Modifiers r, s and g start on, and i, m and x start off. CheckProgram compares this mask with
// the one recorded at compile time to decide on a recompile.
constexpr int kDefaultModifiers = TRegex::MaskModR | TRegex::MaskModS | TRegex::MaskModG;

// The matcher keeps its choice points on the heap, so input size never reaches
// the thread stack; these bounds turn runaway patterns into errors instead of
// exhausted memory or a frozen window.
constexpr size_t kMaxFrames = size_t(1) << 23;
// Every ExecPrim gets kStepBase + kStepsPerChar * input length steps. For a 1000-character input
// that is 1048576 + 512000 = 1560576 node visits across all start positions before
// Fail(reeStepLimitExceeded).
constexpr int64_t kStepBase = int64_t(1) << 20;
constexpr int64_t kStepsPerChar = 512;

// Backtrack stack entries.
enum : int32_t { fUndoGroup, fUndoLoop, fBranch, fStarGreedy, fStarLazy, fLoopExit, fLoopBody };

// A 256-bit set stored as 32 bytes, with bit c & 7 of byte c >> 3. For example 'A' (65) is byte 8,
// bit 1.
inline bool InSet(const uint8_t* set, unsigned char c) { return (set[c >> 3] >> (c & 7)) & 1; }
inline void SetBit(uint8_t* set, unsigned char c) { set[c >> 3] |= uint8_t(1u << (c & 7)); }

// The zero byte is excluded because strchr would otherwise find the string's own terminator and
// report zero as a metacharacter.
bool IsMeta(char c) { return c != '\0' && std::strchr(kMeta, c) != nullptr; }
// Blanks that the x modifier skips inside a pattern.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything that is not a hex digit, and callers turn that into Fail(108).
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Returns 0 for an unknown letter, which every caller treats as an error.
int ModifierBit(char c) {
    switch (c) {
        case 'i': case 'I': return TRegex::MaskModI;
        case 'r': case 'R': return TRegex::MaskModR;
        case 's': case 'S': return TRegex::MaskModS;
        case 'g': case 'G': return TRegex::MaskModG;
        case 'm': case 'M': return TRegex::MaskModM;
        case 'x': case 'X': return TRegex::MaskModX;
        default: return 0;
    }
}

// Uses memcpy so that operands at any byte offset can be written in native order; ReadInt reads
// them back the same way.
inline void WriteInt(unsigned char* p, int32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// ---------------------------------------------------------------------------
// Object and properties

TRegex::TRegex()
    : WordChars(kDefaultWordChars),
      SpaceChars(kDefaultSpaceChars),
      LineSeparators(kDefaultLineSeparators),
      InvertCase(&TRegex::InvertCaseFunction),
      modifiers_(kDefaultModifiers),
      pairedAssigned_(true),
      pairedHead_('\r'),
      pairedTail_('\n') {
    // Starts with every group unset, so Match, MatchPos and MatchLen report no match before the
    // first search.
    ClearMatches();
}

TRegex::~TRegex() = default;

// Tries the active code page's upper case first, and falls back to lower case when upper case
// leaves the character unchanged. For example 'a' gives 'A', and 'A' (unchanged by Upper) gives
// Lower('A').
char TRegex::InvertCaseFunction(char c) {
    const CodePage& page = CodePage::Active();
    unsigned char u = page.Upper(static_cast<unsigned char>(c));
    if (u != static_cast<unsigned char>(c)) return static_cast<char>(u);
    return static_cast<char>(page.Lower(static_cast<unsigned char>(c)));
}

// Returns an empty string when no expression is set, so an unset expression and an empty one look
// the same to callers.
AnsiString TRegex::Expression() const { return hasExpression_ ? expression_ : AnsiString(); }

void TRegex::SetExpression(const AnsiString& value) {
    // The copy is a zero-terminated string: anything after a zero byte is not part of it.
    AnsiString text(value.c_str());
    // Setting the text that is already compiled keeps the program, so repeated assignment of one
    // pattern costs no recompilation.
    if (compiled_ && hasExpression_ && text == expression_) return;
    // Any other text drops the program; CheckProgram compiles the new one lazily at the next
    // search.
    DiscardProgram();
    expression_ = text;
    // An empty pattern counts as no expression, so the next search fails with 1003 instead of
    // compiling.
    hasExpression_ = !text.empty();
}

// Letters switch modifiers on until a '-' is seen and switch them off after it. For example "i-g"
// sets i and clears g. An unknown letter fails partway through, and the letters before it stay
// applied. The program is not dropped here; CheckProgram notices the changed mask at the next
// search.
void TRegex::SetModifierStr(const AnsiString& value) {
    bool on = true;
    for (char c : value) {
        if (c == '-') {
            on = false;
            continue;
        }
        int bit = ModifierBit(c);
        if (bit == 0) Fail(1013);
        if (on)
            modifiers_ |= bit;
        else
            modifiers_ &= ~bit;
    }
}

bool TRegex::Modifier(int index) const {
    // Indexes 1 to 6 map to bits 0 to 5, the same bits ModifierBit uses. The const_cast is there
    // only to reach Fail, which throws.
    if (index < 1 || index > 6) const_cast<TRegex*>(this)->Fail(1013);
    return (modifiers_ >> (index - 1)) & 1;
}

void TRegex::SetModifier(int index, bool value) {
    if (index < 1 || index > 6) Fail(1013);
    int bit = 1 << (index - 1);
    if (value)
        modifiers_ |= bit;
    else
        modifiers_ &= ~bit;
}

void TRegex::SetLinePairedSeparator(const AnsiString& value) {
    // Accepts exactly two different characters, for example CR then LF, or an empty string that
    // removes the pair. The program is dropped on a change because ParseAtom chooses the
    // multi-line anchor nodes according to whether a pair is set.
    if (value.size() == 2 && value[0] != value[1]) {
        unsigned char head = static_cast<unsigned char>(value[0]), tail = static_cast<unsigned char>(value[1]);
        if (pairedAssigned_ && head == pairedHead_ && tail == pairedTail_) return;
        pairedAssigned_ = true;
        pairedHead_ = head;
        pairedTail_ = tail;
        DiscardProgram();
    } else if (value.empty()) {
        if (!pairedAssigned_) return;
        pairedAssigned_ = false;
        pairedHead_ = pairedTail_ = 0;
        DiscardProgram();
    } else {
        Fail(128);
    }
}

void TRegex::SetInputString(const AnsiString& value) {
    ClearMatches();
    input_ = value;
    // Stores the length up to the first zero byte, so RegRepeat and the scanners treat the
    // terminator as the end of input.
    inputLen_ = std::strlen(input_.c_str());  // the input ends at its first zero
    hasInput_ = true;
}

int TRegex::CompilerErrorOffset() const {
    // Outside a compilation both pointers are null and the result is 0. During parsing it is the
    // parser's offset into the pattern, which is what Error reports.
    if (patternStart_ == nullptr || regparse_ == nullptr) return 0;
    return static_cast<int>(regparse_ - patternStart_);
}

// ---------------------------------------------------------------------------
// Errors

void TRegex::Error(int errorCode) {
    // Records the code before building the message, so the code is kept even when the throw below
    // leaves through an override.
    lastError_ = errorCode;
    AnsiString message = ErrorMsg(errorCode);
    int offset = CompilerErrorOffset();
    // Only compile errors, with codes below 1000, carry a position. For example "a)" stops at the
    // ')' at offset 1 with code 104 and the suffix " (pos 1)".
    if (errorCode < 1000) message += " (pos " + std::to_string(offset) + ")";
    throw ERegex(message, errorCode, offset);
}

void TRegex::Fail(int errorCode) {
    // Error is expected to throw; the throw below guarantees that Fail never returns to the
    // engine.
    Error(errorCode);
    // An override of Error that returns must not let the engine go on.
    throw ERegex(ErrorMsg(errorCode), errorCode, CompilerErrorOffset());
}

AnsiString TRegex::ErrorMsg(int errorCode) {
    // Maps a code to its text, and any code without a case gives "Unknown error".
    switch (errorCode) {
        case 0: return "No errors";
        case 100: return "TRegex(comp): Null Argument";
        case 102: return "TRegex(comp): ParseReg Too Many ()";
        case 103: return "TRegex(comp): ParseReg Unmatched ()";
        case 104: return "TRegex(comp): ParseReg Unmatched ()";
        case 105: return "TRegex(comp): ParseReg Junk On End";
        case 106: return "TRegex(comp): *+ Operand Could Be Empty";
        case 107: return "TRegex(comp): Nested *?+";
        case 108: return "TRegex(comp): Bad Hex Digit";
        case 109: return "TRegex(comp): Invalid [] Range";
        case 110: return "TRegex(comp): Parse Atom Trailing \\";
        case 111: return "TRegex(comp): No Hex Code After \\x";
        case 112: return "TRegex(comp): Hex Code After \\x Is Too Big";
        case 113: return "TRegex(comp): Unmatched []";
        case 114: return "TRegex(comp): Internal Urp";
        case 115: return "TRegex(comp): ?+*{ Follows Nothing";
        case 116: return "TRegex(comp): Trailing \\";
        case 119: return "TRegex(comp): RarseAtom Internal Disaster";
        case 122: return "TRegex(comp): BRACES Argument Too Big";
        case 124: return "TRegex(comp): BRACE Min Param Greater then Max";
        case 125: return "TRegex(comp): Unclosed (?#Comment)";
        case 127: return "TRegex(comp): Urecognized Modifier";
        case 128: return "TRegex(comp): LinePairedSeparator must countain two different chars or no chars at all";
        case 129: return "TRegex(comp): Zero Hex Code After \\x";
        case 1000: return "TRegex(exec): RegRepeat Called Inappropriately";
        case 1001: return "TRegex(exec): MatchPrim Memory Corruption";
        case 1002: return "TRegex(exec): MatchPrim Corrupted Pointers";
        case 1003: return "TRegex(exec): Not Assigned Expression Property";
        case 1004: return "TRegex(exec): Corrupted Program";
        case 1005: return "TRegex(exec): No Input String Specified";
        case 1006: return "TRegex(exec): Offset Must Be Greater Then 0";
        case 1007: return "TRegex(exec): ExecNext Without Exec[Pos]";
        case 1014: return "TRegex(exec): Loop Stack Exceeded";
        case 1015: return "TRegex(exec): Loop Without LoopEntry !";
        case reeBacktrackStackExceeded: return "TRegex(exec): Backtrack Stack Exceeded";
        case reeStepLimitExceeded: return "TRegex(exec): Match Step Limit Exceeded";
        default: return "Unknown error";
    }
}

// ---------------------------------------------------------------------------
// Emission

int32_t TRegex::ReadInt(const unsigned char* p) {
    // The counterpart of WriteInt: it reads four bytes at any alignment in native byte order.
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int TRegex::EmitNode(unsigned char kind) {
    // Appends a node with a zero next offset and returns its offset, so the caller can link it
    // later with Tail.
    int at = static_cast<int>(program_.size());
    program_.push_back(kind);
    program_.insert(program_.end(), 4, 0);
    return at;
}

void TRegex::EmitByte(unsigned char b) { program_.push_back(b); }

void TRegex::EmitInt(int32_t v) {
    size_t at = program_.size();
    program_.resize(at + 4);
    WriteInt(&program_[at], v);
}

void TRegex::InsertOperator(unsigned char kind, int opnd, int extra) {
    // Opens kHeader+extra bytes before the operand at opnd and shifts the operand right. Relative
    // offsets inside the moved operand still hold because both of their ends move. No earlier node
    // links into it yet, since ParseBranch chains a piece only after ParsePiece returns it.
    program_.insert(program_.begin() + opnd, static_cast<size_t>(kHeader + extra), 0);
    program_[opnd] = kind;
}

// Links the end of the chain that starts at p to val.
void TRegex::Tail(int p, int val) {
    // Follows next offsets from p to the node whose offset is still 0, then writes the distance to
    // val. For example, with the chain end at node 10, Tail(10, 25) stores 15; a target behind the
    // node gives a negative offset.
    int scan = p;
    for (;;) {
        int32_t off = ReadInt(&program_[scan + 1]);
        if (off == 0) break;
        scan += off;
    }
    WriteInt(&program_[scan + 1], val - scan);
}

// Links the end of a BRANCH's operand to val.
void TRegex::OpTail(int p, int val) {
    // Does nothing unless p is a BRANCH. For a BRANCH it links the last node of the branch's
    // operand chain, which starts right after the header, so alternatives and loop bodies can end
    // at a shared node.
    if (p < 0 || program_[p] != BRANCH) return;
    Tail(p + kHeader, val);
}

void TRegex::AddToSet(uint8_t* set, unsigned char c) const {
    // With the i modifier each member also brings its case partner from invTable_, so the set
    // needs no case handling at match time.
    SetBit(set, c);
    if (compileModifiers_ & MaskModI) SetBit(set, invTable_[c]);
}

// Chooses the smaller encoding for a set. Up to three members fit in a tiny set, padded by
// repeating the last member: {'a','b'} stores 'a','b','b'. Larger sets become a 32-byte bitmap,
// and a negated class stores the complement, whose zero bit the matcher ignores by testing for the
// terminator first.
int TRegex::EmitSet(const uint8_t* set, bool negated) {
    int count = 0;
    unsigned char chars[3] = {0, 0, 0};
    int lo = -1, hi = -1;
    for (int c = 0; c < 256; ++c) {
        if (!InSet(set, static_cast<unsigned char>(c))) continue;
        if (count < 3) chars[count] = static_cast<unsigned char>(c);
        ++count;
        if (lo < 0) lo = c;
        hi = c;
    }
    // An empty set, such as \w when WordChars is empty, raises an assertion instead of a TRegex
    // error.
    if (count == 0) throw EAssertionFailed("TRegex.ParseAtom(subroutine EmitRangeC): empty range");
    if (lo > hi) throw EAssertionFailed("TRegex.ParseAtom(subroutine EmitRangeC): RangeChMin > RangeChMax");
    int ret;
    if (count <= 3) {
        ret = EmitNode(negated ? ANYBUTTINYSET : ANYOFTINYSET);
        for (int k = 0; k < 3; ++k) EmitByte(k < count ? chars[k] : static_cast<unsigned char>(hi));
    } else {
        ret = EmitNode(ANYOFFULLSET);
        for (int k = 0; k < 32; ++k) EmitByte(negated ? static_cast<unsigned char>(~set[k]) : set[k]);
    }
    return ret;
}

// ---------------------------------------------------------------------------
// Compilation

void TRegex::DiscardProgram() {
    // Releases the memory as well as clearing it; compiled_ set to false makes the next check
    // recompile.
    program_.clear();
    program_.shrink_to_fit();
    compiled_ = false;
}

void TRegex::Compile() {
    // Compilation needs an expression, and code 100 reports that none is set.
    if (!hasExpression_) Fail(100);
    // Remembers the modifiers this program was built with, so CheckProgram can drop it when they
    // change later.
    programModifiers_ = modifiers_;
    // patternStart_ is set before PrepareTables runs, which tells PrepareTables not to rebuild
    // start sets for a program that is about to be replaced.
    patternStart_ = expression_.c_str();
    try {
        // Runs before parsing because AddToSet reads invTable_ while classes are built.
        PrepareTables();
        program_.clear();
        program_.reserve(expression_.size() * 2 + 16);
        regparse_ = patternStart_;
        // Groups are numbered from 1 in order of their opening parentheses.
        regnpar_ = 1;
        compileModifiers_ = modifiers_;
        // The first byte marks a valid program, so the first real node sits at offset 1, where
        // ParseReg's first branch begins.
        EmitByte(ProgramMark);
        int flags = 0;
        ParseReg(false, flags);
        ComputeStartInfo(flags);
        compiled_ = true;
    } catch (...) {
        // A failed parse leaves no half-built program behind, so the next search starts compiling
        // from scratch.
        DiscardProgram();
        patternStart_ = nullptr;
        regparse_ = nullptr;
        throw;
    }
    patternStart_ = nullptr;
    regparse_ = nullptr;
}

// A parenthesised group or the whole pattern: branches separated by '|'.
int TRegex::ParseReg(bool paren, int& flagp) {
    // A group has width only if every branch has it, so HASWIDTH starts set and any branch without
    // it clears it.
    flagp = HASWIDTH;
    int ret = -1;
    int parno = 0;
    if (paren) {
        // At most kMaxGroups groups are allowed; the next opening parenthesis fails with 102.
        if (regnpar_ > kMaxGroups) Fail(102);
        parno = regnpar_++;
        ret = EmitNode(static_cast<unsigned char>(OPEN + parno));
    }
    // Inline modifiers such as (?i) change compileModifiers_ only up to the end of the enclosing
    // group, where this value is restored.
    const int savedModifiers = compileModifiers_;
    int flags = 0;
    int br = ParseBranch(flags);
    // For a group, the OPEN node leads to the first branch; for the whole pattern, the first
    // branch is itself the start.
    if (ret >= 0)
        Tail(ret, br);
    else
        ret = br;
    if (!(flags & HASWIDTH)) flagp &= ~HASWIDTH;
    flagp |= flags & SPSTART;
    while (*regparse_ == '|') {
        ++regparse_;
        const int last = br;  // the chain of branches ends here: no walk over all of them
        br = ParseBranch(flags);
        Tail(last, br);
        if (!(flags & HASWIDTH)) flagp &= ~HASWIDTH;
        flagp |= flags & SPSTART;
    }
    // Both the chain of branches and each branch's operand end at this node. For "(a|b)" the
    // layout is OPEN1, BRANCH a, BRANCH b, CLOSE1, and both 'a' and 'b' link to CLOSE1.
    int ender = EmitNode(paren ? static_cast<unsigned char>(CLOSE + parno) : EEND);
    Tail(ret, ender);
    // Walks the chain from ret, which is either an OPEN node, ignored by OpTail, or the first
    // branch. Each BRANCH on the way gets its operand tied to the ender, and the walk stops at the
    // ender, whose offset is still 0.
    for (int b = ret;;) {
        OpTail(b, ender);
        int32_t off = ReadInt(&program_[b + 1]);
        if (off == 0) break;
        b += off;
    }
    if (paren) {
        // A group that reaches the end of the pattern without ')' fails with 103.
        if (*regparse_ != ')') Fail(103);
        ++regparse_;
    } else if (*regparse_ != '\0') {
        // At the top level the only thing that can stop a branch early is a ')' with no matching
        // '('.
        if (*regparse_ == ')') Fail(104);
        Fail(105);
    }
    compileModifiers_ = savedModifiers;
    return ret;
}

int TRegex::ParseBranch(int& flagp) {
    flagp = WORST;
    // Every alternative gets its own BRANCH node, even when there is only one; MatchNode pushes a
    // choice point only when the next node is another BRANCH.
    int ret = EmitNode(BRANCH);
    int chain = -1;
    while (*regparse_ != '\0' && *regparse_ != '|' && *regparse_ != ')') {
        int flags = 0;
        int latest = ParsePiece(flags);
        flagp |= flags & HASWIDTH;
        // Only the first piece decides SPSTART, so the must-have scan in ComputeStartInfo runs
        // only for patterns that begin with a repeat.
        if (chain < 0)
            flagp |= flags & SPSTART;
        else
            Tail(chain, latest);
        chain = latest;
    }
    // An empty alternative, as in "a|", gets a NOTHING node so that OpTail has an operand node to
    // link to the ender.
    if (chain < 0) EmitNode(NOTHING);
    return ret;
}

// '{' starts a quantifier only as {n}, {n,} or {n,m}.
bool TRegex::QuantifierAt(const char* p) const {
    // For example "{3}", "{2,}" and "{2,5}" are quantifiers, while "{,5}", "{a}" and a lone "{"
    // are ordinary characters.
    char c = *p;
    if (c == '*' || c == '+' || c == '?') return true;
    if (c != '{') return false;
    const char* q = p + 1;
    if (!IsDigit(*q)) return false;
    while (IsDigit(*q)) ++q;
    if (*q == '}') return true;
    if (*q != ',') return false;
    ++q;
    while (IsDigit(*q)) ++q;
    return *q == '}';
}

void TRegex::ParseBraces(int& bmin, int& bmax) {
    // Reads digits at the parse position and keeps the value of the first eight. A ninth digit
    // makes the count fail with 122, so "{123456789}" is refused.
    auto number = [this]() {
        const char* start = regparse_;
        int32_t v = 0;
        while (IsDigit(*regparse_)) {
            if (regparse_ - start < 8) v = v * 10 + (*regparse_ - '0');
            ++regparse_;
        }
        if (regparse_ - start > 8) Fail(122);
        return v;
    };
    // QuantifierAt has already confirmed the shape, so the steps here skip exactly '{', ',' and
    // '}' without checking them.
    ++regparse_;  // '{'
    bmin = number();
    if (*regparse_ == '}') {
        bmax = bmin;
    } else {
        ++regparse_;  // ','
        // "{n,}" has no upper bound and gets kBraceInf, the same bound that * and + use.
        bmax = IsDigit(*regparse_) ? number() : kBraceInf;
    }
    // For example "{5,2}" fails with 124.
    if (bmin > bmax) Fail(124);
    ++regparse_;  // '}'
}

int TRegex::ParsePiece(int& flagp) {
    int flags = 0;
    int ret = ParseAtom(flags);
    // Without a quantifier the atom's flags pass through unchanged.
    if (!QuantifierAt(regparse_)) {
        flagp = flags;
        return ret;
    }
    const char op = *regparse_;
    // A repeat of something that can match empty, such as "()*" or "(a?)+", fails with 106; '?' is
    // allowed because it repeats at most once.
    if (!(flags & HASWIDTH) && op != '?') Fail(106);
    int bmin = 0, bmax = 1;
    switch (op) {
        case '*':
            bmin = 0, bmax = kBraceInf, flagp = SPSTART;
            ++regparse_;
            break;
        case '+':
            bmin = 1, bmax = kBraceInf, flagp = HASWIDTH | SPSTART;
            ++regparse_;
            break;
        case '?':
            bmin = 0, bmax = 1, flagp = WORST;
            ++regparse_;
            break;
        default:
            ParseBraces(bmin, bmax);
            flagp = bmax > 0 ? HASWIDTH | SPSTART : WORST;
            break;
    }
    // Greediness comes from the g modifier, so with g off "a*" is lazy. A trailing '?' makes any
    // quantifier lazy.
    bool greedy = (compileModifiers_ & MaskModG) != 0;
    if (*regparse_ == '?') {
        greedy = false;
        ++regparse_;
    }
    // Single-character operands get the counted nodes STAR, PLUS and BRACES, which RegRepeat
    // handles in one scan; other operands need BRANCH or LOOP structures.
    const bool simple = (flags & SIMPLE) != 0;

    // Puts LOOPENTRY before the body and a LOOP node after it holding min, max and a negative
    // offset back to the body start. LOOPENTRY's next is the LOOP node, which enters the body
    // itself, and the body's end also links to LOOP. The LOOP node's next is linked later by
    // ParseBranch.
    auto loopForm = [&](unsigned char kind) {
        InsertOperator(LOOPENTRY, ret, 0);
        int loop = EmitNode(kind);
        EmitInt(bmin);
        EmitInt(bmax);
        EmitInt((ret + kHeader) - loop);
        Tail(ret, loop);
        Tail(ret + kHeader, loop);
    };
    auto braces = [&](unsigned char kind) {
        // Opens room for min and max right after the header, so the single-character operand moves
        // to kHeader + 8.
        InsertOperator(kind, ret, 8);
        WriteInt(&program_[ret + kHeader], bmin);
        WriteInt(&program_[ret + kHeader + 4], bmax);
    };

    if (greedy) {
        switch (op) {
            case '*':
                if (simple) {
                    InsertOperator(STAR, ret, 0);
                } else {  // x* as (x&|): & loops back
                    // The first BRANCH runs x and then a BACK node that returns to this BRANCH, so
                    // another turn is tried. The second BRANCH has as its operand the NOTHING that
                    // also ends the chain, so that alternative goes straight on to what follows.
                    InsertOperator(BRANCH, ret, 0);
                    OpTail(ret, EmitNode(BACK));
                    OpTail(ret, ret);
                    Tail(ret, EmitNode(BRANCH));
                    Tail(ret, EmitNode(NOTHING));
                }
                break;
            case '+':
                if (simple) {
                    InsertOperator(PLUS, ret, 0);
                } else {  // x+ as x(&|)
                    // After x, the first BRANCH's operand is a BACK to x and the second BRANCH's
                    // operand is NOTHING, so x runs once and then either repeats or moves on.
                    int next = EmitNode(BRANCH);
                    Tail(ret, next);
                    Tail(EmitNode(BACK), ret);
                    Tail(next, EmitNode(BRANCH));
                    Tail(ret, EmitNode(NOTHING));
                }
                break;
            case '?': {  // x? as (x|)
                // The first BRANCH tries x and the second matches nothing; both lead to the same
                // NOTHING node, which continues the pattern.
                InsertOperator(BRANCH, ret, 0);
                Tail(ret, EmitNode(BRANCH));
                int next = EmitNode(NOTHING);
                Tail(ret, next);
                OpTail(ret, next);
                break;
            }
            default:
                if (simple)
                    braces(BRACES);
                else
                    loopForm(LOOP);
                break;
        }
    } else if (simple) {
        switch (op) {
            case '*': InsertOperator(STARNG, ret, 0); break;
            case '+': InsertOperator(PLUSNG, ret, 0); break;
            default: braces(BRACESNG); break;  // '?' is {0,1}
        }
    } else {
        // A lazy quantifier on anything more than one character always becomes a LOOPNG structure,
        // whichever quantifier it is.
        loopForm(LOOPNG);
    }
    if (QuantifierAt(regparse_)) Fail(107);
    return ret;
}

int TRegex::ParseAtom(int& flagp) {
    flagp = WORST;
    // Without the m modifier, or with no separators and no pair defined, ^ and $ anchor only at
    // the start and end of the whole input.
    const bool multiLine =
        (compileModifiers_ & MaskModM) != 0 && (!LineSeparators.empty() || pairedAssigned_);
    const bool ci = (compileModifiers_ & MaskModI) != 0;
    int ret;
    char c = *regparse_++;
    switch (c) {
        case '^':
            ret = EmitNode(multiLine ? BOLML : BOL);
            break;
        case '$':
            ret = EmitNode(multiLine ? EOLML : EOL);
            break;
        case '.':
            // Under s, '.' becomes ANY, which matches any non-zero byte. Otherwise it is ANYML,
            // which is not SIMPLE, so ".*" without s takes the branch form instead of STAR.
            if (compileModifiers_ & MaskModS) {
                ret = EmitNode(ANY);
                flagp = HASWIDTH | SIMPLE;
            } else {
                ret = EmitNode(ANYML);
                flagp = HASWIDTH;
            }
            break;
        case '[':
            ret = ParseClass(flagp);
            break;
        case '(':
            if (*regparse_ == '?') {
                // "(?#...)" is skipped up to the next ')', so a comment cannot contain ')'.
                // Reaching the end first fails with 125.
                if (regparse_[1] == '#') {
                    regparse_ += 2;
                    while (*regparse_ != '\0' && *regparse_ != ')') ++regparse_;
                    if (*regparse_ == '\0') Fail(125);
                    ++regparse_;
                } else {
                    ++regparse_;
                    int mods = compileModifiers_;
                    bool on = true;
                    // Reads letters up to ')'. An unterminated "(?i" reaches the zero byte, which
                    // is no modifier letter, so it fails with 127.
                    while (*regparse_ != ')') {
                        char m = *regparse_;
                        if (m == '-') {
                            on = false;
                        } else {
                            int bit = ModifierBit(m);
                            if (bit == 0) Fail(127);
                            if (on)
                                mods |= bit;
                            else
                                mods &= ~bit;
                        }
                        ++regparse_;
                    }
                    ++regparse_;
                    // The new modifiers apply to the rest of the enclosing group, and ParseReg
                    // restores the saved ones at its end.
                    compileModifiers_ = mods;
                }
                // Both forms leave a COMMENT node, which matches empty and simply passes on to its
                // next node.
                ret = EmitNode(COMMENT);
            } else {
                int flags = 0;
                ret = ParseReg(true, flags);
                flagp |= flags & (HASWIDTH | SPSTART);
            }
            break;
        case '\0':
        case '|':
        case ')':
            // ParseBranch never calls an atom at these characters, so this is an internal error;
            // moving back one character puts the reported offset on the character itself.
            --regparse_;
            Fail(114);
        case '?':
        case '+':
        case '*':
            // A quantifier with nothing before it, as in "*a" or "a|*b", fails with 115.
            Fail(115);
        case '\\': {
            char e = *regparse_;
            if (e == '\0') Fail(116);
            ++regparse_;
            switch (e) {
                case 'b': ret = EmitNode(BOUND); break;
                case 'B': ret = EmitNode(NOTBOUND); break;
                // \A and \Z always anchor at the whole input's start and end, whatever the m
                // modifier says.
                case 'A': ret = EmitNode(BOL); break;
                case 'Z': ret = EmitNode(EOL); break;
                case 'd':
                    ret = EmitNode(ANYDIGIT);
                    flagp = HASWIDTH | SIMPLE;
                    break;
                case 'D':
                    ret = EmitNode(NOTDIGIT);
                    flagp = HASWIDTH | SIMPLE;
                    break;
                case 's':
                case 'S':
                case 'w':
                case 'W': {
                    uint8_t set[32] = {};
                    // The class is built from SpaceChars or WordChars as they are at compile time;
                    // a later change to either needs a new compilation to take effect.
                    const AnsiString& chars = (e == 's' || e == 'S') ? SpaceChars : WordChars;
                    for (char ch : chars) AddToSet(set, static_cast<unsigned char>(ch));
                    ret = EmitSet(set, e == 'S' || e == 'W');
                    flagp = HASWIDTH | SIMPLE;
                    break;
                }
                default:
                    // Only one digit is read, so "\12" is a back-reference to group 1 followed by
                    // a literal '2'. The group number is not checked here; a group that is unset
                    // at match time makes the reference fail.
                    if (e >= '1' && e <= '9') {
                        ret = EmitNode(ci ? BSUBEXPCI : BSUBEXP);
                        EmitByte(static_cast<unsigned char>(e - '0'));
                    } else {
                        // Steps back so UnQuoteChar sees the escaped character itself, then emits
                        // it as a one-character literal ending in a zero byte.
                        --regparse_;
                        unsigned char ch = UnQuoteChar();
                        ret = EmitNode(ci ? EXACTLYCI : EXACTLY);
                        EmitByte(ch);
                        EmitByte(0);
                    }
                    // Back-references are marked SIMPLE too, so quantifiers on them go through
                    // RegRepeat, which reports the group's length as the width of each repetition.
                    flagp = HASWIDTH | SIMPLE;
                    break;
            }
            break;
        }
        default:
            --regparse_;
            ret = ParseLiteralRun(flagp);
            break;
    }
    return ret;
}

// A run of ordinary characters; under x also blank runs and # comments.
int TRegex::ParseLiteralRun(int& flagp) {
    const bool extended = (compileModifiers_ & MaskModX) != 0;
    flagp = WORST;
    // Under x, a run of blanks or a '#' comment up to the end of the line becomes a COMMENT node
    // and matches nothing.
    if (extended) {
        if (IsBlank(*regparse_)) {
            while (IsBlank(*regparse_)) ++regparse_;
            return EmitNode(COMMENT);
        }
        if (*regparse_ == '#') {
            while (*regparse_ != '\0' && *regparse_ != '\r' && *regparse_ != '\n') ++regparse_;
            while (*regparse_ == '\r' || *regparse_ == '\n') ++regparse_;
            return EmitNode(COMMENT);
        }
    }
    std::string run;
    const char* lastAt = nullptr;
    const char* p = regparse_;
    // Because '{' is in kMeta, a literal brace can only be taken here, as the first character of a
    // run.
    if (*p == '{') {  // a '{' that is no quantifier is an ordinary character
        run.push_back(*p);
        lastAt = p;
        ++p;
    }
    while (*p != '\0' && !IsMeta(*p) && !(extended && *p == '#')) {
        // Under x, blanks inside a run are dropped, so "a b" matches "ab".
        if (extended && IsBlank(*p)) {
            ++p;
            continue;
        }
        run.push_back(*p);
        lastAt = p;
        ++p;
    }
    if (run.empty()) Fail(119);
    // The quantifier behind a longer run applies to its last character alone.
    if (run.size() > 1 && QuantifierAt(p)) {
        run.pop_back();
        p = lastAt;
    }
    regparse_ = p;
    // Under i the literal stays as written and EXACTLYCI compares each byte against invTable_ at
    // match time.
    int ret = EmitNode((compileModifiers_ & MaskModI) ? EXACTLYCI : EXACTLY);
    for (char ch : run) EmitByte(static_cast<unsigned char>(ch));
    EmitByte(0);
    // Only a one-character literal is SIMPLE, because RegRepeat and MatchOnce compare only the
    // first character of a literal.
    flagp = HASWIDTH | (run.size() == 1 ? SIMPLE : 0);
    return ret;
}

// One escaped character after '\': control letters, \xHH, \x{H...} or the character itself.
unsigned char TRegex::UnQuoteChar() {
    // Escapes are decoded as follows. "\t", "\n", "\r", "\f", "\a" and "\e" are control
    // characters, and any other character stands for itself, so "\." is '.'. "\xHH" takes exactly
    // two hex digits. "\x{...}" takes any number of digits up to a value of 255, so "\x{41}" and
    // "\x{0041}" both give 65, while "\x{100}" fails with 112 at its third digit.
    char c = *regparse_++;
    switch (c) {
        case 't': return 9;
        case 'n': return 10;
        case 'r': return 13;
        case 'f': return 12;
        case 'a': return 7;
        case 'e': return 27;
        case 'x': {
            if (*regparse_ == '\0') Fail(111);
            // Literals and sets in the program end at a zero byte, so a zero
            // character cannot be written into them and is refused.
            if (*regparse_ == '{') {
                ++regparse_;
                if (*regparse_ == '}') Fail(111);
                int value = 0;
                while (*regparse_ != '}') {
                    if (*regparse_ == '\0') Fail(111);
                    int d = HexValue(*regparse_);
                    if (d < 0) Fail(108);
                    value = value * 16 + d;
                    if (value > 255) Fail(112);
                    ++regparse_;
                }
                if (value == 0) Fail(129);
                ++regparse_;
                return static_cast<unsigned char>(value);
            }
            int d1 = HexValue(*regparse_);
            if (d1 < 0) Fail(108);
            ++regparse_;
            if (*regparse_ == '\0') Fail(111);
            int d2 = HexValue(*regparse_);
            if (d2 < 0) Fail(108);
            if (d1 == 0 && d2 == 0) Fail(129);
            ++regparse_;
            return static_cast<unsigned char>(d1 * 16 + d2);
        }
        default: return static_cast<unsigned char>(c);
    }
}

int TRegex::ParseClass(int& flagp) {
    uint8_t set[32] = {};
    // With the r modifier, the two letter ranges below are widened to include the letters that
    // fall outside their contiguous blocks.
    const bool russian = (compileModifiers_ & MaskModR) != 0;
    bool negated = false;
    // A leading '^' negates the class, and EmitSet then stores the complement or an ANYBUTTINYSET.
    if (*regparse_ == '^') {
        negated = true;
        ++regparse_;
    }
    bool prevSingle = false;
    unsigned char prevChar = 0;
    // Remembers the last single character, so that a following '-' can turn it into the start of a
    // range.
    auto single = [&](unsigned char ch) {
        AddToSet(set, ch);
        prevSingle = true;
        prevChar = ch;
    };
    auto range = [&](unsigned char lo, unsigned char hi) {
        const bool lower = lo == 0xE0 && hi == 0xFF, upper = lo == 0xC0 && hi == 0xDF,
                   both = lo == 0xE0 && hi == 0xDF;
        if (russian && (lower || upper || both)) {
            // The 33-letter alphabets: the Yo letters lie outside the contiguous block.
            if (lower || both) {
                for (int ch = 0xE0; ch <= 0xFF; ++ch) AddToSet(set, static_cast<unsigned char>(ch));
                AddToSet(set, 0xB8);
            }
            if (upper || both) {
                for (int ch = 0xC0; ch <= 0xDF; ++ch) AddToSet(set, static_cast<unsigned char>(ch));
                AddToSet(set, 0xA8);
            }
            return;
        }
        // A reversed range such as "[z-a]" fails with 109.
        if (lo > hi) Fail(109);
        for (int ch = lo; ch <= hi; ++ch) AddToSet(set, static_cast<unsigned char>(ch));
    };
    auto isClassEscape = [](char e) {
        return e == 'd' || e == 'D' || e == 's' || e == 'S' || e == 'w' || e == 'W';
    };

    // A ']' right after '[' or "[^" is literal, so "[]a]" matches ']' or 'a'.
    if (*regparse_ == ']') {
        single(']');
        ++regparse_;
    }
    while (*regparse_ != ']') {
        char c = *regparse_;
        if (c == '\0') Fail(113);
        // A '-' starts a range only after a single character and before anything other than ']' or
        // the end of the pattern. "[-a]" and "[a-]" both contain a literal '-'.
        if (c == '-' && prevSingle && regparse_[1] != '\0' && regparse_[1] != ']') {
            if (regparse_[1] == '\\' && isClassEscape(regparse_[2])) {
                // "a-\d": the '-' is literal and the escape is the next item.
                single('-');
                ++regparse_;
                continue;
            }
            ++regparse_;
            unsigned char hi;
            // The end of a range may be escaped, as in "[a-\x7A]".
            if (*regparse_ == '\\') {
                ++regparse_;
                if (*regparse_ == '\0') Fail(110);
                hi = UnQuoteChar();
            } else {
                hi = static_cast<unsigned char>(*regparse_++);
            }
            range(prevChar, hi);
            // After a range, a further '-' is literal: "[a-c-e]" holds a, b, c, '-' and e.
            prevSingle = false;
            continue;
        }
        if (c == '\\') {
            ++regparse_;
            char e = *regparse_;
            if (e == '\0') Fail(110);
            // \d, \w and \s add their whole sets and cannot start a range, so prevSingle is
            // cleared.
            if (e == 'd' || e == 'w' || e == 's') {
                ++regparse_;
                if (e == 'd')
                    for (char ch = '0'; ch <= '9'; ++ch) AddToSet(set, static_cast<unsigned char>(ch));
                else
                    for (char ch : (e == 'w' ? WordChars : SpaceChars)) AddToSet(set, static_cast<unsigned char>(ch));
                prevSingle = false;
            } else {
                single(UnQuoteChar());
            }
            continue;
        }
        single(static_cast<unsigned char>(c));
        ++regparse_;
    }
    ++regparse_;  // ']'
    // A class always matches exactly one character, so quantifiers on it use the counted nodes.
    flagp = HASWIDTH | SIMPLE;
    return EmitSet(set, negated);
}

// ---------------------------------------------------------------------------
// Start-position information

void TRegex::ComputeStartInfo(int parseFlags) {
    regstart_ = 0;
    anchored_ = false;
    mustHave_ = -1;
    mustHaveLen_ = 0;
    FillFirstCharSet();
    ComputeFollowSets();

    const unsigned char* prog = program_.data();
    const int size = static_cast<int>(program_.size());
    const int first = 1;
    // The shortcuts apply only when the whole pattern is one branch, that is when the first BRANCH
    // leads straight to EEND.
    if (prog[first] != BRANCH) return;
    int32_t off = ReadInt(prog + first + 1);
    if (off == 0 || prog[first + off] != EEND) return;
    const int node = first + kHeader;
    // A pattern that starts with a case-sensitive literal lets ExecPrim jump between occurrences
    // of its first character with memchr. For example "abc" gets regstart_ 'a'. A leading ^
    // instead makes the search try only the starting offset.
    if (prog[node] == EXACTLY)
        regstart_ = prog[node + kHeader];
    else if (prog[node] == BOL)
        anchored_ = true;
    // The must-have literal is computed only for patterns that begin with a repeat, where the
    // start shortcuts above cannot help.
    if (!(parseFlags & SPSTART)) return;
    // The longest literal on the top-level chain; every match contains it.
    int best = -1, bestLen = 0;
    // Only nodes on the top-level chain are visited, not operands inside repeats or branches. The
    // guard stops a walk that would otherwise go on forever.
    for (int n = node, guard = 0; n > 0 && n < size && guard < size; ++guard) {
        if (prog[n] == EEND) break;
        if (prog[n] == EXACTLY) {
            int len = static_cast<int>(std::strlen(reinterpret_cast<const char*>(prog + n + kHeader)));
            // With ">=" a later literal of equal length wins. For "a*bc.*de" the top-level
            // literals are "bc" and "de", and "de" is kept. mustHave_ holds the offset of the
            // literal's text in the program, which memmem reads directly.
            if (len > 0 && len >= bestLen) {
                best = n + kHeader;
                bestLen = len;
            }
        }
        int32_t next = ReadInt(prog + n + 1);
        if (next == 0) break;
        n += next;
    }
    mustHave_ = best;
    mustHaveLen_ = bestLen;
}

// Characters with which a match can begin: the nodes that can be reached
// without consuming input, each adding what it can start with.
void TRegex::FillFirstCharSet() {
    // Walks with an explicit work list from the first node. seen marks nodes already visited, and
    // its value 2 marks a loop whose exit has already been followed.
    std::memset(firstCharSet_, 0, sizeof firstCharSet_);
    const unsigned char* prog = program_.data();
    const int size = static_cast<int>(program_.size());
    std::vector<uint8_t> seen(program_.size(), 0);
    std::vector<int> work{1};
    // Used when a match can begin with any byte.
    auto all = [&]() { std::memset(firstCharSet_, 0xFF, sizeof firstCharSet_); };
    auto add = [&](unsigned char c) { SetBit(firstCharSet_, c); };
    // Adds the characters one simple node can match; false for other kinds.
    auto addSimple = [&](const unsigned char* n) {
        const unsigned char* o = n + kHeader;
        switch (*n) {
            case ANY:
            case BSUBEXP:
            // A back-reference can repeat any text, so any first byte is possible.
            case BSUBEXPCI: all(); return true;
            case EXACTLY: add(o[0]); return true;
            case EXACTLYCI:
                add(o[0]);
                add(invTable_[o[0]]);
                return true;
            case ANYDIGIT:
                for (unsigned char c = '0'; c <= '9'; ++c) add(c);
                return true;
            case NOTDIGIT:
                for (int c = 0; c < 256; ++c)
                    if (c < '0' || c > '9') add(static_cast<unsigned char>(c));
                return true;
            case ANYOFTINYSET:
                add(o[0]), add(o[1]), add(o[2]);
                return true;
            case ANYBUTTINYSET:
                for (int c = 0; c < 256; ++c)
                    if (c != o[0] && c != o[1] && c != o[2]) add(static_cast<unsigned char>(c));
                return true;
            case ANYOFFULLSET:
                for (int k = 0; k < 32; ++k) firstCharSet_[k] |= o[k];
                return true;
            default: return false;
        }
    };
    // A zero offset here means a broken chain, because EEND, the only legal end of a chain, is
    // handled before next is called.
    auto next = [&](int n) {
        int32_t off = ReadInt(prog + n + 1);
        if (off == 0) Fail(1002);
        return n + off;
    };
    while (!work.empty()) {
        int n = work.back();
        work.pop_back();
        for (;;) {
            if (n <= 0 || n >= size) Fail(1001);
            const unsigned char kind = prog[n];
            if (seen[n]) {
                // Reaching a loop again from its own body: the body can be empty,
                // so what follows the loop can start a match too.
                if ((kind == LOOP || kind == LOOPNG) && seen[n] == 1) {
                    seen[n] = 2;
                    n = next(n);
                    continue;
                }
                break;
            }
            seen[n] = 1;
            // EEND reached without consuming input means a match can start anywhere. ANYML and
            // EOLML are treated the same way.
            if (kind == EEND || kind == ANYML || kind == EOLML) {
                all();
                break;
            }
            // Zero-width nodes and group marks consume nothing, so the walk passes through them to
            // their next nodes.
            if (kind == BOL || kind == BOLML || kind == BACK || kind == NOTHING || kind == COMMENT ||
                kind == BOUND || kind == NOTBOUND || kind == LOOPENTRY ||
                (kind > OPEN && kind <= OPEN + kMaxGroups) || (kind > CLOSE && kind <= CLOSE + kMaxGroups)) {
                n = next(n);
                continue;
            }
            // EOL matches only at the terminator, so zero is added, and the scan in ExecPrim then
            // tries the terminator position too.
            if (kind == EOL) {
                add(0);
                if (programModifiers_ & MaskModM)
                    for (char c : LineSeparators) add(static_cast<unsigned char>(c));
                break;
            }
            if (kind == EXACTLY || kind == EXACTLYCI) {
                addSimple(prog + n);
                break;
            }
            // A lone BRANCH is followed straight into its operand. A chain of alternatives puts
            // every alternative's operand on the work list.
            if (kind == BRANCH) {
                int nx = next(n);
                if (prog[nx] != BRANCH) {
                    n += kHeader;
                    continue;
                }
                for (int b = n; b > 0 && prog[b] == BRANCH;) {
                    work.push_back(b + kHeader);
                    int32_t off = ReadInt(prog + b + 1);
                    if (off == 0) break;
                    b += off;
                }
                break;
            }
            // A star can match zero times, so what follows it can also start a match; a plus must
            // match at least once, so the walk stops there.
            if (kind == STAR || kind == STARNG || kind == PLUS || kind == PLUSNG) {
                if (!addSimple(prog + n + kHeader)) Fail(1001);
                if (kind == PLUS || kind == PLUSNG) break;
                n = next(n);
                continue;
            }
            // A brace repeat with a minimum above zero stops the walk; with a minimum of 0 the
            // walk goes on past it.
            if (kind == BRACES || kind == BRACESNG) {
                if (!addSimple(prog + n + kHeader + 8)) Fail(1001);
                if (ReadInt(prog + n + kHeader) > 0) break;
                n = next(n);
                continue;
            }
            if (kind == LOOP || kind == LOOPNG) {
                // The loop body is always queued. With a minimum of 0 the exit is followed too,
                // and seen 2 keeps the body from following the exit a second time.
                work.push_back(n + ReadInt(prog + n + kHeader + 8));
                if (ReadInt(prog + n + kHeader) > 0) break;
                seen[n] = 2;
                n = next(n);
                continue;
            }
            // Any other node must be a single-character matcher; anything else is a corrupt
            // program.
            if (!addSimple(prog + n)) Fail(1001);
            break;
        }
    }
    // Builds two 16-byte tables, one for bytes below 128 and one for the rest, indexed by the low
    // nibble with bit (c >> 4) & 7. For example 'A' (0x41) sets bit 4 of entry 1 in the first
    // table, and 0xC3 sets bit 4 of entry 3 in the second.
    std::memset(firstByLow_, 0, sizeof firstByLow_);
    for (int c = 0; c < 256; ++c)
        if (InSet(firstCharSet_, static_cast<unsigned char>(c))) firstByLow_[c >> 7][c & 15] |= uint8_t(1u << ((c >> 4) & 7));
    // A quick way through the input for small sets.
    scanCount_ = 0;
    // Counts members only up to three. A count of 1 or 2 keeps the characters for the memchr scan,
    // and 3 just means more than two.
    for (int c = 0; c < 256 && scanCount_ <= 2; ++c)
        if (InSet(firstCharSet_, static_cast<unsigned char>(c))) {
            if (scanCount_ < 2) scanChars_[scanCount_] = static_cast<unsigned char>(c);
            ++scanCount_;
        }
}

// The characters with which the rest of the match can go on after each
// repeat node: an attempt at a position whose character is not among them
// would fail, so the matcher does not make it. Group marks are looked through.
void TRegex::ComputeFollowSets() {
    // followIndex_ is indexed by node offset, with -1 meaning no set, and points into followSets_.
    const unsigned char* prog = program_.data();
    const size_t size = program_.size();
    followIndex_.assign(size, -1);
    followSets_.clear();
    // Adds what one node must start with; false when it could start with anything.
    auto addFirst = [&](const unsigned char* n, uint8_t* set) {
        const unsigned char* o = n + kHeader;
        switch (*n) {
            case EXACTLY:
                if (o[0] == 0) return false;
                SetBit(set, o[0]);
                return true;
            case EXACTLYCI:
                if (o[0] == 0) return false;
                SetBit(set, o[0]);
                SetBit(set, invTable_[o[0]]);
                return true;
            case ANY:
                for (int c = 1; c < 256; ++c) SetBit(set, static_cast<unsigned char>(c));
                return true;
            case ANYDIGIT:
                for (unsigned char c = '0'; c <= '9'; ++c) SetBit(set, c);
                return true;
            case NOTDIGIT:
                for (int c = 1; c < 256; ++c)
                    if (c < '0' || c > '9') SetBit(set, static_cast<unsigned char>(c));
                return true;
            case ANYOFTINYSET:
                for (int k = 0; k < 3; ++k)
                    if (o[k] != 0) SetBit(set, o[k]);
                return true;
            case ANYBUTTINYSET:
                for (int c = 1; c < 256; ++c)
                    if (c != o[0] && c != o[1] && c != o[2]) SetBit(set, static_cast<unsigned char>(c));
                return true;
            case ANYOFFULLSET:
                for (int k = 0; k < 32; ++k) set[k] |= o[k];
                set[0] &= 0xFE;
                return true;
            case EOL:
                SetBit(set, 0);
                return true;
            default: return false;
        }
    };
    // Visits every node in program order by adding each node's operand size. A repeat's operand is
    // a node of its own, so the walk reaches it next.
    size_t i = 1;
    while (i + kHeader <= size) {
        const unsigned char* n = prog + i;
        const unsigned char* o = n + kHeader;
        const unsigned char kind = *n;
        size_t operand = 0;
        switch (kind) {
            case EXACTLY:
            case EXACTLYCI: operand = std::strlen(reinterpret_cast<const char*>(o)) + 1; break;
            case ANYOFTINYSET:
            case ANYBUTTINYSET: operand = 3; break;
            case ANYOFFULLSET: operand = 32; break;
            case BRACES:
            case BRACESNG: operand = 8; break;
            case LOOP:
            case LOOPNG: operand = 12; break;
            case BSUBEXP:
            case BSUBEXPCI: operand = 1; break;
            default: break;
        }
        // For each counted repeat, skips up to 64 group marks, COMMENT and NOTHING nodes after it,
        // then collects what the next real node must start with.
        if (kind == STAR || kind == STARNG || kind == PLUS || kind == PLUSNG || kind == BRACES || kind == BRACESNG) {
            int32_t off = ReadInt(n + 1);
            const unsigned char* q = off != 0 ? n + off : nullptr;
            for (int guard = 0; q != nullptr && guard < 64; ++guard) {
                const unsigned char k = *q;
                if (!((k > OPEN && k <= OPEN + kMaxGroups) || (k > CLOSE && k <= CLOSE + kMaxGroups) ||
                      k == COMMENT || k == NOTHING))
                    break;
                off = ReadInt(q + 1);
                q = off != 0 ? q + off : nullptr;
            }
            if (q != nullptr) {
                std::array<uint8_t, 32> set{};
                bool known;
                // After a plus, or a brace repeat with a minimum above zero, the next node's
                // operand has to match at least once, so its first characters are required. A star
                // or an optional brace repeat gives no set, because addFirst rejects those kinds.
                if (*q == PLUS || *q == PLUSNG)
                    known = addFirst(q + kHeader, set.data());
                else if ((*q == BRACES || *q == BRACESNG) && ReadInt(q + kHeader) > 0)
                    known = addFirst(q + kHeader + 8, set.data());
                else
                    known = addFirst(q, set.data());
                if (known) {
                    followIndex_[i] = static_cast<int32_t>(followSets_.size());
                    followSets_.push_back(set);
                }
            }
        }
        i += kHeader + operand;
    }
}

// ---------------------------------------------------------------------------
// Searching

void TRegex::ClearMatches() {
    // -1 marks a group as unset in both arrays.
    for (int i = 0; i < NSUBEXP; ++i) startp_[i] = endp_[i] = -1;
}

void TRegex::PrepareTables() {
    // The case table is rebuilt only when the InvertCase function or the active code page changes.
    // A null InvertCase maps every byte to itself.
    if (InvertCase != invTableFn_ || &CodePage::Active() != invTablePage_) {
        for (int c = 0; c < 256; ++c)
            invTable_[c] = InvertCase ? static_cast<unsigned char>(InvertCase(static_cast<char>(c)))
                                      : static_cast<unsigned char>(c);
        invTableFn_ = InvertCase;
        invTablePage_ = &CodePage::Active();
        // The case partners of a compiled program's start characters follow the table.
        if (!program_.empty() && patternStart_ == nullptr) {
            FillFirstCharSet();
            ComputeFollowSets();
        }
    }
    // wordSet_ follows WordChars, so changing WordChars affects \b and \B at the next search
    // without recompiling.
    if (!wordSetValid_ || WordChars != wordSetChars_) {
        std::memset(wordSet_, 0, sizeof wordSet_);
        for (char c : WordChars) SetBit(wordSet_, static_cast<unsigned char>(c));
        wordSetChars_ = WordChars;
        wordSetValid_ = true;
    }
}

void TRegex::CheckProgram() {
    // A program built under other modifiers is dropped, and the recompile below picks up the
    // current ones.
    if (!program_.empty() && programModifiers_ != modifiers_) DiscardProgram();
    // The separator set is rebuilt from LineSeparators on every search.
    std::memset(lineSepSet_, 0, sizeof lineSepSet_);
    for (char c : LineSeparators) SetBit(lineSepSet_, static_cast<unsigned char>(c));
    if (program_.empty()) {
        if (!hasExpression_) Fail(1003);
        Compile();
    }
    // The first byte has to be ProgramMark.
    if (program_[0] != ProgramMark) Fail(1004);
    // Runs after any compilation too, so the case table and the start sets follow the current
    // InvertCase and code page.
    PrepareTables();
}

bool TRegex::Exec(const AnsiString& input) {
    // Offset 1 searches from the first character.
    SetInputString(input);
    return ExecPrim(1);
}

bool TRegex::ExecPos(int offset) { return ExecPrim(offset); }

bool TRegex::ExecNext() {
    // ExecNext needs a successful earlier search, because it continues from that match.
    if (startp_[0] < 0 || endp_[0] < 0) Fail(1007);
    // endp_ is the 0-based position just past the match, so endp_ + 1 is the 1-based offset right
    // after it. For example a match at 0..2 continues at offset 3, which is index 2. An empty
    // match at index 4 continues at offset 6, which avoids finding the same empty match again.
    int offset = endp_[0] + 1;
    if (startp_[0] == endp_[0]) ++offset;  // step over an empty match
    return ExecPrim(offset);
}

bool TRegex::ExecPrim(int offset) {
    // Clears the groups first, so a failed or refused search never leaves the previous results
    // behind.
    ClearMatches();
    CheckProgram();
    if (!hasInput_) Fail(1005);
    const size_t len = inputLen_;
    if (offset < 1) Fail(1006);
    // Offset len + 1 is the terminator position and is still tried, since an empty match can occur
    // there; any larger offset simply finds nothing.
    if (static_cast<size_t>(offset) > len + 1) return false;
    // Positions on the backtrack stack are 32-bit.
    if (len > static_cast<size_t>(INT32_MAX) - 16) Fail(reeBacktrackStackExceeded);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(input_.c_str());
    const unsigned char* end = in + len;
    const unsigned char* s = in + offset - 1;
    // If the must-have literal does not occur after the start offset, no match is possible and the
    // search ends without running the matcher.
    if (mustHave_ >= 0) {
        if (!memmem(s, static_cast<size_t>(end - s), program_.data() + mustHave_, static_cast<size_t>(mustHaveLen_)))
            return false;
    }
    in_ = in;
    inEnd_ = end;
    loopDepth_ = 0;
    // One budget is shared by every start position of this search.
    steps_ = kStepBase + kStepsPerChar * static_cast<int64_t>(len);
    bool found = false;
    try {
        // ^ at the top level can match only at the input start, so only the given offset is tried,
        // and an offset above 1 finds nothing.
        if (anchored_) {
            found = MatchAt(s);
        } else if (regstart_ != 0) {
            // A literal's first character is never zero, so the terminator is left out of this
            // scan.
            for (const unsigned char* p = s; p < end; ++p) {
                p = static_cast<const unsigned char*>(std::memchr(p, regstart_, static_cast<size_t>(end - p)));
                if (p == nullptr) break;
                if (MatchAt(p)) {
                    found = true;
                    break;
                }
            }
        } else if (scanCount_ == 1 || scanCount_ == 2) {
            // One or two starting characters: let memchr find the candidates (the
            // terminating zero is searched too, it may start an empty match).
            const size_t span = static_cast<size_t>(end - s) + 1;
            const unsigned char* limit = end + 1;
            const unsigned char* next[2] = {nullptr, nullptr};
            for (int k = 0; k < scanCount_; ++k)
                next[k] = static_cast<const unsigned char*>(std::memchr(s, scanChars_[k], span));
            for (;;) {
                const unsigned char* p = next[0];
                // Takes the nearer of the two pending hits.
                if (scanCount_ == 2 && (p == nullptr || (next[1] != nullptr && next[1] < p))) p = next[1];
                if (p == nullptr) break;
                if (MatchAt(p)) {
                    found = true;
                    break;
                }
                // Only the character just tried is searched again, from the next position, and the
                // other hit stays pending.
                for (int k = 0; k < scanCount_; ++k)
                    if (next[k] == p)
                        next[k] = p + 1 < limit ? static_cast<const unsigned char*>(std::memchr(
                                                      p + 1, scanChars_[k], static_cast<size_t>(limit - p - 1)))
                                                : nullptr;
            }
        } else if (scanCount_ > 2) {
            // The terminating zero is tried too: it may start an empty match.
            for (const unsigned char* p = s;; ++p) {
                p = NextFirstChar(p, end);
                if ((p != end || InSet(firstCharSet_, *p)) && MatchAt(p)) {
                    found = true;
                    break;
                }
                if (p == end) break;
            }
        }
    } catch (...) {
        // Groups and stack are reset before the exception continues, for example after a
        // step-limit failure.
        ClearMatches();
        ReleaseStack();
        throw;
    }
    ReleaseStack();
    // A failed search clears whatever groups the last attempt set.
    if (!found) ClearMatches();
    return found;
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The first byte in [p, end) whose bit is set in the nibble tables byLow, or
// nullptr past the last whole block of 32 (the caller looks at the rest).
__attribute__((target("avx2"))) const unsigned char* FindInSetAvx2(const unsigned char* p, const unsigned char* end,
                                                                   const uint8_t (*byLow)[16], const unsigned char*& rest) {
    // Each table is copied into both 128-bit lanes, because the byte shuffle looks up values only
    // within its own lane.
    const __m256i lowRows = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(byLow[0])));
    const __m256i highRows = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(byLow[1])));
    // Entries 8 to 15 repeat 1 to 128, so bit 3 of the high nibble, which picked the table, does
    // not change the bit that is tested.
    const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32,
                                           64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    for (; end - p >= 32; p += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i low = _mm256_and_si256(x, nibble);
        // The 16-bit shift pulls in bits from the neighbouring byte, and the mask removes them,
        // leaving each byte's own high nibble.
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble);
        // The row of the byte's low nibble, from the table its top bit picks.
        const __m256i row =
            _mm256_blendv_epi8(_mm256_shuffle_epi8(lowRows, low), _mm256_shuffle_epi8(highRows, low), x);
        const __m256i bit = _mm256_shuffle_epi8(bitOf, high);
        const uint32_t mask =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit)));
        if (mask) return p + __builtin_ctz(mask);
    }
    // rest receives the start of the tail shorter than 32 bytes, which is left to the caller's
    // scalar loop.
    rest = p;
    return nullptr;
}

}  // namespace
#endif

// The first position in [p, end) whose byte can start a match, else end.
const unsigned char* TRegex::NextFirstChar(const unsigned char* p, const unsigned char* end) const {
#if defined(__x86_64__) || defined(__i386__)
    // The vector path is used only for spans of at least 32 bytes on processors with AVX2. When it
    // finds nothing it moves p to the unscanned tail, which the loop below finishes.
    if (end - p >= 32 && ProcessorHasAvx2()) {
        if (const unsigned char* hit = FindInSetAvx2(p, end, firstByLow_, p)) return hit;
    }
#endif
    while (p != end && !InSet(firstCharSet_, *p)) ++p;
    return p;
}

AnsiString TRegex::Match(int index) const {
    // An out-of-range or unset group gives an empty string.
    if (index < 0 || index >= NSUBEXP || !hasInput_ || startp_[index] < 0 || endp_[index] < 0) return AnsiString();
    int len = std::max(0, endp_[index] - startp_[index]);
    return input_.substr(static_cast<size_t>(startp_[index]), static_cast<size_t>(len));
}

int TRegex::MatchPos(int index) const {
    if (index < 0 || index >= NSUBEXP || !hasInput_ || startp_[index] < 0 || endp_[index] < 0) return -1;
    // Reports a 1-based position, the same convention ExecPos offsets use.
    return startp_[index] + 1;
}

int TRegex::MatchLen(int index) const {
    if (index < 0 || index >= NSUBEXP || !hasInput_ || startp_[index] < 0 || endp_[index] < 0) return -1;
    return std::max(0, endp_[index] - startp_[index]);
}

// ---------------------------------------------------------------------------
// The matcher. It walks the nodes as a depth-first search over the same
// alternatives, in the same order, as a recursive walk would; every change of a
// group, a loop counter or the loop depth is recorded on the backtrack stack and
// undone when the search backs up past it.

inline void TRegex::Push(int32_t kind, int32_t a, int32_t b, int32_t c) {
    // The fields of a frame depend on its kind. fUndoGroup holds a group index (NSUBEXP + g for an
    // end) and the old value. fUndoLoop holds the old depth, the level and the old count. fBranch
    // holds the node offset and the input position. The repeat frames hold the node offset, the
    // start position and the count tried. The loop frames hold the LOOP node offset and the input
    // position.
    if (top_ == stack_.size()) GrowStack();
    stack_[top_++] = Frame{kind, a, b, c};
}

void TRegex::GrowStack() {
    if (stack_.size() >= kMaxFrames) Fail(reeBacktrackStackExceeded);
    // The stack doubles from 1024 frames up to kMaxFrames (8388608); a search that needs more
    // fails with reeBacktrackStackExceeded.
    stack_.resize(std::min(kMaxFrames, std::max<size_t>(1024, stack_.size() * 2)));
}

// A search that needed a very deep stack does not keep it.
void TRegex::ReleaseStack() {
    top_ = 0;
    // Only stacks above 65536 frames are freed, so ordinary searches reuse their memory.
    if (stack_.size() > (size_t(1) << 16)) std::vector<Frame>().swap(stack_);
}

inline const unsigned char* TRegex::NextNode(const unsigned char* node) const {
    // EEND is handled before any call here, so a zero offset means a corrupt chain.
    int32_t off = ReadInt(node + 1);
    if (off == 0) const_cast<TRegex*>(this)->Fail(1002);
    return node + off;
}

// How often the simple node matches in a row at p, up to max; width receives
// the characters per repetition (a back-reference repeats its group's text).
int TRegex::RegRepeat(const unsigned char* node, int max, const unsigned char* p, int& width) const {
    // Counts repetitions of a simple node starting at p.
    width = 1;
    const int64_t left = inEnd_ - p;
    // Clamping to the remaining input keeps every scan short of the terminator.
    const int limit = static_cast<int>(std::min<int64_t>(max, left));
    const unsigned char* o = node + kHeader;
    int n = 0;
    switch (*node) {
        // The input holds no zero byte before inEnd_, so ANY matches every remaining byte up to
        // the limit.
        case ANY: return limit;
        case EXACTLY: {
            const unsigned char c = o[0];
            while (n < limit && p[n] == c) ++n;
            return n;
        }
        case EXACTLYCI: {
            const unsigned char c = o[0], ic = invTable_[c];
            while (n < limit && (p[n] == c || p[n] == ic)) ++n;
            return n;
        }
        case ANYDIGIT:
            while (n < limit && p[n] >= '0' && p[n] <= '9') ++n;
            return n;
        case NOTDIGIT:
            while (n < limit && (p[n] < '0' || p[n] > '9')) ++n;
            return n;
        case ANYOFTINYSET:
            while (n < limit && (p[n] == o[0] || p[n] == o[1] || p[n] == o[2])) ++n;
            return n;
        case ANYBUTTINYSET:
            while (n < limit && p[n] != o[0] && p[n] != o[1] && p[n] != o[2]) ++n;
            return n;
        case ANYOFFULLSET:
            while (n < limit && InSet(o, p[n])) ++n;
            return n;
        case BSUBEXP:
        case BSUBEXPCI: {
            const int g = o[0];
            if (g < 1 || g > kMaxGroups) const_cast<TRegex*>(this)->Fail(1001);
            if (startp_[g] < 0 || endp_[g] < 0) return 0;
            const int len = endp_[g] - startp_[g];
            if (len <= 0) {  // copies of an empty text: any number, none consuming input
                width = 0;
                return max;
            }
            width = len;
            const unsigned char* text = in_ + startp_[g];
            const bool ci = *node == BSUBEXPCI;
            // Each copy must match the group's text in full. For example, with \1 = "aa" on "aaaa"
            // and max 3, two copies match and the result is 2 with width 2.
            while (n < max && inEnd_ - p >= len) {
                int k = 0;
                if (ci) {
                    while (k < len && (p[k] == text[k] || p[k] == invTable_[text[k]])) ++k;
                } else {
                    while (k < len && p[k] == text[k]) ++k;
                }
                if (k < len) break;
                p += len;
                ++n;
            }
            return n;
        }
        default: const_cast<TRegex*>(this)->Fail(1000);
    }
}

// Characters per repetition of a simple node: a back-reference repeats its
// group's text (0 when that is empty).
int TRegex::RepeatWidth(const unsigned char* node) const {
    // Gives the same width RegRepeat reports, without scanning, for cases where the count is
    // already known.
    if (*node != BSUBEXP && *node != BSUBEXPCI) return 1;
    const int g = node[kHeader];
    if (g < 1 || g > kMaxGroups || startp_[g] < 0 || endp_[g] < 0) return 1;
    return std::max(0, endp_[g] - startp_[g]);
}

// Whether the simple node matches once more at p.
bool TRegex::MatchOnce(const unsigned char* node, const unsigned char* p) const {
    // Each test rejects the terminator, so one repetition never steps past the end of input.
    const unsigned char c = *p;
    const unsigned char* o = node + kHeader;
    switch (*node) {
        case ANY: return c != 0;
        case EXACTLY: return c != 0 && c == o[0];
        case EXACTLYCI: return c != 0 && (c == o[0] || c == invTable_[o[0]]);
        case ANYDIGIT: return c >= '0' && c <= '9';
        case NOTDIGIT: return c != 0 && (c < '0' || c > '9');
        case ANYOFTINYSET: return c != 0 && (c == o[0] || c == o[1] || c == o[2]);
        case ANYBUTTINYSET: return c != 0 && c != o[0] && c != o[1] && c != o[2];
        case ANYOFFULLSET: return c != 0 && InSet(o, c);
        case BSUBEXP:
        case BSUBEXPCI: {
            int width;
            return RegRepeat(node, 1, p, width) == 1;
        }
        default: const_cast<TRegex*>(this)->Fail(1000);
    }
}

// The steps below are forced inline: MatchAt runs them once per node and a
// call per node would cost the matcher its speed.

// A repetition node (STAR, PLUS, BRACES, greedy or lazy) read once.
struct TRegex::TRepeat {
    // min and max are the repeat bounds; opnd is the node that is repeated and next is the node
    // after the repeat.
    int32_t min, max;
    const unsigned char* opnd;
    const unsigned char* next;
    int la;  // look-ahead character of a following EXACTLY, -1 = none
    const uint8_t* follow;  // else the characters the rest can start with, nullptr = any
    bool Accepts(unsigned char c) const { return la >= 0 ? c == la : follow == nullptr || InSet(follow, c); }
};

// Builds a TRepeat from a STAR, PLUS or BRACES node, greedy or lazy.
[[gnu::always_inline]] inline TRegex::TRepeat TRegex::DecodeRepeat(const unsigned char* node) const {
    const unsigned char* const prog = program_.data();
    TRepeat r;
    switch (*node) {
        case STAR:
        case STARNG:
            r.min = 0, r.max = kStarInf, r.opnd = node + kHeader;
            break;
        case PLUS:
        case PLUSNG:
            r.min = 1, r.max = kStarInf, r.opnd = node + kHeader;
            break;
        default:
            r.min = ReadInt(node + kHeader), r.max = ReadInt(node + kHeader + 4), r.opnd = node + kHeader + 8;
            break;
    }
    r.next = NextNode(node);
    // For "x*b" the look-ahead is 'b': a count is useful only if the character after it is 'b'. A
    // follow set is used only when there is no such look-ahead.
    r.la = (*r.next == EXACTLY && r.next[kHeader] != 0) ? r.next[kHeader] : -1;
    const int32_t f = r.la < 0 ? followIndex_[static_cast<size_t>(node - prog)] : -1;
    r.follow = f >= 0 ? followSets_[static_cast<size_t>(f)].data() : nullptr;
    return r;
}

// Greedy: the largest n <= from (and >= min) whose end meets the look-ahead, -1 = none.
[[gnu::always_inline]] inline int TRegex::GreedyCount(const TRepeat& r, const unsigned char* s, int from, int width) {
    // With no look-ahead and no follow set, every count is as good as another, so the largest one
    // is taken.
    if (r.la < 0 && r.follow == nullptr) return from >= r.min ? from : -1;
    if (r.la >= 0 && width == 1) {
        if (from < r.min) return -1;
        // Finds the last look-ahead byte among s[min..from]. For ".*b" under s on "abcb", the
        // count is 4 and memrchr finds 'b' at index 3, so 3 repetitions are taken and EXACTLY 'b'
        // matches next.
        const void* hit = memrchr(s + r.min, r.la, static_cast<size_t>(from - r.min + 1));
        // A block scan charges one step for every 16 bytes.
        steps_ -= (from - r.min) >> 4;
        return hit ? static_cast<int>(static_cast<const unsigned char*>(hit) - s) : -1;
    }
    // Otherwise counts down from the largest, checking the character after each count until one is
    // accepted.
    for (int n = from; n >= r.min; --n) {
        if (r.Accepts(s[static_cast<int64_t>(n) * width])) return n;
        --steps_;
    }
    return -1;
}

// Lazy: the smallest n >= from that still repeats the node and meets the look-ahead, -1 = none.
[[gnu::always_inline]] inline int TRegex::LazyCount(const TRepeat& r, const unsigned char* s, int from, int width) {
    // Looks for the smallest count of at least from that is accepted.
    int n = from;
    // For ".*?b" the search is a single memchr. On "aab" from n = 0 it finds 'b' at index 2 and
    // returns 2. The range reaches one byte past max repetitions, where the next node would start.
    if (r.la >= 0 && width == 1 && *r.opnd == ANY) {
        const int64_t room = std::min<int64_t>(r.max, inEnd_ - s);
        if (n > room) return -1;
        const void* hit = std::memchr(s + n, r.la, static_cast<size_t>(room - n + 1));
        if (!hit) return -1;
        int m = static_cast<int>(static_cast<const unsigned char*>(hit) - s);
        steps_ -= (m - n) >> 4;
        return m;
    }
    for (;;) {
        // Stops at the first count whose next character is accepted; otherwise it adds one more
        // repetition if the bound and the input allow.
        if (r.Accepts(s[static_cast<int64_t>(n) * width])) return n;
        if (n >= r.max || !MatchOnce(r.opnd, s + static_cast<int64_t>(n) * width)) return -1;
        ++n;
        --steps_;
    }
}

// One node of the program tried at p: on to the next node, failed, or the
// whole pattern matched from start.
[[gnu::always_inline]] inline TRegex::TNodeResult TRegex::MatchNode(const unsigned char*& scan, const unsigned char*& p, const unsigned char* start) {
    // Runs one node at the current position.
    const unsigned char* const prog = program_.data();
    const unsigned char* const in = in_;
    const unsigned char op = *scan;
    switch (op) {
        case EEND:
            startp_[0] = static_cast<int32_t>(start - in);
            endp_[0] = static_cast<int32_t>(p - in);
            // Once a match is found, the remaining choice points are no longer needed.
            top_ = 0;
            return kNodeMatched;
        case BOL:
            // BOL holds only at the very start of the input, not at the start offset of the
            // search.
            if (p != in) return kNodeFailed;
            scan = NextNode(scan);
            return kNodeNext;
        case EOL:
            if (*p != 0) return kNodeFailed;
            scan = NextNode(scan);
            return kNodeNext;
        case BOLML:
            // With the pair CR LF, the position just after the LF of "\r\n" is a line start, and
            // the position between CR and LF is not. Otherwise any position right after a
            // separator counts.
            if (p != in) {
                const unsigned char prev = p[-1];
                bool ok;
                if (pairedAssigned_ && prev == pairedTail_ && p - 1 > in && p[-2] == pairedHead_)
                    ok = true;
                else if (pairedAssigned_ && prev == pairedHead_ && *p == pairedTail_)
                    ok = false;  // no line start between the two halves of a pair
                else
                    ok = InSet(lineSepSet_, prev);
                if (!ok) return kNodeFailed;
            }
            scan = NextNode(scan);
            return kNodeNext;
        case EOLML:
            if (*p != 0) {
                const unsigned char c = *p;
                bool ok;
                // Mirrors BOLML: the CR of "\r\n" ends a line, the LF that follows it does not,
                // and otherwise a separator byte ends one.
                if (pairedAssigned_ && c == pairedHead_ && p[1] == pairedTail_)
                    ok = true;
                else if (pairedAssigned_ && c == pairedTail_ && p > in && p[-1] == pairedHead_)
                    ok = false;
                else
                    ok = InSet(lineSepSet_, c);
                if (!ok) return kNodeFailed;
            }
            scan = NextNode(scan);
            return kNodeNext;
        case ANY:
            if (*p == 0) return kNodeFailed;
            ++p;
            scan = NextNode(scan);
            return kNodeNext;
        case ANYML: {
            const unsigned char c = *p;
            // Refuses the terminator, the head of a pair that is followed by its tail, and any
            // separator byte.
            if (c == 0 || (pairedAssigned_ && c == pairedHead_ && p[1] == pairedTail_) || InSet(lineSepSet_, c))
                return kNodeFailed;
            ++p;
            scan = NextNode(scan);
            return kNodeNext;
        }
        case BOUND:
        case NOTBOUND: {
            // A boundary is where the word status of the previous and the current byte differs;
            // the terminator counts as a non-word byte.
            const bool before = p > in && InSet(wordSet_, p[-1]);
            const bool after = *p != 0 && InSet(wordSet_, *p);
            if ((before != after) != (op == BOUND)) return kNodeFailed;
            scan = NextNode(scan);
            return kNodeNext;
        }
        case EXACTLY: {
            const unsigned char* o = scan + kHeader;
            // Compares until the literal's zero byte. A non-zero literal byte never equals the
            // input's terminator, so the comparison stops at the end of input.
            while (*o != 0) {
                if (*p != *o) return kNodeFailed;
                ++p, ++o;
            }
            scan = NextNode(scan);
            return kNodeNext;
        }
        case EXACTLYCI: {
            const unsigned char* o = scan + kHeader;
            while (*o != 0) {
                if (*p == 0 || (*p != *o && *p != invTable_[*o])) return kNodeFailed;
                ++p, ++o;
            }
            scan = NextNode(scan);
            return kNodeNext;
        }
        case ANYDIGIT:
        case NOTDIGIT:
        case ANYOFTINYSET:
        case ANYBUTTINYSET:
        case ANYOFFULLSET:
            if (!MatchOnce(scan, p)) return kNodeFailed;
            ++p;
            scan = NextNode(scan);
            return kNodeNext;
        case BSUBEXP:
        case BSUBEXPCI: {
            const int g = scan[kHeader];
            if (g < 1 || g > kMaxGroups) Fail(1001);
            if (startp_[g] < 0 || endp_[g] < 0) return kNodeFailed;
            const int len = std::max(0, endp_[g] - startp_[g]);
            // An empty group matches empty and always succeeds; otherwise one copy has to match in
            // full.
            if (len > 0) {
                int width;
                if (RegRepeat(scan, 1, p, width) != 1) return kNodeFailed;
                p += len;
                steps_ -= len >> 4;
            }
            scan = NextNode(scan);
            return kNodeNext;
        }
        case BRANCH: {
            const unsigned char* next = NextNode(scan);
            // A choice point is pushed only when another alternative follows; the operand of this
            // branch is tried first.
            if (*next == BRANCH) Push(fBranch, static_cast<int32_t>(next - prog), static_cast<int32_t>(p - in), 0);
            scan += kHeader;
            return kNodeNext;
        }
        case BACK:
        case NOTHING:
        case COMMENT:
            scan = NextNode(scan);
            return kNodeNext;
        case STAR:
        case PLUS:
        case BRACES: {
            const TRepeat r = DecodeRepeat(scan);
            int width;
            // Greedy: RegRepeat counts as many repetitions as possible, then GreedyCount settles
            // on the largest that fits what follows.
            const int count = RegRepeat(r.opnd, r.max, p, width);
            if (count < r.min) return kNodeFailed;
            if (width != 0) steps_ -= count >> 4;
            int n;
            if (width == 0) {  // an empty back-reference: every count ends at p
                if (!r.Accepts(*p)) return kNodeFailed;
                n = 0;
            } else {
                n = GreedyCount(r, p, count, width);
                if (n < 0) return kNodeFailed;
                // A choice point is needed only while smaller counts remain to be tried.
                if (n > r.min)
                    Push(fStarGreedy, static_cast<int32_t>(scan - prog), static_cast<int32_t>(p - in), n);
            }
            p += static_cast<int64_t>(n) * width;
            scan = r.next;
            return kNodeNext;
        }
        case STARNG:
        case PLUSNG:
        case BRACESNG: {
            const TRepeat r = DecodeRepeat(scan);
            const int width = RepeatWidth(r.opnd);
            // Lazy: the minimum repetitions have to match before any count is chosen.
            if (r.min > 0) {
                int w;
                if (RegRepeat(r.opnd, r.min, p, w) < r.min) return kNodeFailed;
            }
            int n;
            if (width == 0) {
                if (!r.Accepts(*p)) return kNodeFailed;
                n = 0;
            } else {
                n = LazyCount(r, p, r.min, width);
                if (n < 0) return kNodeFailed;
                // Always pushed, so backing up can try one more repetition.
                Push(fStarLazy, static_cast<int32_t>(scan - prog), static_cast<int32_t>(p - in), n);
            }
            p += static_cast<int64_t>(n) * width;
            scan = r.next;
            return kNodeNext;
        }
        case LOOPENTRY: {
            // Each entry opens a new nesting level with its count at 0; the saved old count
            // restores the level when the search backs up. Deeper nesting than LoopMax fails with
            // 1014.
            const int d = loopDepth_ + 1;
            if (d > LoopMax) Fail(1014);
            Push(fUndoLoop, loopDepth_, d, loopCount_[d]);
            loopDepth_ = d;
            loopCount_[d] = 0;
            scan = NextNode(scan);
            return kNodeNext;
        }
        case LOOP:
        case LOOPNG: {
            if (loopDepth_ <= 0) Fail(1015);
            const int32_t bmin = ReadInt(scan + kHeader), bmax = ReadInt(scan + kHeader + 4);
            const unsigned char* body = scan + ReadInt(scan + kHeader + 8);
            const int d = loopDepth_;
            const int32_t c = loopCount_[d];
            // Below the minimum the body has to run again.
            if (c < bmin) {
                Push(fUndoLoop, d, d, c);
                loopCount_[d] = c + 1;
                scan = body;
                return kNodeNext;
            }
            const int32_t at = static_cast<int32_t>(scan - prog);
            if (op == LOOP) {
                if (c < bmax) {
                    // The exit frame sits under the undo frame. On failure the count is restored
                    // first, and then the exit is tried at the same input position.
                    Push(fLoopExit, at, static_cast<int32_t>(p - in), 0);
                    Push(fUndoLoop, d, d, c);
                    loopCount_[d] = c + 1;
                    scan = body;
                } else {
                    // At the maximum the loop is left. The undo frame restores the depth if the
                    // search backs up into the loop.
                    Push(fUndoLoop, d, d, c);
                    loopDepth_ = d - 1;
                    scan = NextNode(scan);
                }
            } else {
                // Lazy: leave the loop first, one more turn of the body when that fails.
                Push(fLoopBody, at, static_cast<int32_t>(p - in), 0);
                Push(fUndoLoop, d, d, c);
                loopDepth_ = d - 1;
                scan = NextNode(scan);
            }
            return kNodeNext;
        }
        default:
            if (op > OPEN && op <= OPEN + kMaxGroups) {
                const int g = op - OPEN;
                // The old start is saved so a failed attempt can restore it; a is g for starts and
                // NSUBEXP + g for ends.
                Push(fUndoGroup, g, startp_[g], 0);
                startp_[g] = static_cast<int32_t>(p - in);
                scan = NextNode(scan);
                return kNodeNext;
            }
            if (op > CLOSE && op <= CLOSE + kMaxGroups) {
                const int g = op - CLOSE;
                Push(fUndoGroup, NSUBEXP + g, endp_[g], 0);
                endp_[g] = static_cast<int32_t>(p - in);
                scan = NextNode(scan);
                return kNodeNext;
            }
            Fail(1001);
    }
}

// Backs up to the latest choice point, undoing what was done since; false
// when no choice is left.
[[gnu::always_inline]] inline bool TRegex::Backtrack(const unsigned char*& scan, const unsigned char*& p) {
    // Undo frames restore state and the loop goes on popping; the first frame that still offers an
    // alternative resumes matching and returns true.
    const unsigned char* const prog = program_.data();
    const unsigned char* const in = in_;
    for (;;) {
        if (top_ == 0) return false;
        const Frame f = stack_[--top_];
        switch (f.kind) {
            case fUndoGroup:
                if (f.a < NSUBEXP)
                    startp_[f.a] = f.b;
                else
                    endp_[f.a - NSUBEXP] = f.b;
                continue;
            case fUndoLoop:
                loopDepth_ = f.a;
                loopCount_[f.b] = f.c;
                continue;
            case fBranch: {
                const unsigned char* b = prog + f.a;
                // Resumes at the saved position with this alternative, and pushes the next
                // alternative if there is one.
                p = in + f.b;
                const unsigned char* next = NextNode(b);
                if (*next == BRANCH) Push(fBranch, static_cast<int32_t>(next - prog), f.b, 0);
                scan = b + kHeader;
                break;
            }
            case fStarGreedy: {
                const unsigned char* node = prog + f.a;
                const TRepeat r = DecodeRepeat(node);
                const unsigned char* s = in + f.b;
                const int width = RepeatWidth(r.opnd);
                // Tries the next smaller count below the one that failed, and pushes a frame again
                // while even smaller counts remain.
                const int n = GreedyCount(r, s, f.c - 1, width);
                if (n < 0) continue;
                if (n > r.min) Push(fStarGreedy, f.a, f.b, n);
                p = s + static_cast<int64_t>(n) * width;
                scan = r.next;
                break;
            }
            case fStarLazy: {
                const unsigned char* node = prog + f.a;
                const TRepeat r = DecodeRepeat(node);
                const unsigned char* s = in + f.b;
                const int width = RepeatWidth(r.opnd);
                // Tries one more repetition past the count that failed, if the bound and the input
                // allow it.
                if (f.c >= r.max || !MatchOnce(r.opnd, s + static_cast<int64_t>(f.c) * width)) continue;
                const int n = LazyCount(r, s, f.c + 1, width);
                if (n < 0) continue;
                Push(fStarLazy, f.a, f.b, n);
                p = s + static_cast<int64_t>(n) * width;
                scan = r.next;
                break;
            }
            case fLoopExit: {
                const unsigned char* node = prog + f.a;
                p = in + f.b;
                // The undo frame popped just before this one restored the depth and count to the
                // values at the LOOP node, so leaving the loop starts from that state.
                const int d = loopDepth_;
                Push(fUndoLoop, d, d, loopCount_[d]);
                loopDepth_ = d - 1;
                scan = NextNode(node);
                break;
            }
            case fLoopBody: {
                const unsigned char* node = prog + f.a;
                p = in + f.b;
                const int d = loopDepth_;
                const int32_t c = loopCount_[d];
                // Lazy: leaving first failed, so the body runs once more unless the maximum is
                // reached.
                if (c >= ReadInt(node + kHeader + 4)) continue;
                Push(fUndoLoop, d, d, c);
                loopCount_[d] = c + 1;
                scan = node + ReadInt(node + kHeader + 8);
                break;
            }
            default: Fail(1001);
        }
        return true;
    }
}

// Tries the program at start: node after node, backing up to the latest
// choice point whenever a node fails, until the end node or no choice is left.
bool TRegex::MatchAt(const unsigned char* start) {
    // Starts at the first node with an empty stack, and charges one step per node in addition to
    // the block charges of the scanning helpers.
    const unsigned char* p = start;
    const unsigned char* scan = program_.data() + 1;
    top_ = 0;
    for (;;) {
        if (--steps_ < 0) Fail(reeStepLimitExceeded);
        switch (MatchNode(scan, p, start)) {
            case kNodeNext: break;
            case kNodeMatched: return true;
            case kNodeFailed:
                if (!Backtrack(scan, p)) return false;
                break;
        }
    }
}

AnsiString QuoteRegExprMetaChars(const AnsiString& Text) {
    // Puts a backslash before each special character, so the result compiles to a pattern matching
    // the text literally: "a.b" gives "a\.b". ']' and '}' are escaped as well, and UnQuoteChar
    // reads them back as themselves.
    AnsiString out;
    out.reserve(Text.size());
    for (char c : Text) {
        // The zero test is needed because strchr also finds the terminator of its set.
        if (std::strchr("\\^$.|?*+()[]{}", c) && c != '\0') out += '\\';
        out += c;
    }
    return out;
}
