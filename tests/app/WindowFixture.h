#pragma once
// What the main window's test programs share: an installation folder with an empty directory
// database, and showing a window until it is on the screen.

#include "TestFiles.h"

#include <QApplication>
#include <QByteArray>
#include <QWidget>
#include <QtTest>

// A directory database with its two tables and no rows.
inline const QByteArray EmptyDatabaseSeed =
    "CREATE TABLE accounts (acccode TEXT, accurl TEXT, accemail TEXT, accpassword TEXT, scrcode "
    "TEXT);\n"
    "CREATE TABLE scripts (scrcode TEXT, scrlogfields TEXT, scrlogflags TEXT, scrsubmfields TEXT,"
    " scrsubmflags TEXT, scrregflags TEXT);\n";

inline void ShowAndSettle(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
}
