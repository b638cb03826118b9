#pragma once
// The article's fingerprint for the duplicate guard: SHA-256 over its nine fields, in hex.
//
// It ignores what a directory cannot tell apart: line-end styles, blanks, tabs and non-breaking
// spaces at the ends of lines and of fields, runs of them inside a line, and empty lines at a
// field's start or end. Any other change, a word or a line break inside the text, makes a new
// article.

#include "ArticleFields.h"

#include <QString>
#include <QStringList>

QString ArticleHash(const TArticleFields& article);
// Every fingerprint the history may hold for this article, the current one first: the first
// release hashed the fields as typed (only line breaks of one kind), and its runs still count.
QStringList ArticleHashes(const TArticleFields& article);
// A field as the fingerprint reads it.
QString FingerprintText(const QString& text);
