#include "model/icon_images.h"

#include <algorithm>
#include <cstdint>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "icons/icon_format.h"

namespace ombrivale::desktop {

namespace {

namespace icons = runtime::icons;

// The largest bitmap allowed, at 16 bits per channel, in the megabytes Qt counts in.
constexpr int allocation_limit_mb =
    static_cast<int>(std::int64_t{icons::max_bitmap_side} * icons::max_bitmap_side * 8 / (1024 * 1024));

const char* reader_name(icons::BitmapFormat format) {
    const char* name = nullptr;
    switch (format) {
        case icons::BitmapFormat::png: name = "png"; break;
        case icons::BitmapFormat::jpeg: name = "jpeg"; break;
        case icons::BitmapFormat::gif: name = "gif"; break;
        case icons::BitmapFormat::ico: name = "ico"; break;
    }
    return name;
}

bool within_limits(const QSize& size) {
    return !size.isEmpty() && size.width() <= icons::max_bitmap_side && size.height() <= icons::max_bitmap_side;
}

QImage decoded(const std::string& bytes) {
    const auto format = icons::bitmap_format(bytes);
    if (!format) return {};
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, reader_name(*format));
    reader.setAutoDetectImageFormat(false);
    // The header's size first, so a small file cannot claim a huge image; then the image's own, for
    // what an ICO holds beyond the size its directory names.
    if (!within_limits(reader.size())) return {};
    QImage image;
    if (!reader.read(&image) || !within_limits(image.size())) return {};
    // Qt 6.4 scales 16-bit pixels that are not opaque wrongly, into stripes of other colours; this
    // format is also the one the scene graph draws as it is.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Finished as it is made: the picture was decoded on the image reader's thread, where Qt asked for
// it, so there is nothing left to cancel and `cancel` keeps its default of doing nothing (the one
// `finished` has been sent). Qt 6.4 takes a response that finished before it was handed over.
class IconAnswer : public QQuickImageResponse {
public:
    explicit IconAnswer(QImage picture) : picture_(std::move(picture)) {}

    // None without a picture, and the error text stays empty.
    QQuickTextureFactory* textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(picture_);
    }

private:
    QImage picture_;
};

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

QImage icon_picture(const std::string& bytes, const QSize& requested) {
    QImage image = decoded(bytes);
    if (!image.isNull() && requested.isValid() && !requested.isEmpty())
        image = image.scaled(requested, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void bound_image_readers() { QImageReader::setAllocationLimit(allocation_limit_mb); }

IconImageProvider::IconImageProvider(std::shared_ptr<const IconImages> icons) : icons_(std::move(icons)) {
    bound_image_readers();
}

QQuickImageResponse* IconImageProvider::requestImageResponse(const QString& id, const QSize& requested) {
    bool number = false;
    const std::uint64_t serial = id.toULongLong(&number);
    const auto bytes = number ? icons_->bytes(serial) : nullptr;
    auto* answer = new IconAnswer(bytes ? icon_picture(*bytes, requested) : QImage());
    emit answer->finished();
    return answer;
}

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested) {
    const QString name = id.section('/', 0, 0);
    const QString colour = id.section('/', 1, 1);
    QFile file(QStringLiteral(":/Ombrivale/symbols/%1.svg").arg(name));
    // Names come from our own views; anything that is not a plain word and a colour draws nothing.
    static const QRegularExpression word(QStringLiteral("^[a-z0-9.]+$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{6}$"));
    if (!word.match(name).hasMatch() || !hex.match(colour).hasMatch() || !file.open(QIODevice::ReadOnly)) return {};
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
