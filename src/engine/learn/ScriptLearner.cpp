/*
 * Builds a site script from page surveys handed over one at a time. Each Learn method stores its
 * survey, draws fields, a submit spec or markers from it and keeps the reasons as members;
 * Script() later assembles those members into the script's columns and a list of what is missing.
 * Pages are expected in visiting order (login page, page after the login, submission page,
 * answer), since markers are chosen by comparison with the pages already stored. MapCategories and
 * Rebind work on the bindings that LearnSubmissionPage leaves behind. The free functions at the
 * end keep a directory's category lines in a file and derive a code from an address.
 */
#include "ScriptLearner.h"

#include "DocumentText.h"
#include "TextHelpers.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
QString Entry(const QString& name, const QString& placeholder) {
    return name + Separator::Equals + placeholder;
}

QString Flag(const QString& marker, const QString& value) {
    return marker + Separator::NotSign + value;
}

// Folded for comparing a category with a site's option: case, blanks and punctuation aside.
QString CategoryKey(const QString& text) {
    // "Arts & Crafts" and "arts/crafts" both become "artscrafts". A text made only of blanks and
    // punctuation gives an empty key, which the caller has to rule out before comparing.
    QString key;
    for (const QChar c : text.toLower())
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

// Only a visible password field counts, so a page that merely carries a hidden one is not taken
// for a login form.
bool ShowsLoginForm(const TPageSurvey& page) {
    for (const TSurveyField& field : page.Fields)
        if (field.Visible && field.Type == QLatin1String("password"))
            return true;
    return false;
}
} // namespace

// Lines follow the order of categories, and for each category the first matching option wins. With
// category "Home & Garden" and option " home garden ", both keys are "homegarden": the line holds
// the category as given and the option trimmed to "home garden".
QStringList CategoryLinesFor(const QString& url, const QStringList& categories,
                             const QStringList& options) {
    QStringList lines;
    for (const QString& category : categories) {
        const QString key = CategoryKey(category);
        // An empty key would equal that of an option such as "---", so a category without letters
        // or digits gets no line.
        if (key.isEmpty())
            continue;
        for (const QString& option : options) {
            if (CategoryKey(option) == key && !option.trimmed().isEmpty()) {
                lines << url + Separator::Yen + category + Separator::Yen + option.trimmed();
                break;
            }
        }
    }
    return lines;
}

TScriptLearner::TScriptLearner(QString url, QString loginPath, QString submitPath,
                               QStringList avoid)
    : FUrl(std::move(url)), FLoginPath(std::move(loginPath)), FSubmitPath(std::move(submitPath)),
      FAvoid(std::move(avoid)) {}

// Returns the stored pages that come before step upTo, the nearest first, leaving out steps not
// seen. The steps count 0 login page, 1 logged in, 2 submission, 3 answer: PagesBefore(2) gives
// the logged-in page, then the login page. upTo must not exceed 4.
QList<TPageSurvey> TScriptLearner::PagesBefore(int upTo) const {
    QList<TPageSurvey> pages;
    const std::optional<TPageSurvey>* all[] = {&FLoginPage, &FLoggedIn, &FSubmission, &FAnswer};
    for (int i = upTo - 1; i >= 0; --i)
        if (*all[i])
            pages << **all[i];
    return pages;
}

bool TScriptLearner::LearnLoginPage(const TPageSurvey& page, QString* error) {
    // Stored before the checks, so Script() can still look for login page markers when no login
    // form is found.
    FLoginPage = page;
    QString why;
    const int form = ChooseLoginForm(page, &why);
    if (form < 0) {
        *error = QStringLiteral("the login page: %1").arg(why);
        return false;
    }
    FLogin = BindLoginFields(page, form);
    if (!FLogin.Ok) {
        *error = QStringLiteral("the login page: no field for the login name beside the "
                                "password field");
        return false;
    }
    // The reason lands in FLoginSpecWhy, which Script() shows beside the spec.
    FLoginSpec = SubmitSpecFor(page, form, &FLoginSpecWhy);
    return true;
}

