// What the main screens draw, measured in the picture that whichever renderer this runs under made
// of them (Qt Quick's software one offscreen, its OpenGL one under Xvfb), light and dark: a grid
// card is filled with the surface colour under an accent strip along its top edge; every text that
// works (an unavailable card's too) stands out 4.5:1 from what it is drawn on; the chosen option of
// a group is filled so that it stands out 3:1 from the others; every control the Tab key reaches
// shows a focus ring, whole, that stands out 3:1 from what it surrounds; the outline of every field,
// check box, picker and button stands out 3:1 from what is around it; the loading placeholder draws
// its six cards; and the views warn of nothing on the way.
//
// Measured at the items' own places rather than compared with reference pictures: the glyphs and
// their anti-aliasing differ between renderers, Mesa versions and the fonts a machine has, which a
// comparison would have to forgive wholesale, while the colours at known places do not; and a new
// layout or wording needs no pictures refreshed.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/qml_warnings.h"
#include "views/screen_states.h"

namespace ombrivale::desktop::testing {
namespace {

// WCAG 2's relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double ratio(double one, double other) { return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05); }

double contrast(const QColor& one, const QColor& other) { return ratio(luminance(one), luminance(other)); }

// `top` drawn over `bottom` at its own alpha times `opacity`.
QColor over(const QColor& top, const QColor& bottom, double opacity = 1) {
    const double alpha = top.alphaF() * opacity;
    const auto mix = [&](double up, double down) { return up * alpha + down * (1 - alpha); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

bool near(const QColor& one, const QColor& other) {
    // What the renderers' rounding and blending leave of one colour.
    constexpr int tolerance = 4;
    return std::abs(one.red() - other.red()) <= tolerance && std::abs(one.green() - other.green()) <= tolerance &&
           std::abs(one.blue() - other.blue()) <= tolerance;
}

// The colour most of the area is drawn in: a card's fill around its icon and words.
QColor most_common(const QImage& picture, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y)];
    if (counts.empty()) return {};
    return QColor(std::ranges::max_element(counts, {}, [](const auto& count) { return count.second; })->first);
}

// What a line of text is drawn on, at its worst: around each pixel of its box, the pixel within a
// few of it that stands out most from the text's colour is the background there (a stroke of a
// glyph is narrower than that), and of those the one that stands out least is the answer. A plain
// fill gives its colour; a gradient, its part nearest the text's colour.
QColor background_of_text(const QImage& picture, const QRect& box, const QColor& text) {
    constexpr int reach = 3;
    const QRect inside = box & picture.rect();
    if (inside.isEmpty()) return {};
    const int width = inside.width();
    const int height = inside.height();
    const double text_luminance = luminance(text);
    std::vector<double> standing(std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            standing[std::size_t(y * width + x)] =
                ratio(luminance(QColor(picture.pixel(inside.left() + x, inside.top() + y))), text_luminance);
    // The pixel standing out most within reach: along the row first, then down the column.
    const auto best = [&](int from, int to, const auto& at) {
        int chosen = at(from);
        for (int step = from + 1; step <= to; ++step)
            if (standing[std::size_t(at(step))] > standing[std::size_t(chosen)]) chosen = at(step);
        return chosen;
    };
    std::vector<int> along_row(standing.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            along_row[std::size_t(y * width + x)] =
                best(std::max(0, x - reach), std::min(width - 1, x + reach), [&](int u) { return y * width + u; });
    int worst = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int local = best(std::max(0, y - reach), std::min(height - 1, y + reach),
                                   [&](int v) { return along_row[std::size_t(v * width + x)]; });
            if (worst < 0 || standing[std::size_t(local)] < standing[std::size_t(worst)]) worst = local;
        }
    }
    return picture.pixelColor(inside.left() + worst % width, inside.top() + worst / width);
}

QString hex(const QColor& colour) { return colour.name(); }

QRectF scene_rect(const QQuickItem& item) { return item.mapRectToScene(QRectF(0, 0, item.width(), item.height())); }

// Within the picture, and not cut off by a scrolled list or anything else that clips the item.
bool shown_within(const QQuickItem& item, const QRectF& place, const QImage& picture) {
    if (!QRectF(picture.rect()).contains(place)) return false;
    for (const QQuickItem* above = item.parentItem(); above; above = above->parentItem())
        if (above->clip() && !scene_rect(*above).contains(place)) return false;
    return true;
}

bool wholly_shown(const QQuickItem& item, const QImage& picture) {
    return shown_within(item, scene_rect(item), picture);
}

// Whether the object is an instance of the view named so, or of one derived from it.
bool is_view(const QObject& object, const char* view) {
    const QString prefix = QString::fromLatin1(view) + "_QML";
    for (const QMetaObject* type = object.metaObject(); type; type = type->superClass())
        if (QString::fromLatin1(type->className()).startsWith(prefix)) return true;
    return false;
}

QString name_of(const QQuickItem& item) {
    return item.objectName().isEmpty() ? QString::fromLatin1(item.metaObject()->className()) : item.objectName();
}

double opacity_on_screen(const QQuickItem* item) {
    double opacity = 1;
    for (; item; item = item->parentItem()) opacity *= item->opacity();
    return opacity;
}

// Every item shown under `item`, its own included.
void each_shown(QQuickItem* item, const std::function<void(QQuickItem&)>& visit) {
    if (!item->isVisible()) return;
    visit(*item);
    for (QQuickItem* child : item->childItems()) each_shown(child, visit);
}

// The focus rings shown for the focused control: the views name them so ("focusRing",
// "cardFocusRing"), each a rectangle with a border and nothing inside it, drawn within the control
// or around it for it (a field's frame rings the text area it holds).
std::vector<const QQuickItem*> rings_of(QQuickWindow& window, QQuickItem& focused) {
    std::vector<const QQuickItem*> found;
    each_shown(window.contentItem(), [&](QQuickItem& item) {
        if (!item.objectName().endsWith(QLatin1String("focusRing"), Qt::CaseInsensitive)) return;
        bool within = false;
        for (const QQuickItem* above = &item; above && !within; above = above->parentItem()) within = above == &focused;
        if (within || item.property("control").value<QQuickItem*>() == &focused) found.push_back(&item);
    });
    return found;
}

// An offline access fades its icon and its strip on purpose: the fill and strip are measured on the
// others.
bool online_card(const QQuickItem& item) { return is_view(item, "AccessCard") && item.property("online").toBool(); }

// What a state's picture is checked for.
struct Checks {
    bool cards = false;
    bool text = false;
    bool chosen = false;
    bool rings = false;
    bool outlines = false;
    bool placeholders = false;
};

class Render : public ::testing::TestWithParam<std::tuple<const char*, Checks, bool>> {
protected:
    static void SetUpTestSuite() {
        install_qml_warning_recorder();
        stage_ = new ScreenStage;
    }
    static void TearDownTestSuite() {
        delete stage_;
        stage_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(stage_->show(state(), dark())) << qPrintable(state().name) << " was never drawn";
        window_ = stage_->window_of(state());
        shown_ = stage_->item_of(state());
    }

