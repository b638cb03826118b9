#pragma once
// A small INI reader: "[Section]" lines and "Key=Value" lines. Section and key names compare
// without regard to ASCII case; values are taken whole (trimmed), commas and all.

#include <QHash>
#include <QString>

class TIniFile {
public:
    static TIniFile FromText(const QString& text);
    // A missing or unreadable file reads as an empty one.
    static TIniFile FromFile(const QString& path);

    QString Value(const QString& section, const QString& key,
                  const QString& fallback = QString()) const;
    bool Contains(const QString& section, const QString& key) const;

private:
    QHash<QString, QString> FValues; // "SECTION\nKEY" -> value
};
