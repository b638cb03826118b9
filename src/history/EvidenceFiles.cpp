#include "EvidenceFiles.h"

#include "Gzip.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// No markup a page gives is larger; a file that unpacks to more is not ours.
constexpr qint64 MarkupLimit = 256LL * 1024 * 1024;
// The ending of a file being written, before it takes its name.
const QString PartEnding = QStringLiteral(".part");

bool IsOurName(const QString& name) {
    return IsEvidenceName(name) ||
           (name.endsWith(PartEnding) && IsEvidenceName(name.chopped(PartEnding.size())));
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A real folder, not a link to one.
bool IsRealFolder(const QString& path) {
    struct stat status {};
    return ::lstat(Native(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Regular file, not a link: lstat, so a link reads as what it is.
bool IsRegularFile(const QString& path, struct stat* status) {
    return ::lstat(Native(path).constData(), status) == 0 && S_ISREG(status->st_mode);
}
} // namespace

bool IsEvidenceName(const QString& name) {
    qsizetype digits = 0;
    while (digits < name.size() && name.at(digits).isDigit() && name.at(digits).unicode() < 128)
        ++digits;
    const QString kind = name.mid(digits);
    return digits > 0 && (kind == QLatin1String(".html.gz") || kind == QLatin1String(".png"));
}

QString EvidenceFolderProblem(const QString& folder) {
    QString path = folder;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString history = QFileInfo(path).path();
    for (const QString& each : {history, path})
        if (!IsRealFolder(each))
            return QStringLiteral("the evidence folder \"%1\" is a link or no folder, so no "
                                  "evidence is kept")
                .arg(Shown(path));
    return {};
}

std::optional<QByteArray> ReadEvidenceFile(const QString& folder, const QString& name,
                                           QString* error) {
    if (!IsEvidenceName(name)) {
        if (error)
            *error = QStringLiteral("Cannot read the evidence \"%1\": not a name the history "
                                    "makes")
                         .arg(Shown(folder + name));
        return std::nullopt;
    }
    if (const QString problem = EvidenceFolderProblem(folder); !problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot read the evidence \"%1\": %2")
                         .arg(Shown(folder + name), problem);
        return std::nullopt;
    }
    return ReadOwnFile(folder + name, EvidenceFileLimit, error);
}

std::optional<QByteArray> ReadOwnFile(const QString& path, qint64 limit, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("Cannot read the evidence \"%1\": %2").arg(Shown(path), why);
        return std::nullopt;
    };
    // No link followed, and a FIFO opened without waiting for a writer; fstat then says what
    // was opened.
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(SystemError());
    struct stat status {};
    QByteArray data;
    QString why;
    if (::fstat(fd, &status) != 0) {
        why = SystemError();
    } else if (!S_ISREG(status.st_mode)) {
        why = QStringLiteral("not a regular file");
    } else if (status.st_size > limit) {
        why = QStringLiteral("larger than any the history keeps");
    } else {
        data.resize(qsizetype(status.st_size));
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t got = ::read(fd, data.data() + done, size_t(data.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        if (done != data.size())
            why = QStringLiteral("it changed while it was read");
    }
    ::close(fd);
    if (!why.isEmpty())
        return fail(why);
    return data;
}

std::optional<QByteArray> ReadKeptEvidence(const QString& folder, const QString& name,
                                           QString* error) {
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("No evidence is kept for this directory.");
        return std::nullopt;
    }
    return ReadEvidenceFile(folder, name, error);
}

std::optional<QByteArray> ReadKeptMarkup(const QString& folder, const QString& name,
                                         QString* error) {
    const std::optional<QByteArray> packed = ReadKeptEvidence(folder, name, error);
    if (!packed)
        return std::nullopt;
    std::optional<QByteArray> markup = GzipDecompress(*packed, MarkupLimit);
    if (!markup && error)
        *error = QStringLiteral("The kept markup \"%1\" is damaged.").arg(name);
    return markup;
}

QString WriteEvidenceFile(const QString& folder, const QString& name, const QByteArray& data) {
    if (const QString problem = EvidenceFolderProblem(folder); !problem.isEmpty())
        return problem;
    return WriteOwnFile(folder, name, data);
}

QString WriteOwnFile(const QString& folder, const QString& name, const QByteArray& data) {
    const QString part = folder + name + PartEnding;
    const QString target = folder + name;
    // A leftover part of a killed program is ours to replace.
    struct stat status {};
    if (IsRegularFile(part, &status))
        ::unlink(Native(part).constData());
    const int fd = ::open(Native(part).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QStringLiteral("Cannot create file \"%1\". %2").arg(Shown(part), SystemError());
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t put = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += put;
    }
    const QString writeError = done == data.size() ? QString() : SystemError();
    if (::close(fd) != 0 || !writeError.isEmpty()) {
        const QString why = writeError.isEmpty() ? SystemError() : writeError;
        ::unlink(Native(part).constData());
        return QStringLiteral("Cannot write file \"%1\". %2").arg(Shown(target), why);
    }
    // rename replaces the name itself: a link that stood there goes, its target stays as it was.
    if (::rename(Native(part).constData(), Native(target).constData()) != 0) {
        const QString why = SystemError();
        ::unlink(Native(part).constData());
        return QStringLiteral("Cannot write file \"%1\". %2").arg(Shown(target), why);
    }
    return {};
}

QString OverwriteOwnFile(const QString& path, const QByteArray& data, char pad) {
    const int fd = ::open(Native(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const QString why = SystemError();
        if (fd >= 0)
            ::close(fd);
        return QStringLiteral("Cannot write file \"%1\". %2").arg(Shown(path), why);
    }
    const qsizetype size = qsizetype(status.st_size);
    QByteArray bytes = data;
    if (bytes.size() > size)
        bytes.truncate(size > 0 ? bytes.lastIndexOf('\n', size - 1) + 1 : 0);
    bytes.append(QByteArray(size - bytes.size(), pad));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += put;
    }
    const QString writeError = done == bytes.size() ? QString() : SystemError();
    if (::close(fd) != 0 || !writeError.isEmpty())
        return QStringLiteral("Cannot write file \"%1\". %2")
            .arg(Shown(path), writeError.isEmpty() ? SystemError() : writeError);
    return {};
}

void RemoveEvidenceFile(const QString& folder, const QString& name) {
    struct stat status {};
    if (IsOurName(name) && EvidenceFolderProblem(folder).isEmpty() &&
        IsRegularFile(folder + name, &status))
        ::unlink(Native(folder + name).constData());
}

void RemoveOrphanEvidenceFiles(const QString& folder, const QSet<QString>& named,
                               const QDateTime& olderThan) {
    if (!EvidenceFolderProblem(folder).isEmpty())
        return;
    const qint64 before = olderThan.toSecsSinceEpoch();
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        struct stat status {};
        if (!IsOurName(name) || named.contains(name) || !IsRegularFile(folder + name, &status) ||
            qint64(status.st_mtime) >= before)
            continue;
        ::unlink(Native(folder + name).constData());
    }
}
