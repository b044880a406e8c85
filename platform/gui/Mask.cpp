/*
 * Turns an edit mask into the text its edit shows before anything is typed, and gives the mask
 * edit a remembered text that Reset can put back. The remembered text is taken when the edit is
 * entered through CMEnter and when SetEditText sets it. The published block registers the mask
 * edit's properties together with their defaults.
 */
#include "platform/gui/Mask.h"

#include <algorithm>

#include "platform/gui/ControlProps_p.h"
#include "platform/rtl/SysUtils.h"

// MaskEmptyText example: for "00:00;1;*" the mask part ends at index 5, the blank is '*', and the
// result is "**" + TimeSeparator + "**".
AnsiString MaskEmptyText(const AnsiString& EditMask) {
    // The mask itself ends at its first ';' that no backslash escapes.
    size_t end = 0;
    while (end < EditMask.size() && EditMask[end] != ';') end += EditMask[end] == '\\' ? 2 : 1;
    // A mask that ends in a backslash steps end one past the size, and this pulls it back.
    end = std::min(end, EditMask.size());
    char blank = '_';
    // The blank character is the first character of the third field. With fewer than three fields,
    // or an empty third field, it stays '_'.
    const size_t blankField = end < EditMask.size() ? EditMask.find(';', end + 1) : AnsiString::npos;
    if (blankField != AnsiString::npos && blankField + 1 < EditMask.size()) blank = EditMask[blankField + 1];

    AnsiString text;
    for (size_t i = 0; i < end; ++i) {
        const char c = EditMask[i];
        switch (c) {
            case '!':
            case '>':
            case '<': break;  // directives take no place
            case '\\':
                // The escaped character appears literally. A backslash at the very end of the mask
                // part adds nothing.
                if (i + 1 < end) text += EditMask[++i];
                break;
            case 'L':
            case 'l':
            case 'A':
            case 'a':
            case 'C':
            case 'c':
            case '0':
            case '9':
            case '#': text += blank; break;
            // A '_' in the mask shows as a space, not as the blank character.
            case '_': text += ' '; break;
            case ':': text += FormatSettings.TimeSeparator; break;
            case '/': text += FormatSettings.DateSeparator; break;
            default: text += c;
        }
    }
    return text;
}

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditText(const AnsiString& Value) {
    // The value set here also becomes the text that Reset returns to.
    SetText(Value);
    oldValue_ = Value;
}

void TCustomMaskEdit::Reset() {
    // An unmodified edit is left alone, so Reset does not overwrite text set by other means.
    if (!Modified()) return;
    SetText(oldValue_);
    SetModified(false);
}

void TCustomMaskEdit::CMEnter(TMessage& Message) {
    // The text is captured before the base class handles the enter, so it is the value the user
    // started from.
    oldValue_ = Text();
    TCustomEdit::CMEnter(Message);
}

TESK_PUBLISHED(TCustomMaskEdit) {}

TESK_PUBLISHED(TMaskEdit) {
    TESK_PUBLISH_CONTROL_COMMON();
    TESK_PUBLISH_WINCONTROL_COMMON();
    Property("AutoSelect", &T::AutoSelect, &T::SetAutoSelect).Default(true);
    Property("AutoSize", &T::AutoSize, &T::SetAutoSize).Default(true);
    Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(bsSingle);
    Property("CharCase", &T::CharCase, &T::SetCharCase).Default(ecNormal);
    Property("EditMask", &T::EditMask, &T::SetEditMask);
    Property("MaxLength", &T::MaxLength, &T::SetMaxLength).Default(0);
    Property("PasswordChar", &T::PasswordChar, &T::SetPasswordChar).Default(0);
    Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
    Property("Text", &T::Text, &T::SetText);
    Property("OnChange", &T::OnChange, &T::OnChange);
}
