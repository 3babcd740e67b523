/*
 * Turns a measurement field into an OpenGL picture in two stages: colour maps are painted into
 * bitmaps and uploaded as textures, then frames draw textured layer planes or depth columns from
 * them. SetStartValues picks the view kind that BuildTextures and DrawScene branch on, so it comes
 * first and a build follows with the context current. BuildProgress holds Render back until it is
 * -2, a value the caller has to set. Bitmaps and geometry take positions from the same helpers,
 * DrawnRuler and RulerStep, which keeps grid lines on the cells of the planes. Drags change only
 * the position members, which the next frame reads.
 */
#include "views/Scene3D.h"

#include "views/IsoBandPainter.h"

#include "data/FarbProfil.h"
#include "data/Messfeld.h"

#include <GL/glu.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

bool RenderBusy = false;

namespace {

constexpr int kErrorBadRectangle = 53;
constexpr int kErrorTimeVector = 100;
// Grid lines sit this far in front of and behind their plane; at the plane's own depth the two
// would compete in the depth test.
constexpr double kLineOffset = 0.003;

// Values is indexed by column first, and columns may differ in length. An index outside gives
// MF_NO_VALUE, so callers may pass depths - 1 even when there are no depths.
double ValueAt(const CMessfeld& field, int column, int row)
{
    if (column < 0 || row < 0 || column >= static_cast<int>(field.Values.size()))
        return MF_NO_VALUE;
    const CDoubleVector& values = field.Values[static_cast<size_t>(column)];
    return row < static_cast<int>(values.size()) ? values[static_cast<size_t>(row)] : MF_NO_VALUE;
}

double RulerSpan(const std::vector<int>& ruler)
{
    // Taken as an absolute value, so a falling ruler spans as much as a rising one. The cast comes
    // before the subtraction, which keeps far apart entries from overflowing int.
    return ruler.empty() ? 0.0 : std::fabs(static_cast<double>(ruler.back()) - ruler.front());
}

double RulerStep(const std::vector<int>& ruler, size_t a, size_t b)
{
    // The indices are not checked; callers stay within the ruler.
    return std::fabs(static_cast<double>(ruler[a]) - ruler[b]);
}

// Pixels of one ruler interval, rounded. A ruler that spans nothing (all
// entries equal) gives its intervals no width instead of dividing by zero;
// an interval of a ruler that runs back and forth gets at most the whole
// rectangle.
int IntervalPixels(double step, int pixels, double span)
{
    // Adding 0.5 before the cut to int rounds to the nearest pixel: a step of 3 in a span of 10
    // over 64 pixels gives 19.2 + 0.5, so 19.
    return span > 0 ? static_cast<int>(std::min(step * pixels / span + 0.5, static_cast<double>(pixels))) : 0;
}

// Widths in pixels of the ruler intervals steps (in painting order) over
// pixels: each interval takes its rounded share of the span. A field with
// more cells than the rectangle has pixels would lose part of itself that
// way: cells narrower than half a pixel get no width at all, and the
// rounded-up ones push the rest of the field beyond the far edge. Such a
// field is sampled instead: every interval ends at its rounded running
// position, so the cells fill the rectangle exactly and each pixel shows
// the cell that covers most of it (cells that share a pixel with a wider
// neighbour get no width).
std::vector<int> IntervalWidths(const std::vector<double>& steps, int pixels, double span)
{
    std::vector<int> widths(steps.size(), 0);
    bool loses = false;
    int x = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        widths[i] = IntervalPixels(steps[i], pixels, span);
        // Two signs of loss: an interval with extent got no pixel, or one with pixels starts at or
        // past the far edge. A last interval that only ends past the edge does not count: three
        // equal steps over 512 pixels take 171 each, 513 together, and stay as they are.
        if ((steps[i] > 0 && widths[i] == 0) || (widths[i] > 0 && x >= pixels))
            loses = true;
        x += widths[i];
    }
    if (!loses || span <= 0)
        return widths;
    double running = 0;
    int start = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        running += steps[i];
        // Rounding the running position rather than the single step keeps errors from adding up.
        // With 1000 equal cells on 512 pixels the first ends fall on 1, 1 and 2, so the widths are
        // 1, 0 and 1. The limit to pixels matters for rulers that run back and forth, whose steps
        // add up to more than the span.
        const int end = static_cast<int>(std::min(running * pixels / span + 0.5, static_cast<double>(pixels)));
        widths[i] = std::max(0, end - start);
        start = std::max(start, end);
    }
    return widths;
}

