#pragma once
// The single-byte code page of the system's files and of the news service.

#include <QByteArray>
#include <QString>

QString FromWindows1252(const QByteArray& bytes);
// Encodes text; characters outside the code page become '?' and *allFit turns false.
QByteArray ToWindows1252(const QString& text, bool* allFit = nullptr);
bool FitsWindows1252(const QString& text);
// Bytes that are valid UTF-8 and hold at least one non-ASCII sequence are read as UTF-8;
// anything else as Windows-1252. Lets files written either way be read back.
QString DecodeUtf8OrWindows1252(const QByteArray& bytes);
