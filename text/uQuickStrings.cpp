#include "text/uQuickStrings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/Exceptions.h"

const unsigned char* UpcaseTable() { return CodePage::Active().UpperTable(); }

namespace {

using Byte = unsigned char;

inline const Byte* Bytes(const AnsiString& s) { return reinterpret_cast<const Byte*>(s.data()); }

// A length from the caller never reaches past the string it describes.
inline int Clamp(int len, const AnsiString& s) {
    if (len < 0) return 0;
    return static_cast<size_t>(len) > s.size() ? static_cast<int>(s.size()) : len;
}

// Horspool shift of each byte: the distance from its last occurrence in the
// pattern (the last pattern byte left out) to the pattern's end.
void MakeBMTable(const Byte* Buffer, int BufferLen, int32_t* Table) {
    if (BufferLen == 0) throw Exception("BufferLen is 0");
    for (int i = 0; i < 256; ++i) Table[i] = BufferLen;
    for (int i = 0; i < BufferLen - 1; ++i) Table[Buffer[i]] = BufferLen - 1 - i;
    if (BufferLen == 1) Table[Buffer[0]] = 0;
}

void MakeBMTableNoCase(const Byte* Buffer, int BufferLen, int32_t* Table, const Byte* up) {
    if (BufferLen == 0) throw Exception("BufferLen is 0");
    for (int i = 0; i < 256; ++i) Table[i] = BufferLen;
    for (int i = 0; i < BufferLen - 1; ++i) Table[up[Buffer[i]]] = BufferLen - 1 - i;
    if (BufferLen == 1) Table[up[Buffer[0]]] = 0;
}

// Read once at start-up, so that a search asks with one load and no guard.
bool DetectAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
const bool kHasAvx2 = DetectAvx2();

inline bool HasAvx2() { return kHasAvx2; }

#if defined(__x86_64__) || defined(__i386__)
// Where a byte's two forms differ in one bit (every letter pair of the code
// pages here does), one compare on the byte with that bit set finds both.
bool OneBitApart(const Byte* pair) { return __builtin_popcount(static_cast<unsigned>(pair[0] ^ pair[1])) <= 1; }

// The lanes of a that hold either byte of the pair; v0 and v1 as made by PairVectors.
template <bool OneBit>
__attribute__((target("avx2"))) inline __m256i MatchPair(__m256i a, __m256i v0, __m256i v1) {
    if constexpr (OneBit) return _mm256_cmpeq_epi8(_mm256_or_si256(a, v1), v0);
    return _mm256_or_si256(_mm256_cmpeq_epi8(a, v0), _mm256_cmpeq_epi8(a, v1));
}
template <bool OneBit>
__attribute__((target("avx2"))) inline void PairVectors(const Byte* pair, __m256i& v0, __m256i& v1) {
    if constexpr (OneBit) {
        const Byte bit = static_cast<Byte>(pair[0] ^ pair[1]);
        v0 = _mm256_set1_epi8(static_cast<char>(pair[0] | bit));
        v1 = _mm256_set1_epi8(static_cast<char>(bit));
    } else {
        v0 = _mm256_set1_epi8(static_cast<char>(pair[0]));
        v1 = _mm256_set1_epi8(static_cast<char>(pair[1]));
    }
}
#endif

// One pattern prepared for repeated forward scans. The case-insensitive table
// is re-indexed by the raw byte (each byte takes the shift of its upper-case
// form), so the scan looks up one table per step instead of two. The entries
// of the pattern's last byte are set to 0 to mark "compare here"; its real
// shift is kept aside.
class Searcher {
public:
    Searcher(const Byte* find, int findLen, bool caseSensitive)
        : pattern_(reinterpret_cast<const char*>(find), static_cast<size_t>(findLen)),
          find_(reinterpret_cast<const Byte*>(pattern_.data())),
          m_(findLen),
          caseSensitive_(caseSensitive),
          up_(UpcaseTable()) {
        if (caseSensitive_) {
            MakeBMTable(find_, m_, skip_);
        } else {
            int32_t folded[256];
            MakeBMTableNoCase(find_, m_, folded, up_);
            for (int b = 0; b < 256; ++b) skip_[b] = folded[up_[b]];
        }
        const Byte last = find_[m_ - 1];
        lastShift_ = skip_[last];
        for (int b = 0; b < 256; ++b)
            if (caseSensitive_ ? b == last : up_[b] == up_[last]) skip_[b] = 0;
        filter_ = Variants(find_[0], first_) && Variants(last, last_);
    }

    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Made for this pattern, case rule and code page.
    bool Serves(const Byte* find, int findLen, bool caseSensitive, const Byte* up) const {
        return findLen == m_ && caseSensitive == caseSensitive_ && up == up_ &&
               std::memcmp(find, find_, static_cast<size_t>(findLen)) == 0;
    }

