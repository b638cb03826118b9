#pragma once
// Demo directories whose article body sits under a real rich-text editor, served from the npm
// packages installed into the build folder (see tools/demosites/editors/package.json):
//   tinymce, ckeditor5classic, ckeditor4classic, summernote, jodit: the editor replaces the
//                 body text area
//   designframe   the page's own editor: a frame in design mode beside the hidden text area,
//                 copied into it when the form is sent
//   quill         the body is a hidden input; the page copies the editor's HTML into it when
//                 the form is sent
//   trix          the body is a hidden input the editor writes as it changes
//   editable      the body is a hidden input; a contenteditable div is copied into it when the
//                 form is sent
// Every editor starts a while after the page's load, as real pages start theirs. The site
// refuses an article whose body shows no text ("Body is required").

#include "LoopbackHttpServer.h"

#include <QString>
#include <QStringList>
#include <optional>

const QStringList& EditorKinds();

struct TEditorPage {
    QString Field; // replaces the body's text area (and its label) in the submission form
    QString End;   // at the end of the body: the editor's scripts
};
std::optional<TEditorPage> EditorSubmissionPage(const QString& kind);

// Why the site refuses the article's body; empty: accepted.
QString EditorRefusal(const QString& kind, const THttpRequest& request);

// A file of the installed packages, under "/packages/"; nullopt when the path is not one.
std::optional<THttpResponse> EditorPackageFile(const QString& packagesFolder, const QString& path);
