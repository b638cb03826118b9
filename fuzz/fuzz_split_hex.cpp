// SplitToList and DecodeHexEscapes on arbitrary bytes.
#include "FuzzInput.h"
#include "TextHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    qsizetype total = 0;
    for (QChar separator : {Separator::Caret, Separator::Macron, Separator::Section,
                            Separator::Equals, Separator::NotSign, Separator::Yen}) {
        // Each piece is counted with one separator, one more than the text holds: "a^b" cut at '^'
        // gives 2 + 2 = 4, the limit for 3 characters. Empty text may give one empty piece.
        total = 0;
        for (const QString& piece : SplitToList(separator, text))
            total += piece.size() + 1;
        if (total > text.size() + 1)
            __builtin_trap(); // pieces plus separators never outgrow the text
    }
    // Decoding may shorten the text but must not lengthen it.
    const QString decoded = DecodeHexEscapes(text);
    if (decoded.size() > text.size())
        __builtin_trap();
    return 0;
}
