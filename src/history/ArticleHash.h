#pragma once
// The article's fingerprint for the duplicate guard: SHA-256 over its nine fields, in hex.
// Line breaks count as one kind (a field typed in the window and read back from article.dat
// give the same hash); everything else counts as typed.

#include "ArticleFields.h"

#include <QString>

QString ArticleHash(const TArticleFields& article);