// A ruler as the plane draws it: the field's own, or, where it leaves a
// position undefined, evenly spread over the extent (the header size, else
// one unit a cell), as the 2D map then stretches its cells.
std::vector<int> DrawnRuler(const std::vector<int>& ruler, int extent)
{
    // A single undefined entry is enough to replace the whole ruler; the defined positions are
    // then not used either.
    if (std::none_of(ruler.begin(), ruler.end(), [](int v) { return v == MF_UNDEF_INT; }))
        return ruler;
    // At least 1 here, since an undefined entry was found. With exactly one entry the loop below
    // does not run, so n - 1 never divides as zero.
    const int n = static_cast<int>(ruler.size());
    if (extent <= 0 || extent == MF_UNDEF_INT)
        extent = std::max(1, n - 1);
    std::vector<int> even(ruler.size(), 0);
    // Five entries over an extent of 10 become 0, 3, 5, 8, 10: the ends are exact and the inner
    // positions are rounded to whole units.
    for (int i = 1; i < n; ++i)
        even[static_cast<size_t>(i)] = static_cast<int>(static_cast<double>(i) * extent / (n - 1) + 0.5);
    return even;
}

// The field's rectangle in scene units: the longer side runs from -1 to 1.
// A field without valid header dimensions takes its ruler spans, and a
// square when those span nothing either.
struct SceneRect {
    double Width = 1;  // field units across
    double Height = 1; // field units down
    double Aspect = 1;
    double Left = -1, Right = 1, Bottom = -1, Top = 1;
};

SceneRect RectOf(const CMessfeld& field)
{
    SceneRect r;
    double w = field.Width;
    double h = field.Height;
    // One invalid dimension discards both, so width and height come from the same source and their
    // ratio stays meaningful.
    if (w <= 0 || h <= 0) {
        w = RulerSpan(DrawnRuler(field.XRuler, field.Width));
        h = RulerSpan(DrawnRuler(field.YRuler, field.Height));
    }
    // The drawing code divides by Width, Height and Aspect, so none of them may leave here as
    // zero.
    if (w <= 0 || h <= 0)
        w = h = 1;
    r.Width = w;
    r.Height = h;
    r.Aspect = w / h;
    // A field of 200 by 100 has aspect 2 and runs from -1 to 1 across and from -0.5 to 0.5 down.
    if (r.Aspect > 1) {
        r.Left = -1;
        r.Right = 1;
        r.Bottom = -1 / r.Aspect;
        r.Top = 1 / r.Aspect;
    } else {
        r.Left = -r.Aspect;
        r.Right = r.Aspect;
        r.Bottom = -1;
        r.Top = 1;
    }
    return r;
}

void GLColour(int colour)
{
    // Red is in the lowest byte, then green, then blue, so 0x0000FF is pure red. The result is
    // opaque.
    glColor4f(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
              static_cast<float>((colour >> 16) & 0xFF) / 255.0f, 1.0f);
}

void Grey()
{
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
}

void RectLoop(const SceneRect& r, double z)
{
    glBegin(GL_LINE_LOOP);
    glVertex3d(r.Left, r.Top, z);
    glVertex3d(r.Right, r.Top, z);
    glVertex3d(r.Right, r.Bottom, z);
    glVertex3d(r.Left, r.Bottom, z);
    glEnd();
}

// The colour of a cap: no value takes the profile's first entry.
int CapColour(const CFarbProfil& profile, double value)
{
    // Tested before GetColor, so that the no-value mark is not looked up as if it were a reading.
    if (value == MF_NO_VALUE)
        return profile.Entries.empty() ? CFarbProfil::White : profile.Entries.front().Colour;
    return profile.GetColor(value);
}

// Writes one texel row. PrepareTexture must have sized the texture from this same bitmap, and the
// bitmap must have 32 bits a pixel, because its rows are read as QRgb.
void FillTextureRow(BMPTexture& texture, const QImage& bitmap, int m, unsigned char alpha)
{
    const int edge = texture.Height;
    // Reversing the rows puts the bitmap's bottom row at texture coordinate T = 0.
    const auto* source = reinterpret_cast<const QRgb*>(bitmap.constScanLine(edge - 1 - m));
    // Rows follow each other without padding; LoadTexture sets the unpack alignment to match.
    unsigned char* out = texture.Pixels.data() + static_cast<size_t>(m) * texture.Width * texture.BytesPerPixel;
    for (int x = 0; x < texture.Width; ++x) {
        *out++ = static_cast<unsigned char>(qRed(source[x]));
        *out++ = static_cast<unsigned char>(qGreen(source[x]));
        *out++ = static_cast<unsigned char>(qBlue(source[x]));
        if (texture.BytesPerPixel == 4)
            *out++ = alpha;
    }
}

