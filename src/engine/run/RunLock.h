#pragma once
// Keeps two runs on one installation (the window and the command line, or two command lines)
// from both sending every article: a lock file in the folder the run writes to, held for the
// whole run. A lock left behind by a program that ended without releasing it is taken over.

#include <QLockFile>
#include <QString>

class TRunLock {
public:
    explicit TRunLock(const QString& folder);
    ~TRunLock();
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;

    // Takes the lock without waiting; empty when it is held now, otherwise why not, in words
    // for the user.
    QString Acquire();
    void Release();
    bool Held() const { return FFile.isLocked(); }

    static QString FileName() { return QStringLiteral("inkrider-run.lock"); }

private:
    QString FFolder;
    QLockFile FFile;
};