    // First match inside the len bytes at s, or nullptr.
    const Byte* Find(const Byte* s, size_t len) const {
        if (len < static_cast<size_t>(m_)) return nullptr;
        if (m_ == 1 && caseSensitive_) return static_cast<const Byte*>(std::memchr(s, find_[0], len));
        size_t done = 0;
        if (filter_) {
            if (const Byte* hit = HasAvx2() ? FilterScanAvx2(s, len, done) : FilterScan(s, len, done)) return hit;
        }
        return BMPos(s + done, len - done);
    }

private:
    // The bytes that equal b (case-insensitive: that fold to the same letter);
    // false when there are more than two, which the filter does not handle.
    bool Variants(Byte b, Byte* out) const {
        if (caseSensitive_) {
            out[0] = out[1] = b;
            return true;
        }
        int n = 0;
        for (int c = 0; c < 256; ++c) {
            if (up_[c] != up_[b]) continue;
            if (n == 2) return false;
            out[n++] = static_cast<Byte>(c);
        }
        if (n == 1) out[1] = out[0];
        return n > 0;
    }

    // Checks sixteen windows at a time by their first and last byte and
    // compares the rest only where both agree; done is set to the first window
    // not yet looked at. Without SSE2 nothing is done here.
    const Byte* FilterScan(const Byte* s, size_t len, size_t& done) const {
#if defined(__SSE2__)
        const size_t m = static_cast<size_t>(m_);
        const __m128i f0 = _mm_set1_epi8(static_cast<char>(first_[0]));
        const __m128i f1 = _mm_set1_epi8(static_cast<char>(first_[1]));
        const __m128i l0 = _mm_set1_epi8(static_cast<char>(last_[0]));
        const __m128i l1 = _mm_set1_epi8(static_cast<char>(last_[1]));
        size_t i = 0;
        for (; i + m - 1 + 16 <= len; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + m - 1));
            const __m128i fa = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
            const __m128i lb = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(fa, lb)));
            while (mask) {
                const Byte* w = s + i + static_cast<size_t>(__builtin_ctz(mask));
                if (SameWindow(w)) return w;
                mask &= mask - 1;
            }
        }
        done = i;
#else
        (void)s;
        (void)len;
        done = 0;
#endif
        return nullptr;
    }

    // The same filter thirty-two windows at a time, two blocks per step; the
    // rest (fewer than 64 windows) is left to the sixteen-byte filter. Aligned
    // to a cache line, so that the speed of its loop, which long texts spend
    // their time in, does not move with the size of unrelated code before it.
#if defined(__x86_64__) || defined(__i386__)
    __attribute__((target("avx2"), aligned(64))) const Byte* FilterScanAvx2(const Byte* s, size_t len, size_t& done) const {
        return OneBitApart(first_) && OneBitApart(last_) ? FilterScanAvx2As<true>(s, len, done)
                                                        : FilterScanAvx2As<false>(s, len, done);
    }
    template <bool OneBit>
    __attribute__((target("avx2"))) const Byte* FilterScanAvx2As(const Byte* s, size_t len, size_t& done) const {
        const size_t m = static_cast<size_t>(m_);
        __m256i f0, f1, l0, l1;
        PairVectors<OneBit>(first_, f0, f1);
        PairVectors<OneBit>(last_, l0, l1);
        size_t i = 0;
        for (; i + m - 1 + 64 <= len; i += 64) {
            uint64_t mask = 0;
            for (size_t half = 0; half < 64; half += 32) {
                const Byte* at = s + i + half;
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + m - 1));
                const __m256i fa = MatchPair<OneBit>(a, f0, f1);
                const __m256i lb = MatchPair<OneBit>(b, l0, l1);
                mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(fa, lb))))
                        << half;
            }
            while (mask) {
                const Byte* w = s + i + static_cast<size_t>(__builtin_ctzll(mask));
                if (SameWindow(w)) return w;
                mask &= mask - 1;
            }
        }
        size_t rest = 0;
        const Byte* hit = FilterScan(s + i, len - i, rest);
        done = i + rest;
        return hit;
    }
