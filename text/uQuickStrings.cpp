#include "text/uQuickStrings.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Processor.h"
#include "text/ByteRanks.inc"

const unsigned char* UpcaseTable() { return CodePage::Active().UpperTable(); }

namespace {

using Byte = unsigned char;

inline const Byte* Bytes(const AnsiString& s) { return reinterpret_cast<const Byte*>(s.data()); }

// A length from the caller never reaches past the string it describes.
inline int Clamp(int len, const AnsiString& s) {
    if (len < 0) return 0;
    return static_cast<size_t>(len) > s.size() ? static_cast<int>(s.size()) : len;
}

[[gnu::always_inline]] inline bool SameBytes(const Byte* a, const Byte* b, size_t n) {
    return QuickStringsDetail::SameBytes(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), n);
}

// Whether a text of n bytes holds the thirty-two windows of a word of m
// bytes (m <= n) that a block of the block scan reads.
inline bool HoldsABlock(size_t n, size_t m) { return n - m + 1 >= 32; }

// False starts are common once there is more than one a kilobyte; a scan by
// the first byte then hands the rest (n bytes) to the block scan, where it
// holds a block.
inline bool FalseStartsCommon(size_t misses, size_t scanned, size_t n, size_t m) {
    return misses * 1024 > scanned && HoldsABlock(n, m);
}

int BackwardPos(const AnsiString& Source, const AnsiString& Find, int SourceLen, int FindLen, int StartPos,
                bool caseSensitive) {
    SourceLen = Clamp(SourceLen, Source);
    FindLen = Clamp(FindLen, Find);
    if (FindLen < 1 || SourceLen < FindLen) return 0;
    int p = StartPos;
    if (StartPos == 0 || static_cast<long long>(StartPos) + FindLen > SourceLen) p = SourceLen - FindLen + 1;
    const Byte* s = Bytes(Source);
    const Byte* f = Bytes(Find);
    if (caseSensitive) {
        for (; p >= 1; --p) {
            const Byte* w = s + p - 1;
            if (w[0] != f[0]) continue;
            int j = FindLen - 1;
            while (j > 0 && w[j] == f[j]) --j;
            if (j == 0) return p;
        }
    } else {
        const Byte* up = UpcaseTable();
        const Byte first = up[f[0]];
        for (; p >= 1; --p) {
            const Byte* w = s + p - 1;
            if (up[w[0]] != first) continue;
            int j = FindLen - 1;
            while (j > 0 && up[w[j]] == up[f[j]]) --j;
            if (j == 0) return p;
        }
    }
    return 0;
}

// First occurrence of tag in [from, end), exact.
size_t FindExact(const AnsiString& s, const AnsiString& tag, size_t from, size_t end) {
    if (from > end || end - from < tag.size()) return AnsiString::npos;
    const void* hit = memmem(s.data() + from, end - from, tag.data(), tag.size());
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - s.data()) : AnsiString::npos;
}

// ---------------------------------------------------------------------------
// Case-insensitive forward search. A window of the text holds the word when
// each of its bytes has the word's upper-case form. One path serves a word
// given as text and a word prepared once (TNoCaseWord):
//   SearchPlan   what the search needs of the word, made from the page's
//                case-partner relation: the filter of its two rarest bytes,
//                its lanes and the search that suits it (a prepared word
//                keeps it; for a word given as text SearchTextAvx2 makes it
//                in registers);
//   ScanNoCase   the search of both, through
//   ScanBlocks   thirty-two windows a block: those whose bytes at the two
//                offsets are the word's in either case are compared by
//   SameWord     the window compare: sixteen bytes at a time against the
//                lanes, the lanes left open looked up in the table.
// The exact search (FastPos past its first start) runs the same scan.

