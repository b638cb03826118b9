// The news reply parsers on arbitrary reply bodies: list, newest code and details.
#include "NewsProtocol.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply =
        NewsReplyText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)IsNewsSuccess(reply);
    (void)NewsErrorMessage(reply, true);

    for (const QString& record : ParseNewsList(reply)) {
        // What callers may rely on: a record is not empty, is not the bare status word, and is no
        // longer than the reply it came from.
        if (record.isEmpty() || record == QLatin1String("OK") || record.size() > reply.size())
            __builtin_trap();
        const TNewsRecord fields = SplitNewsRecord(record);
        (void)NewsIdValue(fields.NewsId);
    }
    const TNewestNews newest = ParseLastNewsCode(reply);
    // Both parts come out of the same reply, so even their sum must fit into it.
    if (newest.NewsId.size() + newest.Title.size() > reply.size())
        __builtin_trap();
    (void)NewsIdValue(newest.NewsId);
    if (ParseNewsDetails(reply).size() > reply.size())
        __builtin_trap();
    return 0;
}
