#pragma once
// gzip files (RFC 1952), so kept evidence opens with any tool (zcat, a browser's viewer).

#include <QByteArray>
#include <optional>

QByteArray GzipCompress(const QByteArray& data);
// nullopt for data that is not gzip, is damaged, or would unpack to more than limit bytes.
std::optional<QByteArray> GzipDecompress(const QByteArray& data, qint64 limit);