#else
    const Byte* FilterScanAvx2(const Byte* s, size_t len, size_t& done) const { return FilterScan(s, len, done); }
#endif

    bool SameWindow(const Byte* w) const {
        const size_t m = static_cast<size_t>(m_);
        if (caseSensitive_) return std::memcmp(w, find_, m - 1) == 0;
        for (size_t j = m - 1; j > 0; --j)
            if (up_[w[j - 1]] != up_[find_[j - 1]]) return false;
        return true;
    }

    const Byte* BMPos(const Byte* s, size_t len) const {
        const size_t m = static_cast<size_t>(m_);
        size_t e = m - 1;
        while (e < len) {
            int32_t k = skip_[s[e]];
            // Most bytes of a text are not in the pattern: the full shift is taken
            // on a predicted branch, so the next step need not wait for the table.
            if (k == m_) {
                e += m;
                continue;
            }
            if (k == 0) {
                if (SameWindow(s + e - (m - 1))) return s + e - (m - 1);
                k = lastShift_;
            }
            e += static_cast<size_t>(k);
        }
        return nullptr;
    }

    std::string pattern_;
    const Byte* find_;
    int m_;
    bool caseSensitive_;
    const Byte* up_;
    int32_t lastShift_;
    int32_t skip_[256];
    bool filter_;
    Byte first_[2];
    Byte last_[2];
};

// The searchers of the last few patterns, so that a search of a short text
// does not pay for building the shift table and the filter every time.
const Searcher& CachedSearcher(const Byte* find, int findLen, bool caseSensitive) {
    struct Cache {
        std::unique_ptr<Searcher> slots[4];
        unsigned next = 0;
    };
    thread_local Cache cache;
    const Byte* up = UpcaseTable();
    for (const auto& slot : cache.slots)
        if (slot && slot->Serves(find, findLen, caseSensitive, up)) return *slot;
    std::unique_ptr<Searcher>& slot = cache.slots[cache.next++ % 4];
    slot = std::make_unique<Searcher>(find, findLen, caseSensitive);
    return *slot;
}

// An exact search that starts as the plain one does, with memchr on the
// pattern's first byte: nothing to set up, and nothing scans faster when that
// byte is rare. Once its occurrences prove common (more than one false start
// per 256 bytes), the rest of the text goes to the filtering searcher.
[[gnu::noinline]] const Byte* ExactBySearcher(const Byte* p, size_t len, const Byte* f, size_t m) {
    return CachedSearcher(f, static_cast<int>(m), true).Find(p, len);
}


// n bytes equal; up to sixteen are compared inline (as FastPos compares its
// first start), which saves a call on every start memchr finds.
[[gnu::always_inline]] inline bool SameBytes(const Byte* a, const Byte* b, size_t n) {
    return n <= 16 ? QuickStringsDetail::SameShort(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), n)
                   : std::memcmp(a, b, n) == 0;
}

// The exact search of the len bytes at s: memchr on the first byte, each
// start compared; FastPos comes here past a start that failed.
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
        if (++misses >= 4 && misses * 256 > static_cast<size_t>(p - s))
            return ExactBySearcher(p, static_cast<size_t>(s + len - p), f, m);
    }
    return nullptr;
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
//   NoCasePlan   the filter of the word's end bytes, made from the page's
//                case-partner relation (a prepared word keeps it);
//   ScanBlocks   thirty-two windows a step: those whose first and last byte
//                are the word's in either case are compared;
//   SameWord     the window compare: lanes equal or partners 0x20 apart in
//                vectors, the lanes left open looked up in the table.

// The case fold of one code page. caseBit is the case-partner relation: for
// each byte, the one bit in which it differs from its only other-case form;
// 0 when case leaves it alone; 0xFF when its forms differ in more bits or
// more than two bytes fold together. A byte x is b or b's other form when
// (x | caseBit[b]) == (b | caseBit[b]); with 0xFF every x passes, and the
// window compare decides.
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
        }
    }
    // A high nibble without its 0x20 bit (0 to 7): b and b ^ 0x20 share it.
    static constexpr int HighKey(int high) { return (high & 1) | (high >> 2) << 1; }

    const Byte* up;
    Byte caseBit[256];
    // The bytes of caseBit 0x20 as the vectors ask for them, read by an
    // aligned SSE load: a row per low nibble, a bit per HighKey.
    alignas(16) Byte across20[16] = {};
};
static_assert(offsetof(CaseFold, across20) % 16 == 0 && alignof(CaseFold) >= 16,
              "across20 is read by an aligned 16-byte load");

