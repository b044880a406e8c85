// Fonts: LOGFONT descriptions realised as Qt fonts with GDI-style metrics.
#include <QFontInfo>
#include <QFontMetrics>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/gui/GdiInternal.h"
#include "platform/gui/QtText_p.h"

namespace {

// One row of the face table: a requested face name and the family drawn in its place.
struct TFaceAlias {
    const char* Face;
    const char* Family;
};

// The faces the forms ask for, drawn with metric-compatible or look-alike
// families that the set-up installs.
const TFaceAlias kAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"MS Sans Serif", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},
    {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Default", "DejaVu Sans"},
    {"", "DejaVu Sans"},
};

// The pixel size a positive (cell) height asks for: the em square scaled so that
// ascent + descent fill the cell.
int EmForCellHeight(const QString& family, const LOGFONT& lf) {
    // Measures at a 1000-pixel size so that the ratio keeps precision, with the bold and italic of
    // the request because they can change ascent and descent.
    QFont probe(family);
    probe.setPixelSize(1000);
    probe.setBold(lf.lfWeight >= 600);
    probe.setItalic(lf.lfItalic != 0);
    QRawFont raw = QRawFont::fromFont(probe);
    qreal cell = raw.isValid() ? raw.ascent() + raw.descent() : 1150.0;
    if (cell <= 0) cell = 1150.0;
    // For example, if ascent + descent is 1200 at 1000 pixels, a cell height of 24 gives 24 * 1000
    // / 1200 = 20 pixels. The result is at least 1.
    return std::max(1, static_cast<int>(std::lround(lf.lfHeight * 1000.0 / cell)));
}

// The italic angle from the font's 'post' table (16.16 degrees), 0 when absent.
double ItalicAngleOf(const QRawFont& raw) {
    QByteArray post = raw.fontTable("post");
    // The angle is the 16.16 fixed value at byte offset 4, so a table shorter than 8 bytes cannot
    // hold it.
    if (post.size() < 8) return 0.0;
    qint32 fixed = qFromBigEndian<qint32>(post.constData() + 4);
    return fixed / 65536.0;
}

}  // namespace

// A null name is treated as empty, which the last table row matches. The table is searched in
// order with AnsiSameText, and a name not in it is used as given.
QString MapFaceName(const char* faceName) {
    std::string face(faceName ? faceName : "");
    for (const TFaceAlias& a : kAliases)
        if (AnsiSameText(face, a.Face)) return QString::fromLatin1(a.Family);
    return ToQString(face);
}

TFontFace::TFontFace(const LOGFONT& lf) {
    // One byte longer than the field and zeroed, so a face name that fills all LF_FACESIZE bytes
    // still ends in a terminator.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    QString family = MapFaceName(face);
    Font = QFont(family);
    Font.setKerning(false);
    Font.setHintingPreference(QFont::PreferFullHinting);
    Font.setBold(lf.lfWeight >= 600);
    Font.setItalic(lf.lfItalic != 0);
    Font.setUnderline(lf.lfUnderline != 0);
    Font.setStrikeOut(lf.lfStrikeOut != 0);
    // Only the low two bits of lfPitchAndFamily hold the pitch; the family bits above them are
    // ignored.
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH) {
        Font.setFixedPitch(true);
        Font.setStyleHint(QFont::Monospace);
    }
    // A negative height is the em size in pixels, a positive one is the full cell (ascent +
    // descent) and is converted, and zero falls back to 11 pixels.
    int px;
    if (lf.lfHeight < 0)
        px = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        px = EmForCellHeight(family, lf);
    else
        px = 11;
    Font.setPixelSize(px);

    QFontMetrics fm(Font);
    Raw = QRawFont::fromFont(Font);
    Ascent = fm.ascent();
    Descent = fm.descent();
    Height = Ascent + Descent;
    // The part of the cell above the em; for a negative request of -16 whose metrics give 19, this
    // is 3.
    InternalLeading = std::max(0, Height - px);
    ExternalLeading = std::max(0, fm.leading());
    AveCharWidth = fm.averageCharWidth();
    MaxCharWidth = fm.maxWidth();
    // A weight of FW_DONTCARE is reported as FW_NORMAL, while the bold decision above uses the raw
    // weight.
    Weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    Italic = lf.lfItalic != 0;
    Underline = lf.lfUnderline != 0;
    StrikeOut = lf.lfStrikeOut != 0;
    FixedPitch = QFontInfo(Font).fixedPitch();
    CharSet = lf.lfCharSet;
    if (Italic) {
        double angle = Raw.isValid() ? ItalicAngleOf(Raw) : 0.0;
        // A face with no slant of its own is drawn slanted by the engine and is reported as -12
        // degrees.
        if (angle == 0.0) angle = -12.0;  // a slanted upright face
        ItalicAngle = static_cast<int>(std::lround(angle * 10));
        SlopeRise = 1000;
        // ItalicAngle is in tenths of a degree. For -12 degrees that gives -120, and the slope is
        // 1000 rise to round(tan 12° * 1000) = 213 run.
        SlopeRun = static_cast<int>(std::lround(std::tan(-angle * M_PI / 180.0) * 1000));
    }
}