    // Whatever the views warned since the test before, as this state came and went.
    void TearDown() override {
        QStringList warnings = take_qml_warnings();
        warnings.removeDuplicates();
        EXPECT_TRUE(warnings.empty()) << "the views warned:\n" << qPrintable(warnings.join('\n'));
    }

    const ScreenState& state() const { return screen_state(std::get<0>(GetParam())); }
    const Checks& checks() const { return std::get<1>(GetParam()); }
    bool dark() const { return std::get<2>(GetParam()); }

    // The card is drawn in the surface colour (as far as its corners), under the accent strip for a
    // grid card.
    int check_cards(const QImage& picture) {
        const QColor surface = stage_->colour("surface");
        const QColor strip = over(stage_->colour("brandAccent"), surface, 0.85);
        int cards = 0;
        each_shown(shown_, [&](QQuickItem& card) {
            if (!online_card(card) || !wholly_shown(card, picture)) return;
            ++cards;
            const QRectF place = scene_rect(card);
            const QColor fill = most_common(picture, place.adjusted(12, 12, -12, -12).toRect());
            EXPECT_TRUE(near(fill, surface)) << qPrintable(name_of(card)) << " is filled with " << qPrintable(hex(fill))
                                             << ", not the surface colour " << qPrintable(hex(surface));
            const bool grid = is_view(card, "GridCard");
            const QColor top = picture.pixelColor(int(place.center().x()), int(std::floor(place.top() + 1.5)));
            EXPECT_TRUE(near(top, grid ? strip : surface))
                << qPrintable(name_of(card)) << "'s top edge is " << qPrintable(hex(top)) << ", not "
                << (grid ? "the accent strip " : "the surface ") << qPrintable(hex(grid ? strip : surface));
        });
        return cards;
    }