// The case fold of one code page. caseBit is the case-partner relation: for
// each byte, the one bit in which it differs from its only other-case form;
// 0 when case leaves it alone; 0xFF when its forms differ in more bits or
// more than two bytes fold together. A byte x is b or b's other form when
// (x | caseBit[b]) == (b | caseBit[b]); with 0xFF every x passes, and the
// table decides. rank is a byte's rank (kByteRank) with its other form's:
// the more common of the two, and the most common where the table decides.
struct CaseFold {
    explicit CaseFold(const CodePage& page) : up(page.UpperTable()) {
        for (int b = 0; b < 256; ++b) {
            int others = 0;
            unsigned apart = 0;
            for (int c = 0; c < 256; ++c)
                if (c != b && up[c] == up[b]) {
                    ++others;
                    apart = static_cast<unsigned>(b ^ c);
                }
            caseBit[b] = others == 0 ? 0 : others == 1 && __builtin_popcount(apart) == 1 ? static_cast<Byte>(apart) : 0xFF;
            if (caseBit[b] == 0x20) across20[b & 15] |= static_cast<Byte>(1u << HighKey(b >> 4));
            rank[b] = caseBit[b] == 0xFF ? 255 : std::max(kByteRank[b], kByteRank[b ^ caseBit[b]]);
        }
    }
    // A high nibble without its 0x20 bit (0 to 7): b and b ^ 0x20 share it.
    static constexpr int HighKey(int high) { return (high & 1) | (high >> 2) << 1; }

    const Byte* up;
    Byte caseBit[256], rank[256];
    // The bytes of caseBit 0x20 as the vectors ask for them, read by an
    // aligned 16-byte load: a row per low nibble, a bit per HighKey.
    alignas(16) Byte across20[16] = {};
};
static_assert(offsetof(CaseFold, across20) % 16 == 0 && alignof(CaseFold) >= 16,
              "across20 is read by an aligned 16-byte load");

// Inlined: it is asked on every search, and a call costs more than its body.
[[gnu::always_inline]] inline const CaseFold& CaseFoldOf(const CodePage& page) {
    static const struct {
        CaseFold cp1250{CodePage::ByNumber(1250)}, cp1251{CodePage::ByNumber(1251)}, cp1252{CodePage::ByNumber(1252)};
    } folds;
    const int n = page.Number();
    return n == 1250 ? folds.cp1250 : n == 1252 ? folds.cp1252 : folds.cp1251;
}

// The plan: a window's byte x at offset at0 passes where (x | k0) == g0, at
// at1 where (x | k1) == g1; lanes as MakeLanes fills them.
using SearchPlan = TNoCaseWord::SearchPlan;
static_assert(offsetof(SearchPlan, lanes) % 16 == 0 && alignof(SearchPlan) >= 16,
              "the lanes are read by aligned 16-byte loads");
enum LaneRow { kHeadMask, kHeadFolded, kTailMask, kTailFolded };

// The filter of the word f (m bytes) on its two rarest bytes by rank, the
// later of equals first (one offset twice for a word of one byte), which
// lets fewer windows through than one on its ends (without rank, on those);
// by caseBit, or exact.
using RareBytes = SearchPlan::Filter;
// Ranking a word's bytes in the call costs about as much as a scan of a
// kilobyte: a shorter text than this is filtered on the word's ends.
constexpr size_t kRankedText = 8192;
inline RareBytes RareBytesOf(const Byte* f, size_t m, const Byte* rank, const Byte* caseBit = nullptr) {
    uint32_t a = rank ? static_cast<uint32_t>(m - 1) : 0, b = static_cast<uint32_t>(m - 1);
    for (uint32_t j = a; rank && j-- > 0;)
        if (rank[f[j]] < rank[f[a]]) b = a, a = j;
        else if (b == a || rank[f[j]] < rank[f[b]]) b = j;
    const Byte k0 = caseBit ? caseBit[f[a]] : 0, k1 = caseBit ? caseBit[f[b]] : 0;
    return {k0, static_cast<Byte>(f[a] | k0), k1, static_cast<Byte>(f[b] | k1), a, b};
}
// A word of one byte without case is found as exactly, by memchr.
inline bool IsCaselessByte(size_t m, const RareBytes& e) { return m == 1 && e.k0 == 0; }
// A byte of this rank or rarer (about one in 250 bytes of the game's texts
// or fewer; W, k, x, z, _) passes so few windows alone that testing a
// second byte costs a scan more than the windows it spares, and is often
// absent from a line or a report altogether: a prepared word with such a
// byte filters on it alone, as does a word of one byte.
constexpr Byte kRareAloneRank = 201;
inline RareBytes FilterOfPrepared(const Byte* f, size_t m, const CaseFold& cf) {
    RareBytes e = RareBytesOf(f, m, cf.rank, cf.caseBit);
    if (cf.rank[f[e.at0]] <= kRareAloneRank) e.k1 = e.k0, e.g1 = e.g0, e.at1 = e.at0;
    return e;
}
inline bool FiltersOnOneByte(const RareBytes& e) { return e.at0 == e.at1; }

