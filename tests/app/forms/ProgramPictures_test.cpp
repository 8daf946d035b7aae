// The program's own pictures: every kind drawn at 1x and 2x, and the windows' icon buttons and
// image lists showing them whatever the style or icon theme would give.
#include "StyleScope.h"
#include "WindowTestSupport.h"
#include "controls/isButton.h"
#include "forms/ProgramPictures.h"
#include "markov/window/fAboutMarkov.h"
#include "ui/look/Drawing.h"
#include "ui/look/ImageList.h"
#include "ui/look/Signs.h"

#include <QLabel>
#include <QStyleFactory>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace windowtest;
using ProgramPictures::Kind;

namespace {

std::string nameOf(Kind kind) { return std::to_string(int(kind)); }

// Pixels that a button shows: at least half opaque.
int shownPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) >= 128;
    return n;
}

QImage signImage(ui::Sign sign, int size)
{
    return ui::drawnImage([sign](QPainter& p) { ui::drawSign(p, sign); }, 16, size);
}

TEST(ProgramPictures, EveryKindDrawsItsOwnPictureAt1xAnd2x)
{
    // The tips' warning and error signs belong to the same set; the information sign is a kind.
    std::vector<std::pair<std::string, ui::Picture>> all;
    for (Kind kind : ProgramPictures::kinds())
        all.emplace_back(nameOf(kind), ProgramPictures::picture(kind));
    all.emplace_back("warning sign", ui::Picture::icon(signImage(ui::Sign::Warning, 16), signImage(ui::Sign::Warning, 32)));
    all.emplace_back("error sign", ui::Picture::icon(signImage(ui::Sign::Error, 16), signImage(ui::Sign::Error, 32)));
    ASSERT_EQ(all.size(), 20u);
    for (const auto& [name, picture] : all) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(picture.isIcon());
        EXPECT_EQ(picture.size(), QSize(16, 16));
        EXPECT_EQ(picture.image2x().size(), QSize(32, 32));
        // Something to see, and more than a dot.
        EXPECT_GE(shownPixels(picture.image()), 30);
        EXPECT_GE(shownPixels(picture.image2x()), 4 * 30);
    }
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_NE(all[i].second.image(), all[j].second.image()) << all[i].first << " and " << all[j].first << " at 1x";
            EXPECT_NE(all[i].second.image2x(), all[j].second.image2x()) << all[i].first << " and " << all[j].first << " at 2x";
        }
}

// Image lists and labels get an icon that draws the picture at the size and ratio asked: 16
// pixels at 1, 24 at 1.5, 32 at 2, each the drawing itself rather than another size scaled.
TEST(ProgramPictures, IconsDrawAtEverySizeAsked)
{
    for (Kind kind : ProgramPictures::kinds()) {
        SCOPED_TRACE(nameOf(kind));
        const QIcon icon = ProgramPictures::icon(kind);
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QPixmap pm = icon.pixmap(QSize(16, 16), ratio);
            const int side = qRound(16 * ratio);
            EXPECT_EQ(pm.size(), QSize(side, side)) << ratio;
            EXPECT_EQ(pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), ProgramPictures::image(kind, side))
                << ratio;
        }
    }
    for (const QString& key : ProgramPictures::statusIconKeys()) {
        const QPixmap twice = ProgramPictures::statusIcon(key).pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(twice.size(), QSize(32, 32)) << key.toStdString();
        EXPECT_GE(shownPixels(twice.toImage()), 4 * 20) << key.toStdString();
    }
    EXPECT_EQ(ProgramPictures::menuPicture().image2x().size(), QSize(64, 64));
}

// Disabled, an icon is the same drawing at the ratio asked, faded: at 2 it covers the pixels of
// the drawing at 32 (no 16-pixel copy enlarged), each fainter than there.
TEST(ProgramPictures, DisabledIconsAreTheirDrawingFadedAtEveryRatio)
{
    for (Kind kind : ProgramPictures::kinds()) {
        SCOPED_TRACE(nameOf(kind));
        const QImage drawn = ProgramPictures::image(kind, 32);
        const QImage disabled = ProgramPictures::icon(kind)
                                    .pixmap(QSize(16, 16), 2.0, QIcon::Disabled)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(disabled.size(), QSize(32, 32));
        int elsewhere = 0, missing = 0, unfaded = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int own = qAlpha(drawn.pixel(x, y)), shown = qAlpha(disabled.pixel(x, y));
                elsewhere += own == 0 && shown > 0;
                missing += own >= 16 && shown == 0;
                unfaded += own >= 16 && shown >= own;
            }
        EXPECT_EQ(elsewhere, 0);
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(unfaded, 0);
    }
}

