#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QQuickItem>
#include <QString>

namespace ombrivale::desktop {

// A section's heading as a screen reader meets it: a button that folds and unfolds its section,
// expandable and expanded as the section is; while folding does nothing (during a search), a plain
// heading with no action. Qt Quick 6.4 gives items no expandable or expanded state.
class AccessibleHeading : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString spokenName READ spoken_name WRITE set_spoken_name NOTIFY spokenNameChanged)
    Q_PROPERTY(bool foldable READ foldable WRITE set_foldable NOTIFY foldableChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE set_expanded NOTIFY expandedChanged)

public:
    explicit AccessibleHeading(QQuickItem* parent = nullptr);

    const QString& spoken_name() const { return spoken_name_; }
    void set_spoken_name(const QString& name);
    bool foldable() const { return foldable_; }
    void set_foldable(bool foldable);
    bool expanded() const { return expanded_; }
    void set_expanded(bool expanded);

signals:
    void spokenNameChanged();
    void foldableChanged();
    void expandedChanged();
    // A screen reader pressed the heading.
    void activated();

private:
    QString spoken_name_;
    bool foldable_ = true;
    bool expanded_ = true;
};

}  // namespace ombrivale::desktop