// Rebuilds the 256-entry glyph, advance, bearing and ink tables for the active code page. It
// records the page in page_, so each accessor below calls it again when the page has changed.
void TFontFace::Fill() const {
    const CodePage& cp = CodePage::Active();
    page_ = cp.Number();
    QFontMetrics fm(Font);
    for (int c = 0; c < 256; ++c) {
        // Control codes are measured as spaces here and cleared by the loop below; every other
        // byte is mapped to Unicode through the active code page.
        QChar ch(static_cast<char16_t>(c < 0x20 ? 0x20 : cp.ToUnicode(static_cast<unsigned char>(c))));
        QList<quint32> g = Raw.isValid() ? Raw.glyphIndexesForString(QString(ch)) : QList<quint32>();
        glyph_[c] = g.isEmpty() ? 0 : g[0];
        int adv;
        if (!g.isEmpty()) {
            QList<QPointF> a = Raw.advancesForGlyphIndexes(g);
            // The raw font's advance is preferred and the metrics' advance is only the fallback,
            // so the widths match the glyph that is drawn.
            adv = a.isEmpty() ? fm.horizontalAdvance(ch) : static_cast<int>(std::lround(a[0].x()));
        } else {
            adv = fm.horizontalAdvance(ch);
        }
        advance_[c] = adv;
        left_[c] = fm.leftBearing(ch);
        right_[c] = fm.rightBearing(ch);
        const QRectF box = glyph_[c] ? Raw.boundingRect(glyph_[c]) : QRectF();
        // The raw bounding box is relative to the baseline (its top is negative above it), so
        // Ascent moves it into cell coordinates, with a 1-pixel margin on every side.
        ink_[c] = box.isEmpty() ? TRect()
                                : TRect(static_cast<int>(std::floor(box.left())) - 1,
                                        Ascent + static_cast<int>(std::floor(box.top())) - 1,
                                        static_cast<int>(std::ceil(box.right())) + 1,
                                        Ascent + static_cast<int>(std::ceil(box.bottom())) + 1);
    }
    // Control characters take no room and draw nothing.
    for (int c = 0; c < 0x20; ++c) {
        advance_[c] = 0;
        glyph_[c] = 0;
        left_[c] = right_[c] = 0;
        ink_[c] = TRect();
    }
}

int TFontFace::Advance(unsigned char c) const {
    if (page_ != CodePage::Active().Number()) Fill();
    return advance_[c];
}

quint32 TFontFace::Glyph(unsigned char c) const {
    if (page_ != CodePage::Active().Number()) Fill();
    return glyph_[c];
}

// A is the left bearing, C the right bearing, and B the rest of the advance, never below 0: an
// advance of 8 with bearings 1 and 2 gives B = 5.
ABC TFontFace::Abc(unsigned char c) const {
    if (page_ != CodePage::Active().Number()) Fill();
    ABC abc;
    abc.abcA = left_[c];
    abc.abcC = right_[c];
    abc.abcB = static_cast<unsigned>(std::max(0, advance_[c] - left_[c] - right_[c]));
    return abc;
}

// x moves by dx[i] after each character, so dx must hold at least length entries. The text fits
// only if every character that draws something keeps its padded ink box inside r.
bool TFontFace::InkWithin(const char* text, size_t length, const int* dx, int x, int y, const TRect& r) const {
    if (page_ != CodePage::Active().Number()) Fill();
    // The outlines of characters outside the page are not measured: clipped.
    if (std::string_view(text, length).find('&') != std::string_view::npos) return false;
    for (size_t i = 0; i < length; x += dx[i], ++i) {
        const TRect& ink = ink_[static_cast<unsigned char>(text[i])];
        // A zero-width ink box marks a character that draws nothing, such as a control code or a
        // space.
        if (ink.Left == ink.Right) continue;  // nothing drawn
        if (x + ink.Left < r.Left || x + ink.Right > r.Right || y + ink.Top < r.Top || y + ink.Bottom > r.Bottom)
            return false;
    }
    return true;
}

