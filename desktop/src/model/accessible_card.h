#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QQuickItem>
#include <QString>

namespace ombrivale::desktop {

// An access card as a screen reader meets it: one button, whatever is drawn inside, whose default
// action connects and whose one named action, labelled with what a press on the star does, marks
// or unmarks the favourite; a favourite reads as checked. Qt Quick's own accessible items offer no
// action named by the application, so the card answers the accessibility bridge itself.
class AccessibleCard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString spokenName READ spoken_name WRITE set_spoken_name NOTIFY spokenNameChanged)
    Q_PROPERTY(
        QString spokenDescription READ spoken_description WRITE set_spoken_description NOTIFY spokenDescriptionChanged)
    Q_PROPERTY(bool starred READ starred WRITE set_starred NOTIFY starredChanged)
    // The label of the named action; no such action while it is empty.
    Q_PROPERTY(QString favoriteAction READ favorite_action WRITE set_favorite_action NOTIFY favoriteActionChanged)

public:
    explicit AccessibleCard(QQuickItem* parent = nullptr);

    const QString& spoken_name() const { return spoken_name_; }
    void set_spoken_name(const QString& name);
    const QString& spoken_description() const { return spoken_description_; }
    void set_spoken_description(const QString& description);
    bool starred() const { return starred_; }
    void set_starred(bool starred);
    const QString& favorite_action() const { return favorite_action_; }
    void set_favorite_action(const QString& label);

signals:
    void spokenNameChanged();
    void spokenDescriptionChanged();
    void starredChanged();
    void favoriteActionChanged();
    // A screen reader pressed the card.
    void activated();
    // A screen reader chose the named favourite action.
    void favoriteRequested();

private:
    QString spoken_name_;
    QString spoken_description_;
    bool starred_ = false;
    QString favorite_action_;
};

}  // namespace ombrivale::desktop
