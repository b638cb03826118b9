/*
 * Wraps a lock file so that only one run at a time can hold a folder. Acquire answers with an
 * empty string once the lock is held, otherwise with a translated sentence for the user, and
 * Release may follow either result.
 */
#include "RunLock.h"

#include "ExeFolder.h"

#include <QCoreApplication>
#include <QDir>

TRunLock::TRunLock(const QString& folder) : FFolder(folder), FFile(InFolder(folder, FileName())) {
    // A run may last hours: only a lock whose program is gone is stale, never an old one.
    FFile.setStaleLockTime(0);
}

// A lock still held here is released by QLockFile's own destructor.
TRunLock::~TRunLock() = default;

QString TRunLock::Acquire() {
    // A QLockFile must not be locked again by its holder, so a lock already held counts as success
    // before tryLock(0) makes its single attempt.
    if (FFile.isLocked() || FFile.tryLock(0))
        return {};
    switch (FFile.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, program;
        // The holder's details can be unreadable, for instance when its file has just gone; the
        // general sentence below serves then.
        if (FFile.getLockInfo(&pid, &host, &program))
            return QCoreApplication::translate("TRunLock",
                                               "Another run is using this installation (%1, "
                                               "process %2). Wait until it has ended.")
                .arg(program.isEmpty() ? QStringLiteral("Inkrider") : program)
                .arg(pid);
        return QCoreApplication::translate(
            "TRunLock", "Another run is using this installation. Wait until it has ended.");
    }
    case QLockFile::PermissionError:
    case QLockFile::UnknownError:
    case QLockFile::NoError:
        break;
    }
    return QCoreApplication::translate("TRunLock", "Cannot write the run's lock file in %1.")
        .arg(QDir::toNativeSeparators(FFolder));
}

void TRunLock::Release() {
    if (FFile.isLocked())
        FFile.unlock();
}
