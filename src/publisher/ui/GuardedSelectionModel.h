#pragma once
// A selection model that refuses every change while its guard says no, so a list's selection
// can be frozen (the list's "changing" event of other toolkits).

#include <QItemSelectionModel>
#include <functional>

class TGuardedSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    TGuardedSelectionModel(QAbstractItemModel* model, std::function<bool()> allowChange,
                           QObject* parent);

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override;
    void select(const QModelIndex& index, SelectionFlags command) override;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    void clear() override;
    void clearCurrentIndex() override;

    // Replaces the guard; an empty one allows every change.
    void SetAllowChange(std::function<bool()> allowChange) {
        FAllowChange = std::move(allowChange);
    }

private:
    bool Allowed() const { return !FAllowChange || FAllowChange(); }
    std::function<bool()> FAllowChange;
};
