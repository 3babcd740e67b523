#pragma once
// Text on a canvas the way the painting code places it: the top left corner
// of the text at (x, y), in the pen's colour, on the background colour when
// one is given (else transparent).
#include <QGlyphRun>
#include <QList>

#include <optional>
#include <string>
#include <unordered_map>

class QColor;
class QPainter;

void CanvasTextOut(QPainter& canvas, int x, int y, const std::string& text, const QColor* background = nullptr);

// Many texts, few of them different (the values at the points of a map), on
// one canvas in one font: each text is measured and laid out once. Shaping a
// text is most of what measuring and writing it costs. On a picture a text
// written again is drawn from its laid-out glyphs, which the raster engine
// draws as it draws the text itself; on other devices (a printer's page) it
// is written as a text each time. The canvas keeps its font while the object lives.
class CanvasTexts {
public:
    explicit CanvasTexts(QPainter& canvas);
    // TextWidth(canvas, text). A digit the font draws as wide as '0' and
    // kerns with no character of a number is plain: a number's text is as
    // wide as any other with its plain digits in the same places (its
    // shape), and each shape is measured once.
    int Width(const std::string& text);
    // CanvasTextOut(canvas, x, y, text) without a background.
    void Write(int x, int y, const std::string& text);

private:
    struct Text {
        int Width = 0;
        bool Written = false;
        bool Laid = false;
        QList<QGlyphRun> Runs;
        double Ascent = 0;
    };
    Text& Of(const std::string& text);
    // The plain digits, none where '0' is not plain itself.
    const std::string& PlainDigits();

    QPainter& canvas_;
    const bool glyphs_;
    const int ascent_;
    std::unordered_map<std::string, Text> texts_;
    std::optional<std::string> plainDigits_;
};