    // Every text shown, in its own colour over what is drawn around it within its padding (where a
    // check box's label leaves room for the box). A control that does nothing is drawn faint on
    // purpose, and is left out.
    int check_text(const QImage& picture) {
        int texts = 0;
        each_shown(shown_, [&](QQuickItem& item) {
            if (!item.inherits("QQuickText") || !item.isEnabled() || item.property("text").toString().isEmpty() ||
                !wholly_shown(item, picture))
                return;
            ++texts;
            const QColor colour = item.property("color").value<QColor>();
            const QRectF box = scene_rect(item).adjusted(item.property("leftPadding").toReal(),
                                                         item.property("topPadding").toReal(),
                                                         -item.property("rightPadding").toReal(),
                                                         -item.property("bottomPadding").toReal());
            const QColor background = background_of_text(picture, box.toAlignedRect(), colour);
            const QColor text = over(colour, background, opacity_on_screen(&item));
            EXPECT_GE(contrast(text, background), 4.5)
                << '"' << qPrintable(item.property("text").toString()) << "\" in " << qPrintable(hex(text)) << " on "
                << qPrintable(hex(background));
        });
        return texts;
    }

    // The options of a group stand side by side in one parent (the view switch, the theme picker):
    // the fill around the chosen one's label or symbol stands out from each other one's.
    int check_chosen(const QImage& picture) {
        int groups = 0;
        each_shown(shown_, [&](QQuickItem& group) {
            std::vector<const QQuickItem*> options;
            for (const QQuickItem* child : group.childItems())
                if (child->isVisible() && child->inherits("QQuickAbstractButton") &&
                    child->property("checkable").toBool() && child->property("chosen").isValid())
                    options.push_back(child);
            const auto chosen = std::ranges::find_if(options, [](const QQuickItem* option) {
                return option->property("chosen").toBool();
            });
            if (options.size() < 2 || chosen == options.end() || !wholly_shown(**chosen, picture)) return;
            ++groups;
            // Inside the outline and the rounded corners.
            const auto fill = [&](const QQuickItem& option) {
                return most_common(picture, scene_rect(option).adjusted(2, 2, -2, -2).toAlignedRect());
            };
            const QColor chosen_fill = fill(**chosen);
            for (const QQuickItem* other : options) {
                if (other == *chosen) continue;
                const QColor other_fill = fill(*other);
                EXPECT_GE(contrast(chosen_fill, other_fill), 3.0)
                    << "the chosen " << qPrintable(name_of(**chosen)) << " is filled with "
                    << qPrintable(hex(chosen_fill)) << ", " << qPrintable(name_of(*other)) << " with "
                    << qPrintable(hex(other_fill));
            }
        });
        return groups;
    }

    // The placeholder's six cards, each drawn in the quaternary fill.
    int check_placeholders(const QImage& picture) {
        const QColor fill = over(stage_->colour("quaternaryFill"), stage_->colour("window"));
        int cards = 0;
        QQuickItem* skeleton = nullptr;
        each_shown(shown_, [&](QQuickItem& item) {
            if (item.objectName() == "skeleton") skeleton = &item;
        });
        if (!skeleton) return 0;
        each_shown(skeleton, [&](QQuickItem& item) {
            if (!item.inherits("QQuickRectangle") || item.width() <= 0 || item.height() <= 0) return;
            ++cards;
            const QPointF centre = scene_rect(item).center();
            const QColor drawn = picture.pixelColor(centre.toPoint());
            EXPECT_TRUE(near(drawn, fill))
                << "a placeholder is drawn in " << qPrintable(hex(drawn)) << ", not " << qPrintable(hex(fill));
        });
        return cards;
    }

