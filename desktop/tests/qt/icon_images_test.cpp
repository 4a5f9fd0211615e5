#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>

#include "icons/icon_format.h"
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

// In the progression libjpeg writes: ten scans for colour.
std::string progressive_jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    return bytes.toStdString();
}

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// A colour gradient whose alpha changes down the rows, in the given pixel format.
QImage gradient(QImage::Format format) {
    QImage image(64, 64, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, QColor(x * 4, 40 + y * 3, 200 - x, 128 + y));
    return image;
}

// One red pixel; Qt writes no GIF.
const std::string red_gif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    35);

std::string cut(const std::string& bytes) { return bytes.substr(0, bytes.size() * 3 / 4); }

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::string hex(QColor colour) { return colour.name(QColor::HexArgb).toStdString(); }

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

TEST_F(IconImagesTest, EachBitmapFormatIsDrawnInItsColours) {
    const QColor red(220, 30, 30);
    constexpr int side = runtime::icons::max_bitmap_side;
    struct Case {
        const char* name;
        std::string bytes;
        QColor colour;
        int tolerance;
    };
    const Case cases[] = {
        {"PNG", encoded(filled(16, 16, red), "png"), red, 0},
        {"PNG, 16 bits per channel", encoded(filled(16, 16, red, QImage::Format_RGBA64), "png"), red, 0},
        {"JPEG", encoded(filled(16, 16, red), "jpeg"), red, 8},
        {"progressive JPEG", progressive_jpeg(filled(16, 16, red)), red, 8},
        {"GIF", red_gif, QColor(255, 0, 0), 0},
        {"ICO", encoded(filled(16, 16, red), "ico"), red, 0},
        {"PNG with 200 KB of notes", hostile_icons::red_png_with(hostile_icons::compressed_text_chunks(2, 100'000)),
         QColor(255, 0, 0), 0},
        {"PNG as wide as allowed", encoded(filled(side, 1, red), "png"), red, 0},
        {"PNG as high as allowed", encoded(filled(1, side, red), "png"), red, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = icon_picture(c.bytes, {});
        ASSERT_FALSE(image.isNull());
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_TRUE(near(centre, c.colour, c.tolerance)) << hex(centre);
    }
}

// Qt 6.4 scales 16-bit pixels that are not opaque wrongly: such an icon was drawn in stripes of other
// colours.
TEST_F(IconImagesTest, ABitmapOf16BitsPerChannelIsScaledAsIts8BitTwin) {
    const QSize shown(22, 22);
    const QImage deep = icon_picture(encoded(gradient(QImage::Format_RGBA64), "png"), shown);
    const QImage twin = icon_picture(encoded(gradient(QImage::Format_ARGB32), "png"), shown);
    ASSERT_EQ(deep.size(), shown);
    ASSERT_EQ(twin.size(), shown);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_TRUE(near(deep.pixelColor(x, y), twin.pixelColor(x, y), 2))
                << "at " << x << ", " << y << ": " << hex(deep.pixelColor(x, y)) << " for "
                << hex(twin.pixelColor(x, y));
}

// Only a whole bitmap within the limits becomes a picture; for anything else the card shows its
// symbol. No document reaches an SVG reader here, whatever it is called: the runtime draws those.
TEST_F(IconImagesTest, WhatIsNoWholeBitmapWithinTheLimitsIsNoPicture) {
    const QColor red(220, 30, 30);
    constexpr int side = runtime::icons::max_bitmap_side;
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                            R"(<rect width="16" height="16" fill="red"/></svg>)";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"an SVG document", svg},
        {"a gzip SVG document", ombrivale::testing::gzip(svg)},
        // A few kilobytes of PNG that claim 25 million pixels.
        {"a PNG of 5,000 x 5,000", encoded(filled(5'000, 5'000, Qt::black, QImage::Format_Mono), "png")},
        {"a PNG too wide", encoded(filled(side + 1, 1, red), "png")},
        {"a PNG too high", encoded(filled(1, side + 1, red), "png")},
        {"a PNG cut short", cut(encoded(gradient(QImage::Format_ARGB32), "png"))},
        {"a JPEG cut short", cut(encoded(gradient(QImage::Format_ARGB32), "jpeg"))},
        {"a GIF cut short", red_gif.substr(0, red_gif.size() - 1)},
        {"an ICO cut short", cut(encoded(filled(16, 16, red), "ico"))},
        {"a BMP", encoded(filled(16, 16, red), "bmp")},
        {"a BMP cut short", cut(encoded(filled(16, 16, red), "bmp"))},
        // Each of these decoded to a picture, the PNG in 56 s and 2.4 GB, the JPEG in 25 s.
        {"a PNG of 16 x 16 with 60 text chunks of 7.9 MB each",
         hostile_icons::red_png_with(hostile_icons::compressed_text_chunks(60, 7'900'000))},
        {"a JPEG of 60,000 scans", hostile_icons::progressive_jpeg(2048, 60'000)},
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
// held back every image asked after it for as long as it took (a JPEG of many scans, 25 s). A
// request cancelled while it decodes still finishes, as Qt waits for that to let it go.
TEST_F(IconImagesTest, AnIconSlowToDecodeHoldsNoOtherBack) {
    Gate gate;
    const state::Shared<std::string> slow(std::string("slow to decode"));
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
    EXPECT_TRUE(slow_request.picture().isNull());
}

}  // namespace
}  // namespace ombrivale::desktop
