/*
 * Finds a marker by splitting the flags into entries and each entry into name and value; the first
 * match wins.
 */
#include "ScriptFlags.h"

#include "TextHelpers.h"

QString GetScriptFlag(const QString& flags, const QString& name) {
    for (const QString& entry : SplitToList(Separator::Section, flags)) {
        const QStringList pieces = SplitToList(Separator::NotSign, entry);
        if (!pieces.isEmpty() && pieces.first() == name)
            return pieces.value(1);
    }
    return {};
}
