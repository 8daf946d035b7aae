/*
 * Checks the rules of a bag of named values: write() stores a value only when it differs from the
 * default given with it, read() falls back on the caller's default, and the bag remembers which
 * stored names have been read. Writer and reader must therefore agree on each default, since a
 * value left out comes back only through the reader's.
 */
#include "ui/look/Picture.h"
#include "ui/widgets/PropertyBag.h"

#include <gtest/gtest.h>

using ui::PropertyBag;

TEST(PropertyBag, DefaultsAreNotStoredAndMissingNamesReadTheirDefault)
{
    PropertyBag bag;
    bag.write(QStringLiteral("Style"), 3, 3);
    bag.write(QStringLiteral("IconSize"), 24, 16);
    // An empty text would look like a default; writeAlways takes no default to compare with and
    // stores it all the same.
    bag.writeAlways(QStringLiteral("Tooltiptitle"), QString());
    EXPECT_FALSE(bag.contains(QStringLiteral("Style")));
    EXPECT_EQ(bag.read(QStringLiteral("Style"), 3).toInt(), 3);
    EXPECT_EQ(bag.read(QStringLiteral("IconSize"), 16).toInt(), 24);
    EXPECT_TRUE(bag.contains(QStringLiteral("Tooltiptitle")));
    EXPECT_EQ(bag.names(), (QStringList{QStringLiteral("IconSize"), QStringLiteral("Tooltiptitle")}));
}

TEST(PropertyBag, RewritingReplacesOrRemoves)
{
    PropertyBag bag{{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}};
    bag.write(QStringLiteral("A"), 5, 0);
    EXPECT_EQ(bag.read(QStringLiteral("A")).toInt(), 5);
    bag.write(QStringLiteral("A"), 0, 0); // back to its default: no longer stored
    EXPECT_FALSE(bag.contains(QStringLiteral("A")));
    EXPECT_EQ(bag.names(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(bag.size(), 1);
}

TEST(PropertyBag, PicturesTravelAsValues)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    PropertyBag bag;
    bag.writeAlways(QStringLiteral("Icon"), QVariant::fromValue(ui::Picture::icon(img)));
    const ui::Picture back = bag.read(QStringLiteral("Icon")).value<ui::Picture>();
    EXPECT_TRUE(back.isIcon());
    EXPECT_EQ(back.size(), QSize(4, 4));
    // The default travels as a QVariant too, so a missing picture comes back as an empty Picture.
    const ui::Picture none = bag.read(QStringLiteral("Missing"), QVariant::fromValue(ui::Picture())).value<ui::Picture>();
    EXPECT_FALSE(none.hasImage());
}

TEST(PropertyBag, UnreadNamesAreTheStoredNamesNoReadAskedFor)
{
    const PropertyBag bag{{QStringLiteral("Style"), 8}, {QStringLiteral("UseCustomColors"), true}, {QStringLiteral("Caption"), 1}};
    // Names come in the order they were stored, not sorted: "Caption" stays last.
    EXPECT_EQ(bag.unreadNames(), (QStringList{QStringLiteral("Style"), QStringLiteral("UseCustomColors"), QStringLiteral("Caption")}));
    // Reading marks the name even though the bag is const.
    bag.read(QStringLiteral("Caption"));
    bag.read(QStringLiteral("USeCustomColors"), false); // another spelling: the stored name stays unread
    bag.read(QStringLiteral("Style"), 3);
    EXPECT_EQ(bag.unreadNames(), QStringList{QStringLiteral("UseCustomColors")});
    // A copy keeps its own account: reading it marks nothing in the original.
    const PropertyBag copy = bag;
    copy.read(QStringLiteral("UseCustomColors"));
    // The copy took over the marks made so far: "Style" and "Caption" were already read in the
    // original, so one more read leaves nothing unread.
    EXPECT_TRUE(copy.unreadNames().isEmpty());
    EXPECT_EQ(bag.unreadNames(), QStringList{QStringLiteral("UseCustomColors")});
}
