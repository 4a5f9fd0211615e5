#pragma once

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

#include "presenters/catalog_rows.h"

namespace ombrivale::desktop {

// The catalog list's spacing and row heights for the views, the very numbers the rows model lays
// its rows out with, so that what is drawn and what is counted cannot drift apart.
class CatalogLayoutValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CatalogLayout)
    QML_SINGLETON
    Q_PROPERTY(double padding READ padding CONSTANT)
    Q_PROPERTY(double cardSpacing READ card_spacing CONSTANT)
    Q_PROPERTY(double gridCardHeight READ grid_card_height CONSTANT)
    Q_PROPERTY(double listRowHeight READ list_row_height CONSTANT)
    Q_PROPERTY(double headingHeight READ heading_height CONSTANT)

public:
    using QObject::QObject;

    static double padding() { return CatalogLayout::padding; }
    static double card_spacing() { return CatalogLayout::card_spacing; }
    static double grid_card_height() { return CatalogLayout::grid_card_height; }
    static double list_row_height() { return CatalogLayout::list_row_height; }
    static double heading_height() { return CatalogLayout::heading_height; }
};

}  // namespace ombrivale::desktop