void PrepareTexture(BMPTexture& texture, const QImage& bitmap, int bytesPerPixel)
{
    texture.BytesPerPixel = bytesPerPixel;
    texture.Width = bitmap.width();
    texture.Height = bitmap.height();
    texture.Format = bytesPerPixel == 4 ? GL_RGBA : GL_RGB;
    texture.Type = GL_UNSIGNED_BYTE;
    texture.Pixels.assign(static_cast<size_t>(texture.Width) * texture.Height * bytesPerPixel, 0);
}

QImage NewTextureBitmap(int edge)
{
    // This format is the one FillTextureRow reads, so the builders need no conversion. A new
    // QImage holds undefined pixels, hence the fill.
    QImage bitmap(edge, edge, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    return bitmap;
}

} // namespace

void FillTexture(BMPTexture& texture, const QImage& bitmap, int bytesPerPixel, unsigned char alpha)
{
    const QImage image = bitmap.format() == QImage::Format_RGB32 ? bitmap : bitmap.convertToFormat(QImage::Format_RGB32);
    PrepareTexture(texture, image, bytesPerPixel);
    for (int m = 0; m < texture.Height; ++m)
        FillTextureRow(texture, image, m, alpha);
}

int DepthTextureEdge(int depthEntries)
{
    const int texels = 5 * std::max(0, depthEntries);
    int k = 0;
    // 20 entries need 100 texels, which exceeds only 64 and gives an edge of 128; 60 entries need
    // 300, exceed all three limits and give 512. The edge stays a power of two, as OpenGL 1.1
    // requires of textures.
    for (int limit : {64, 128, 256})
        if (texels > limit)
            ++k;
    return 64 << k;
}

// Releases no textures: DeleteTextures has to be called beforehand, while the context that holds
// them is current.
C3DScene::~C3DScene() = default;

void C3DScene::SetStartValues(const CMessfeld& field, int startPosition)
{
    StartLayer = std::max(0, field.CurrentLayerIndex);
    // Zero starts the row count for the progress percentage and also makes Render refuse frames
    // until the scene is marked ready.
    BuildProgress = 0;
    ZoomMode = LayerDistanceMode = Animating = TiltMode = false;
    SpinStep = -0.5f;
    // Only the three positions the menu offers exist; anything else (a
    // hand-edited settings file) starts as "middle vertical".
    if (startPosition != -90 && startPosition != 90)
        startPosition = 0;
    const int n = static_cast<int>(field.Layers.size());
    if (field.Type == MF_TYPE_3D_POINTS) {
        ViewKind = kDepthColumns;
        LayerDistanceA = LayerDistanceB = 0.5f;
        Distance = -4.0f;
        PanX = startPosition == -90 ? -0.0f : startPosition == 0 ? -0.1f : -0.05f;
        PanY = startPosition == -90 ? 0.4f : startPosition == 0 ? 0.2f : -0.4f;
    } else if (field.Type == MF_TYPE_2D || field.Type == MF_TYPE_2D_LAYERS) {
        ViewKind = n >= 1 ? kLayerPlanes : kNothingToDraw;
        // The stack divides two units among its layers: four layers stand 0.5 apart, at depths 0,
        // 0.5, 1 and 1.5. The lower bound of 1 avoids dividing by zero without layers.
        LayerDistanceA = LayerDistanceB = 2.0f / static_cast<float>(std::max(1, n));
        Distance = -4.5f;
        // The stack is about two units deep whatever the number of layers;
        // a tenth of a unit per layer to the left brings a stack of up to
        // five into the middle, and more layers need no more.
        PanX = startPosition == -90 ? -0.0f : startPosition == 0 ? -0.1f * static_cast<float>(std::min(n, 5)) : -0.05f;
        PanY = startPosition == -90 ? 0.4f : startPosition == 0 ? 0.0f : -0.4f;
    } else {
        // Leaves before the position is set, so tilt, spin, pan and distance keep their earlier
        // values.
        ViewKind = kNothingToDraw;
        return;
    }
    Tilt = static_cast<float>(startPosition);
    RenderTilt = Tilt;
    Spin = -30.0f;
}

