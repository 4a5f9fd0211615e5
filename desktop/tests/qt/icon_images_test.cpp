#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>

#include "icons/png_encoding.h"
#include "model/icon_images.h"
#include "support/gzip.h"
#include "support/hostile_icons.h"
#include "support/wait.h"
#include "views/scripted_catalog.h"

namespace ombrivale::desktop {
namespace {

namespace hostile_icons = ombrivale::testing::hostile_icons;
using testing::png_bytes;

std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// A picture as a worker draws it, in the PNG the runtime writes of it.
std::string worker_png(std::uint32_t width, std::uint32_t height, QColor colour) {
    std::string rgba;
    for (std::uint32_t pixel = 0; pixel < width * height; ++pixel)
        rgba += {static_cast<char>(colour.red()), static_cast<char>(colour.green()), static_cast<char>(colour.blue()),
                 static_cast<char>(colour.alpha())};
    return *runtime::icons::encode_png({.width = width, .height = height, .rgba = std::move(rgba)});
}

std::string hex(QColor colour) { return colour.name(QColor::HexArgb).toStdString(); }

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// One image asked of a provider, as a view asks it: the answer is read once it has finished, on the
// thread that asked, whose events carry the news.
class Request {
public:
    Request(IconImageProvider& provider, const QString& source)
        : response_(provider.requestImageResponse(source.section('/', -1), QSize(22, 22))),
          finished_(response_.get(), &QQuickImageResponse::finished) {}

    bool finished() const { return finished_.count() > 0; }
    bool finishes() {
        return QTest::qWaitFor([this] { return finished(); },
                               std::chrono::milliseconds(ombrivale::testing::give_up_after).count());
    }
    void cancel() { response_->cancel(); }

    // Null for none. Qt logs every answer that carries an error text, so none may.
    QImage picture() const {
        EXPECT_EQ(response_->errorString(), QString());
        const std::unique_ptr<QQuickTextureFactory> texture(response_->textureFactory());
        return texture ? texture->image() : QImage();
    }

private:
    std::unique_ptr<QQuickImageResponse> response_;
    QSignalSpy finished_;
};

class IconImagesTest : public ::testing::Test {
protected:
    // The picture the image provider answers for this address once it has finished.
    QImage answered(const QString& source) {
        Request request(provider_, source);
        EXPECT_TRUE(request.finishes());
        return request.picture();
    }

    bool served(const QString& source) { return !answered(source).isNull(); }

