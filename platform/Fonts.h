#pragma once
// Fonts named by the forms. The forms keep the Windows face names they were
// designed with ("MS Sans Serif", "Arial", "Courier New", "Small Fonts");
// Qt resolves each to an installed face with the same metrics (Liberation)
// or, for the tiny bitmap face, to DejaVu Sans. A QFont made here keeps the
// form's face name as its family, so code that compares face names (the font
// sizer) sees the names it knows.
//
// Font size follows the canvas convention of the system: a size above 0 is in
// points, a size below 0 is a character height in pixels (its magnitude), 0
// leaves the font as it is.
#include <QFont>
#include <string>
#include <vector>

class QPainter;
class QPaintDevice;

struct FontFaceMapping {
    std::string Face;      // the name the forms use
    std::string Installed; // the installed face drawn in its place
};

// The faces the forms name and what draws them.
const std::vector<FontFaceMapping>& FontFaceMappings();
// The installed face that draws a named face; the name itself when it is not mapped.
std::string MappedFontFace(const std::string& face);
// Registers the mappings with Qt's font substitution. Idempotent; the
// application object calls it at start, MakeFont calls it too.
void InstallFontFaces();

enum FontStyle : unsigned { fsNone = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

QFont MakeFont(const std::string& face, int size, unsigned style = fsNone);

std::string FontFace(const QFont& font);
void SetFontFace(QFont& font, const std::string& face);
int FontSize(const QFont& font);
void SetFontSize(QFont& font, int size);
unsigned FontStyles(const QFont& font);
void SetFontStyles(QFont& font, unsigned style);

// Canvas text measures in the pixels of the painter's device (a printer
// measures in its own dots), as the painting code positions text.
int TextWidth(const QPainter& canvas, const std::string& text);
int TextHeight(const QPainter& canvas, const std::string& text);
// The same for a font on a device; without a device, on the screen.
int TextWidth(const QFont& font, const std::string& text, QPaintDevice* device = nullptr);
int TextHeight(const QFont& font, const std::string& text, QPaintDevice* device = nullptr);