bool TScriptLearner::LearnLoggedIn(const TPageSurvey& page, QString* error) {
    FLoggedIn = page;
    // Holds the login page alone, or nothing when no login page was learned.
    const QList<TPageSurvey> before = PagesBefore(1);
    // Either sign is enough for a refusal: a refusal text found by comparison with the login page,
    // or a visible password field. This comes before the search for a logged-in marker, so that a
    // text from an error page is never kept as proof of success.
    if (!DistinctMarkers(page, before, FAvoid, TMarkerPurpose::Refused).isEmpty() ||
        ShowsLoginForm(page)) {
        const QList<TMarkerChoice> refusal =
            DistinctMarkers(page, before, FAvoid, TMarkerPurpose::Refused);
        // Kept as a member as well as returned, because Script() gives it as the reason when there
        // is no logged-in marker.
        FLoggedInError =
            refusal.isEmpty()
                ? QStringLiteral("the login form was shown again")
                : QStringLiteral("the page after the login shows %1").arg(refusal.first().Marker);
        *error = QStringLiteral("the login failed: %1").arg(FLoggedInError);
        return false;
    }
    const QList<TMarkerChoice> markers =
        DistinctMarkers(page, before, FAvoid, TMarkerPurpose::LoggedIn);
    if (markers.isEmpty()) {
        FLoggedInError = QStringLiteral("the page after the login shows nothing the login page "
                                        "did not show");
        *error = FLoggedInError;
        return false;
    }
    FLoggedInMarker = markers.first();
    FLoggedInError.clear();
    return true;
}

bool TScriptLearner::LearnSubmissionPage(const TPageSurvey& page, QString* error) {
    FSubmission = page;
    // FForm outlives this call: LearnAnswer uses it to find the form's name and id, and Script()
    // takes a negative value as "no form".
    FForm = ChooseSubmissionForm(page, &FFormWhy);
    if (FForm < 0) {
        *error = QStringLiteral("the submission page: %1").arg(FFormWhy);
        // Bindings of an earlier survey belong to another form; left in place, they would still
        // feed SubmissionFields(), MapCategories() and Script().
        FBindings.clear();
        return false;
    }
    FBindings = BindSubmissionFields(page.FieldsOf(FForm));
    FSubmitSpec = SubmitSpecFor(page, FForm, &FSubmitSpecWhy);
    FSubmissionMarkers =
        TwoMarkers(DistinctMarkers(page, PagesBefore(2), FAvoid, TMarkerPurpose::SubmissionPage));
    return true;
}

bool TScriptLearner::LearnAnswer(const TPageSurvey& page, QString* error) {
    FAnswer = page;
    // Names of the fields that were bound and visible on the submission page, handed to ReadAnswer
    // together with the form's name and id.
    QStringList bound;
    for (const TFieldBinding& binding : FBindings)
        if (!binding.Placeholder.isEmpty() && binding.Field.Visible)
            bound << binding.ElementName;
    // Without a submission page, or with FForm at -1, this is an empty form, so the answer can
    // still be read, just without a form to look for.
    const TSurveyForm form = FSubmission ? FSubmission->Forms.value(FForm) : TSurveyForm{};
    QList<TPageSurvey> before = PagesBefore(3);
    // The reading is kept even when the article was refused: Script() needs its reason and its
    // refusal text.
    FReading = ReadAnswer(page, before, form.Name, form.Id, bound, FAvoid);
    if (!FReading->Accepted) {
        *error = QStringLiteral("the article was not accepted: %1").arg(FReading->Why);
        return false;
    }
    return true;
}

// Reads the options from the bindings as they are now, so call it after LearnSubmissionPage and
// again after a Rebind that moves the category placeholder. The old lines are cleared first; with
// no field bound to the category, none remain.
void TScriptLearner::MapCategories(const QStringList& categories) {
    FCategoryLines.clear();
    FCategoryReasons.clear();
    for (const TFieldBinding& binding : FBindings) {
        if (binding.Placeholder != QLatin1String("%cbxcategory%"))
            continue;
        FCategoryLines = CategoryLinesFor(FUrl, categories, binding.Field.OptionTexts);
        break;
    }
}

// An index out of range changes nothing.
void TScriptLearner::Rebind(int binding, const QString& placeholder) {
    if (binding < 0 || binding >= FBindings.size())
        return;
    // A placeholder belongs to one field at a time, so any other holder loses it. The loop may
    // also clear the target field itself, which is why the assignment has to follow it.
    for (TFieldBinding& other : FBindings)
        if (!placeholder.isEmpty() && other.Placeholder == placeholder)
            other.Placeholder.clear();
    FBindings[binding].Placeholder = placeholder;
    FBindings[binding].Reason = QStringLiteral("chosen by you");
}

// Empty until a login form with both fields has been bound.
QString TScriptLearner::LoginFields() const {
    if (!FLogin.Ok)
        return {};
    return Entry(FLogin.Login.ElementName, FLogin.Login.Placeholder) + Separator::Section +
           Entry(FLogin.Password.ElementName, FLogin.Password.Placeholder);
}

// Joins the bound fields in form order, for example title=%edtarttitle%§text=%edtartbody%. A field
// without an element name is left out, as an entry could not address it.
QString TScriptLearner::SubmissionFields() const {
    QStringList entries;
    for (const TFieldBinding& binding : FBindings)
        if (!binding.Placeholder.isEmpty() && !binding.ElementName.isEmpty())
            entries << Entry(binding.ElementName, binding.Placeholder);
    return entries.join(Separator::Section);
}