// Works on whatever layer the field has selected; BuildPlaneTextures selects each layer before
// calling. For depth columns, point chooses the column of Values, while the planes ignore it.
bool C3DScene::PaintTextureImage(CMessfeld& field, QImage* bitmap, int left, int top, int right, int bottom, int point,
                                 int& errorCode, int noValueColour)
{
    // Set ahead of the test so that a refusal carries the code; it is cleared once the rectangle
    // is accepted.
    errorCode = kErrorBadRectangle;
    if (!bitmap || bitmap->isNull() || left < 0 || top < 0 || right < 0 || bottom < 0 || left >= right
        || top >= bottom || right >= bitmap->width() || bottom >= bitmap->height())
        return false;
    errorCode = 0;
    // right and bottom belong to the rectangle, hence the + 1: 0 to 511 is 512 pixels.
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // The field's profile always has entry 0's colour as its background: a
    // cell without a value would look like the lowest readings.
    CFarbProfil profile = field.ColorProfile;
    // Changes only the local copy; the field's own profile keeps its background.
    if (noValueColour >= 0)
        profile.BackgroundColour = noValueColour;

    if (field.Type == MF_TYPE_2D || field.Type == MF_TYPE_2D_LAYERS) {
        const std::vector<int> xs = DrawnRuler(field.XRuler, field.Width);
        const std::vector<int> ys = DrawnRuler(field.YRuler, field.Height);
        const double spanX = RulerSpan(xs);
        const double spanY = RulerSpan(ys);
        const int columns = static_cast<int>(xs.size());
        const int rows = static_cast<int>(ys.size());
        const bool rowsFromFirst = (field.Flags & 2) != 0;
        const bool columnsFromLast = (field.Flags & 1) != 0;
        // Maps a painting position to a value row. Without the flag, four rows are read 3, 2, 1, 0
        // from the bitmap's top, which matches its upside-down painting; with the flag they are
        // read 0 to 3 and the values appear mirrored.
        auto rowAt = [&](int j) { return rowsFromFirst ? j : rows - 1 - j; };
        auto columnAt = [&](int i) { return columnsFromLast ? columns - 1 - i : i; };
        // The rulers stay in place whatever the orientation (as on the 2D
        // map and in the table); only the values are mirrored. The bitmap
        // is painted upside down (its bottom row becomes the plane's top
        // edge), so its intervals run from the Y ruler's end to its start.
        std::vector<double> stepsX, stepsY;
        for (int i = 0; i + 1 < columns; ++i)
            stepsX.push_back(RulerStep(xs, static_cast<size_t>(i), static_cast<size_t>(i + 1)));
        // Steps are taken from the ruler's end whatever the flags say. For four rows the first is
        // between entries 3 and 2, the last between 1 and 0.
        for (int j = 0; j + 1 < rows; ++j)
            stepsY.push_back(RulerStep(ys, static_cast<size_t>(rows - 1 - j), static_cast<size_t>(rows - 2 - j)));
        const std::vector<int> widths = IntervalWidths(stepsX, width, spanX);
        const std::vector<int> heights = IntervalWidths(stepsY, height, spanY);
        QPainter canvas(bitmap);
        int x = left;
        for (int i = 0; i + 1 < columns; ++i) {
            const int w = widths[static_cast<size_t>(i)];
            // Skipping is harmless to the position, as a width of zero would not move x.
            if (w == 0)
                continue;
            const int ca = columnAt(i);
            const int cb = columnAt(i + 1);
            int y = top;
            for (int j = 0; j + 1 < rows; ++j) {
                const int ra = rowAt(j);
                const int rb = rowAt(j + 1);
                const int h = heights[static_cast<size_t>(j)];
                // Corner values go in as upper left, upper right, lower left, lower right.
                // Neighbouring cells share the values on their common edge.
                if (h > 0)
                    PaintIsoBandCell(canvas, x, y, w, h, ValueAt(field, ca, ra), ValueAt(field, cb, ra),
                                     ValueAt(field, ca, rb), ValueAt(field, cb, rb), &profile);
                y += h;
            }
            x += w;
        }
        return true;
    }

    if (field.Type == MF_TYPE_3D_POINTS) {
        // The point is checked against the X ruler only; missing values for it are dealt with by
        // ValueAt.
        if (point < 0 || point >= static_cast<int>(field.XRuler.size())) {
            errorCode = kErrorBadRectangle;
            return false;
        }
        const std::vector<int>& zs = field.ZRuler;
        const double spanZ = RulerSpan(zs);
        const int depths = static_cast<int>(zs.size());
        std::vector<double> steps;
        for (int i = 0; i + 1 < depths; ++i)
            steps.push_back(RulerStep(zs, static_cast<size_t>(i), static_cast<size_t>(i + 1)));
        const std::vector<int> widths = IntervalWidths(steps, width, spanZ);
        QPainter canvas(bitmap);
        int x = left;
        for (int i = 0; i + 1 < depths; ++i) {
            const int w = widths[static_cast<size_t>(i)];
            const double a = ValueAt(field, point, i);
            const double b = ValueAt(field, point, i + 1);
            // Left and right carry the values of two successive depths, and the lower corners
            // repeat the upper ones, so colour changes only across the bitmap. DrawDepthColumns
            // lays that direction along the column.
            if (w > 0)
                PaintIsoBandCell(canvas, x, top, w, height, a, b, a, b, &profile);
            x += w;
        }
        // Fills what rounding left over at the right with the deepest value. It also covers the
        // case of a single depth, which has no interval: x is still left, and the whole rectangle
        // takes that one value.
        if (x < right + 1) {
            const double last = ValueAt(field, point, depths - 1);
            PaintIsoBandCell(canvas, x, top, right + 1 - x, height, last, last, last, last, &profile);
        }
        return true;
    }

    if (field.Type == MF_TYPE_TIME_VECTOR)
        errorCode = kErrorTimeVector;
    return false;
}