    // The ring is shown whole: in the middle of its band at the middle of each side it is drawn in
    // its own colour, not covered by something beside the control, and stands out from the first
    // colour inside the band there.
    static void check_ring(const QImage& picture, const QQuickItem& ring, const QString& around) {
        const QRectF place = scene_rect(ring);
        EXPECT_TRUE(shown_within(ring, place, picture))
            << "the focus ring of " << qPrintable(around) << " is cut short: it stands at " << place.x() << ", "
            << place.y() << ", " << place.width() << " x " << place.height() << " in a picture of " << picture.width()
            << " x " << picture.height();
        const QObject* border = ring.property("border").value<QObject*>();
        const double band = border->property("width").toReal();
        const QColor colour = border->property("color").value<QColor>();
        const int x = int(std::floor(place.center().x()));
        const int y = int(std::floor(place.center().y()));
        struct Side {
            const char* name;
            QPoint on_ring;
            QPoint inside_ring;
        };
        const Side sides[] = {
            {"left", {int(std::floor(place.left() + band / 2)), y}, {int(std::ceil(place.left() + band)), y}},
            {"right", {int(std::floor(place.right() - band / 2)), y}, {int(std::floor(place.right() - band)) - 1, y}},
            {"top", {x, int(std::floor(place.top() + band / 2))}, {x, int(std::ceil(place.top() + band))}},
            {"bottom",
             {x, int(std::floor(place.bottom() - band / 2))},
             {x, int(std::floor(place.bottom() - band)) - 1}},
        };
        for (const Side& side : sides) {
            if (!picture.rect().contains(side.on_ring) || !picture.rect().contains(side.inside_ring)) continue;
            const QColor drawn = picture.pixelColor(side.on_ring);
            const QColor inside = picture.pixelColor(side.inside_ring);
            // Within what rounding and smoothing leave of the colour along a curve.
            EXPECT_LT(contrast(drawn, colour), 1.25)
                << "the focus ring of " << qPrintable(around) << " is drawn over on its " << side.name
                << " side: " << qPrintable(hex(drawn)) << ", not " << qPrintable(hex(colour));
            EXPECT_GE(contrast(drawn, inside), 3.0)
                << "the focus ring of " << qPrintable(around) << " is " << qPrintable(hex(drawn)) << " around "
                << qPrintable(hex(inside)) << " on its " << side.name << " side";
        }
    }

    // The outline of each control that works, in the middle of its top edge, against what lies
    // just above it (a focus ring leaves a gap there). A control that does nothing may be faint.
    int check_outlines(const QImage& picture) {
        int outlines = 0;
        each_shown(shown_, [&](QQuickItem& outline) {
            if (outline.objectName() != QLatin1String("controlOutline") || !outline.isEnabled() ||
                !wholly_shown(outline, picture))
                return;
            ++outlines;
            const QRectF place = scene_rect(outline);
            const double band = outline.property("border").value<QObject*>()->property("width").toReal();
            const int x = int(std::floor(place.center().x()));
            const QColor drawn = picture.pixelColor(x, int(std::floor(place.top() + band / 2)));
            const QColor around = picture.pixelColor(x, int(std::floor(place.top())) - 1);
            EXPECT_GE(contrast(drawn, around), 3.0)
                << "the outline of " << qPrintable(name_of(*outline.parentItem())) << " is " << qPrintable(hex(drawn))
                << " on " << qPrintable(hex(around));
        });
        return outlines;
    }

    // Tab from control to control, as a keyboard user does, until the keys come round again; in the
    // catalog, as far as the first card shown, which stands for all. It starts one Tab on from
    // wherever the state leaves the keyboard (a focus scope hands it on to what held it last). Each
    // control Tab reaches shows its ring.
    int check_rings() {
        shown_->forceActiveFocus();
        QTest::keyClick(window_, Qt::Key_Tab);
        QSet<QQuickItem*> reached;
        int rings = 0;
        for (QQuickItem* focused = window_->activeFocusItem(); focused && !reached.contains(focused);
             focused = window_->activeFocusItem()) {
            reached.insert(focused);
            // A key may bring rows into the list, built over the next frames.
            EXPECT_TRUE(stage_->built()) << "the views never finished building";
            const auto rings_shown = rings_of(*window_, *focused);
            EXPECT_FALSE(rings_shown.empty()) << qPrintable(name_of(*focused)) << " shows no focus ring";
            if (!rings_shown.empty()) {
                const QImage picture = window_->grabWindow();
                for (const QQuickItem* ring : rings_shown) check_ring(picture, *ring, name_of(*focused));
                rings += int(rings_shown.size());
            }
            if (is_view(*focused, "AccessCard") && focused->isVisible()) break;
            QTest::keyClick(window_, Qt::Key_Tab);
        }
        return rings;
    }