// The logos are drawn at the ratio asked, in the same logical size: at 2 they are no 1x logo
// enlarged, and the same drawing at either ratio.
TEST(ProgramPictures, LogosAreDrawnAtTheScreensRatio)
{
    const QSize size(120, 64);
    const std::pair<const char*, std::function<QPixmap(qreal)>> logos[] = {
        {"logo", [&](qreal r) { return ProgramPictures::logo(size, r); }},
        {"splash", [&](qreal r) { return ProgramPictures::splashLogo(size, false, r); }},
        {"lit splash", [&](qreal r) { return ProgramPictures::splashLogo(size, true, r); }},
    };
    for (const auto& [name, draw] : logos) {
        const QPixmap once = draw(1), twice = draw(2);
        EXPECT_EQ(once.size(), size) << name;
        EXPECT_EQ(twice.size(), size * 2) << name;
        EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(size)) << name;
        const QImage large = twice.toImage().convertToFormat(QImage::Format_RGB32);
        const QImage enlarged = once.toImage().convertToFormat(QImage::Format_RGB32).scaled(size * 2);
        int differing = 0;
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x)
                differing += large.pixel(x, y) != enlarged.pixel(x, y) ? 1 : 0;
        EXPECT_GT(differing, 200) << name << ": the 1x logo enlarged";
        // Halved again, the 2x logo is the 1x one but for the smoothing of its edges.
        const QImage halved = large.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int far = 0;
        for (int y = 0; y < halved.height(); ++y)
            for (int x = 0; x < halved.width(); ++x)
                far += std::abs(qGray(halved.pixel(x, y)) - qGray(once.toImage().pixel(x, y))) > 64 ? 1 : 0;
        EXPECT_LT(far, size.width() * size.height() / 20) << name << ": not the same drawing";
    }
}

struct IconButton {
    const char* name;
    Kind kind;
};

struct WindowPictures {
    const char* form;
    const char* tag;
    std::vector<IconButton> buttons;
    const char* imageList = nullptr; // an image list of the window, with its kinds in order
    std::vector<Kind> images = {};
};

// What a window shows: its icon buttons' pictures by name, and its image list drawn at 1x and 2x.
struct Shown {
    std::map<QString, ui::Picture> buttons;
    std::vector<QImage> images;
};

class WindowPicturesTest : public WholeArchiveTest {
protected:
    Shown open(const WindowPictures& w)
    {
        Shown shown;
        QPointer<QWidget> window = FormFactory::openForm(QString::fromLatin1(w.form), QString::fromLatin1(w.tag));
        if (!window) {
            ADD_FAILURE() << "the window did not open";
            return shown;
        }
        for (isButton* b : window->findChildren<isButton*>())
            if (b->Icon().hasImage() && b->Caption().isEmpty())
                shown.buttons[b->objectName()] = b->Icon();
        if (w.imageList) {
            ui::ImageList* list = part<ui::ImageList>(window, w.imageList);
            for (int i = 0; i < list->count(); ++i)
                for (const qreal ratio : {1.0, 2.0})
                    shown.images.push_back(list->icon(i).pixmap(QSize(16, 16), ratio).toImage().convertToFormat(
                        QImage::Format_ARGB32_Premultiplied));
        }
        window->close();
        waitFor([&] {
            flushDeletes();
            return window.isNull();
        });
        return shown;
    }
};

