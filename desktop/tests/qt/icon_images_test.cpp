#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/icon_images.h"
#include "views/scripted_catalog.h"

namespace ombrivale::desktop {
namespace {

using testing::png_bytes;

class IconImagesTest : public ::testing::Test {
protected:
    // Whether the image provider serves the picture behind this address.
    bool served(const QString& source) {
        QSize size;
        return !provider_.requestImage(source.section('/', -1), &size, {}).isNull();
    }

    std::shared_ptr<IconImages> icons_ = std::make_shared<IconImages>();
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

}  // namespace
}  // namespace ombrivale::desktop