const CaseFold& CaseFoldOf(const CodePage& page) {
    static const CaseFold cp1250(CodePage::ByNumber(1250)), cp1251(CodePage::ByNumber(1251)),
        cp1252(CodePage::ByNumber(1252));
    const int n = page.Number();
    return n == 1250 ? cp1250 : n == 1252 ? cp1252 : cp1251;
}

// Read once, so that a search asks with one load.
bool HasAvx2Now() {
    static const bool has = DetectAvx2();
    return has;
}

// The word's plan (kept in a TNoCaseWord): the window's first byte x passes
// where (x | k0) == g0, its last where (x | k1) == g1.
using NoCasePlan = TNoCaseWord::Ready;

void MakePlan(const Byte* f, size_t m, const CodePage& page, NoCasePlan& p) {
    const CaseFold& cf = CaseFoldOf(page);
    p.k0 = cf.caseBit[f[0]];
    p.g0 = static_cast<Byte>(f[0] | p.k0);
    p.k1 = cf.caseBit[f[m - 1]];
    p.g1 = static_cast<Byte>(f[m - 1] | p.k1);
    p.page = &page;
    p.size = m;
}
// A plan serves the word as it stands when its end bytes still pass their
// own filter: the bytes are unchanged or their other-case forms, whose
// partners are the same. A word changed behind its back is planned anew.
inline bool PlanServes(const NoCasePlan& p, const Byte* f, size_t m, const CodePage& page) {
    return p.page == &page && p.size == m && (f[0] | p.k0) == p.g0 && (f[m - 1] | p.k1) == p.g1;
}

// The window at w holds the word f (m bytes), by the table alone.
bool SameByTable(const Byte* w, const Byte* f, size_t m, const Byte* up) {
    for (size_t j = 0; j < m; ++j)
        if (up[w[j]] != up[f[j]]) return false;
    return true;
}

// Without AVX2: each window by its end bytes, then the table.
const Byte* NoCaseScanPlain(const Byte* s, size_t len, const Byte* f, const NoCasePlan& p) {
    const size_t m = p.size;
    const Byte* up = p.page->UpperTable();
    for (size_t i = 0; i + m <= len; ++i)
        if ((s[i] | p.k0) == p.g0 && (s[i + m - 1] | p.k1) == p.g1 && SameByTable(s + i, f, m, up)) return s + i;
    return nullptr;
}

#if defined(__x86_64__) || defined(__i386__)
#define TESK_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

