/*
 * Parses INI text line by line into one flat hash, which the lookups query with a key built the
 * same way. The section name carries over from line to line, so keys ahead of the first section
 * line belong to the empty section.
 */
#include "IniFile.h"

#include "DocumentText.h"
#include "TextHelpers.h"

namespace {
// The line break keeps section "a" with key "bc" apart from section "ab" with key "c".
QString KeyOf(const QString& section, const QString& key) {
    return AsciiUpper(TrimText(section)) + QLatin1Char('\n') + AsciiUpper(TrimText(key));
}
} // namespace

TIniFile TIniFile::FromText(const QString& text) {
    TIniFile ini;
    QString section;
    for (const QString& raw : SplitDocumentLines(text)) {
        const QString line = TrimText(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" splits: "a=b=c" gives "a" the value "b=c".
        if (eq <= 0)
            continue;
        const QString key = KeyOf(section, line.left(eq));
        // The first of duplicate keys wins, also when its section appears twice.
        if (!ini.FValues.contains(key))
            ini.FValues.insert(key, TrimText(line.mid(eq + 1)));
    }
    return ini;
}

TIniFile TIniFile::FromFile(const QString& path) {
    return FromText(ReadDocumentFile(path).Text);
}

QString TIniFile::Value(const QString& section, const QString& key, const QString& fallback) const {
    return FValues.value(KeyOf(section, key), fallback);
}

bool TIniFile::Contains(const QString& section, const QString& key) const {
    return FValues.contains(KeyOf(section, key));
}
