#pragma once

#include "data/emoji_catalog.h"
#include "widgets/emoji_list_model.h"
#include "widgets/emoji_recents.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The emoji picker (EmojiPicker.qml): a bar of categories, the recent emojis first, and the grid
// of the chosen category's emojis.
class EmojiPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EmojiRecents *recents READ recents WRITE setRecents NOTIFY recentsChanged REQUIRED)
    // The bar's icon glyphs: the recent emojis' first, then one per category.
    Q_PROPERTY(QStringList categoryIcons READ categoryIcons CONSTANT)
    Q_PROPERTY(
        int currentCategory READ currentCategory WRITE setCurrentCategory NOTIFY currentCategoryChanged)
    // The emojis of the current category.
    Q_PROPERTY(EmojiListModel *emojis READ emojis CONSTANT)
    // The recent emojis are shown and there are none yet.
    Q_PROPERTY(bool noRecents READ noRecents NOTIFY emojisChanged)

public:
    // Over the library's own catalog, read when the first picker opens.
    explicit EmojiPickerState(QObject *parent = nullptr);
    EmojiPickerState(QList<EmojiCatalog::Category> catalog, QObject *parent = nullptr);

    EmojiRecents *recents() const { return m_recents; }
    void setRecents(EmojiRecents *recents);
    QStringList categoryIcons() const;
    int currentCategory() const { return m_current; }
    void setCurrentCategory(int category);
    EmojiListModel *emojis() { return &m_emojis; }
    bool noRecents() const;

    // A tap on an emoji of the grid: it becomes the most recent one.
    Q_INVOKABLE void choose(const QString &emoji);

signals:
    void recentsChanged();
    void currentCategoryChanged();
    void emojisChanged();

private:
    void showCurrent();

    QList<EmojiCatalog::Category> m_catalog;
    QPointer<EmojiRecents> m_recents;
    int m_current = 0;
    EmojiListModel m_emojis;
};
