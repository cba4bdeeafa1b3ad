#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>

// The emojis a picker's grid shows, under the role "emoji".
class EmojiListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the emoji picker")

public:
    enum Role { EmojiRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList &emojis() const { return m_emojis; }
    // Another category's emojis: the model starts over.
    void setEmojis(QStringList emojis);

private:
    QStringList m_emojis;
};
