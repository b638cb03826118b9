#pragma once
// The article being written: nine fields, as the window's controls hold them.

#include <QString>
#include <QStringList>

struct TArticleFields {
    QString Title;
    QString Keywords;
    QString Author;
    QString URL;
    int Category = 0; // index into ArticleCategories(); -1 when none is chosen
    QString Summary;  // multi-line texts keep their line breaks as CR LF in the file
    QString Body;
    QString ResourceBox;
    QString Email;

    // The category's name as the category box shows it; empty when none is chosen.
    QString CategoryName() const;
};

// What an article lacks that no directory should get without the user's word: a title or a body
// of nothing but blanks and characters that show nothing. Sixty directories accepting an empty
// article is never what was meant.
struct TArticleGaps {
    bool NoTitle = false;
    bool NoBody = false;
    bool Any() const { return NoTitle || NoBody; }
};
TArticleGaps ArticleGaps(const TArticleFields& article);

// The 19 fixed entries of the category box, index 0 first.
const QStringList& ArticleCategories();

// A multi-line editor's text from its raw document text: the editor's paragraph and line
// separators (Enter, Shift+Enter) become line feeds, every other character stays as typed. The
// editor's own plain text would also turn each non-breaking space into a blank.
QString TextFromEditor(const QString& rawText);
