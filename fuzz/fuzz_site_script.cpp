// The site script checker and ReadSiteScript on arbitrary column strings. The input is cut at
// NUL bytes into the columns of a joined directory row, then the pen name and the category.
#include "DirectoryStore.h"
#include "FuzzInput.h"
#include "PasswordVault.h"
#include "SiteScript.h"
#include "TextHelpers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> Folder;

QList<QString> Fields(const uint8_t* data, size_t size, int count) {
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    QList<QString> fields;
    for (int i = 0; i < count; ++i) {
        const QByteArray part = parts.value(i);
        fields.append(
            FuzzText(reinterpret_cast<const uint8_t*>(part.constData()), size_t(part.size())));
    }
    return fields;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The vault's key and categories.dat live in a folder of this run only, so the fuzzer can
    // reach the unprotect path without touching the user's own key.
    Folder = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QDir(Folder->path()).filePath(QStringLiteral("config")).toUtf8());
    if (!ProtectPassword(QStringLiteral("secret")))
        std::abort();
    QFile categories(QDir(Folder->path()).filePath(QStringLiteral("categories.dat")));
    if (!categories.open(QIODevice::WriteOnly))
        std::abort();
    categories.write("http://a\xA5"
                     "Health\xA5Health: Fitness\r\n"
                     "http://b\xA5Health\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QString> f = Fields(data, size, 11);
    const TDirectoryRow row{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]};

    const QList<TScriptFault> faults =
        CheckFieldsString(row.scrcode, QStringLiteral("scrlogfields"), row.scrlogfields) +
        CheckFlagsString(row.scrcode, QStringLiteral("scrlogflags"), row.scrlogflags) +
        CheckFieldsString(row.scrcode, QStringLiteral("scrsubmfields"), row.scrsubmfields) +
        CheckFlagsString(row.scrcode, QStringLiteral("scrsubmflags"), row.scrsubmflags);
    for (const TScriptFault& fault : faults)
        (void)fault.Describe();

    const TSiteScriptLoad load = ReadSiteScript(row, f[10], f[10], Folder->path());
    if (load.Ok == !load.Error.isEmpty())
        __builtin_trap();
    if (load.Ok) {
        // A loaded script passed the checker, and its markers are pieces of its own columns.
        if (!faults.isEmpty())
            __builtin_trap();
        if (!load.Script.scrlogflags.contains(load.Script.flgokweblog) ||
            !load.Script.scrsubmflags.contains(load.Script.flgurlwebsubm))
            __builtin_trap();
        int step = 0;
        (void)DirectoryStartAddress(load.Script, &step);
        if (step != 1 && step != 3)
            __builtin_trap();
    }
    (void)FieldForPlaceholder(row.scrsubmfields, QStringLiteral("%cbxpenname%"));
    return 0;
}
