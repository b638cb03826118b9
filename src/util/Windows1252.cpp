/*
 * Converts between Windows-1252 bytes and QString, one byte for each UTF-16 unit. Codes below 0x80
 * and from 0xA0 up equal their Unicode values, so only the 32 between go through HighTable,
 * indexed to decode and searched to encode. Bytes of unknown encoding are tried as UTF-8 first.
 */
#include "Windows1252.h"

#include <QStringDecoder>
#include <array>

namespace {
// 0x80..0x9F; the five undefined codes map to the C1 controls of the same value.
constexpr std::array<char16_t, 32> HighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives the byte, or -1 for a character outside the code page. U+2122 stands at index 25 of the
// table, so it becomes 0x80 + 25 = 0x99.
int EncodeChar(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (HighTable[i] == u)
            return 0x80 + i;
    return -1;
}
} // namespace

QString FromWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the range test.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b >= 0x80 && b < 0xA0 ? HighTable[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray ToWindows1252(const QString& text, bool* allFit) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data(); // detached once, not at every byte
    const QChar* in = text.constData();
    bool fit = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = EncodeChar(in[i].unicode());
        if (code < 0) {
            fit = false;
            out[i] = '?';
        } else {
            out[i] = char(code);
        }
    }
    if (allFit)
        *allFit = fit;
    return bytes;
}

bool FitsWindows1252(const QString& text) {
    for (QChar c : text)
        if (EncodeChar(c.unicode()) < 0)
            return false;
    return true;
}

QString DecodeUtf8OrWindows1252(const QByteArray& bytes) {
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call. A final lone byte 0xE9 thus fails as UTF-8 and is read as "é" below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromWindows1252(bytes);
}