// Computes everything afresh from the members and changes none of them, so it may be called after
// any step, and again after a Rebind.
TLearnedScript TScriptLearner::Script(bool sent) const {
    TLearnedScript s;
    QStringList logFlags, submFlags;
    // Writes each entry both to its column's list and to Items, so the explained list and the
    // stored strings stay in step.
    const auto add = [&s](const QString& column, QStringList& list, const QString& entry,
                          const QString& reason) {
        list << entry;
        s.Items << TLearnedItem{column, entry, reason};
    };
    const QString logFlagsColumn = QStringLiteral("scrlogflags");
    const QString submFlagsColumn = QStringLiteral("scrsubmflags");
    // These are § and ¬, which part the entries and a flag from its value; a path holding one
    // would be split in the wrong place when the script is read. The path is still written, but
    // the script no longer counts as complete.
    static const QRegularExpression separators(QStringLiteral("[\\x{a7}\\x{ac}]"));
    for (const QString& path : {FLoginPath, FSubmitPath})
        if (path.contains(separators))
            s.Missing
                << QStringLiteral("the path \"%1\" holds a separator of the script").arg(path);

    // Without a login path the login columns stay empty and nothing about a login is reported
    // missing.
    if (HasLogin()) {
        QStringList logFields;
        if (FLogin.Ok) {
            for (const TFieldBinding* field : {&FLogin.Login, &FLogin.Password})
                add(QStringLiteral("scrlogfields"), logFields,
                    Entry(field->ElementName, field->Placeholder), field->Reason);
        } else {
            s.Missing << QStringLiteral("login fields: the login page has no login form");
        }
        s.scrlogfields = logFields.join(Separator::Section);
        add(logFlagsColumn, logFlags, Flag(QStringLiteral("flgurlweblog"), FLoginPath),
            QStringLiteral("the login page, as given"));
        if (FLoginPage) {
            // Told from the pages that follow it, which a run may read while the login is sent.
            QList<TPageSurvey> after;
            for (const std::optional<TPageSurvey>* page : {&FLoggedIn, &FSubmission})
                if (*page)
                    after << **page;
            // Worked out here and not in LearnLoginPage, because the later pages are not known
            // then; the markers can therefore change as more pages are learned.
            const QList<TMarkerChoice> markers =
                TwoMarkers(DistinctMarkers(*FLoginPage, after, FAvoid, TMarkerPurpose::LoginPage));
            // The first marker becomes the start flag, the second the end flag. The loop indexes
            // this list by marker, so TwoMarkers must not return more than two. With one marker,
            // only the start flag is written and the lack is reported.
            const QStringList names = {QStringLiteral("flgstartweblog"),
                                       QStringLiteral("flgendweblog")};
            for (int i = 0; i < markers.size(); ++i)
                add(logFlagsColumn, logFlags, Flag(names[i], markers[i].Marker), markers[i].Reason);
            if (markers.size() < 2)
                s.Missing << QStringLiteral("login page markers: the login page shows too little "
                                            "of its own to be told from the other pages");
        }
        if (!FLoginSpec.isEmpty())
            add(logFlagsColumn, logFlags, Flag(QStringLiteral("flgfrmweblog"), FLoginSpec),
                FLoginSpecWhy);
        if (!FLoggedInMarker.Marker.isEmpty())
            add(logFlagsColumn, logFlags,
                Flag(QStringLiteral("flgokweblog"), FLoggedInMarker.Marker),
                FLoggedInMarker.Reason + QStringLiteral(" (the page after the login)"));
        else
            s.Missing << QStringLiteral("logged-in text: %1")
                             .arg(FLoggedInError.isEmpty()
                                      ? QStringLiteral("the login was not tried")
                                      : FLoggedInError);
        s.scrlogflags = logFlags.join(Separator::Section);
    }

    QStringList submFields;
    bool title = false, body = false;
    // Field types a person does not fill in; leaving them unbound is no news.
    static const QStringList buttons = {"submit", "button", "image", "reset", "hidden"};
    for (const TFieldBinding& binding : FBindings) {
        // An unbound field yields no entry. A visible text field or list goes to Unbound for the
        // user to see, while a button or hidden field is passed over.
        if (binding.Placeholder.isEmpty() || binding.ElementName.isEmpty()) {
            if (binding.Field.Visible && !buttons.contains(binding.Field.Type))
                s.Unbound << binding;
            continue;
        }
        add(QStringLiteral("scrsubmfields"), submFields,
            Entry(binding.ElementName, binding.Placeholder), binding.Reason);
        title = title || binding.Placeholder == QLatin1String("%edtarttitle%");
        body = body || binding.Placeholder == QLatin1String("%edtartbody%");
    }
    s.scrsubmfields = submFields.join(Separator::Section);
    add(submFlagsColumn, submFlags, Flag(QStringLiteral("flgurlwebsubm"), FSubmitPath),
        QStringLiteral("the submission page, as given"));
    // Only the first obstacle is reported: without a page or a form, complaints about title, body
    // and markers would merely follow from it.
    if (!FSubmission) {
        s.Missing << QStringLiteral("submission page: not seen");
    } else if (FForm < 0) {
        s.Missing << QStringLiteral("submission form: %1").arg(FFormWhy);
    } else {
        if (!title)
            s.Missing << QStringLiteral("title field: no field of the form reads as the title");
        if (!body)
            s.Missing << QStringLiteral("body field: no field of the form reads as the body");
        const QStringList names = {QStringLiteral("flgstartwebsubm"),
                                   QStringLiteral("flgendwebsubm")};
        for (int i = 0; i < FSubmissionMarkers.size(); ++i)
            add(submFlagsColumn, submFlags, Flag(names[i], FSubmissionMarkers[i].Marker),
                FSubmissionMarkers[i].Reason);
        if (FSubmissionMarkers.size() < 2)
            s.Missing << QStringLiteral("submission page markers: the submission page shows too "
                                        "little of its own to be told from the pages before it");
        add(submFlagsColumn, submFlags, Flag(QStringLiteral("flgfrmwebsubm"), FSubmitSpec),
            FSubmitSpecWhy);
    }
    // Three cases: an accepted answer gives the flag, no article sent asks for one, and a sent
    // article reports why its answer was not accepted or that no answer page came.
    if (FReading && FReading->Accepted) {
        add(submFlagsColumn, submFlags,
            Flag(QStringLiteral("flgartsentokwebsubm"), FReading->Accept),
            FReading->AcceptWhy + QStringLiteral(" (the answer: ") + FReading->Why +
                QLatin1Char(')'));
    } else if (!sent) {
        s.Missing << QStringLiteral("acceptance text: no article was sent, so no answer could "
                                    "be read (send one to learn it)");
    } else {
        s.Missing << QStringLiteral("acceptance text: %1")
                         .arg(FReading ? FReading->Why : QStringLiteral("no answer page came"));
    }
    // Independent of acceptance: a refusal text found in the answer is worth keeping either way.
    if (FReading && !FReading->Refuse.isEmpty())
        add(submFlagsColumn, submFlags,
            Flag(QStringLiteral("flgartsentbadwebsubm"), FReading->Refuse), FReading->RefuseWhy);
    s.scrsubmflags = submFlags.join(Separator::Section);

    // Category lines belong to a file of their own, so they are listed in Items but enter none of
    // the four columns.
    for (const QString& line : FCategoryLines)
        s.Items << TLearnedItem{QStringLiteral("categories.dat"), line,
                                QStringLiteral("the site's option with the same words")};
    s.CategoryLines = FCategoryLines;
    return s;
}