// A negative length counts as empty. Each byte adds charExtra, except that a whole character
// reference adds it once.
int TFontFace::TextWidth(const char* text, int length, int charExtra) const {
    if (page_ != CodePage::Active().Number()) Fill();
    const std::string_view s(text, static_cast<size_t>(std::max(length, 0)));
    // Text without "&" cannot hold a reference, so it takes the faster table lookup for every
    // byte.
    const bool references = s.find('&') != std::string_view::npos;
    int w = 0;
    for (size_t i = 0; i < s.size(); ++i)
        w += references ? AdvanceAt(s, i, charExtra) : advance_[static_cast<unsigned char>(s[i])] + charExtra;
    return w;
}

// Finds the reference that covers byte i. Only characters that can be part of "&#...;" are
// checked, and the search looks back at most 9 bytes for an "&".
bool ReferenceAround(std::string_view Text, size_t i, size_t& Start, char32_t& u) {
    // A reference is "&#", at most seven digits and ";": its "&" is close before.
    const char c = Text[i];
    if (c != '&' && c != '#' && c != ';' && (c < '0' || c > '9')) return false;
    for (size_t back = 0; back <= 9 && back <= i; ++back) {
        const size_t at = i - back;
        if (Text[at] != '&') continue;
        size_t length;
        // The nearest "&" decides. If no reference can be read there, or i lies past its end, byte
        // i is an ordinary character.
        if (!ReadCharacterReference(Text, at, u, length) || i >= at + length) return false;
        Start = at;
        return true;
    }
    return false;
}

// Per-face cache of characters outside the code page, keyed by code point and filled on first use.
const TFontFace::TCharacter& TFontFace::Character(char32_t u) const {
    auto it = characters_.find(u);
    if (it != characters_.end()) return it->second;
    TCharacter c;
    char16_t units[2];
    int n = 1;
    // Code points above the Basic Multilingual Plane become a UTF-16 surrogate pair: U+1F600 gives
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (u >= 0x10000) {
        units[0] = static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        n = 2;
    } else {
        units[0] = static_cast<char16_t>(u);
    }
    const QString text(reinterpret_cast<const QChar*>(units), n);
    const QList<quint32> g = Raw.isValid() ? Raw.glyphIndexesForString(text) : QList<quint32>();
    // Glyph index 0 is the font's missing-glyph box, so it counts as absent.
    if (!g.isEmpty() && g[0]) {
        c.Glyph = g[0];
        const QList<QPointF> a = Raw.advancesForGlyphIndexes(QList<quint32>{g[0]});
        c.Advance = a.isEmpty() ? QFontMetrics(Font).horizontalAdvance(text) : static_cast<int>(std::lround(a[0].x()));
    } else {
        // The face lacks it (an emoji, most often): the width another face
        // would give it, so that the text after it keeps its place.
        c.Advance = QFontMetrics(Font).horizontalAdvance(text);
    }
    // emplace keeps the stored entry, so the returned reference stays valid while the map grows.
    return characters_.emplace(u, c).first->second;
}

int TFontFace::AdvanceAt(std::string_view Text, size_t i, int CharExtra) const {
    size_t start;
    char32_t u;
    if (!ReferenceAround(Text, i, start, u)) return Advance(static_cast<unsigned char>(Text[i])) + CharExtra;
    // In "&#233;" the "&" carries the whole width of U+00E9 plus one charExtra, and the five bytes
    // after it count 0.
    return start == i ? Character(u).Advance + CharExtra : 0;
}

quint32 TFontFace::GlyphAt(std::string_view Text, size_t i) const {
    size_t start;
    char32_t u;
    if (!ReferenceAround(Text, i, start, u)) return Glyph(static_cast<unsigned char>(Text[i]));
    // The glyph is on the reference's "&" only; the other bytes of the reference draw nothing.
    return start == i ? Character(u).Glyph : 0;
}

const TFontFace& FontFace(const LOGFONT& lf) {
    // Keyed by the description with the bytes after the face name's end cleared.
    LOGFONT key = lf;
    // Bytes after the name's terminator may hold anything, so they are cleared; otherwise equal
    // requests would get different keys.
    size_t n = strnlen(key.lfFaceName, LF_FACESIZE);
    std::memset(key.lfFaceName + n, 0, LF_FACESIZE - n);
    // Faces live as long as the program; a font handle keeps the one it found.
    std::string bytes(reinterpret_cast<const char*>(&key), sizeof(key));
    static std::map<std::string, std::unique_ptr<TFontFace>> cache;
    auto it = cache.find(bytes);
    // The face is built from the cleaned key. Entries are never removed, so the reference returned
    // stays valid.
    if (it == cache.end()) it = cache.emplace(bytes, std::make_unique<TFontFace>(key)).first;
    return *it->second;
}

const TFontFace& TGdiFont::Face() const {
    // The face is looked up once per font handle and then kept.
    if (!face_) face_ = &FontFace(lf_);
    return *face_;
}
