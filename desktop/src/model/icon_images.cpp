#include "model/icon_images.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include <QBuffer>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPromise>
#include <QRegularExpression>
#include <QRunnable>
#include <QSvgRenderer>

#include "icons/png_encoding.h"

namespace ombrivale::desktop {

namespace {

namespace icons = runtime::icons;

// What the reader may allocate for one picture, in the megabytes Qt counts in: the largest a worker
// draws, at 16 bits per channel, is far below one.
constexpr int allocation_limit_mb = 1;

QImage decoded(const std::string& bytes) {
    const std::optional<icons::PngSize> size = icons::icon_png_size(bytes);
    if (!size) return {};
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image) || image.size() != QSize(static_cast<int>(size->width), static_cast<int>(size->height)))
        return {};
    // The format the scene graph draws as it is.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// One decode on the provider's pool. It holds nothing of the answer, which Qt may delete once it has
// finished: the picture travels through the promise. A runnable of our own rather than a function:
// the fuzz targets build with another standard library than Qt's, so no standard type may cross
// into Qt.
class Decode : public QRunnable {
public:
    Decode(std::shared_ptr<QPromise<QImage>> promise, std::shared_ptr<const std::atomic<bool>> cancelled,
           std::function<QImage()> decode)
        : promise_(std::move(promise)), cancelled_(std::move(cancelled)), decode_(std::move(decode)) {}

    void run() override {
        if (!cancelled_->load()) promise_->addResult(decode_());
        promise_->finish();
    }

private:
    std::shared_ptr<QPromise<QImage>> promise_;
    std::shared_ptr<const std::atomic<bool>> cancelled_;
    std::function<QImage()> decode_;
};

// Finishes on the thread Qt asked on, when its watcher hears the promise is kept, or dropped with
// a decode the pool was cleared of before it began.
class IconAnswer : public QQuickImageResponse {
public:
    IconAnswer(QThreadPool& decoders, std::function<QImage()> decode) {
        auto promise = std::make_shared<QPromise<QImage>>();
        connect(&watcher_, &QFutureWatcherBase::finished, this, &QQuickImageResponse::finished);
        watcher_.setFuture(promise->future());
        promise->start();
        decoders.start(new Decode(std::move(promise), cancelled_, std::move(decode)));
    }

    // None without a picture, and the error text stays empty.
    QQuickTextureFactory* textureFactory() const override {
        const QFuture<QImage> future = watcher_.future();
        return QQuickTextureFactory::textureFactoryForImage(future.resultCount() > 0 ? future.result() : QImage());
    }

    void cancel() override { cancelled_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    QFutureWatcher<QImage> watcher_;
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

IconImageProvider::IconImageProvider(std::shared_ptr<const IconImages> icons, IconDecoder decode)
    : icons_(std::move(icons)), decode_(std::move(decode)) {
    bound_image_readers();
    decoders_.setMaxThreadCount(decoders_at_once);
}

IconImageProvider::~IconImageProvider() { decoders_.clear(); }

QQuickImageResponse* IconImageProvider::requestImageResponse(const QString& id, const QSize& requested) {
    bool number = false;
    const std::uint64_t serial = id.toULongLong(&number);
    std::shared_ptr<const std::string> bytes = number ? icons_->bytes(serial) : nullptr;
    return new IconAnswer(decoders_, [bytes = std::move(bytes), requested, decode = decode_] {
        return bytes ? decode(*bytes, requested) : QImage();
    });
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
