#pragma once
// Turns fuzzer bytes into the texts the parsers see: Windows-1252, as the system's files are.

#include "Windows1252.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

inline QString FuzzText(const uint8_t* data, size_t size) {
    return FromWindows1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}