// The window at w holds the word f (m bytes), by the table alone.
bool SameByTable(const Byte* w, const Byte* f, size_t m, const Byte* up) {
    for (size_t j = 0; j < m; ++j)
        if (up[w[j]] != up[f[j]]) return false;
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
#define TESK_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

using QuickStringsDetail::Load64, QuickStringsDetail::Load32;
TESK_AVX2_INLINE __m128i Load16(const Byte* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
TESK_AVX2_INLINE __m128i Loadu16(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Up to sixteen bytes of a window or word of m bytes in one vector, read
// only inside it: the first sixteen; else the first and last eight, or four
// (overlapping), or the first, middle and last byte. PackedByte names the
// byte behind a lane; lanes left over hold 0.
TESK_AVX2_INLINE __m128i Packed(const Byte* p, size_t m) {
    if (m >= 16) return Loadu16(p);
    if (m >= 8) return _mm_set_epi64x(static_cast<long long>(Load64(p + m - 8)), static_cast<long long>(Load64(p)));
    if (m >= 4) return _mm_set_epi32(0, 0, static_cast<int>(Load32(p + m - 4)), static_cast<int>(Load32(p)));
    return _mm_cvtsi32_si128(p[0] | p[m / 2] << 8 | p[m - 1] << 16);
}
inline size_t PackedByte(unsigned lane, size_t m) {
    if (m >= 16) return lane;
    if (m >= 8) return lane < 8 ? lane : m - 16 + lane;
    if (m >= 4) return lane < 4 ? lane : m - 8 + lane;
    return lane == 0 ? 0 : lane == 1 ? m / 2 : m - 1;
}

// Sixteen bytes of the word as a window is compared with them: mask holds
// 0x20 where the byte's other-case form is 0x20 away (caseBit 0x20, looked
// up in across20), folded the bytes with the mask set. A window byte x is
// the word's byte or its other form where (x | mask) == folded; a lane
// that fails is looked up in the table.
struct Lanes {
    __m128i mask, folded;
};
TESK_AVX2_INLINE Lanes MakeLanes(__m128i f, __m128i across20) {
    alignas(16) static constexpr Byte kKeyBit[16] = {
        1 << CaseFold::HighKey(0),  1 << CaseFold::HighKey(1),  1 << CaseFold::HighKey(2),  1 << CaseFold::HighKey(3),
        1 << CaseFold::HighKey(4),  1 << CaseFold::HighKey(5),  1 << CaseFold::HighKey(6),  1 << CaseFold::HighKey(7),
        1 << CaseFold::HighKey(8),  1 << CaseFold::HighKey(9),  1 << CaseFold::HighKey(10), 1 << CaseFold::HighKey(11),
        1 << CaseFold::HighKey(12), 1 << CaseFold::HighKey(13), 1 << CaseFold::HighKey(14), 1 << CaseFold::HighKey(15)};
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i row = _mm_shuffle_epi8(across20, _mm_and_si128(f, nibble));
    const __m128i bit = _mm_shuffle_epi8(Load16(kKeyBit), _mm_and_si128(_mm_srli_epi16(f, 4), nibble));
    const __m128i mask = _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(row, bit), bit), _mm_set1_epi8(0x20));
    return {mask, _mm_or_si128(f, mask)};
}
// The word's first sixteen bytes (as Packed gives them) and its last sixteen
// (from seventeen bytes on; else nothing).
TESK_AVX2_INLINE Lanes HeadLanes(const Byte* f, size_t m, __m128i across20) { return MakeLanes(Packed(f, m), across20); }
TESK_AVX2_INLINE Lanes TailLanes(const Byte* f, size_t m, __m128i across20) {
    return m > 16 ? MakeLanes(Loadu16(f + m - 16), across20) : Lanes{_mm_setzero_si128(), _mm_setzero_si128()};
}

// The lanes (bits) of sixteen window bytes x that do not pass.
TESK_AVX2_INLINE unsigned OpenLanes(__m128i x, __m128i mask, __m128i folded) {
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(x, mask), folded))) & 0xFFFFu;
}
// The open lanes looked up in the table; byteOf names each lane's byte.
template <class ByteOf>
TESK_AVX2_INLINE bool OpenLanesAgree(unsigned open, const Byte* w, const Byte* f, const Byte* up, const ByteOf& byteOf) {
    for (; open; open &= open - 1) {
        const size_t j = byteOf(static_cast<unsigned>(__builtin_ctz(open)));
        if (up[w[j]] != up[f[j]]) return false;
    }
    return true;
}

