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
// each of its bytes has the word's upper-case form. One scan serves a word
// prepared once (TNoCaseWord), a word given as text and the exact search
// (FastPos past its first start):
//   SearchPlan     what the search needs of a prepared word, made from the
//                  page's case-partner relation: the filter of its two
//                  rarest bytes, its masks and the search that suits it;
//   ScanBlocks     thirty-two windows a block: those whose bytes at the two
//                  offsets are the word's in either case go to the window
//                  compare of the form searched:
//   SameNoCase     a prepared word's, eight bytes at a time against its
//                  masks, in SearchAvx2, without a frame;
//   SameByLanes    a word given as text's, sixteen bytes at a time against
//                  lanes made for the search, in SearchTextAvx2;
//   SameExact      the exact search's, in ExactScanAvx2.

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
            rank[b] = caseBit[b] == 0xFF ? 255 : std::max(kByteRank[b], kByteRank[b ^ caseBit[b]]);
            if (caseBit[b] == 0x20) across20[b & 15] |= static_cast<Byte>(1u << HighKey(b >> 4));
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
// at1 where (x | k1) == g1; its masks as FillMasks makes them.
using SearchPlan = TNoCaseWord::SearchPlan;
constexpr size_t kMaskedBytes = sizeof SearchPlan::mask;
static_assert(sizeof SearchPlan::folded == kMaskedBytes, "a folded byte for each masked byte");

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

// The prepared word f (m bytes) as its window compare reads it (the plan's
// mask and folded): mask holds the byte's caseBit where its one other-case
// form differs in that bit alone, folded the byte with the mask set, so
// that a window byte x is the word's byte in either case exactly where
// (x | mask) == folded. False, with the masks unfinished, for a word longer
// than the masks or with a byte whose case the table alone decides: such a
// word is compared by the table.
bool FillMasks(const Byte* f, size_t m, const CaseFold& cf, Byte* mask, Byte* folded) {
    if (m > kMaskedBytes) return false;
    for (size_t j = 0; j < m; ++j) {
        const Byte bit = cf.caseBit[f[j]];
        if (bit == 0xFF) return false;
        mask[j] = bit;
        folded[j] = static_cast<Byte>(f[j] | bit);
    }
    return true;
}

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