void C3DScene::SetupGL(int width, int height)
{
    glShadeModel(GL_FLAT);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Letting equal depths pass allows the column outlines, drawn after the faces on the same
    // vertices, to show. The default GL_LESS would reject them.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Only the blend formula is set here; DrawDepthColumns switches blending on just for the base
    // plate.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetProjection(width, height);
}

void C3DScene::SetProjection(int width, int height)
{
    // A panel without height would otherwise divide by zero in the aspect ratio below.
    width = std::max(1, width);
    height = std::max(1, height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(width) / height, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Existing textures are not released first. LoadTexture overwrites their names, so a rebuild needs
// DeleteTextures before it. BuildProgress is not set to -2 here either.
bool C3DScene::BuildTextures(CMessfeld& field, const std::function<void(unsigned)>& progress)
{
    if (ViewKind == kDepthColumns)
        return BuildColumnTextures(field);
    if (ViewKind == kLayerPlanes)
        return BuildPlaneTextures(field, progress);
    return true;
}

bool C3DScene::BuildColumnTextures(CMessfeld& field)
{
    const int edge = DepthTextureEdge(static_cast<int>(field.ZRuler.size()));
    // Texture i belongs to point i, an order DrawDepthColumns relies on.
    const int points = std::min(static_cast<int>(field.XRuler.size()), kMax3DTextures);
    for (int i = 0; i < points; ++i) {
        BMPTexture texture;
        {
            QImage bitmap = NewTextureBitmap(edge);
            int error = 0;
            // Textures already loaded stay counted in TextureCount, so DeleteTextures still
            // reaches them after a failure.
            if (!PaintTextureImage(field, &bitmap, 0, 0, edge - 1, edge - 1, i, error, NoValueColour))
                return false;
            FillTexture(texture, bitmap, 3);
        }
        LoadTexture(i, texture);
    }
    return true;
}

bool C3DScene::BuildPlaneTextures(CMessfeld& field, const std::function<void(unsigned)>& progress)
{
    const int n = static_cast<int>(field.Layers.size());
    // Counts all layers: with four there are 2048 rows, and the first finished layer reports 25
    // percent. Beyond kMax3DTextures layers the percentage ends below 100.
    const unsigned totalRows = static_cast<unsigned>(n) * kPlaneTextureEdge;
    // Painting a layer means selecting it in the field, so the caller's selection is kept here and
    // restored after the loop.
    const int remembered = field.CurrentLayerIndex;
    bool painted = true;
    for (int e = 0; e < std::min(n, kMax3DTextures) && painted; ++e) {
        BMPTexture texture;
        {
            QImage bitmap = NewTextureBitmap(kPlaneTextureEdge);
            field.SelectLayer(e);
            int error = 0;
            painted = PaintTextureImage(field, &bitmap, 0, 0, kPlaneTextureEdge - 1, kPlaneTextureEdge - 1, -1, error,
                                        NoValueColour);
            // Leaves the loop rather than the method, so that the selection is still restored.
            if (!painted)
                break;
            // Does the work of FillTexture in separate steps, which gives progress a chance to run
            // between rows.
            PrepareTexture(texture, bitmap, 4);
            for (int m = 0; m < kPlaneTextureEdge; ++m) {
                FillTextureRow(texture, bitmap, m, 200);
                ++BuildProgress;
                if (progress)
                    progress(static_cast<unsigned>(BuildProgress) * 100u / totalRows);
                // Checked right after progress, before another row is counted. The direct return
                // skips the SelectLayer below, since the field may be gone by now.
                if (StopBuild)
                    return false;
            }
        }
        LoadTexture(e, texture);
    }
    field.SelectLayer(remembered);
    return painted;
}

void C3DScene::LoadTexture(int index, const BMPTexture& texture)
{
    GLuint& name = Textures[static_cast<size_t>(index)];
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default alignment of 4 would expect padding after rows whose length in bytes is no
    // multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Three components: the alpha of the plane texels is not kept.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, texture.Width, texture.Height, 0, texture.Format, texture.Type,
                 texture.GetPixels());
    // Needed for the texture to work at all: the default minifying filter reads mipmaps, and only
    // level 0 is uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // One past the highest index loaded, which serves both as the count to delete and as the test
    // for whether a plane or column has a texture.
    TextureCount = std::max(TextureCount, index + 1);
}

void C3DScene::DeleteTextures()
{
    if (TextureCount > 0)
        glDeleteTextures(TextureCount, Textures.data());
    // Cleared names and a zero count make a repeated call do nothing in OpenGL.
    Textures.fill(0);
    TextureCount = 0;
}

bool C3DScene::Render(const CMessfeld& field, bool fromPaint, const std::function<void()>& show)
{
    if (RenderBusy || BuildProgress != -2)
        return false;
    RenderBusy = true;
    // Clears the flag on any way out, including an exception thrown by show; otherwise no 3D view
    // could render again.
    struct Release {
        ~Release() { RenderBusy = false; }
    } release;
    // DrawScene reads RenderTilt, not Tilt, so a direct call to it shows the tilt of the last
    // Render or of SetStartValues.
    RenderTilt = Tilt;
    if (Animating && fromPaint)
        Spin += SpinStep;
    DrawScene(field);
    glFlush();
    ++RenderCount;
    if (show)
        show();
    return true;
}

void C3DScene::DrawScene(const CMessfeld& field) const
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL applies these to the vertices in reverse: first the tilt about the x axis, then the
    // spin about the vertical axis, then the shift. Pan and distance therefore stay aligned with
    // the screen however the scene is turned.
    glTranslatef(PanX, PanY, Distance);
    glRotatef(Spin, 0.0f, 1.0f, 0.0f);
    glRotatef(RenderTilt, 1.0f, 0.0f, 0.0f);
    if (ViewKind == kLayerPlanes)
        DrawLayerPlanes(field);
    else if (ViewKind == kDepthColumns)
        DrawDepthColumns(field);
}

