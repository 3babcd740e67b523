// The main window drawn offscreen into a PNG, with the faces the forms name
// drawn by installed fonts: without them the offscreen platform paints boxes
// for letters, which only a check of the glyphs notices.
#include "mainwindow/MainForm.h"
#include "platform/Application.h"
#include "platform/Fonts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <string>

namespace {

// Letters of the program's texts: ASCII, umlauts, units and the euro sign.
const std::u16string kGlyphs = u"AZaz09\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u00B5\u00B0\u00B2\u00B3\u20AC";

TEST(MainWindowRendering, FormFacesAreInstalled)
{
    for (const FontFaceMapping& mapping : FontFaceMappings()) {
        const QFont font = MakeFont(mapping.Face, 8);
        const QFontInfo resolved(font);
        EXPECT_EQ(resolved.family().toStdString(), mapping.Installed)
            << mapping.Face << " is not drawn by " << mapping.Installed << "; is its font package installed?";
        const QFontMetrics metrics(font);
        for (char16_t c : kGlyphs)
            EXPECT_TRUE(metrics.inFont(QChar(c))) << mapping.Face << " lacks U+" << std::hex << int(c);
    }
}

TEST(MainWindowRendering, MainWindowGrabsToPng)
{
    TMainForm* form = nullptr;
    Application->CreateForm(form);
    form->show();
    Application->ProcessMessages();

    const QPixmap picture = form->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), form->size());

    // Text in the form's face on the picture, so that the PNG shows what a
    // user would read.
    QImage image = picture.toImage();
    {
        QPainter canvas(&image);
        canvas.setPen(Qt::black);
        canvas.setFont(MakeFont("MS Sans Serif", 8));
        canvas.drawText(8, 8 + canvas.fontMetrics().ascent(), QString::fromUtf8("KelmoTools \xC3\x84\xC3\x96\xC3\x9C \xE2\x82\xAC"));
    }

    TempDir folder;
    const char* keep = std::getenv("KELMO_SCREENSHOT_DIR");
    const std::string path = (keep && *keep ? std::string(keep) : folder.Path()) + "/MainForm.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
    QImage reread(QString::fromStdString(path));
    ASSERT_FALSE(reread.isNull());
    EXPECT_EQ(reread.size(), form->size());

    // The drawn text left dark pixels behind; boxes for missing letters would
    // too, which the glyph check above rules out.
    int dark = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x)
            dark += qGray(reread.pixel(x, y)) < 96;
    EXPECT_GT(dark, 20);

    Application->DestroyForms();
}

} // namespace
