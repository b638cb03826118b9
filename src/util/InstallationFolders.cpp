/*
 * Decides which folder holds the installation's files and which one takes what the program writes.
 * The entry points without a permission argument supply the real folders and FolderWritable, then
 * hand over to the overloads that hold the rules. A result starts as a portable pair with both
 * paths equal, and Data is replaced when writes must go elsewhere. Both paths are normalised, so
 * Separate can compare them as plain strings.
 */
#include "InstallationFolders.h"

#include "ExeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef INKRIDER_FILES_FROM_BIN
#define INKRIDER_FILES_FROM_BIN "../share/inkrider"
#endif

namespace {
// One spelling per folder, so two names of the same folder compare equal.
QString Normalised(const QString& folder) {
    const QFileInfo info(folder);
    // canonicalFilePath resolves symbolic links but is empty for a path that does not exist, such
    // as a user data folder not made yet; the cleaned absolute path stands in then.
    const QString canonical = info.canonicalFilePath();
    return InFolder(canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical,
                    QString());
}

// Files that make a folder a portable installation rather than only a place for programs.
bool HoldsInstallation(const QString& folder) {
    return QFileInfo(InFolder(folder, QStringLiteral("DB"))).isDir() ||
           QFileInfo::exists(InFolder(folder, QStringLiteral("inkrider.ini")));
}
} // namespace

bool TInstallationFolders::MakeDataFolder(QString* error) const {
    // mkpath makes missing parent folders too.
    if (QFileInfo(Data).isDir() || QDir().mkpath(Data))
        return true;
    if (error)
        *error = QCoreApplication::translate("TInstallationFolders",
                                             "Cannot create the folder \"%1\" for your data.")
                     .arg(QDir::toNativeSeparators(Data));
    return false;
}

TInstallationFolders TInstallationFolders::Portable(const QString& folder) {
    const QString normalised = Normalised(folder);
    return {normalised, normalised};
}

TInstallationFolders TInstallationFolders::ForFolder(const QString& folder,
                                                     const QString& userDataFolder,
                                                     const TWritable& writable) {
    TInstallationFolders folders = Portable(folder);
    if (!writable(folders.Installation))
        folders.Data = Normalised(userDataFolder);
    return folders;
}

TInstallationFolders TInstallationFolders::Locate(const QString& programFolder,
                                                  const QString& userDataFolder,
                                                  const TWritable& writable) {
    const QString installed = InFolder(programFolder, InstalledFilesFromProgram());
    // A DB folder or an inkrider.ini beside the program wins, so a portable copy is not overruled
    // by a folder that happens to lie at the relative path. With the default path, a program in
    // /usr/bin finds /usr/share/inkrider.
    if (!HoldsInstallation(programFolder) && QFileInfo(installed).isDir()) {
        // Files a package manager owns are never written, even by a user who could.
        TInstallationFolders folders = Portable(installed);
        folders.Data = Normalised(userDataFolder);
        return folders;
    }
    // Also reached when neither place holds files; the program's own folder is then named as the
    // installation.
    return ForFolder(programFolder, userDataFolder, writable);
}

TInstallationFolders TInstallationFolders::ForProgram() {
    return Locate(ExeFolder(), UserDataFolder(), FolderWritable);
}

TInstallationFolders TInstallationFolders::ForFolder(const QString& folder) {
    return ForFolder(folder, UserDataFolder(), FolderWritable);
}

QString UserDataFolder() {
    // GenericDataLocation leaves out the application and organisation names, so the path does not
    // depend on what a program sets for them.
    return InFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                    QStringLiteral("inkrider/"));
}

QString InstalledFilesFromProgram() {
    return QStringLiteral(INKRIDER_FILES_FROM_BIN);
}

bool FolderWritable(const QString& folder) {
    // access(2) underneath: permissions, read-only mounts and the superuser all count.
    const QFileInfo info(folder);
    // Without isDir a writable plain file would pass as a folder.
    return info.isDir() && info.isWritable();
}