// The filter of a window's two rarest bytes: its byte x at offset at0
// passes where (x | k0) == g0, at at1 where (x | k1) == g1.
struct RareFilter {
    __m256i k0, g0, k1, g1;
    uint32_t at0, at1;
};
TESK_AVX2_INLINE RareFilter RareFilterOf(const RareBytes& e) {
    return {_mm256_set1_epi8(static_cast<char>(e.k0)), _mm256_set1_epi8(static_cast<char>(e.g0)),
            _mm256_set1_epi8(static_cast<char>(e.k1)), _mm256_set1_epi8(static_cast<char>(e.g1)), e.at0, e.at1};
}
enum WideRow { kWideK0, kWideG0, kWideK1, kWideG1 };
TESK_AVX2_INLINE __m256i LoadWide(const Byte* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
// The filter a prepared word keeps, as loads of its wide rows.
TESK_AVX2_INLINE RareFilter RareFilterKept(const SearchPlan& p) {
    return {LoadWide(p.wide[kWideK0]), LoadWide(p.wide[kWideG0]), LoadWide(p.wide[kWideK1]), LoadWide(p.wide[kWideG1]),
            p.filter.at0, p.filter.at1};
}
// What the AVX2 scan reads of a plan, held in registers: the lanes (loaded
// before the scan: the last window compared, the one that holds the word,
// waits for them), the filter, the page's tables and the word's length.
struct HeldPlan {
    Lanes head, tail;
    RareFilter filter;
    const Byte* up;
    const Byte* across20;
    size_t size;
};
// A plan of the word f (m bytes) with the filter bytes e made now under the fold cf.
TESK_AVX2_INLINE HeldPlan PlanNow(const Byte* f, size_t m, const CaseFold& cf, const RareBytes& e) {
    const __m128i across20 = Load16(cf.across20);
    return {HeadLanes(f, m, across20), TailLanes(f, m, across20), RareFilterOf(e), cf.up, cf.across20, m};
}
// The plan a prepared word keeps, as the scan holds it.
TESK_AVX2_INLINE HeldPlan PlanKept(const SearchPlan& p) {
    return {{Load16(p.lanes[kHeadMask]), Load16(p.lanes[kHeadFolded])},
            {Load16(p.lanes[kTailMask]), Load16(p.lanes[kTailFolded])}, RareFilterKept(p), p.up, p.across20, p.size};
}
// The filter's wide rows and the lanes of the word f (m bytes) kept in the
// plan p, whose filter and tables are set.
TESK_AVX2_INLINE void KeepLanes(const Byte* f, size_t m, SearchPlan& p) {
    auto store = [&](LaneRow row, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p.lanes[row]), v); };
    const __m128i across20 = Load16(p.across20);
    const Lanes head = HeadLanes(f, m, across20), tail = TailLanes(f, m, across20);
    store(kHeadMask, head.mask);
    store(kHeadFolded, head.folded);
    store(kTailMask, tail.mask);
    store(kTailFolded, tail.folded);
    const RareBytes& e = p.filter;
    std::memset(p.wide[kWideK0], e.k0, 32);
    std::memset(p.wide[kWideG0], e.g0, 32);
    std::memset(p.wide[kWideK1], e.k1, 32);
    std::memset(p.wide[kWideG1], e.g1, 32);
}
// The window compare: the window at w holds the word f of the plan.
TESK_AVX2_INLINE bool SameWord(const Byte* w, const Byte* f, const HeldPlan& p) {
    const size_t m = p.size;
    if (!OpenLanesAgree(OpenLanes(Packed(w, m), p.head.mask, p.head.folded), w, f, p.up,
                        [m](unsigned lane) { return PackedByte(lane, m); }))
        return false;
    // Past sixteen bytes, the rest sixteen at a time, the last piece ending with the word.
    for (size_t j = 16; j < m; j += 16) {
        const size_t at = std::min(j, m - 16);
        const Lanes y = at == m - 16 ? p.tail : MakeLanes(Loadu16(f + at), Load16(p.across20));
        if (!OpenLanesAgree(OpenLanes(Loadu16(w + at), y.mask, y.folded), w, f, p.up, [at](unsigned lane) { return at + lane; }))
            return false;
    }
    return true;
}