QString SaveCategoryLines(const QString& path, const QString& url, const QStringList& lines) {
    const TFileText file = ReadDocumentFile(path);
    // A missing file counts as empty. Any other read error ends here, before the write, so that
    // lines which could not be read are not lost.
    if (!file.Error.isEmpty() && !file.Missing)
        return file.Error;
    QStringList kept;
    // Drops blank lines and those whose first ¥ part is exactly url; other directories' lines keep
    // their order.
    for (const QString& line : SplitDocumentLines(file.Text))
        if (!line.isEmpty() && SplitToList(Separator::Yen, line).value(0) != url)
            kept << line;
    // The directory's new lines go to the end. An empty list simply removes its old ones.
    kept << lines;
    // With nothing to store, no file is created.
    if (kept.isEmpty() && file.Missing)
        return {};
    return WriteFileAtomically(path,
                               EncodeDocumentText(NormalizeDocumentText(
                                   kept.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
}

// Host "dir.example", port 8080 and path "/Add_Link/" join to "dir.example-8080/add_link/", which
// becomes "dir-example-8080-add-link". The port appears only when the address names one; scheme
// and query are left out.
QString ScriptCodeFromAddress(const QString& url) {
    const QUrl address(url);
    QString code = (address.host() +
                    (address.port() > 0 ? QStringLiteral("-%1").arg(address.port()) : QString()) +
                    address.path())
                       .toLower();
    code.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    // A path ending in a slash, even a bare "/", leaves a dash at the end after the replacement.
    code.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    return code;
}
