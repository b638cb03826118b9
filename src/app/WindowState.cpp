/*
 * Loads and saves the main window's state as keys in the MainWindow group of an INI file, and
 * holds the path and sync helpers that other user settings share. Splitter sizes travel as lists:
 * JoinSizes turns them into text for saving, and SplitSizes checks them again on loading. A value
 * that cannot be used falls back on its own, without spoiling the rest.
 */
#include "WindowState.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
const QString Group = QStringLiteral("MainWindow");

QStringList JoinSizes(const QList<int>& sizes) {
    QStringList parts;
    for (int size : sizes)
        parts << QString::number(size);
    return parts;
}

// Only a list of positive numbers is taken: anything else would hide a pane. An INI file
// read back gives a list where it finds commas, one typed by hand may give a single text.
QList<int> SplitSizes(const QVariant& value) {
    const QStringList parts = value.typeId() == QMetaType::QStringList
                                  ? value.toStringList()
                                  : value.toString().split(QLatin1Char(','));
    QList<int> sizes;
    for (const QString& part : parts) {
        bool ok = false;
        // Trimmed so that a hand-typed "640, 320" gives 640 and 320. One bad part drops the whole
        // list: "640,0" gives an empty one, not 640 alone.
        const int size = part.trimmed().toInt(&ok);
        if (!ok || size <= 0)
            return {};
        sizes << size;
    }
    return sizes;
}
} // namespace

QString UserSettingsFile(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/inkrider/") + name;
}

bool SyncUserSettings(QSettings& settings, const QString& what, QString* error) {
    // QSettings would otherwise write at a later time, when a failure could no longer be returned
    // to the caller. The status is only meaningful after this call.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QStringLiteral("Cannot write the %1 to %2.").arg(what, settings.fileName());
    return false;
}

QString WindowStateFile() {
    return UserSettingsFile(QStringLiteral("window.ini"));
}

TWindowState LoadWindowState(const QString& file) {
    TWindowState state;
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(Group);
    const QRect geometry(settings.value(QStringLiteral("Left")).toInt(),
                         settings.value(QStringLiteral("Top")).toInt(),
                         settings.value(QStringLiteral("Width")).toInt(),
                         settings.value(QStringLiteral("Height")).toInt());
    // Missing keys read as 0, and a rectangle of zero width or height is not valid, so Geometry
    // stays unset. Left and Top may be 0 or negative.
    if (geometry.isValid())
        state.Geometry = geometry;
    state.Maximized = settings.value(QStringLiteral("Maximized")).toBool();
    state.DirectorySizes = SplitSizes(settings.value(QStringLiteral("DirectorySplitter")));
    state.LogSizes = SplitSizes(settings.value(QStringLiteral("LogSplitter")));
    state.ShowBrowser = settings.value(QStringLiteral("ShowBrowser")).toBool();
    state.BrowserSizes = SplitSizes(settings.value(QStringLiteral("BrowserSplitter")));
    return state;
}

bool SaveWindowState(const QString& file, const TWindowState& state, QString* error) {
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(Group);
    // Without a geometry the four keys are left alone, so values from an earlier save stay in the
    // file and are loaded again next time.
    if (state.Geometry) {
        settings.setValue(QStringLiteral("Left"), state.Geometry->left());
        settings.setValue(QStringLiteral("Top"), state.Geometry->top());
        settings.setValue(QStringLiteral("Width"), state.Geometry->width());
        settings.setValue(QStringLiteral("Height"), state.Geometry->height());
    }
    settings.setValue(QStringLiteral("Maximized"), state.Maximized);
    settings.setValue(QStringLiteral("DirectorySplitter"), JoinSizes(state.DirectorySizes));
    settings.setValue(QStringLiteral("LogSplitter"), JoinSizes(state.LogSizes));
    settings.setValue(QStringLiteral("ShowBrowser"), state.ShowBrowser);
    // An empty list means there are no browser sizes to store; skipping it keeps those saved
    // earlier.
    if (!state.BrowserSizes.isEmpty())
        settings.setValue(QStringLiteral("BrowserSplitter"), JoinSizes(state.BrowserSizes));
    settings.endGroup();
    return SyncUserSettings(settings, QStringLiteral("window settings"), error);
}