// The windows of a block that pass, as bytes (0xFF) or bits, from the
// block's bytes at the two offsets; with one byte, at the first alone.
template <bool OneByte>
TESK_AVX2_INLINE __m256i Passing(const RareFilter& e, __m256i first, __m256i last) {
    const __m256i atFirst = _mm256_cmpeq_epi8(_mm256_or_si256(first, e.k0), e.g0);
    if constexpr (OneByte) return atFirst;
    return _mm256_and_si256(atFirst, _mm256_cmpeq_epi8(_mm256_or_si256(last, e.k1), e.g1));
}
TESK_AVX2_INLINE uint32_t Picked(__m256i passing) { return static_cast<uint32_t>(_mm256_movemask_epi8(passing)); }
TESK_AVX2_INLINE __m256i LoadAt(const Byte* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
// The same for the thirty-two windows at w.
template <bool OneByte>
TESK_AVX2_INLINE __m256i PassingAt(const RareFilter& e, const Byte* w) {
    return Passing<OneByte>(e, LoadAt(w + e.at0), OneByte ? _mm256_setzero_si256() : LoadAt(w + e.at1));
}
// The first window of mask (bit 0: the window at block) that same takes.
template <class Same>
TESK_AVX2_INLINE const Byte* FirstSame(uint64_t mask, const Byte* block, const Same& same) {
    for (; mask; mask &= mask - 1) {
        const Byte* w = block + __builtin_ctzll(mask);
        if (same(w)) return w;
    }
    return nullptr;
}

// The last windows of a text, fewer than thirty-two from window i on, as one
// block: the bytes of its windows at the two offsets, the windows of it not
// yet looked at (keep), and where it starts. It is the last thirty-two
// windows again, reaching back into the text before s where need be
// (earlier blocks, or the text before the search's start), never past its
// end, where an unreadable page may begin.
struct LastBlock {
    __m256i first, last;
    uint32_t keep;
    const Byte* at;
};
TESK_AVX2_INLINE LastBlock LastBlockOf(const Byte* s, size_t windows, size_t i, const RareFilter& r) {
    const Byte* at = s + windows - 32;
    return {LoadAt(at + r.at0), LoadAt(at + r.at1), ~0u << (i + 32 - windows), at};
}

// The scan of the len bytes (at least m) at s for a word of m bytes, in a
// text that holds thirty-two windows or more from its bytes ahead of s on:
// the windows the filter passes (on its one byte where OneByte), sixty-four
// a step (then one block of thirty-two, then the last block), handed to
// same in order; the first it takes, or nullptr.
template <bool OneByte, class Same>
TESK_AVX2_INLINE const Byte* ScanBlocks(const Byte* s, size_t len, size_t m, const RareFilter& e, const Same& same) {
    const size_t windows = len - m + 1;
    size_t i = 0;
    for (; i + 64 <= windows; i += 64) {
        // One mask of both halves asks whether any window passes.
        const __m256i a = PassingAt<OneByte>(e, s + i), b = PassingAt<OneByte>(e, s + i + 32);
        if (Picked(_mm256_or_si256(a, b)))
            if (const Byte* w = FirstSame(Picked(a) | static_cast<uint64_t>(Picked(b)) << 32, s + i, same)) return w;
    }
    if (i + 32 <= windows) {
        if (const Byte* w = FirstSame(Picked(PassingAt<OneByte>(e, s + i)), s + i, same)) return w;
        i += 32;
    }
    if (i == windows) return nullptr;
    const LastBlock b = LastBlockOf(s, windows, i, e);
    return FirstSame(Picked(Passing<OneByte>(e, b.first, b.last)) & b.keep, b.at, same);
}

// The window compares of the two scans, as ScanBlocks calls them.
struct SameNoCase {
    const Byte* f;
    const HeldPlan& p;
    TESK_AVX2_INLINE bool operator()(const Byte* w) const { return SameWord(w, f, p); }
};
struct SameExact {
    const Byte* f;
    size_t m;
    TESK_AVX2_INLINE bool operator()(const Byte* w) const { return SameBytes(w, f, m); }
};

// The exact scan. Aligned to a cache line, as is the case-insensitive
// search, so that the speed of its loop does not move with the code linked
// before it.
__attribute__((target("avx2"), aligned(64))) const Byte* ExactScanAvx2(const Byte* s, size_t len, const Byte* f,
                                                                      size_t m) {
    return ScanBlocks<false>(s, len, m, RareFilterOf(RareBytesOf(f, m, len >= kRankedText ? kByteRank : nullptr)), SameExact{f, m});
}
#endif

// The searches a plan may name. Each takes the first n bytes at Source from
// index from (at most n) and gives a 1-based position; all but the one
// byte without case go through the one scan of their machine.
inline int PositionOf(const Byte* hit, const char* Source) {
    return hit ? static_cast<int>(hit - reinterpret_cast<const Byte*>(Source)) + 1 : 0;
}
// A byte without case is found as exactly.
inline int CaselessBytePos(const char* Source, size_t n, size_t from, char byte) {
    if (from >= n) return 0;
    return PositionOf(static_cast<const Byte*>(std::memchr(Source + from, byte, n - from)), Source);
}
int SearchCaseless(const char* Source, size_t n, size_t from, const char* f, const SearchPlan&) {
    return CaselessBytePos(Source, n, from, f[0]);
}
// Without AVX2, and on a text too short for a block: each window by its
// bytes at the two offsets of the filter e, then the table up.
inline int PlainScan(const char* Source, size_t n, size_t from, const char* Word, size_t m, const RareBytes e, const Byte* up) {
    const Byte* s = reinterpret_cast<const Byte*>(Source);
    const Byte* f = reinterpret_cast<const Byte*>(Word);
    for (size_t i = from; i + m <= n; ++i)
        if ((s[i + e.at0] | e.k0) == e.g0 && (s[i + e.at1] | e.k1) == e.g1 && SameByTable(s + i, f, m, up)) return static_cast<int>(i) + 1;
    return 0;
}
int SearchPlain(const char* Source, size_t n, size_t from, const char* Word, const SearchPlan& p) {
    return PlainScan(Source, n, from, Word, p.size, p.filter, p.up);
}
#if defined(__x86_64__) || defined(__i386__)
// The AVX2 search from index from (below n, with room for the word) with the plan p.
template <bool OneByte>
TESK_AVX2_INLINE int ScanNoCase(const char* Source, size_t n, size_t from, const Byte* f, const HeldPlan& p) {
    return PositionOf(ScanBlocks<OneByte>(reinterpret_cast<const Byte*>(Source) + from, n - from, p.size, p.filter, SameNoCase{f, p}),
                      Source);
}
// With the plan a prepared word keeps, filtered on one byte or two as the
// plan was made; a text of fewer than thirty-two windows, too short for a
// block, window by window. Aligned to a cache line, as is the exact scan
// and the search of a word given as text.
template <bool OneByte>
__attribute__((target("avx2"), aligned(64))) int SearchAvx2(const char* Source, size_t n, size_t from, const char* Word,
                                                           const SearchPlan& kept) {
    if (from >= n || n - from < kept.size) return 0;
    if (!HoldsABlock(n, kept.size)) return SearchPlain(Source, n, from, Word, kept);
    return ScanNoCase<OneByte>(Source, n, from, reinterpret_cast<const Byte*>(Word), PlanKept(kept));
}
#endif

// The plan of the word f (m bytes, at least one) under the page: its filter,
// the page's tables and its search; with lanes for the AVX2 scan.
inline void PlanEnds(const Byte* f, size_t m, const CodePage& page, SearchPlan& p) {
    const CaseFold& cf = CaseFoldOf(page);
    p.filter = FilterOfPrepared(f, m, cf);
    p.page = &page;
    p.up = cf.up;
    p.across20 = cf.across20;
    p.size = m;
    p.search = IsCaselessByte(m, p.filter) ? SearchCaseless : SearchPlain;
}
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void MakePlanAvx2(const Byte* f, size_t m, const CodePage& page, SearchPlan& p) {
    PlanEnds(f, m, page, p);
    KeepLanes(f, m, p);
    if (p.search != SearchCaseless) p.search = FiltersOnOneByte(p.filter) ? SearchAvx2<true> : SearchAvx2<false>;
}
#endif
inline void MakePlan(const Byte* f, size_t m, const CodePage& page, SearchPlan& p) {
#if defined(__x86_64__) || defined(__i386__)
    if (ProcessorHasAvx2()) return MakePlanAvx2(f, m, page, p);
#endif
    PlanEnds(f, m, page, p);
}

// The exact search of the len bytes at s. It starts as the plain one does,
// with memchr on the word's first byte: nothing to set up, and nothing scans
// faster when that byte is rare. Once its occurrences prove common (more
// than one false start per kilobyte), the rest of the text goes to the
// block scan; so does the whole text at once when the byte is common by
// rank. FastPos comes here past a start that failed, and for a common
// first byte.
[[gnu::noinline]] const Byte* ScanExact(const Byte* s, size_t len, const Byte* f, size_t m) {
    if (len < m) return nullptr;
#if defined(__x86_64__) || defined(__i386__)
    if (m > 1 && QuickStringsDetail::StartsCommon(static_cast<char>(f[0])) && HoldsABlock(len, m) && ProcessorHasAvx2())
        return ExactScanAvx2(s, len, f, m);
#endif
    const Byte* p = s;
    const Byte* const lastStart = s + (len - m);
    size_t misses = 0;
    while (p <= lastStart) {
        const Byte* c = static_cast<const Byte*>(std::memchr(p, f[0], static_cast<size_t>(lastStart - p) + 1));
        if (!c) return nullptr;
        if (SameBytes(c + 1, f + 1, m - 1)) return c;
        p = c + 1;
#if defined(__x86_64__) || defined(__i386__)
        const size_t done = static_cast<size_t>(p - s);
        if (FalseStartsCommon(++misses, done, len - done, m) && ProcessorHasAvx2())
            return ExactScanAvx2(p, len - done, f, m);
#endif
    }
    return nullptr;
}

}  // namespace

