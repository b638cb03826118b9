#pragma once
// The article file: ExeFolder + "article.dat", nine tagged values in field order, CR LF line ends.
// Windows-1252 while every character fits, UTF-8 otherwise; both are read back.

#include "ArticleFields.h"

#include <QString>

class TUserMessages;
struct TInstallationFolders;

inline constexpr const char* ArticleFileName = "article.dat";

// The article file to read: the user's own once it exists; before that, the article.dat that
// an installation the user cannot write ships with, if any. Saving always goes to the user's.
QString ArticleFileToRead(const TInstallationFolders& folders);

struct TArticleLoad {
    bool Ok = false;      // false only when an existing file could not be read
    bool Missing = false; // no file yet: the article starts empty
    TArticleFields Fields;
    QString Error;
    // False when saving these fields would not give the file back: a NUL ended its text, a tag
    // was left open, fields stood out of order or text stood outside them.
    bool Faithful = true;
};

// Reads the nine values in field order with a forward-only reader: a tag that is missing or
// stands before one already read gives an empty value; a category that is not a number from 0
// to 18 gives 0. The window puts the values into its controls one by one in the same order.
TArticleLoad LoadArticle(const QString& path);

// The file's text for these fields: line breaks of the texts written as CR LF, and NUL
// characters left out (a reader's text ends at the first one).
QString ArticleText(const TArticleFields& fields);
// The same as the file's bytes.
QByteArray FormatArticle(const TArticleFields& fields);

// Replaces the file as a whole; returns an error text, empty on success.
QString SaveArticle(const QString& path, const TArticleFields& fields);

// Saves on every change of the article. A failing save is reported once, when a run of failures
// begins, not at every keystroke; the next change simply tries again.
class TArticleSaver {
public:
    TArticleSaver(QString path, TUserMessages* messages);

    // The next save first copies the file as it stands to BackupPath() and tells the user, once.
    // A save whose copy fails fails as well, so the file is never lost.
    void BackUpBeforeNextSave() { FBackupPending = true; }
    bool BackupPending() const { return FBackupPending; }
    QString BackupPath() const { return FPath + QStringLiteral(".bak"); }

    bool Save(const TArticleFields& fields);
    bool Failing() const { return FFailing; }
    const QString& LastError() const { return FLastError; }
    const QString& Path() const { return FPath; }

private:
    QString BackUp() const;

    QString FPath;
    TUserMessages* FMessages;
    bool FFailing = false;
    bool FBackupPending = false;
    QString FLastError;
};
