#pragma once
// The scripts the page bridge runs in the page, and the conversion of their answers.

#include "Page.h"

#include <QVariant>

// Returns the snapshot of the top document and stamps the document with the token, so that a
// later apply can tell whether the document is still the same one.
QString SnapshotScript(quint64 token);
// Applies the actions by index; refuses when the document no longer carries the token.
QString ApplyScript(quint64 token, const QList<TPageAction>& actions);
// Whether the typing into editors that the last apply started is over, and how it went.
QString EditorsTypedScript(quint64 token);

std::optional<TPageSnapshot> SnapshotFromAnswer(const QVariant& answer);
TPageResult ApplyResultFromAnswer(const QVariant& answer);
TEditorsTyped EditorsTypedFromAnswer(const QVariant& answer);
