#pragma once
// What the run benchmarks share: the demo sites on a free port and an installation of n demo
// directories that all accept the article ("good1" .. "goodN") with its directory store.

#include "DemoSites.h"
#include "DirectoryStore.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TBenchInstallation {
public:
    TDemoSites Sites;
    QTemporaryDir Folder;
    std::unique_ptr<TDirectoryStore> Store;

    // Starts the sites and makes the installation; false with *error when either fails.
    bool Make(int directories, QString* error) {
        if (!Sites.Listen(0) || !WriteSeed(directories)) {
            *error = QStringLiteral("cannot start the demo sites or write the installation");
            return false;
        }
        Store = TDirectoryStore::Open(Folder.path(), error);
        return Store != nullptr;
    }

private:
    bool WriteSeed(int directories) {
        QFile demo(QStringLiteral(INKRIDER_DEMO_DATA) + "/DB/directory.sql");
        if (!demo.open(QIODevice::ReadOnly) || !QDir(Folder.path()).mkpath("DB"))
            return false;
        QByteArray sql;
        for (const QByteArray& line : demo.readAll().split('\n'))
            if (line.startsWith("CREATE") || line.startsWith("INSERT INTO scripts"))
                sql += line + '\n';
        for (int i = 1; i <= directories; ++i)
            sql += QStringLiteral("INSERT INTO accounts VALUES (%1, 'http://127.0.0.1:%2/good%1', "
                                  "'writer@example.org', 'demo-pass', 'general');\n")
                       .arg(i)
                       .arg(Sites.Server().Port())
                       .toUtf8();
        QFile out(Folder.path() + "/DB/directory.sql");
        return out.open(QIODevice::WriteOnly) && out.write(sql) == sql.size();
    }
};