namespace QuickStringsDetail {

// The assertion of a forward search given a start below 1; out of line and
// known not to return, so a valid search saves nothing for it.
[[gnu::noinline]] void StartBelowOne(int Line) {
    AssertAt(false, "uQuickStrings", Line);
    __builtin_unreachable();
}

constexpr ByteRanks MakeByteRanks() {
    ByteRanks r{};
    for (int b = 0; b < 256; ++b) r.rank[b] = kByteRank[b];
    return r;
}
constexpr ByteRanks kByteRanks = MakeByteRanks();

int FastPosPast(const AnsiString& Source, const AnsiString& Find, const char* Hit, size_t End, size_t FindLen) {
    const Byte* next = reinterpret_cast<const Byte*>(Hit + 1);
    const Byte* hit = ScanExact(next, static_cast<size_t>(Bytes(Source) + End - next), Bytes(Find), FindLen);
    return hit ? static_cast<int>(hit - Bytes(Source)) + 1 : 0;
}
int FastPosByBlocks(const AnsiString& Source, const AnsiString& Find, size_t From, size_t End, size_t FindLen) {
    const Byte* hit = ScanExact(Bytes(Source) + From, End - From, Bytes(Find), FindLen);
    return hit ? static_cast<int>(hit - Bytes(Source)) + 1 : 0;
}

#if defined(__x86_64__) || defined(__i386__)
// Its plan is made here, held in registers; a byte without case goes to
// memchr before any plan is made, a text too short for a block to the plain
// search.
__attribute__((target("avx2"), aligned(64))) int SearchTextAvx2(const char* Source, size_t n, size_t from,
                                                               const char* Word, size_t m) {
    const Byte* f = reinterpret_cast<const Byte*>(Word);
    const CaseFold& cf = CaseFoldOf(CodePage::Active());
    if (m == 1 && cf.caseBit[f[0]] == 0) return CaselessBytePos(Source, n, from, Word[0]);
    const RareBytes e = RareBytesOf(f, m, n - from >= kRankedText ? cf.rank : nullptr, cf.caseBit);
    if (!HoldsABlock(n, m)) return PlainScan(Source, n, from, Word, m, e, cf.up);
    return ScanNoCase<false>(Source, n, from, f, PlanNow(f, m, cf, e));
}
#endif
// Without AVX2, a word given as text is planned as a prepared word is.
int SearchTextPlain(const char* Source, size_t n, size_t from, const char* Word, size_t m) {
    SearchPlan now;
    PlanEnds(reinterpret_cast<const Byte*>(Word), m, CodePage::Active(), now);
    return now.search(Source, n, from, Word, now);
}

}  // namespace QuickStringsDetail

