#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include "state/shared.h"

namespace ombrivale::desktop {

// Gives each access icon an image address the views can load, and the bytes behind an address
// back to the image provider. Every address is new: the image cache keys decoded images by
// address, and a freed buffer's address may come back for another icon, so addresses are serial
// numbers, never buffer addresses. It holds no icon of its own: an icon is served while a snapshot
// holds its bytes, and what no snapshot holds any more is forgotten, whatever its size.
class IconImages {
public:
    static constexpr const char* provider = "access-icon";

    QString source(const state::Shared<std::string>& bytes);
    // None once no snapshot holds the icon.
    std::shared_ptr<const std::string> bytes(std::uint64_t serial) const;

private:
    struct Known {
        std::uint64_t serial = 0;
        std::weak_ptr<const std::string> bytes;
    };

    // Drops the icons no snapshot holds any more, once their number has doubled since the last
    // time: what is known stays proportional to what is held.
    void forget_released();

    mutable std::mutex mutex_;
    std::unordered_map<const std::string*, Known> by_address_;
    std::unordered_map<std::uint64_t, std::weak_ptr<const std::string>> by_serial_;
    std::size_t forget_at_ = 64;
    std::uint64_t next_serial_ = 1;
};

// The picture a card draws for an icon's bytes, fitted within `requested` when that is a size;
// null when the bytes are no picture. The bytes are the PNG the runtime wrote of what an icon worker
// drew; none of the service's own bytes ever reach a reader here. Only a PNG whose header claims a
// picture a worker may draw (`icons::icon_png_size`) reaches Qt's PNG reader, and no other reader;
// anything else is no picture, and the card shows its symbol. What the reader allocates is bounded
// by `bound_image_readers`, which must have run first.
QImage icon_picture(const std::string& bytes, const QSize& requested);

// Bounds, for the whole process, what Qt's image readers may allocate for one image. The bound is
// one setting of Qt's that readers on every thread read, so it is set before any image loads.
void bound_image_readers();

// What decodes an icon's bytes into the picture a card draws, within the size asked.
using IconDecoder = std::function<QImage(const std::string& bytes, const QSize& requested)>;

// Serves the icons' image addresses. Qt logs a warning for every image an image provider cannot
// give, while an icon no snapshot holds any more is an expected answer whose only sign is the
// kind's symbol: the answer for those is no texture and no error, which Qt takes as a loaded empty
// image, silently. Qt asks for every image of the window, icons and symbols alike, on one thread of
// its own, one after the other, so nothing decodes there: each icon decodes on a pool of the
// provider's own, a few at a time. A cancelled request still finishes, without decoding when it has
// not begun: a screenful of icons scrolled past costs nothing.
class IconImageProvider : public QQuickAsyncImageProvider {
public:
    // Bounds the image readers (`bound_image_readers`). Tests stand a decoder of their own in for
    // `icon_picture`.
    // How many icons decode at once: a worker's picture decodes in a fraction of a millisecond, and
    // a few threads keep the window's own images from waiting behind a screenful of icons.
    static constexpr int decoders_at_once = 4;

    explicit IconImageProvider(std::shared_ptr<const IconImages> icons, IconDecoder decode = icon_picture);
    // Drops the decodes that have not begun, and waits for those that have.
    ~IconImageProvider() override;
    IconImageProvider(const IconImageProvider&) = delete;
    IconImageProvider& operator=(const IconImageProvider&) = delete;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requested) override;

private:
    std::shared_ptr<const IconImages> icons_;
    IconDecoder decode_;
    QThreadPool decoders_;
};

// The interface's symbols (star, chevron, kinds of access...), drawn from the application's own
// SVG files in the colour the address names: "image://symbol/<name>/<rrggbb>".
class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

}  // namespace ombrivale::desktop