void C3DScene::DrawLayerPlanes(const CMessfeld& field) const
{
    const SceneRect r = RectOf(field);
    const std::vector<int> xs = DrawnRuler(field.XRuler, field.Width);
    const std::vector<int> ys = DrawnRuler(field.YRuler, field.Height);
    const int n = static_cast<int>(field.Layers.size());
    // StartLayer is a stored index that may not fit the layers now present. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    const int start = std::clamp(StartLayer, 0, std::max(0, n - 1));
    for (int j = 0; j < n; ++j) {
        // The start layer in front, then the others in layer order.
        const int layer = j == 0 ? start : (j <= start ? j - 1 : j);
        // j limits the position in the stack and layer the texture index. A plane that fails
        // either test is drawn plain white.
        const bool textured = j < kMax3DTextures && layer < TextureCount;
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, Textures[static_cast<size_t>(layer)]);
        }
        // The spacing is the mean of both distances, so 0.5 and 0.5 put the third plane at depth
        // 1.
        const double d = (static_cast<double>(LayerDistanceA) + LayerDistanceB) * j * 0.5;
        // Texels are multiplied by the current colour by default; the grey left over from the
        // previous plane's lines would darken them.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3d(r.Left, r.Top, -d);
        glTexCoord2f(1, 0);
        glVertex3d(r.Right, r.Top, -d);
        glTexCoord2f(1, 1);
        glVertex3d(r.Right, r.Bottom, -d);
        glTexCoord2f(0, 1);
        glVertex3d(r.Left, r.Bottom, -d);
        glEnd();
        if (textured)
            glDisable(GL_TEXTURE_2D);

        Grey();
        // Cells narrower than a texel cannot show apart in the texture;
        // lines between them would cover the plane in grey.
        const bool columnLines = xs.size() <= static_cast<size_t>(kPlaneTextureEdge) + 1;
        const bool rowLines = ys.size() <= static_cast<size_t>(kPlaneTextureEdge) + 1;
        // One grid for each side of the plane, so the lines remain visible when the scene has
        // turned round.
        for (const double z : {-(d - kLineOffset), -(d + kLineOffset)}) {
            RectLoop(r, z);
            glBegin(GL_LINES);
            double s = 0;
            // Inner ruler positions only, as RectLoop already drew the outer edges. Writing l + 1
            // < size also avoids an unsigned wrap for an empty ruler.
            for (size_t l = 1; columnLines && l + 1 < xs.size(); ++l) {
                // s runs from 0 to 2 across the field: steps of 50 in a width of 200 add 0.5 each,
                // so the first line of a wide field stands at x = -0.5.
                s += RulerStep(xs, l, l - 1) * 2 / r.Width;
                if (r.Aspect > 1) {
                    glVertex3d(s - 1, -1 / r.Aspect, z);
                    glVertex3d(s - 1, 1 / r.Aspect, z);
                } else {
                    glVertex3d(r.Aspect * s - r.Aspect, -1, z);
                    glVertex3d(r.Aspect * s - r.Aspect, 1, z);
                }
            }
            // Row lines from the top edge down, where the texture puts the
            // Y ruler's start, for wide fields as for tall ones.
            double t = 0;
            for (size_t l = 1; rowLines && l + 1 < ys.size(); ++l) {
                t += RulerStep(ys, l, l - 1) * 2 / r.Height;
                if (r.Aspect > 1) {
                    glVertex3d(-1, (1 - t) / r.Aspect, z);
                    glVertex3d(1, (1 - t) / r.Aspect, z);
                } else {
                    glVertex3d(-r.Aspect, 1 - t, z);
                    glVertex3d(r.Aspect, 1 - t, z);
                }
            }
            glEnd();
        }
    }
}