    static ScreenStage* stage_;
    QQuickWindow* window_ = nullptr;
    QQuickItem* shown_ = nullptr;
};

ScreenStage* Render::stage_ = nullptr;

TEST_P(Render, WhatTheUserSees) {
    const QImage picture = window_->grabWindow();
    if (checks().cards) {
        EXPECT_GT(check_cards(picture), 0) << "no card was checked";
    }
    if (checks().text) {
        EXPECT_GT(check_text(picture), 0) << "no text was checked";
    }
    if (checks().chosen) {
        EXPECT_GT(check_chosen(picture), 0) << "no chosen option was checked";
    }
    if (checks().outlines) {
        EXPECT_GT(check_outlines(picture), 0) << "no outline was checked";
    }
    if (checks().placeholders) {
        EXPECT_EQ(check_placeholders(picture), 6) << "the placeholder's cards";
    }
    if (checks().rings) {
        EXPECT_GT(check_rings(), 0) << "no focus ring was shown";
    }
}

const std::pair<const char*, Checks> screens[] = {
    {"login", {.text = true}},
    {"logging-in", {.text = true}},
    {"error", {.text = true}},
    {"library-missing", {.text = true}},
    {"catalog-grid", {.cards = true, .text = true, .chosen = true, .rings = true, .outlines = true}},
    {"catalog-list", {.cards = true, .text = true, .chosen = true, .rings = true, .outlines = true}},
    {"loading", {.text = true, .placeholders = true}},
    {"empty", {.text = true}},
    {"no-match", {.text = true}},
    {"prompt", {.text = true, .rings = true, .outlines = true}},
    {"prompt-typing", {.text = true, .rings = true, .outlines = true}},
    {"connecting-as", {.text = true}},
    {"credentials", {.text = true, .rings = true, .outlines = true}},
    {"new-key", {.text = true, .rings = true, .outlines = true}},
    {"new-key-result", {.text = true}},
    {"change-password", {.text = true, .rings = true, .outlines = true}},
    {"remove-confirm", {.text = true}},
    {"panel", {.text = true, .rings = true, .outlines = true}},
    {"switcher", {.text = true, .rings = true, .outlines = true}},
    {"settings", {.text = true, .chosen = true, .rings = true, .outlines = true}},
};

std::vector<std::tuple<const char*, Checks, bool>> every_screen_in_both_themes() {
    std::vector<std::tuple<const char*, Checks, bool>> all;
    for (const bool dark : {false, true})
        for (const auto& [name, checks] : screens) all.emplace_back(name, checks, dark);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Screens, Render, ::testing::ValuesIn(every_screen_in_both_themes()), [](const auto& info) {
    std::string name = std::get<0>(info.param);
    std::ranges::replace(name, '-', '_');
    return name + (std::get<2>(info.param) ? "_dark" : "_light");
});

TEST(Contrast, KnownPairs) {
    struct Case {
        const char* name;
        QColor one;
        QColor other;
        double ratio;
    };
    const Case cases[] = {
        {"black on white", Qt::black, Qt::white, 21},
        {"either way round", Qt::white, Qt::black, 21},
        {"a colour on itself", QColor("#8b5cf6"), QColor("#8b5cf6"), 1},
        {"the lightest grey that passes on white", QColor("#767676"), Qt::white, 4.54},
        {"one step lighter fails", QColor("#777777"), Qt::white, 4.48},
        {"pure red on white", Qt::red, Qt::white, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(contrast(c.one, c.other), c.ratio, 0.01);
    }
    EXPECT_EQ(hex(over(QColor(0, 0, 0, 255), Qt::white, 0.5)), "#808080");
}

}  // namespace
}  // namespace ombrivale::desktop::testing
