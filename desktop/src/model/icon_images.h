#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <QQuickImageProvider>
#include <QString>

#include "state/shared.h"

namespace ombrivale::desktop {

// Gives each access icon an image address the views can load, and the bytes behind an address
// back to the image provider. Every address is new: the image cache keys decoded images by
// address, and a freed buffer's address may come back for another icon, so addresses are serial
// numbers, never buffer addresses. Only the icons of cards built lately are held (the cards on
// screen ask again when they are built anew).
class IconImages {
public:
    static constexpr const char* provider = "access-icon";

    QString source(const state::Shared<std::string>& bytes);
    std::optional<state::Shared<std::string>> bytes(std::uint64_t serial) const;

private:
    static constexpr std::size_t most_held = 2048;

    mutable std::mutex mutex_;
    std::unordered_map<const std::string*, std::uint64_t> serial_of_;
    std::unordered_map<std::uint64_t, state::Shared<std::string>> held_;
    std::deque<std::uint64_t> order_;
    std::uint64_t next_serial_ = 1;
};

// Decodes an icon from its bytes in any format the image readers know; the media type the service
// named is not consulted. Bytes that are no image give an error, and the card shows its symbol.
class IconImageProvider : public QQuickImageProvider {
public:
    explicit IconImageProvider(std::shared_ptr<const IconImages> icons);
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;

private:
    std::shared_ptr<const IconImages> icons_;
};

// The interface's symbols (star, chevron, kinds of access...), drawn from the application's own
// SVG files in the colour the address names: "image://symbol/<name>/<rrggbb>".
class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

}  // namespace ombrivale::desktop