TESK_AVX2_INLINE uint32_t Picked(__m256i passing) { return static_cast<uint32_t>(_mm256_movemask_epi8(passing)); }
TESK_AVX2_INLINE __m256i LoadAt(const Byte* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The filter of a window's two rarest bytes as the scan holds it: its byte
// x at offset at0 passes where (x | k0) == g0, at at1 where (x | k1) == g1.
// The offsets are full words: as 32 bits, each was copied into a second
// register for the last block, and the scan pushed two more registers.
struct RareFilter {
    __m256i k0, g0, k1, g1;
    size_t at0, at1;
};
TESK_AVX2_INLINE RareFilter RareFilterOf(const RareBytes& e) {
    return {_mm256_set1_epi8(static_cast<char>(e.k0)), _mm256_set1_epi8(static_cast<char>(e.g0)),
            _mm256_set1_epi8(static_cast<char>(e.k1)), _mm256_set1_epi8(static_cast<char>(e.g1)), e.at0, e.at1};
}
// The windows of the thirty-two at w that the filter e passes, as bits
// (on its first byte alone where OneByte).
template <bool OneByte>
TESK_AVX2_INLINE uint32_t PickedAt(const RareFilter& e, const Byte* w) {
    const __m256i atFirst = _mm256_cmpeq_epi8(_mm256_or_si256(LoadAt(w + e.at0), e.k0), e.g0);
    if constexpr (OneByte) return Picked(atFirst);
    return Picked(_mm256_and_si256(atFirst, _mm256_cmpeq_epi8(_mm256_or_si256(LoadAt(w + e.at1), e.k1), e.g1)));
}
// The first window of mask (bit 0: the window at block) that same takes.
template <class Same>
TESK_AVX2_INLINE const Byte* FirstSame(uint64_t mask, const Byte* block, const Same& same) {
    for (; mask; mask &= mask - 1)
        if (const Byte* w = block + __builtin_ctzll(mask); same(w)) return w;
    return nullptr;
}

// The scan of the given windows at s of a word, in a text that holds
// thirty-two windows or more from its bytes ahead of s on: the windows the
// filter e passes (on its one byte where OneByte), sixty-four a step (then
// one block of thirty-two), handed to same in order; the first it takes, or
// nullptr. The windows left over are the last thirty-two again, reaching
// back into the text before s where need be (earlier blocks, or the text
// before the search's start), never past its end, where an unreadable page
// may begin, with the windows already looked at masked off.
template <bool OneByte, class Same>
TESK_AVX2_INLINE const Byte* ScanBlocks(const Byte* s, size_t windows, const RareBytes& bytes, const Same& same) {
    const RareFilter e = RareFilterOf(bytes);
    const Byte* const end = s + windows;
    const Byte* block = s;
    for (;;) {
        // Sixty-four windows a step while none passes.
        while (end - block >= 64 && !(PickedAt<OneByte>(e, block) | PickedAt<OneByte>(e, block + 32))) block += 64;
        if (end - block < 32) break;
        if (const Byte* w = FirstSame(PickedAt<OneByte>(e, block), block, same)) return w;
        block += 32;
    }
    if (block == end) return nullptr;
    return FirstSame(PickedAt<OneByte>(e, end - 32) & ~0u << (32 - (end - block)), end - 32, same);
}

// Whether agree(j, piece) holds for each piece of a window of m bytes:
// eight bytes at a time, the last piece ending with the window (four, or
// one, for a shorter window); piece is a value of the piece's type.
template <class Agree>
TESK_AVX2_INLINE bool EveryPiece(size_t m, const Agree& agree) {
    if (m >= 8) {
        for (size_t j = 0; j + 8 < m; j += 8)
            if (!agree(j, uint64_t{})) return false;
        return agree(m - 8, uint64_t{});
    }
    if (m >= 4) return agree(0, uint32_t{}) && agree(m - 4, uint32_t{});
    for (size_t j = 0; j < m; ++j)
        if (!agree(j, Byte{})) return false;
    return true;
}

// The window compares, as ScanBlocks calls them. A prepared word: against
// its plan's masks, eight bytes at a time, the last piece ending with the
// word (four, or one, for a shorter word).
struct SameNoCase {
    const SearchPlan& p;
    template <class Piece>
    [[gnu::always_inline]] static inline bool Agree(const SearchPlan& q, const Byte* w, size_t j) {
        Piece x, mask, folded;
        std::memcpy(&x, w + j, sizeof x);
        std::memcpy(&mask, q.mask + j, sizeof mask);
        std::memcpy(&folded, q.folded + j, sizeof folded);
        return (x | mask) == folded;
    }
    TESK_AVX2_INLINE bool operator()(const Byte* w) const {
        // The plan reached anew at each compare: its addresses, held in
        // registers across the scan, would push the scan into a frame.
        const SearchPlan* q = &p;
        asm volatile("" : "+r"(q));
        return EveryPiece(q->size, [&](size_t j, auto piece) __attribute__((always_inline)) { return Agree<decltype(piece)>(*q, w, j); });
    }
};
// A word given as text: against lanes made in registers for the search
// (masks in memory would cost more to make than they save on the few
// windows the filter passes).
struct SameByLanes {
    const Byte* f;
    size_t m;
    Lanes head, tail;
    const Byte* up;
    const Byte* across20;
    // Sixteen bytes at a time (as Packed gives them), the last sixteen ending
    // with the word; lanes left open looked up in the table.
    TESK_AVX2_INLINE bool operator()(const Byte* w) const {
        if (!OpenLanesAgree(OpenLanes(Packed(w, m), head.mask, head.folded), w, f, up,
                            [m = m](unsigned lane) { return PackedByte(lane, m); }))
            return false;
        for (size_t j = 16; j < m; j += 16) {
            const size_t at = std::min(j, m - 16);
            const Lanes y = at == m - 16 ? tail : MakeLanes(Loadu16(f + at), Load16(across20));
            if (!OpenLanesAgree(OpenLanes(Loadu16(w + at), y.mask, y.folded), w, f, up, [at](unsigned lane) { return at + lane; }))
                return false;
        }
        return true;
    }
};
// Exact, piece by piece as the prepared word, with no call (a call would
// push the scan's vectors into a frame).
struct SameExact {
    const Byte* f;
    size_t m;
    TESK_AVX2_INLINE bool operator()(const Byte* w) const {
        return EveryPiece(m, [&](size_t j, auto piece) __attribute__((always_inline)) {
            decltype(piece) x, y;
            std::memcpy(&x, w + j, sizeof x);
            std::memcpy(&y, f + j, sizeof y);
            return x == y;
        });
    }
};

// The exact scan. Aligned to a cache line, so that the speed of its loop
// does not move with the code linked before it.
__attribute__((target("avx2"), aligned(64))) const Byte* ExactScanAvx2(const Byte* s, size_t len, const Byte* f, size_t m) {
    const RareBytes e = RareBytesOf(f, m, len >= kRankedText ? kByteRank : nullptr);
    return ScanBlocks<false>(s, len - m + 1, e, SameExact{f, m});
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
[[gnu::noinline]] int PlainScan(const char* Source, size_t n, size_t from, const char* Word, size_t m, const RareBytes& e,
                                const Byte* up) {
    const Byte* s = reinterpret_cast<const Byte*>(Source);
    const Byte* f = reinterpret_cast<const Byte*>(Word);
    for (size_t i = from; i + m <= n; ++i)
        if ((s[i + e.at0] | e.k0) == e.g0 && (s[i + e.at1] | e.k1) == e.g1 && SameByTable(s + i, f, m, up)) return static_cast<int>(i) + 1;
    return 0;
}
[[gnu::noinline]] int SearchPlain(const char* Source, size_t n, size_t from, const char* Word, const SearchPlan& p) {
    return PlainScan(Source, n, from, Word, p.size, p.filter, p.up);
}
#if defined(__x86_64__) || defined(__i386__)
// The AVX2 search with the plan p, filtered on one byte or two as the plan
// was made; a text of fewer than thirty-two windows, too short for a block,
// window by window. Its registers are few enough that nothing is spilled,
// so that it sets up no frame: a spill costs a frame aligned for the
// vectors, about a nanosecond of a line's search of four.
template <bool OneByte>
__attribute__((target("avx2"))) int SearchAvx2(const char* Source, size_t n, size_t from, const char* Word, const SearchPlan& p) {
    if (from >= n || n - from < p.size) return 0;
    if (!HoldsABlock(n, p.size)) return SearchPlain(Source, n, from, Word, p);
    const Byte* s = reinterpret_cast<const Byte*>(Source);
    return PositionOf(ScanBlocks<OneByte>(s + from, n - from - p.size + 1, p.filter, SameNoCase{p}), Source);
}
#endif

// The plan of the word f (m bytes, at least one) under the page: its
// filter, the page's table, the masks where AVX2 compares by them, and the
// search that suits it.
inline void MakePlan(const Byte* f, size_t m, const CodePage& page, SearchPlan& p) {
    const CaseFold& cf = CaseFoldOf(page);
    p.filter = FilterOfPrepared(f, m, cf);
    p.page = &page;
    p.up = cf.up;
    p.size = m;
    p.search = IsCaselessByte(m, p.filter) ? SearchCaseless : SearchPlain;
#if defined(__x86_64__) || defined(__i386__)
    if (!ProcessorHasAvx2() || p.search == SearchCaseless || !FillMasks(f, m, cf, p.mask, p.folded)) return;
    p.search = FiltersOnOneByte(p.filter) ? SearchAvx2<true> : SearchAvx2<false>;
#endif
}

// The exact search of the len bytes at s as the plain one does it, with
// memchr on the word's first byte: nothing to set up, and nothing scans
// faster when that byte is rare. Once its occurrences prove common (more
// than one false start per kilobyte), the rest of the text goes to the
// block scan. FastPos comes here past a start that failed.
[[gnu::noinline]] const Byte* ScanExact(const Byte* s, size_t len, const Byte* f, size_t m) {
    if (len < m) return nullptr;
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
// The exact search of the len bytes at s from their start: by the block
// scan at once when the word's first byte is common by rank (memchr would
// stop at a false start every few dozen bytes), else by ScanExact.
// Inline, so that a line's search makes no call on the way to the scan.
inline const Byte* FindExactWord(const Byte* s, size_t len, const Byte* f, size_t m) {
#if defined(__x86_64__) || defined(__i386__)
    if (m > 1 && len >= m && QuickStringsDetail::StartsCommon(static_cast<char>(f[0])) && HoldsABlock(len, m) &&
        ProcessorHasAvx2())
        return ExactScanAvx2(s, len, f, m);
#endif
    return ScanExact(s, len, f, m);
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
    return PositionOf(FindExactWord(Bytes(Source) + From, End - From, Bytes(Find), FindLen), Source.data());
}

#if defined(__x86_64__) || defined(__i386__)
// A word given as text is filtered as a prepared word is, but on its ends
// in a text too short to pay for ranking its bytes; a byte without case
// goes to memchr, and a text too short for a block to the plain scan.
// Aligned to a cache line, as is the exact scan.
__attribute__((target("avx2"), aligned(64))) int SearchTextAvx2(const char* Source, size_t n, size_t from, const char* Word,
                                                               size_t m) {
    const Byte* f = reinterpret_cast<const Byte*>(Word);
    const CaseFold& cf = CaseFoldOf(CodePage::Active());
    if (m == 1 && cf.caseBit[f[0]] == 0) return CaselessBytePos(Source, n, from, Word[0]);
    const RareBytes e = RareBytesOf(f, m, n - from >= kRankedText ? cf.rank : nullptr, cf.caseBit);
    if (!HoldsABlock(n, m)) return PlainScan(Source, n, from, Word, m, e, cf.up);
    const __m128i across20 = Load16(cf.across20);
    const SameByLanes same{f, m, HeadLanes(f, m, across20), TailLanes(f, m, across20), cf.up, cf.across20};
    return PositionOf(ScanBlocks<false>(reinterpret_cast<const Byte*>(Source) + from, n - from - m + 1, e, same), Source);
}
#endif
// Without AVX2, a word given as text is planned as a prepared word is.
int SearchTextPlain(const char* Source, size_t n, size_t from, const char* Word, size_t m) {
    SearchPlan now;
    MakePlan(reinterpret_cast<const Byte*>(Word), m, CodePage::Active(), now);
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
        if (CaseSensitive) return FindExactWord(s + from, n - from, f, m);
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
