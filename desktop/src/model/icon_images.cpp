#include "model/icon_images.h"

#include <algorithm>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace ombrivale::desktop {

namespace {

QImage fitted(QImage image, QSize* size, const QSize& requested) {
    if (!image.isNull() && requested.isValid() && !requested.isEmpty())
        image = image.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size) *size = image.size();
    return image;
}

}  // namespace

QString IconImages::source(const state::Shared<std::string>& bytes) {
    std::lock_guard lock(mutex_);
    // While an entry watches a buffer, no other buffer can take its address: a live entry is this
    // very icon.
    Known& known = by_address_[bytes.address()];
    if (known.bytes.expired()) {
        by_serial_.erase(known.serial);
        known = {next_serial_++, bytes.watch()};
        by_serial_.emplace(known.serial, known.bytes);
    }
    const std::uint64_t serial = known.serial;
    forget_released();
    return QStringLiteral("image://%1/%2").arg(provider).arg(serial);
}

std::shared_ptr<const std::string> IconImages::bytes(std::uint64_t serial) const {
    std::lock_guard lock(mutex_);
    const auto known = by_serial_.find(serial);
    return known == by_serial_.end() ? nullptr : known->second.lock();
}

void IconImages::forget_released() {
    if (by_address_.size() < forget_at_) return;
    std::erase_if(by_address_, [](const auto& entry) { return entry.second.bytes.expired(); });
    std::erase_if(by_serial_, [](const auto& entry) { return entry.second.expired(); });
    forget_at_ = std::max<std::size_t>(64, 2 * by_address_.size());
}

IconImageProvider::IconImageProvider(std::shared_ptr<const IconImages> icons)
    : QQuickImageProvider(QQuickImageProvider::Image), icons_(std::move(icons)) {}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
    bool number = false;
    const std::uint64_t serial = id.toULongLong(&number);
    const auto bytes = number ? icons_->bytes(serial) : nullptr;
    QImage image;
    if (bytes) image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
    return fitted(std::move(image), size, requested);
}

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
    const QString name = id.section('/', 0, 0);
    const QString colour = id.section('/', 1, 1);
    QFile file(QStringLiteral(":/Ombrivale/symbols/%1.svg").arg(name));
    // Names come from our own views; anything that is not a plain word and a colour draws nothing.
    static const QRegularExpression word(QStringLiteral("^[a-z0-9.]+$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{6}$"));
    if (!word.match(name).hasMatch() || !hex.match(colour).hasMatch() || !file.open(QIODevice::ReadOnly))
        return fitted({}, size, requested);
    QByteArray svg = file.readAll();
    svg.replace("currentColor", "#" + colour.toLatin1());
    QSvgRenderer renderer(svg);
    const QSize target = requested.isValid() && !requested.isEmpty() ? requested : QSize(64, 64);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter);
    painter.end();
    if (size) *size = image.size();
    return image;
}

}  // namespace ombrivale::desktop