void C3DScene::DrawDepthColumns(const CMessfeld& field) const
{
    const SceneRect r = RectOf(field);
    // The longer side in field units corresponds to two scene units. Depths use the same scale:
    // with a side of 100, a last depth of 25 puts the column's end at z = -0.5.
    const double e = r.Aspect > 1 ? r.Width : r.Height;
    const int depths = static_cast<int>(field.ZRuler.size());
    const double v = depths > 0 ? -2.0 * field.ZRuler.back() / e : 0.0;
    const int points = static_cast<int>(field.XRuler.size());
    for (int i = 0; i < points; ++i) {
        const double x = field.XRuler[static_cast<size_t>(i)];
        const double y = i < static_cast<int>(field.YRuler.size()) ? field.YRuler[static_cast<size_t>(i)] : 0;
        // A point whose position was never given stands nowhere, as on the
        // 2D map: its mark is no position.
        if (x == MF_UNDEF_INT || y == MF_UNDEF_INT)
            continue;
        // Positions are mapped to -1 to 1, then the shorter direction is shrunk. In a field of 200
        // by 100 the point 50, 25 lands at g = -0.5 and f = -0.25.
        double g = x / r.Width * 2 - 1;
        double f = y / r.Height * 2 - 1;
        if (r.Aspect > 1)
            f /= r.Aspect;
        else
            g *= r.Aspect;

        Grey();
        // Guide lines from the left and bottom edges to the point, slightly below the base plate.
        glBegin(GL_LINE_LOOP);
        glVertex3d(r.Left, f, -0.001);
        glVertex3d(g, f, -0.001);
        glVertex3d(g, r.Bottom, -0.001);
        glVertex3d(r.Left, r.Bottom, -0.001);
        glEnd();

        const double x0 = g - 0.01, x1 = g + 0.01, y0 = f - 0.01, y1 = f + 0.01;
        struct Vertex {
            double X, Y, Z;
            float S, T;
        };
        // Four side faces of four corners each. S is 0 at the base and 1 at the deep end,
        // following the depth direction of the bitmap; T runs across the face, where the colours
        // do not change.
        const Vertex faces[16] = {
            {x0, y1, 0, 0, 0}, {x0, y1, v, 1, 0}, {x1, y1, v, 1, 1}, {x1, y1, 0, 0, 1},
            {x1, y0, 0, 0, 0}, {x1, y0, v, 1, 0}, {x0, y0, v, 1, 1}, {x0, y0, 0, 0, 1},
            {x1, y1, 0, 0, 0}, {x1, y1, v, 1, 0}, {x1, y0, v, 1, 1}, {x1, y0, 0, 0, 1},
            {x0, y0, 0, 0, 0}, {x0, y0, v, 1, 0}, {x0, y1, v, 1, 1}, {x0, y1, 0, 0, 1},
        };
        const bool textured = i < kMax3DTextures && i < TextureCount;
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, Textures[static_cast<size_t>(i)]);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        } else {
            // Red marks a column without a texture.
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        }
        glBegin(GL_QUADS);
        for (const Vertex& p : faces) {
            glTexCoord2f(p.S, p.T);
            glVertex3d(p.X, p.Y, p.Z);
        }
        glEnd();
        glDisable(GL_TEXTURE_2D);
        Grey();
        glBegin(GL_LINE_LOOP);
        for (const Vertex& p : faces)
            glVertex3d(p.X, p.Y, p.Z);
        glEnd();

        // The side textures leave the ends open, so each gets a cap in the colour of its first or
        // last value. The upper cap lies 0.001 above the base plate, which would otherwise tint
        // it.
        GLColour(CapColour(field.ColorProfile, ValueAt(field, i, 0)));
        glBegin(GL_QUADS);
        glVertex3d(x0, y1, 0.001);
        glVertex3d(x1, y1, 0.001);
        glVertex3d(x1, y0, 0.001);
        glVertex3d(x0, y0, 0.001);
        glEnd();
        GLColour(CapColour(field.ColorProfile, ValueAt(field, i, depths - 1)));
        glBegin(GL_QUADS);
        glVertex3d(x0, y1, v);
        glVertex3d(x1, y1, v);
        glVertex3d(x1, y0, v);
        glVertex3d(x0, y0, v);
        glEnd();

        Grey();
        // One ring at each depth entry, 0.001 wider than the column so that its faces do not hide
        // it.
        for (int k = 0; k < depths; ++k) {
            const double z = -2.0 * field.ZRuler[static_cast<size_t>(k)] / e;
            glBegin(GL_LINE_LOOP);
            glVertex3d(x0 - 0.001, y1 + 0.001, z);
            glVertex3d(x1 + 0.001, y1 + 0.001, z);
            glVertex3d(x1 + 0.001, y0 - 0.001, z);
            glVertex3d(x0 - 0.001, y0 - 0.001, z);
            glEnd();
        }
    }
    Grey();
    RectLoop(r, 0);
    // The plate comes last because blending mixes with what is already in the buffer. It also
    // writes depth, so columns drawn later would vanish behind it. On a white background the
    // result is 0.2 * 0.2 + 0.8, or 0.84.
    glEnable(GL_BLEND);
    glColor4f(0.2f, 0.2f, 0.2f, 0.2f);
    glBegin(GL_QUADS);
    glVertex3d(r.Left, r.Top, 0);
    glVertex3d(r.Right, r.Top, 0);
    glVertex3d(r.Right, r.Bottom, 0);
    glVertex3d(r.Left, r.Bottom, 0);
    glEnd();
    glDisable(GL_BLEND);
}

