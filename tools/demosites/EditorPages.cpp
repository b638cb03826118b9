/*
 * Builds the body field and the closing scripts of submission pages whose article is written in a
 * rich-text editor, serves the files those editors load, and judges the body that comes back.
 * EditorSubmissionPage and EditorPackageFile are tied by the /packages/ prefix: the first writes
 * it into the page's addresses, the second maps it to files under the packages folder. Whatever
 * the editor, the article arrives in the form field "body", which EditorRefusal reads. Kind names
 * stand both in EditorKinds and in the branches of EditorSubmissionPage, so a new kind has to be
 * added to both.
 */
#include "EditorPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// How long after the page's load each editor starts.
constexpr int StartDelayMs = 400;

// The tag has neither async nor defer, so the browser runs scripts in the order they are joined
// here; a library must come before what builds on it.
QString Script(const QString& path) {
    return QStringLiteral("<script src=\"/packages/%1\"></script>").arg(path);
}

QString Style(const QString& path) {
    return QStringLiteral("<link rel=\"stylesheet\" href=\"/packages/%1\">").arg(path);
}

// Runs the code a while after the page's load.
QString AfterLoad(const QString& code) {
    // The second arg() fills the lowest marker left in the text, inserted code included, so the
    // code must hold no percent sign followed by a digit. "Jodit.make('#body');" becomes a
    // function run 400 ms after the load event.
    return QStringLiteral("<script>window.addEventListener('load', function () { "
                          "setTimeout(function () { %1 }, %2); });</script>")
        .arg(code)
        .arg(StartDelayMs);
}

// Editors find the area by its id, while the form sends it under its name, so both have to stay
// "body".
const QString BodyArea =
    QStringLiteral("<label for=\"body\">Article body</label><textarea name=\"body\" id=\"body\" "
                   "rows=\"8\" cols=\"60\"></textarea>");
const QString BodyInput =
    QStringLiteral("<label>Article body</label><input type=\"hidden\" name=\"body\" id=\"body\">");

// The form's copy of an editor into the body field when it is sent.
QString CopyOnSubmit(const QString& from) {
    // The argument is a JavaScript expression evaluated at each submit event, so it yields the
    // text as it stands then. It may name local variables of the code it is joined to, because the
    // listener keeps them alive. The form must be named articleform, and a script's form.submit()
    // raises no submit event and so copies nothing.
    return QStringLiteral("document.forms.articleform.addEventListener('submit', function () { "
                          "document.forms.articleform.elements.body.value = %1; });")
        .arg(from);
}
} // namespace

const QStringList& EditorKinds() {
    static const QStringList kinds{"tinymce",
                                   "ckeditor5classic",
                                   "ckeditor4classic",
                                   "summernote",
                                   "jodit",
                                   "quill",
                                   "designframe",
                                   "trix",
                                   "editable"};
    return kinds;
}