void TNoCaseWord::MakeReady() {
    plan_ = {};
    if (!text_.empty()) MakePlan(Bytes(text_), text_.size(), CodePage::Active(), plan_);
}

int FastPosBack(const AnsiString& Source, const AnsiString& Find, int SourceLen, int FindLen, int StartPos) {
    return BackwardPos(Source, Find, SourceLen, FindLen, StartPos, true);
}

int FastPosBackNoCase(const AnsiString& Source, const AnsiString& Find, int SourceLen, int FindLen,
                      int StartPos) {
    return BackwardPos(Source, Find, SourceLen, FindLen, StartPos, false);
}

AnsiString FastReplace(const AnsiString& Source, const AnsiString& Find, const AnsiString& Replace,
                       bool CaseSensitive) {
    if (Source.empty() || Find.empty()) return Source;
    const size_t n = Source.size();
    const size_t m = Find.size();
    const Byte* s = Bytes(Source);
    const Byte* f = Bytes(Find);
    SearchPlan plan;
    if (!CaseSensitive) MakePlan(f, m, CodePage::Active(), plan);
    auto next = [&](size_t from) -> const Byte* {
        if (CaseSensitive) return ScanExact(s + from, n - from, f, m);
        const int at = plan.search(Source.data(), n, from, Find.data(), plan);
        return at ? s + at - 1 : nullptr;
    };

    AnsiString result;
    result.reserve(Replace.size() <= m ? n : n + n / 4);
    size_t read = 0;
    while (n - read >= m) {
        const Byte* hit = next(read);
        if (!hit) break;
        const size_t pos = static_cast<size_t>(hit - s);
        result.append(Source, read, pos - read);
        result.append(Replace);
        read = pos + m;
    }
    result.append(Source, read, AnsiString::npos);
    return result;
}

