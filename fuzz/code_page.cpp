// Fuzzes the code page's edges on random bytes, on each of the three pages.
// Valid UTF-8 that enters the program comes back out as the same bytes,
// whatever letters, references or "&" it holds; text the program made from
// it enters again unchanged; the wide form agrees with the UTF-8 one, and
// the program's form counts one character for each character of the input.
// A violation aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/rtl/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const int pages[] = {1250, 1251, 1252};
    CodePage::SetActive(pages[data[0] % 3]);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const AnsiString inside = Utf8ToAnsi(std::string(bytes));
    const std::string out = AnsiToUtf8(inside);
    if (IsValidUtf8(bytes)) {
        if (out != bytes) std::abort();
        size_t characters = 0;
        for (size_t i = 0; i < bytes.size(); ++i) characters += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80;
        if (CharacterCount(inside) != characters) std::abort();
        if (WideToAnsi(AnsiToWide(inside)) != inside) std::abort();
    }
    // What the program made enters again as it is.
    if (Utf8ToAnsi(out) != inside && IsValidUtf8(bytes)) std::abort();
    return 0;
}