[[gnu::always_inline]] inline uint64_t Load64(const Byte* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
[[gnu::always_inline]] inline uint32_t Load32(const Byte* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
TESK_AVX2_INLINE __m128i Load16(const Byte* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
TESK_AVX2_INLINE __m128i Loadu16(const Byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The lanes of x whose byte's other-case form is the byte 0x20 away.
TESK_AVX2_INLINE __m128i Paired20(__m128i x, __m128i across20) {
    alignas(16) static constexpr Byte kKeyBit[16] = {
        1 << CaseFold::HighKey(0),  1 << CaseFold::HighKey(1),  1 << CaseFold::HighKey(2),  1 << CaseFold::HighKey(3),
        1 << CaseFold::HighKey(4),  1 << CaseFold::HighKey(5),  1 << CaseFold::HighKey(6),  1 << CaseFold::HighKey(7),
        1 << CaseFold::HighKey(8),  1 << CaseFold::HighKey(9),  1 << CaseFold::HighKey(10), 1 << CaseFold::HighKey(11),
        1 << CaseFold::HighKey(12), 1 << CaseFold::HighKey(13), 1 << CaseFold::HighKey(14), 1 << CaseFold::HighKey(15)};
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i row = _mm_shuffle_epi8(across20, _mm_and_si128(x, nibble));
    const __m128i bit = _mm_shuffle_epi8(Load16(kKeyBit), _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
    return _mm_cmpeq_epi8(_mm_and_si128(row, bit), bit);
}

// The lanes (bits) of sixteen window bytes x not shown to hold the word's
// letters y: equal bytes pass, and bytes 0x20 apart where that is the
// window byte's other form.
TESK_AVX2_INLINE unsigned OpenLanes(__m128i x, __m128i y, __m128i across20) {
    const __m128i d = _mm_xor_si128(x, y);
    const __m128i same = _mm_or_si128(_mm_cmpeq_epi8(d, _mm_setzero_si128()),
                                      _mm_and_si128(Paired20(x, across20), _mm_cmpeq_epi8(d, _mm_set1_epi8(0x20))));
    return ~static_cast<unsigned>(_mm_movemask_epi8(same)) & 0xFFFFu;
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

// Up to sixteen bytes of a window or word of m bytes in one vector, read
// only inside it: the first sixteen; else the first and last eight, or four
// (overlapping), or the first, middle and last byte. PackedByte names the
// byte behind a lane; lanes left over hold 0 on both sides.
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

// The window compare: the window at w holds the word f of m bytes.
TESK_AVX2_INLINE bool SameWord(const Byte* w, const Byte* f, size_t m, const Byte* up, __m128i across20) {
    if (!OpenLanesAgree(OpenLanes(Packed(w, m), Packed(f, m), across20), w, f, up,
                        [m](unsigned lane) { return PackedByte(lane, m); }))
        return false;
    // Past sixteen bytes, the rest sixteen at a time, the last piece ending with the word.
    for (size_t j = 16; j < m; j += 16) {
        const size_t at = std::min(j, m - 16);
        if (!OpenLanesAgree(OpenLanes(Loadu16(w + at), Loadu16(f + at), across20), w, f, up,
                            [at](unsigned lane) { return at + lane; }))
            return false;
    }
    return true;
}

// The last windows of a text, fewer than thirty-two from window i on, as one
// block: the first and last bytes of its windows, the windows of it not yet
// looked at (keep), and where it starts. After a block, the last thirty-two
// windows again; else the text copied into a buffer, as a load past its end
// may meet an unreadable page.
struct LastBlock {
    __m256i first, last;
    uint32_t keep;
    const Byte* at;
};
TESK_AVX2_INLINE LastBlock LastBlockOf(const Byte* s, size_t windows, size_t i, size_t m) {
    if (i > 0) {
        const Byte* at = s + windows - 32;
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + m - 1)), ~0u << (i - (windows - 32)), at};
    }
    alignas(32) Byte first[32] = {}, last[32] = {};
    std::memcpy(first, s, windows);
    std::memcpy(last, s + m - 1, windows);
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(first)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(last)), (1u << windows) - 1, s};
}

// The filter of a window's end bytes: its first byte x passes where
// (x | k0) == g0, its last where (x | k1) == g1.
struct EndFilter {
    __m256i k0, g0, k1, g1;
};
TESK_AVX2_INLINE EndFilter EndFilterOf(Byte k0, Byte g0, Byte k1, Byte g1) {
    return {_mm256_set1_epi8(static_cast<char>(k0)), _mm256_set1_epi8(static_cast<char>(g0)),
            _mm256_set1_epi8(static_cast<char>(k1)), _mm256_set1_epi8(static_cast<char>(g1))};
}
// The windows of a block that pass, as bits, from the block's first and last bytes.
TESK_AVX2_INLINE uint32_t Picked(const EndFilter& e, __m256i first, __m256i last) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_or_si256(first, e.k0), e.g0), _mm256_cmpeq_epi8(_mm256_or_si256(last, e.k1), e.g1))));
}
// The first window of mask (bit 0: the window at block) that same takes.
template <class Same>
TESK_AVX2_INLINE const Byte* FirstSame(uint32_t mask, const Byte* block, const Same& same) {
    for (; mask; mask &= mask - 1) {
        const Byte* w = block + __builtin_ctz(mask);
        if (same(w)) return w;
    }
    return nullptr;
}

// The scan of the len bytes (at least m) at s for a word of m bytes: the
// windows the end filter passes, thirty-two at a time, handed to same in
// order; the first it takes, or nullptr.
template <class Same>
TESK_AVX2_INLINE const Byte* ScanBlocks(const Byte* s, size_t len, size_t m, const EndFilter& e, const Same& same) {
    const size_t windows = len - m + 1;
    size_t i = 0;
    for (; i + 32 <= windows; i += 32) {
        const uint32_t mask = Picked(e, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + m - 1)));
        if (mask)
            if (const Byte* w = FirstSame(mask, s + i, same)) return w;
    }
    if (i == windows) return nullptr;
    const LastBlock b = LastBlockOf(s, windows, i, m);
    return FirstSame(Picked(e, b.first, b.last) & b.keep, b.at, same);
}

