/*
 * Puts one check in front of the selection model's changing calls and forwards to
 * QItemSelectionModel only when it passes. A refused call returns silently, with no signal, so
 * callers see just an unchanged selection.
 */
#include "GuardedSelectionModel.h"

TGuardedSelectionModel::TGuardedSelectionModel(QAbstractItemModel* model,
                                               std::function<bool()> allowChange, QObject* parent)
    : QItemSelectionModel(model, parent), FAllowChange(std::move(allowChange)) {}

// The current index is guarded as well, so the keyboard position cannot leave the selected row
// while changes are refused.
void TGuardedSelectionModel::setCurrentIndex(const QModelIndex& index, SelectionFlags command) {
    if (Allowed())
        QItemSelectionModel::setCurrentIndex(index, command);
}

void TGuardedSelectionModel::select(const QModelIndex& index, SelectionFlags command) {
    if (Allowed())
        QItemSelectionModel::select(index, command);
}

void TGuardedSelectionModel::select(const QItemSelection& selection, SelectionFlags command) {
    if (Allowed())
        QItemSelectionModel::select(selection, command);
}

void TGuardedSelectionModel::clear() {
    if (Allowed())
        QItemSelectionModel::clear();
}

void TGuardedSelectionModel::clearCurrentIndex() {
    if (Allowed())
        QItemSelectionModel::clearCurrentIndex();
}
