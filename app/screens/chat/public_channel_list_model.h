#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

// The rows of the channel browser, as its state computed them.
class PublicChannelListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the channel browser")

public:
    struct Row
    {
        QString id;
        QString name;
        std::optional<QString> avatarUrl;
        // "12 Mitglieder · 2 Unterkanäle · Beigetreten"
        QString subtitle;
        bool joined = false;
        bool canEnter = false;
        bool busy = false;

        bool operator==(const Row &) const = default;
    };

    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        // A text, or undefined without one.
        AvatarUrlRole,
        SubtitleRole,
        JoinedRole,
        CanEnterRole,
        BusyRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    // Rows that keep their place and id are updated in place, so the view keeps its delegates.
    void setRows(QList<Row> rows);

private:
    QList<Row> m_rows;
};