// The window compare of the case-insensitive scan, as ScanBlocks calls it.
struct SameNoCase {
    const Byte* f;
    size_t m;
    const Byte* up;
    __m128i across20;
    TESK_AVX2_INLINE bool operator()(const Byte* w) const { return SameWord(w, f, m, up, across20); }
};

// The case-insensitive scan. Aligned to a cache line, so that the speed of
// its loop does not move with the code linked before it.
__attribute__((target("avx2"), aligned(64))) const Byte* NoCaseScanAvx2(const Byte* s, size_t len, const Byte* f,
                                                                       const NoCasePlan& p) {
    const CaseFold& cf = CaseFoldOf(*p.page);
    return ScanBlocks(s, len, p.size, EndFilterOf(p.k0, p.g0, p.k1, p.g1),
                      SameNoCase{f, p.size, cf.up, Load16(cf.across20)});
}
#endif

// The search of the len bytes (at least m) at s for the word f of m bytes,
// with its plan when one is given and serves, else with one made now.
const Byte* NoCaseScan(const Byte* s, size_t len, const Byte* f, size_t m, const NoCasePlan* ready) {
    const CodePage& page = CodePage::Active();
    NoCasePlan now;
    if (!ready || !PlanServes(*ready, f, m, page)) {
        MakePlan(f, m, page, now);
        ready = &now;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (HasAvx2Now()) return NoCaseScanAvx2(s, len, f, *ready);
#endif
    return NoCaseScanPlain(s, len, f, *ready);
}

// The caller's area of Source from StartPos (at least 1) searched for the m
// bytes at f, as a 1-based position.
int NoCasePos(const AnsiString& Source, size_t n, const Byte* f, size_t m, int StartPos, const NoCasePlan* ready) {
    const size_t from = static_cast<size_t>(StartPos) - 1;
    if (m == 0 || from >= n || n - from < m) return 0;
    const Byte* hit = NoCaseScan(Bytes(Source) + from, n - from, f, m, ready);
    return hit ? static_cast<int>(hit - Bytes(Source)) + 1 : 0;
}
// Raises the assertion of a forward search given a start below 1; kept out
// of line and known not to return, so a valid search saves nothing for it.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseStartBelowOne(int line) {
    AssertAt(false, "uQuickStrings", line);
    __builtin_unreachable();
}

}  // namespace

namespace QuickStringsDetail {

void StartBelowOne(int Line) { RaiseStartBelowOne(Line); }

int FastPosPast(const AnsiString& Source, const AnsiString& Find, const char* Hit, size_t End, size_t FindLen) {
    // A longer pattern is compared there, from this start on.
    const Byte* next = reinterpret_cast<const Byte*>(FindLen > 16 ? Hit : Hit + 1);
    const Byte* hit = ScanExact(next, static_cast<size_t>(Bytes(Source) + End - next), Bytes(Find), FindLen);
    return hit ? static_cast<int>(hit - Bytes(Source)) + 1 : 0;
}

}  // namespace QuickStringsDetail

int FastPosNoCase(const AnsiString& Source, const AnsiString& Find, int SourceLen, int FindLen, int StartPos) {
    if (StartPos < 1) RaiseStartBelowOne(565);
    return NoCasePos(Source, static_cast<size_t>(Clamp(SourceLen, Source)), Bytes(Find),
                     static_cast<size_t>(Clamp(FindLen, Find)), StartPos, nullptr);
}

void TNoCaseWord::MakeReady() {
    ready_.page = nullptr;
    if (!empty()) MakePlan(Bytes(*this), size(), CodePage::Active(), ready_);
}

int FastPosNoCase(const AnsiString& Source, const TNoCaseWord& Find, int StartPos) {
    if (StartPos < 1) RaiseStartBelowOne(565);
    return NoCasePos(Source, Source.size(), Bytes(Find), Find.size(), StartPos, &Find.ready_);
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
    auto next = [&](size_t from) {
        return CaseSensitive ? CachedSearcher(f, static_cast<int>(m), true).Find(s + from, n - from)
                             : NoCaseScan(s + from, n - from, f, m, nullptr);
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
