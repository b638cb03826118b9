/*
 * Registers a factory that Qt asks for the accessible interface of an object. The application
 * object gets a root whose children are worked out anew from the top-level windows at each call,
 * so count, index and child follow the same rule without a stored list. The main window gets an
 * interface with the window role. For other objects the null answer leaves the choice to Qt.
 */
#include "Accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {
// The application's top-level windows as Qt offers them, less those not shown.
class TAccessibleApplication : public QAccessibleApplication {
public:
    int childCount() const override { return int(ShownWindows().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(ShownWindows().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* child(int index) const override {
        const QObjectList shown = ShownWindows();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown.at(index))
                   : nullptr;
    }

private:
    static QObjectList ShownWindows() {
        QObjectList shown;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible() || window->type() == Qt::Popup ||
                window->type() == Qt::Desktop)
                continue;
            // A window without an accessible root object is left out, so child() has an object to
            // query for each index counted.
            if (const QAccessibleInterface* root = window->accessibleRoot())
                if (root->object())
                    shown.append(root->object());
        }
        return shown;
    }
};

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    // Compared by identity, so the class of the application object does not matter.
    if (object && object == QCoreApplication::instance())
        return new TAccessibleApplication;
    if (className == QLatin1String("TfrmMain") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}
} // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(AccessibleFactory);
}