    std::shared_ptr<IconImages> icons_ = std::make_shared<IconImages>();
    // Bounds the image readers, as the application's does.
    IconImageProvider provider_{icons_};
};

// The cache keeps no picture alive of its own: once no snapshot holds an icon's bytes, they are
// gone, however large and however many.
TEST_F(IconImagesTest, AnIconIsServedWhileASnapshotHoldsItAndNoLonger) {
    std::optional<state::Shared<std::string>> held(std::in_place, png_bytes());
    const QString source = icons_->source(*held);
    EXPECT_TRUE(served(source));
    EXPECT_EQ(icons_->source(*held), source);
    held.reset();
    EXPECT_FALSE(served(source));
}

// What the provider cannot draw is answered with no picture and no error text (see `answered`), so
// the card's symbol stays without a warning.
TEST_F(IconImagesTest, WhatCannotBeDrawnIsAnsweredWithNoPictureAndNoError) {
    const state::Shared<std::string> garbage(std::string("not an image"));
    struct Case {
        const char* name;
        QString source;
    };
    const Case cases[] = {
        {"bytes that are no image", icons_->source(garbage)},
        {"a serial never given", QStringLiteral("image://access-icon/999999")},
        {"no number", QStringLiteral("image://access-icon/x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(answered(c.source).isNull());
    }
}

// However many icons came and went since, one that a snapshot still holds keeps its address.
TEST_F(IconImagesTest, AnIconStillHeldOutlivesAnyNumberOfOthers) {
    const state::Shared<std::string> kept(png_bytes());
    const QString source = icons_->source(kept);
    for (int at = 0; at < 5000; ++at) {
        const state::Shared<std::string> passing(png_bytes());
        const QString other = icons_->source(passing);
        ASSERT_NE(other, source);
    }
    EXPECT_EQ(icons_->source(kept), source);
    EXPECT_TRUE(served(source));
}

// What a worker drew, at every size it may draw, in its colours, translucent ones included.
TEST_F(IconImagesTest, APictureOfAWorkerIsDrawnInItsColours) {
    const QColor red(220, 30, 30);
    const QColor translucent(20, 40, 200, 128);
    struct Case {
        const char* name;
        std::string bytes;
        QColor colour;
    };
    const Case cases[] = {
        {"16 x 16", worker_png(16, 16, red), red},
        {"the canvas, 128 x 128", worker_png(128, 128, red), red},
        {"translucent", worker_png(16, 16, translucent), translucent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = icon_picture(c.bytes, {});
        ASSERT_FALSE(image.isNull());
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        // Premultiplied for the scene graph, a translucent channel may lose one step.
        EXPECT_TRUE(near(centre, c.colour, 1)) << hex(centre);
    }
}

// Nothing but a PNG laid out as the runtime writes it reaches the reader, whatever it is: a worker's
// picture is all a card draws, and for anything else it shows its symbol.
TEST_F(IconImagesTest, NothingButAPictureOfAWorkerIsDrawn) {
    const QColor red(220, 30, 30);
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                            R"(<rect width="16" height="16" fill="red"/></svg>)";
    const std::string drawn = worker_png(16, 16, red);
    // The header's width, the last of its four bytes, one more than a worker draws.
    std::string wider = worker_png(128, 1, red);
    wider[19] = static_cast<char>(129);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"an SVG document", svg},
        {"a gzip SVG document", ombrivale::testing::gzip(svg)},
        {"a PNG of Qt's", encoded(filled(16, 16, red), "png")},
        {"a PNG wider than a worker draws", wider},
        {"a JPEG", encoded(filled(16, 16, red), "jpeg")},
        {"an ICO", encoded(filled(16, 16, red), "ico")},
        {"a BMP", encoded(filled(16, 16, red), "bmp")},
        // 451 KB that decoded to a picture in 56 s and 2.4 GB.
        {"a PNG of 16 x 16 with 60 text chunks of 7.9 MB each",
         hostile_icons::red_png_with(hostile_icons::compressed_text_chunks(60, 7'900'000))},
        {"a worker's PNG cut short", drawn.substr(0, drawn.size() - 1)},
        {"no image at all", "not an image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(icon_picture(c.bytes, {}).isNull());
    }
}

// Holds the decodes that wait on it until it opens, or until the test gives up.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait_for(lock, ombrivale::testing::give_up_after, [this] { return open_; });
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Qt asks for every image of the window on one thread, one after the other: an icon decoded there
// held back every image asked after it for as long as it took. A request cancelled while it decodes
// still finishes, as Qt waits for that to let it go.
TEST_F(IconImagesTest, AnIconSlowToDecodeHoldsNoOtherBack) {
    Gate gate;
    const state::Shared<std::string> slow(worker_png(8, 8, Qt::blue));
    const state::Shared<std::string> quick(png_bytes());
    IconImageProvider provider(icons_, [&](const std::string& bytes, const QSize& requested) {
        if (bytes == *slow) gate.wait();
        return icon_picture(bytes, requested);
    });
    Request slow_request(provider, icons_->source(slow));
    Request quick_request(provider, icons_->source(quick));
    ASSERT_TRUE(quick_request.finishes());
    EXPECT_FALSE(quick_request.picture().isNull());
    EXPECT_FALSE(slow_request.finished());
    slow_request.cancel();
    gate.open();
    EXPECT_TRUE(slow_request.finishes());
}

// Icons scrolled past before their turn cost nothing: a request cancelled while every decoder is
// busy finishes once one is free, with no picture, and its bytes never reach the decoder.
TEST_F(IconImagesTest, ACancelledRequestThatHasNotBegunFinishesWithoutDecoding) {
    Gate gate;
    std::mutex mutex;
    int busy = 0;
    std::vector<std::string> decoded;
    IconImageProvider provider(icons_, [&](const std::string& bytes, const QSize& requested) {
        {
            const std::lock_guard lock(mutex);
            ++busy;
            decoded.push_back(bytes);
        }
        gate.wait();
        return icon_picture(bytes, requested);
    });
    std::vector<state::Shared<std::string>> held;
    std::vector<std::unique_ptr<Request>> holding;
    for (int decoder = 0; decoder < IconImageProvider::decoders_at_once; ++decoder) {
        held.emplace_back(worker_png(4, 4, QColor(decoder, 0, 0)));
        holding.push_back(std::make_unique<Request>(provider, icons_->source(held.back())));
    }
    ASSERT_TRUE(ombrivale::testing::wait_until([&] {
        const std::lock_guard lock(mutex);
        return busy == IconImageProvider::decoders_at_once;
    }));
    const state::Shared<std::string> scrolled_past(worker_png(4, 4, Qt::green));
    Request cancelled(provider, icons_->source(scrolled_past));
    cancelled.cancel();
    gate.open();
    EXPECT_TRUE(cancelled.finishes());
    EXPECT_TRUE(cancelled.picture().isNull());
    for (const auto& request : holding) EXPECT_TRUE(request->finishes());
    const std::lock_guard lock(mutex);
    EXPECT_EQ(std::count(decoded.begin(), decoded.end(), *scrolled_past), 0);
}

}  // namespace
}  // namespace ombrivale::desktop
