#pragma once
// Small text helpers used across the system. Only the letters A to Z are ever folded.

#include <QString>
#include <QStringList>

QChar AsciiUpperChar(QChar c);
QChar AsciiLowerChar(QChar c);
QString AsciiUpper(const QString& text);
QString AsciiLower(const QString& text);
bool SameTextAscii(const QString& a, const QString& b);
// Position of needle in haystack from `from`, ASCII letters folded; -1 when absent.
qsizetype IndexOfAscii(const QString& haystack, const QString& needle, qsizetype from = 0);
bool ContainsAscii(const QString& haystack, const QString& needle);

// Leading and trailing blanks and control characters removed (everything up to U+0020).
QString TrimText(const QString& text);

// A page's text made safe to quote in a log line or a report: the bidirectional control
// characters (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) are dropped, since an
// override can make a line read as something else, and a lone surrogate half becomes U+FFFD.
// Every other character stays, a paired surrogate included.
QString SafeQuotedText(const QString& text);
bool IsBidiControl(QChar c);

// Splits at every separator; inner empty pieces stay, an empty last piece is dropped.
QStringList SplitToList(QChar separator, const QString& text);

// "$" + two hex digits stands for the Windows-1252 character with that code; any bad escape
// (including a final lone "$") gives an empty text.
QString DecodeHexEscapes(const QString& text);

// The separators of the compound texts, as characters (their Windows-1252 bytes).
namespace Separator {
inline constexpr QChar Caret = QChar(0x5E);   // brand entries, news records' fields
inline constexpr QChar Macron = QChar(0xAF);  // news records in the list reply
inline constexpr QChar Section = QChar(0xA7); // entries of fields and flags strings
inline constexpr QChar Equals = QChar(0x3D);  // element name = placeholder
inline constexpr QChar NotSign = QChar(0xAC); // marker name and value
inline constexpr QChar Yen = QChar(0xA5);     // parts of a categories.dat line
} // namespace Separator
