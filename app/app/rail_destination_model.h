#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

// The desktop rail's destinations, top to bottom, with the selected one marked (roles "label",
// "icon", "outlineOnly", "selected").
class RailDestinationModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the desktop shell's state")

public:
    struct Destination
    {
        QString label;
        QString location;
        QString icon;
        // Empty where the icon font has no outlined variant.
        QString outlinedIcon;
    };

    enum Role { LabelRole = Qt::UserRole + 1, IconRole, OutlineOnlyRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    // The icon is the filled glyph while selected, else its outlined variant; where the icon font
    // has none, the filled glyph drawn as an outline.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setDestinations(QList<Destination> destinations);
    // -1 selects none.
    void setSelectedRow(int row);
    // Empty outside the list.
    QString location(int row) const;

private:
    void selectionChangedAt(int row);

    QList<Destination> m_destinations;
    int m_selectedRow = -1;
};