// Picks the two HTML pieces by kind; nullopt means the kind is no editor page. The kinds that use
// BodyArea with a library need no CopyOnSubmit, since these editors write their content back to
// the text area themselves.
std::optional<TEditorPage> EditorSubmissionPage(const QString& kind) {
    TEditorPage page;
    if (kind == QLatin1String("tinymce")) {
        page.Field = BodyArea;
        // TinyMCE fetches its theme, icons and skin from the folder its script came from, so more
        // /packages/ requests follow this one.
        page.End = Script("tinymce/tinymce.min.js") +
                   AfterLoad("tinymce.init({ selector: '#body', license_key: 'gpl', "
                             "promotion: false, branding: false, menubar: false });");
    } else if (kind == QLatin1String("ckeditor5classic")) {
        page.Field = BodyArea;
        page.End = Style("ckeditor5/dist/browser/ckeditor5.css") +
                   Script("ckeditor5/dist/browser/ckeditor5.umd.js") +
                   AfterLoad("var c = CKEDITOR; c.ClassicEditor.create("
                             "document.getElementById('body'), { licenseKey: 'GPL', plugins: "
                             "[c.Essentials, c.Paragraph, c.Bold, c.Italic], toolbar: ['bold', "
                             "'italic'] });");
    } else if (kind == QLatin1String("ckeditor4classic")) {
        page.Field = BodyArea;
        page.End = Script("ckeditor4/ckeditor.js") +
                   AfterLoad("CKEDITOR.replace('body', { versionCheck: false });");
    } else if (kind == QLatin1String("summernote")) {
        page.Field = BodyArea;
        // Summernote registers itself as a jQuery plug-in when its script runs, so jQuery has to
        // be loaded first.
        page.End = Script("jquery/dist/jquery.min.js") +
                   Style("summernote/dist/summernote-lite.min.css") +
                   Script("summernote/dist/summernote-lite.min.js") +
                   AfterLoad("jQuery('#body').summernote({ height: 150 });");
    } else if (kind == QLatin1String("jodit")) {
        page.Field = BodyArea;
        page.End = Style("jodit/es2021/jodit.min.css") + Script("jodit/es2021/jodit.min.js") +
                   AfterLoad("Jodit.make('#body');");
    } else if (kind == QLatin1String("quill")) {
        page.Field =
            QStringLiteral("<div id=\"editor\" style=\"height: 150px\"></div>") + BodyInput;
        // Quill edits a plain div and knows nothing of the form, so without the copy the hidden
        // input would arrive empty.
        page.End = Style("quill/dist/quill.snow.css") + Script("quill/dist/quill.js") +
                   AfterLoad("var quill = new Quill('#editor', { theme: 'snow' }); " +
                             CopyOnSubmit("quill.getSemanticHTML()"));
    } else if (kind == QLatin1String("designframe")) {
        page.Field = BodyArea;
        // A frame has a contentDocument only once it is in the document, so it is inserted before
        // design mode is switched on.
        page.End = AfterLoad(
            "var area = document.getElementById('body'); var frame = "
            "document.createElement('iframe'); frame.style.width = '600px'; frame.style.height "
            "= '150px'; area.style.display = 'none'; area.parentNode.insertBefore(frame, "
            "area.nextSibling); frame.contentDocument.designMode = 'on'; " +
            CopyOnSubmit("frame.contentDocument.body.innerHTML"));
    } else if (kind == QLatin1String("trix")) {
        // The input attribute holds the id of the hidden input, not its name.
        page.Field = BodyInput + QStringLiteral("<trix-editor input=\"body\"></trix-editor>");
        // The editor's element starts once its script has come.
        page.End = Style("trix/dist/trix.css") +
                   AfterLoad("var s = document.createElement('script'); s.src = "
                             "'/packages/trix/dist/trix.umd.min.js'; "
                             "document.body.appendChild(s);");
    } else if (kind == QLatin1String("editable")) {
        page.Field = QStringLiteral("<div id=\"bodyeditor\" style=\"min-height: 100px; border: "
                                    "1px solid #888\"></div>") +
                     BodyInput;
        // Until this runs the div is an ordinary element that takes no typing, and a form sent
        // before then goes out without the copy.
        page.End = AfterLoad("var editor = document.getElementById('bodyeditor'); "
                             "editor.contentEditable = 'true'; " +
                             CopyOnSubmit("editor.innerHTML"));
    } else {
        return std::nullopt;
    }
    return page;
}

// Gives an empty string, meaning no objection, for a kind that is no editor. Otherwise it reduces
// the body to its visible text: "<p>&nbsp;<br></p>" becomes "&nbsp;", then a space, then nothing,
// and is refused, while "<p>Hi</p>" leaves "Hi" and passes. A body holding just a picture counts
// as empty too.
QString EditorRefusal(const QString& kind, const THttpRequest& request) {
    if (!EditorKinds().contains(kind))
        return {};
    QString shown = QString::fromUtf8(request.Field("body"));
    shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    shown.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    if (shown.trimmed().isEmpty())
        return QStringLiteral("Your article was rejected: Body is required.");
    return {};
}

// Returns nullopt when no folder is set or the path lacks the prefix, so the caller can still
// answer the request in another way; a path with the prefix but no readable file gets a finished
// 404.
std::optional<THttpResponse> EditorPackageFile(const QString& packagesFolder, const QString& path) {
    static const QString prefix = QStringLiteral("/packages/");
    if (packagesFolder.isEmpty() || !path.startsWith(prefix))
        return std::nullopt;
    const QString relative = path.mid(prefix.size());
    // Only files inside the packages folder.
    if (relative.isEmpty() || relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return THttpResponse{404, "text/plain", "No such file"};
    QFile file(QDir(packagesFolder).filePath(relative));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return THttpResponse{404, "text/plain", "No such file"};
    static const QList<QPair<QString, QByteArray>> types{{".js", "text/javascript; charset=utf-8"},
                                                         {".css", "text/css; charset=utf-8"},
                                                         {".svg", "image/svg+xml"},
                                                         {".png", "image/png"},
                                                         {".gif", "image/gif"},
                                                         {".woff2", "font/woff2"},
                                                         {".woff", "font/woff"},
                                                         {".ttf", "font/ttf"},
                                                         {".json", "application/json"},
                                                         {".html", "text/html; charset=utf-8"}};
    QByteArray type = "application/octet-stream";
    // No name can match two of these endings ("a.json" does not end with ".js", nor "a.woff2" with
    // ".woff"), so the order of the list does not matter. The comparison is case-sensitive, and an
    // ending not listed, such as ".map", keeps the general binary type.
    for (const auto& [ending, contentType] : types)
        if (relative.endsWith(ending))
            type = contentType;
    return THttpResponse{200, type, file.readAll()};
}
