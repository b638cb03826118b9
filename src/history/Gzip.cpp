/*
 * Packs and unpacks whole byte arrays in memory through zlib: compression in one call into a
 * buffer sized up front, decompression chunk by chunk under a size limit. A failure yields no
 * partial output.
 */
#include "Gzip.h"

#include <zlib.h>

namespace {
constexpr int GzipWindowBits = 15 + 16; // 15-bit window, gzip header and trailer
constexpr qsizetype Chunk = 64 * 1024;
} // namespace

QByteArray GzipCompress(const QByteArray& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to reach
    // Z_STREAM_END.
    out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}

std::optional<QByteArray> GzipDecompress(const QByteArray& data, qint64 limit) {
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    int status = Z_OK;
    while (status == Z_OK) {
        const qsizetype used = out.size();
        if (used >= limit + 1)
            break;
        // One byte past the limit is allowed so that excess shows: with limit 100 the buffer may
        // grow to 101, and a 101st byte fails the size check at the end.
        out.resize(used + std::min<qsizetype>(Chunk, limit + 1 - used));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = uInt(out.size() - used);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break; // truncated input
    }
    inflateEnd(&stream);
    // Bytes left over after the gzip trailer fail too, so two gzip members joined together are
    // refused.
    if (status != Z_STREAM_END || out.size() > limit || stream.avail_in != 0)
        return std::nullopt;
    return out;
}