C3DDragAction C3DScene::DragActionFor(bool ctrl, bool alt, bool shift) const
{
    // Switched-on modes take precedence over keys, and among themselves zoom beats spread and
    // spread beats tilt. Alt changes the spin speed only while animating and with no mode on.
    if (ZoomMode)
        return C3DDragAction::Zoom;
    if (LayerDistanceMode)
        return C3DDragAction::Spread;
    if (TiltMode)
        return C3DDragAction::Tilt;
    if (ctrl)
        return C3DDragAction::Zoom;
    if (alt)
        return Animating ? C3DDragAction::SpinSpeed : C3DDragAction::Spread;
    if (shift)
        return C3DDragAction::Tilt;
    return C3DDragAction::Move;
}

void C3DScene::DragStep(int x, int y, int width, int height, bool ctrl, bool alt, bool shift)
{
    // Positive when the pointer moved left, and dy when it moved up. The caller has to update
    // LastMouseX and LastMouseY between steps, or the same movement is applied again.
    const double dx = LastMouseX - x;
    const double dy = LastMouseY - y;
    const double w = std::max(1, width);
    const double h = std::max(1, height);
    switch (DragActionFor(ctrl, alt, shift)) {
    case C3DDragAction::Move:
        // Scaling by the distance makes far scenes pan further: at -4, a drag to the right over a
        // quarter of the width moves the scene by one unit.
        PanX = static_cast<float>(PanX - dx / w * -Distance);
        PanY = static_cast<float>(PanY + dy / h * -Distance);
        break;
    case C3DDragAction::Zoom:
        // Vertical movement dominates: dragging up a tenth of the height moves the scene two units
        // away. The limits keep Distance negative, as Move expects when it negates it.
        Distance = static_cast<float>(std::clamp(Distance + dx / w - 20 * dy / h, -20.0, -0.5));
        break;
    case C3DDragAction::Spread:
        // Both distances change by the same amount, and the lower limit stops the planes from
        // falling into one.
        LayerDistanceA = static_cast<float>(std::clamp(LayerDistanceA + dx / w - 3 * dy / h, 0.001, 3.0));
        LayerDistanceB = static_cast<float>(std::clamp(LayerDistanceB + dx / w - 3 * dy / h, 0.001, 3.0));
        break;
    case C3DDragAction::Tilt:
        // Dragging over half the height tilts by 50 degrees.
        Tilt = static_cast<float>(std::clamp(Tilt + dy / h * 100, -90.0, 90.0));
        break;
    case C3DDragAction::SpinSpeed:
        // A drag to the right across the whole width adds 5 degrees per frame; passing through
        // zero reverses the spin.
        SpinStep = static_cast<float>(std::clamp(SpinStep - dx / w * 5, -5.0, 5.0));
        break;
    }
}
