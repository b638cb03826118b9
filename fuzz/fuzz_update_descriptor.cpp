// The update descriptor as the live update reads it: file bytes decoded as a document, the INI
// reader, and the version number of [APPLICATION] Version.
#include "DocumentText.h"
#include "IniFile.h"
#include "LiveUpdate.h"
#include "Windows1252.h"

#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = NormalizeDocumentText(
        DecodeUtf8OrWindows1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    const TIniFile ini = TIniFile::FromText(text);
    const QString version = ini.Value(QStringLiteral("APPLICATION"), QStringLiteral("Version"));
    (void)ini.Value(QStringLiteral("APPLICATION"), QStringLiteral("Name"));
    if (ini.Contains(QStringLiteral("application"), QStringLiteral("version")) !=
        ini.Contains(QStringLiteral("APPLICATION"), QStringLiteral("VERSION")))
        __builtin_trap();
    const std::optional<double> number = ParseVersionNumber(version);
    if (number && !std::isfinite(*number))
        __builtin_trap();
    return 0;
}