TEST_F(WindowPicturesTest, IconButtonsShowTheProgramsPicturesUnderAnyStyle)
{
    const WindowPictures windows[] = {
        {"fMaster",
         "Storico",
         {{"cmdResettaFormNumeriDaCercare", Kind::Clear},
          {"cmdHelp", Kind::Help},
          {"cmdSelectAllEstrazioni", Kind::Check},
          {"cmdDeSelectAllEstrazioni", Kind::Uncheck},
          {"cmdDelete", Kind::Trash},
          {"cmdNew", Kind::New},
          {"cmdModEstr", Kind::List},
          {"cmdSave", Kind::Save},
          {"cmdCancel", Kind::Discard},
          {"cmdDetailOpen", Kind::Find},
          {"cmdDetailFormsClose", Kind::Close},
          // The saved searches' pane.
          {"cmdCheckRicerchePers", Kind::Check},
          {"cmdUncheckRicerchePers", Kind::Uncheck},
          {"cmdDeleteRicercaPers", Kind::Trash},
          {"cmdClearRicerchePers", Kind::Clear},
          {"cmdSaveNewRicercaPers", Kind::New},
          {"cmdSaveRicercaPers", Kind::Save}}},
        {"fSistemi",
         "Sistemi",
         {{"cmdCheckAll", Kind::Check},
          {"cmdUncheck", Kind::Uncheck},
          {"cmdDelete2", Kind::Trash},
          {"cmdHelp", Kind::Help},
          {"cmdNew", Kind::New},
          {"cmdSave", Kind::Save},
          {"cmdSaveNew", Kind::SaveAsNew},
          {"cmdResettaFormNumeriDaCercare", Kind::Clear}}},
        {"fAI2", "Intelligenza Artificiale", {{"cmdReimposta", Kind::Clear}, {"cmdHelp", Kind::Help}}},
        {"frmCirrato",
         "Cirrato numbers",
         {{"cmdInfoCirrato", Kind::Information},
          {"cmdHelp", Kind::Help},
          {"cmdDetailOpen", Kind::Find},
          {"cmdDetailFormsClose", Kind::Close}}},
        {"fMarkov", "markovchain", {{"cmdSearchNum", Kind::Find}, {"cmdAbout", Kind::Information}}},
        {"fFrequenza",
         "Frequenze",
         {{"cmdHelp", Kind::Help}},
         "iml",
         {Kind::ArrowUp, Kind::ArrowDown, Kind::Flag, Kind::ArrowRight, Kind::ArrowLeft}},
    };
    std::map<std::string, std::vector<Shown>> byWindow;
    const struct {
        std::string name;
        std::function<QStyle*()> make;
    } styles[] = {{"a style of foreign pictures", [] { return new testsupport::ForeignPicturesStyle; }},
                  {"Windows", [] { return QStyleFactory::create(QStringLiteral("Windows")); }}};
    for (const auto& [style, makeStyle] : styles) {
        const testsupport::StyleScope scope(makeStyle());
        for (const WindowPictures& w : windows) {
            SCOPED_TRACE(std::string(w.form) + " under " + style);
            const Shown shown = open(w);
            // Every icon button is one of the table's, and shows the program's picture of its kind.
            std::map<QString, ui::Picture> expected;
            for (const IconButton& b : w.buttons)
                expected[QString::fromLatin1(b.name)] = ProgramPictures::picture(b.kind);
            EXPECT_EQ(shown.buttons.size(), expected.size());
            for (const auto& [name, picture] : shown.buttons) {
                const auto it = expected.find(name);
                if (it == expected.end())
                    ADD_FAILURE() << name.toStdString() << " is an icon button the table does not know";
                else
                    EXPECT_TRUE(picture == it->second) << name.toStdString();
            }
            std::vector<QImage> images;
            for (Kind kind : w.images)
                for (const int side : {16, 32})
                    images.push_back(ProgramPictures::image(kind, side));
            EXPECT_TRUE(shown.images == images) << "the image list " << (w.imageList ? w.imageList : "");
            byWindow[w.form].push_back(shown);
        }
    }
    // The same pictures under both styles.
    for (const auto& [form, shown] : byWindow) {
        ASSERT_EQ(shown.size(), 2u) << form;
        EXPECT_TRUE(shown[0].buttons == shown[1].buttons) << form;
        EXPECT_TRUE(shown[0].images == shown[1].images) << form;
    }
}

// The Markov window's "about" box shows the information picture, drawn for its screen.
TEST_F(WindowPicturesTest, TheMarkovAboutBoxShowsTheProgramsInformationPicture)
{
    const testsupport::StyleScope scope(new testsupport::ForeignPicturesStyle);
    fAboutMarkov about;
    const QPixmap shown = part<QLabel>(&about, "picLogo")->pixmap();
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              ProgramPictures::image(Kind::Information, 64));
}

} // namespace
