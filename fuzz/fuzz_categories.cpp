// categories.dat on arbitrary bytes: the input is written to the file, then checked and
// looked up. The first line's own fields are looked up too, so the hit path is reached.
#include "DocumentText.h"
#include "SiteScript.h"
#include "TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> Folder;
QString Path;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = std::make_unique<QTemporaryDir>();
    if (!Folder->isValid())
        std::abort();
    Path = QDir(Folder->path()).filePath(QStringLiteral("categories.dat"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    const QList<TScriptFault> faults = CheckCategoriesFile(Path);
    for (const TScriptFault& fault : faults)
        (void)fault.Describe();

    const QStringList lines = SplitDocumentLines(ReadDocumentFile(Path).Text);
    const QStringList first = SplitToList(Separator::Yen, lines.value(0));
    const QString label = LookupDirectoryCategory(Folder->path(), first.value(0), first.value(1));
    // A sound first line is found again under its own address and category.
    if (faults.isEmpty() && !lines.isEmpty() && label.isEmpty())
        __builtin_trap();
    (void)LookupDirectoryCategory(Folder->path(), QStringLiteral("http://a"),
                                  QStringLiteral("Health"));
    return 0;
}