AnsiString FastTagReplace(const AnsiString& Source, const AnsiString& TagStart, const AnsiString& TagEnd,
                          TFastTagReplaceProc Proc, intptr_t UserData) {
    AssertAt(Proc != nullptr, "uQuickStrings", 1060);
    if (Source.empty() || TagStart.empty() || TagEnd.empty()) return Source;

    const long long len = static_cast<long long>(Source.size());
    // The last place an end tag can start, and a start tag with room for an end tag behind it.
    const long long endLimit = len - static_cast<long long>(TagEnd.size());
    const long long startLimit = endLimit - static_cast<long long>(TagStart.size());
    // The tags are searched only up to the first zero byte.
    const void* zero = std::memchr(Source.data(), 0, Source.size());
    const size_t textEnd = zero ? static_cast<size_t>(static_cast<const char*>(zero) - Source.data()) : Source.size();

    AnsiString result;
    result.reserve(Source.size());
    size_t read = 0;
    AnsiString tag;
    while (static_cast<long long>(read) <= startLimit) {
        const size_t p = FindExact(Source, TagStart, read, textEnd);
        if (p == AnsiString::npos || static_cast<long long>(p) > startLimit) break;
        const size_t inner = p + TagStart.size();
        const size_t q = FindExact(Source, TagEnd, inner, textEnd);
        if (q == AnsiString::npos || static_cast<long long>(q) > endLimit) break;
        result.append(Source, read, p - read);
        tag.assign(Source, inner, q - inner);
        Proc(tag, UserData);
        if (!tag.empty()) result.append(tag);
        read = q + TagEnd.size();
    }
    result.append(Source, read, AnsiString::npos);
    return result;
}

int SmartPos(const AnsiString& SearchStr, const AnsiString& SourceStr, bool CaseSensitive, int StartPos,
             bool ForwardSearch) {
    const int sourceLen = static_cast<int>(SourceStr.size());
    const int findLen = static_cast<int>(SearchStr.size());
    if (CaseSensitive)
        return ForwardSearch ? FastPos(SourceStr, SearchStr, sourceLen, findLen, StartPos)
                             : FastPosBack(SourceStr, SearchStr, sourceLen, findLen, StartPos);
    return ForwardSearch ? FastPosNoCase(SourceStr, SearchStr, sourceLen, findLen, StartPos)
                         : FastPosBackNoCase(SourceStr, SearchStr, sourceLen, findLen, StartPos);
}
