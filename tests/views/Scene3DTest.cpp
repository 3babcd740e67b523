// The 3D scene drawn by the software renderer and read back pixel by pixel.
#include "tests/views/OsMesaContext.h"

#include "views/Scene3D.h"

#include "tests/views/Scene3DFixtures.h"

#include "data/FarbProfil.h"
#include "data/Messfeld.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <QImage>

#include <array>
#include <cmath>
#include <functional>

using namespace scene3d;

namespace {

constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0xFF0000;
constexpr int kYellow = 0x00FFFF;

// Values below 2 red, from 2 on blue.
CFarbProfil RedBelowTwoBlueAbove()
{
    CFarbProfil profile = FlatProfile(kRed);
    profile.InsertThreshold(2, kBlue);
    return profile;
}

// Colours compared with a small tolerance for the renderer's rounding.
::testing::AssertionResult Near(const QColor& actual, const QColor& expected)
{
    if (std::abs(actual.red() - expected.red()) <= 3 && std::abs(actual.green() - expected.green()) <= 3
        && std::abs(actual.blue() - expected.blue()) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual.name().toStdString() << ", expected "
                                         << expected.name().toStdString();
}

class Scene3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Ok()) << "no software OpenGL context";
        C3DScene::SetupGL(gl.Width(), gl.Height());
    }
    void TearDown() override { RenderBusy = false; }

    // Builds the scene of field and marks it ready.
    void Build(C3DScene& scene, CMessfeld& field, int startPosition = 0)
    {
        scene.SetStartValues(field, startPosition);
        ASSERT_TRUE(scene.BuildTextures(field));
        scene.BuildProgress = -2;
    }

    // Builds the scene of field and draws it seen straight on, from the
    // start distance or the one given.
    void RenderStraightOn(C3DScene& scene, CMessfeld& field, float distance = 0)
    {
        Build(scene, field);
        scene.Spin = 0;
        scene.Tilt = 0;
        scene.PanX = scene.PanY = 0;
        if (distance != 0)
            scene.Distance = distance;
        ASSERT_TRUE(scene.Render(field, false));
    }

    // Sets the working matrix by each value's index along one axis.
    static void FillAlong(CMessfeld& field, bool alongX, const std::function<double(size_t)>& value)
    {
        for (size_t col = 0; col < field.Values.size(); ++col)
            for (size_t row = 0; row < field.Values[col].size(); ++row)
                field.Values[col][row] = value(alongX ? col : row);
    }

    // Window position of a scene point under the matrices the last render left.
    QPoint Project(double x, double y, double z) const
    {
        std::array<GLdouble, 16> model{}, projection{};
        std::array<GLint, 4> viewport{};
        glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
        glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        GLdouble wx = 0, wy = 0, wz = 0;
        gluProject(x, y, z, model.data(), projection.data(), viewport.data(), &wx, &wy, &wz);
        return QPoint(static_cast<int>(wx), static_cast<int>(wy));
    }

    OsMesaContext gl{240, 240};
};

TEST(Scene3DStart, StartValuesByTypeAndPosition)
{
    struct Case {
        int type;
        int layers;
        int position;
        int kind;
        float layerDistance, panX, panY, distance, tilt;
    };
    const Case cases[] = {
        {MF_TYPE_3D_POINTS, 1, -90, 1, 0.5f, 0.0f, 0.4f, -4.0f, -90},
        {MF_TYPE_3D_POINTS, 1, 0, 1, 0.5f, -0.1f, 0.2f, -4.0f, 0},
        {MF_TYPE_3D_POINTS, 1, 90, 1, 0.5f, -0.05f, -0.4f, -4.0f, 90},
        {MF_TYPE_2D_LAYERS, 2, -90, 3, 1.0f, 0.0f, 0.4f, -4.5f, -90},
        {MF_TYPE_2D_LAYERS, 2, 0, 3, 1.0f, -0.2f, 0.0f, -4.5f, 0},
        {MF_TYPE_2D, 4, 90, 3, 0.5f, -0.05f, -0.4f, -4.5f, 90},
        // A position the menu never offers starts as the middle one.
        {MF_TYPE_2D_LAYERS, 2, 45, 3, 1.0f, -0.2f, 0.0f, -4.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " position " << c.position);
        CMessfeld field;
        field.Type = c.type;
        for (int i = 0; i < c.layers; ++i)
            field.Layers.push_back(std::make_unique<CLayer>());
        C3DScene scene;
        scene.SetStartValues(field, c.position);
        EXPECT_EQ(scene.ViewKind, c.kind);
        EXPECT_FLOAT_EQ(scene.LayerDistanceA, c.layerDistance);
        EXPECT_FLOAT_EQ(scene.LayerDistanceB, c.layerDistance);
        EXPECT_FLOAT_EQ(scene.PanX, c.panX);
        EXPECT_FLOAT_EQ(scene.PanY, c.panY);
        EXPECT_FLOAT_EQ(scene.Distance, c.distance);
        EXPECT_FLOAT_EQ(scene.Tilt, c.tilt);
        EXPECT_FLOAT_EQ(scene.Spin, -30.0f);
        EXPECT_FLOAT_EQ(scene.SpinStep, -0.5f);
        EXPECT_EQ(scene.BuildProgress, 0);
        EXPECT_FALSE(scene.ZoomMode || scene.LayerDistanceMode || scene.TiltMode || scene.Animating);
    }
    // Nothing to draw: other types, and 2D fields without layers.
    for (int type : {MF_TYPE_TIME_VECTOR, MF_TYPE_3D_LAYERED, MF_TYPE_UNFORMATTED, MF_TYPE_2D}) {
        CMessfeld field;
        field.Type = type;
        C3DScene scene;
        scene.SetStartValues(field, 0);
        EXPECT_EQ(scene.ViewKind, 0) << "type " << type;
    }
}

TEST(Scene3DStart, DepthTextureEdgeGrowsWithDepthEntries)
{
    const std::pair<int, int> cases[] = {{0, 64}, {12, 64}, {13, 128}, {25, 128}, {26, 256},
                                         {51, 256}, {52, 512}, {400, 512}};
    for (const auto& [entries, edge] : cases)
        EXPECT_EQ(DepthTextureEdge(entries), edge) << entries << " depth entries";
}

TEST(Scene3DStart, DragStepsFollowModesAndKeysWithinTheirLimits)
{
    enum Mode { None, Zoom, Spread, Tilt, Animate };
    struct Case {
        const char* what;
        Mode mode;
        bool ctrl, alt, shift;
        int fromX, fromY, toX, toY;
        float C3DScene::*member;
        float start, expected;
    };
    // Panel 400 x 400.
    const Case cases[] = {
        {"ctrl drag 100 up zooms in", None, true, false, false, 0, 200, 0, 100, &C3DScene::Distance, -4.5f, -9.5f},
        {"1000 down stops at -0.5", None, true, false, false, 0, 0, 0, 1000, &C3DScene::Distance, -4.5f, -0.5f},
        {"far zoom stops at -20", Zoom, false, false, false, 0, 1000, 0, 0, &C3DScene::Distance, -4.5f, -20.0f},
        {"shift over the height tilts to 90", None, false, false, true, 0, 400, 0, 0, &C3DScene::Tilt, 20.0f, 90.0f},
        {"tilt mode down to -90", Tilt, false, false, false, 0, 0, 0, 800, &C3DScene::Tilt, 0.0f, -90.0f},
        {"alt spreads the layers", None, false, true, false, 0, 100, 0, 0, &C3DScene::LayerDistanceA, 1.0f, 0.25f},
        {"spread stops at 0.001", Spread, false, false, false, 0, 400, 0, 0, &C3DScene::LayerDistanceB, 1.0f,
         0.001f},
        {"spread stops at 3", Spread, false, false, false, 0, 0, 0, 4000, &C3DScene::LayerDistanceA, 1.0f, 3.0f},
        {"alt while animating sets the speed", Animate, false, true, false, 200, 0, 0, 0, &C3DScene::SpinStep, -0.5f,
         -3.0f},
        {"speed stops at 5", Animate, false, true, false, 0, 0, 2000, 0, &C3DScene::SpinStep, -0.5f, 5.0f},
        {"plain drag moves by the distance", None, false, false, false, 100, 0, 200, 0, &C3DScene::PanX, 0.0f,
         1.0f},
        {"ctrl beats alt", None, true, true, false, 0, 200, 0, 100, &C3DScene::Distance, -4.0f, -9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DScene scene;
        scene.Distance = -4.0f;
        scene.ZoomMode = c.mode == Zoom;
        scene.LayerDistanceMode = c.mode == Spread;
        scene.TiltMode = c.mode == Tilt;
        scene.Animating = c.mode == Animate;
        scene.*c.member = c.start;
        scene.LastMouseX = c.fromX;
        scene.LastMouseY = c.fromY;
        scene.DragStep(c.toX, c.toY, 400, 400, c.ctrl, c.alt, c.shift);
        EXPECT_NEAR(scene.*c.member, c.expected, 1e-5);
        EXPECT_EQ(scene.LastMouseX, c.fromX);
    }
}

TEST(Scene3DTexture, PaintTextureImageRefusesBadRectanglesPointsAndTypes)
{
    auto planes = LayerField({kRed}, 0);
    auto points = DepthField({{1, 2}}, {0, 10}, FlatProfile(kRed));
    QImage bitmap(64, 64, QImage::Format_RGB32);
    struct Case {
        CMessfeld* field;
        QImage* image;
        int left, top, right, bottom, point;
        bool result;
        int code;
    };
    const Case cases[] = {
        {planes.get(), nullptr, 0, 0, 10, 10, -1, false, 53},
        {planes.get(), &bitmap, -1, 0, 10, 10, -1, false, 53},
        {planes.get(), &bitmap, 0, 0, 10, -1, -1, false, 53},
        {planes.get(), &bitmap, 10, 0, 10, 10, -1, false, 53},
        {planes.get(), &bitmap, 0, 10, 10, 10, -1, false, 53},
        {planes.get(), &bitmap, 0, 0, 64, 10, -1, false, 53},
        {planes.get(), &bitmap, 0, 0, 10, 64, -1, false, 53},
        {planes.get(), &bitmap, 0, 0, 63, 63, -1, true, 0},
        {points.get(), &bitmap, 0, 0, 63, 63, 1, false, 53},
        {points.get(), &bitmap, 0, 0, 63, 63, -1, false, 53},
        {points.get(), &bitmap, 0, 0, 63, 63, 0, true, 0},
    };
    for (const Case& c : cases) {
        int code = -7;
        EXPECT_EQ(C3DScene::PaintTextureImage(*c.field, c.image, c.left, c.top, c.right, c.bottom, c.point, code),
                  c.result)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom << " point " << c.point;
        EXPECT_EQ(code, c.code);
    }
    CMessfeld timeVector;
    timeVector.Type = MF_TYPE_TIME_VECTOR;
    CMessfeld layered;
    layered.Type = MF_TYPE_3D_LAYERED;
    int code = -7;
    EXPECT_FALSE(C3DScene::PaintTextureImage(timeVector, &bitmap, 0, 0, 63, 63, -1, code));
    EXPECT_EQ(code, 100);
    EXPECT_FALSE(C3DScene::PaintTextureImage(layered, &bitmap, 0, 0, 63, 63, -1, code));
    EXPECT_EQ(code, 0);
}

TEST(Scene3DTexture, CellsTakeTheirShareOfTheRulerSpan)
{
    // Below 2 one colour, from 2 on another: a cell from 1 to 3 changes
    // colour in its middle.
    const CFarbProfil profile = RedBelowTwoBlueAbove();
    {
        // X ruler 0, 100, 300 on 300 pixels: cells of 100 and 200 pixels.
        auto field = LayerField({kRed}, 0, {0, 100, 300}, {0, 100});
        field->Values = {{1, 1}, {3, 3}, {3, 3}};
        field->ColorProfile = profile;
        QImage bitmap(300, 100, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        int code = 0;
        ASSERT_TRUE(C3DScene::PaintTextureImage(*field, &bitmap, 0, 0, 299, 99, -1, code));
        EXPECT_EQ(QColor(bitmap.pixel(40, 50)), Win(kRed));
        EXPECT_EQ(QColor(bitmap.pixel(60, 50)), Win(kBlue));
        EXPECT_EQ(QColor(bitmap.pixel(250, 50)), Win(kBlue));
    }
    {
        // Three depth steps of 33 pixels on 100: the last column takes the
        // last depth value.
        auto field = DepthField({{1, 1, 1, 3}}, {0, 1, 2, 3}, profile);
        QImage bitmap(100, 20, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        int code = 0;
        ASSERT_TRUE(C3DScene::PaintTextureImage(*field, &bitmap, 0, 0, 99, 19, 0, code));
        EXPECT_EQ(QColor(bitmap.pixel(10, 10)), Win(kRed));
        EXPECT_EQ(QColor(bitmap.pixel(99, 10)), Win(kBlue));
    }
    {
        // A ruler whose entries are all equal spans nothing: no cell width,
        // nothing painted, no arithmetic on a zero span.
        auto field = LayerField({kRed}, 0, {50, 50}, {0, 100});
        QImage bitmap(40, 40, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        int code = 0;
        EXPECT_TRUE(C3DScene::PaintTextureImage(*field, &bitmap, 0, 0, 39, 39, -1, code));
        EXPECT_EQ(QColor(bitmap.pixel(20, 20)), QColor(Qt::white));
    }
    {
        // A ruler that runs far out and back: its cells get at most the
        // whole rectangle, never a width beyond any pixel count.
        auto field = LayerField({kRed}, 0, {0, 2000000000, 1}, {0, 100});
        QImage bitmap(40, 40, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        int code = 0;
        EXPECT_TRUE(C3DScene::PaintTextureImage(*field, &bitmap, 0, 0, 39, 39, -1, code));
        EXPECT_EQ(QColor(bitmap.pixel(20, 20)), Win(kRed));
    }
}

TEST_F(Scene3DTest, PlanesShowTheStartLayerFirstThenTheOthersInOrder)
{
    auto field = LayerField({kRed, kGreen, kBlue}, 1);
    C3DScene scene;
    Build(scene, *field);
    EXPECT_EQ(scene.TextureCount, 3);
    EXPECT_EQ(field->CurrentLayerIndex, 1) << "building keeps the current layer";
    // Tilted nearly flat and spaced apart, the three planes lie one above
    // the other on the screen without overlapping.
    scene.Spin = 0;
    scene.Tilt = 80;
    scene.PanX = 0;
    scene.PanY = -1.0f;
    scene.Distance = -12;
    scene.LayerDistanceA = scene.LayerDistanceB = 1.0f;
    ASSERT_TRUE(scene.Render(*field, false));
    const int expected[] = {kGreen, kRed, kBlue};
    for (int j = 0; j < 3; ++j) {
        const QPoint at = Project(0.2, 0.2, -1.0 * j);
        EXPECT_TRUE(Near(gl.Pixel(at.x(), at.y()), Win(expected[j]))) << "plane " << j;
    }
    scene.DeleteTextures();
}

TEST_F(Scene3DTest, BuildingPlanesReportsProgressFromZeroToAHundred)
{
    auto field = LayerField({kRed, kGreen}, 0);
    C3DScene scene;
    scene.SetStartValues(*field, 0);
    std::vector<unsigned> percents;
    ASSERT_TRUE(scene.BuildTextures(*field, [&](unsigned p) { percents.push_back(p); }));
    ASSERT_EQ(percents.size(), 1024u);
    EXPECT_EQ(percents.front(), 0u);
    EXPECT_EQ(percents[511], 50u) << "the first of two layers is half";
    EXPECT_EQ(percents.back(), 100u);
    EXPECT_EQ(scene.BuildProgress, 1024);
    scene.DeleteTextures();
}

TEST_F(Scene3DTest, ColumnTexturesHaveTheEdgeOfTheirDepthEntries)
{
    std::vector<int> depths;
    for (int k = 0; k < 13; ++k)
        depths.push_back(10 * k);
    auto field = DepthField({std::vector<double>(13, 1.0), std::vector<double>(13, 2.0)}, depths, FlatProfile(kRed));
    C3DScene scene;
    Build(scene, *field);
    ASSERT_EQ(scene.TextureCount, 2);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, scene.Textures[1]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 128);
    const GLuint first = scene.Textures[0];
    EXPECT_TRUE(glIsTexture(first));
    scene.DeleteTextures();
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_EQ(scene.TextureCount, 0);
}

TEST_F(Scene3DTest, RendersOnlyWhenReadyAndNeverInsideAnother)
{
    auto field = LayerField({kRed}, 0);
    C3DScene scene;
    scene.SetStartValues(*field, 0);
    ASSERT_TRUE(scene.BuildTextures(*field));
    EXPECT_FALSE(scene.Render(*field, false)) << "the scene is not ready yet";
    scene.BuildProgress = -2;
    RenderBusy = true;
    EXPECT_FALSE(scene.Render(*field, false)) << "another render runs";
    RenderBusy = false;
    bool nested = true;
    EXPECT_TRUE(scene.Render(*field, false, [&] { nested = scene.Render(*field, false); }));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(RenderBusy);
    EXPECT_EQ(scene.RenderCount, 1);
    EXPECT_GT(gl.CountNonWhite(), 0);
    scene.DeleteTextures();
}

TEST_F(Scene3DTest, OnlyAnimationPaintsTurnTheScene)
{
    auto field = LayerField({kRed}, 0);
    C3DScene scene;
    Build(scene, *field);
    scene.Render(*field, true);
    EXPECT_FLOAT_EQ(scene.Spin, -30.0f) << "not animating";
    scene.Animating = true;
    scene.Render(*field, true);
    scene.Render(*field, true);
    EXPECT_FLOAT_EQ(scene.Spin, -31.0f);
    scene.Render(*field, false);
    EXPECT_FLOAT_EQ(scene.Spin, -31.0f) << "renders from the mouse do not turn";
    scene.DeleteTextures();
}

TEST_F(Scene3DTest, FieldsWithoutASceneShowOnlyTheBackground)
{
    for (int type : {MF_TYPE_TIME_VECTOR, MF_TYPE_3D_LAYERED}) {
        CMessfeld field;
        field.Type = type;
        field.Width = field.Height = 1;
        field.Layers.push_back(std::make_unique<CLayer>());
        C3DScene scene;
        Build(scene, field);
        EXPECT_TRUE(scene.Render(field, false));
        EXPECT_EQ(gl.CountNonWhite(), 0) << "type " << type;
    }
}

// The start view of a field of many layers ("mitte senkrecht", on a panel
// wider than high as the 3D sheet is): the whole stack is on the panel,
// the chosen layer in front.
TEST_F(Scene3DTest, TheStartViewShowsTheWholeStackForAnyNumberOfLayers)
{
    OsMesaContext panel{400, 300};
    ASSERT_TRUE(panel.Ok());
    C3DScene::SetupGL(panel.Width(), panel.Height());
    for (const int n : {1, 5, 20, 50}) {
        SCOPED_TRACE(::testing::Message() << n << " layers");

        std::vector<int> colours(static_cast<size_t>(n), kBlue);
        colours[static_cast<size_t>(n / 2)] = kRed;
        auto field = LayerField(colours, n / 2);
        C3DScene scene;
        Build(scene, *field);
        ASSERT_TRUE(scene.Render(*field, false));
        // Every corner of the front plane and of the last one lies inside.
        const double depth = (scene.LayerDistanceA + scene.LayerDistanceB) * 0.5 * (n - 1);
        for (const double z : {0.0, -depth})
            for (const double x : {-1.0, 1.0})
                for (const double y : {-1.0, 1.0}) {
                    const QPoint at = Project(x, y, z);
                    EXPECT_TRUE(QRect(0, 0, panel.Width(), panel.Height()).contains(at))
                        << "corner " << x << ", " << y << ", " << z << " at " << at.x() << ", " << at.y();
                }
        // The chosen layer shows in front: the middle of the front plane is
        // its colour.
        const QPoint middle = Project(0, 0, 0);
        EXPECT_TRUE(Near(panel.Pixel(middle.x(), middle.y()), Win(kRed)));
        scene.DeleteTextures();
    }
}

TEST_F(Scene3DTest, CapsShowTheFirstValueAndNoValueInTheFirstEntrysColour)
{
    CFarbProfil profile = FlatProfile(kYellow);
    profile.InsertThreshold(0, kBlue);
    const std::pair<double, int> cases[] = {
        {MF_NO_VALUE, kYellow},
        {MF_MARKED_NO_VALUE, profile.GetColor(MF_MARKED_NO_VALUE)},
        {5.0, kBlue},
        {-5.0, kYellow},
    };
    for (const auto& [first, colour] : cases) {
        auto field = DepthField({{first, 5.0}}, {0, 10}, profile);
        C3DScene scene;
        Build(scene, *field);
        // Straight onto the top of the column, close up.
        scene.Spin = 0;
        scene.Tilt = 0;
        scene.PanX = scene.PanY = 0;
        scene.Distance = -0.3f;
        ASSERT_TRUE(scene.Render(*field, false));
        EXPECT_TRUE(Near(gl.Pixel(gl.Width() / 2, gl.Height() / 2), Win(colour))) << "first value " << first;
        scene.DeleteTextures();
    }
}

TEST_F(Scene3DTest, RowLinesLieOnTheCellBordersOfWideAndTallFields)
{
    // A Y ruler of 0, 100 and 400 mm: the texture's cells meet a quarter of
    // the way down from the plane's top edge, and so must the grey line
    // between them, whichever side of the field is the longer.
    for (const int across : {800, 200}) {
        auto field = LayerField({kRed}, 0, {0, across}, {0, 100, 400});
        C3DScene scene;
        RenderStraightOn(scene, *field);
        // Scene height of the plane: 2 / a for a wide field, else 2.
        const double a = across / 400.0;
        const double top = a > 1 ? 1 / a : 1;
        auto greyNear = [&](int mm) {
            const QPoint p = Project(0.3 * (a > 1 ? 1 : a), top - 2 * top * mm / 400, 0);
            for (int dy = -2; dy <= 2; ++dy)
                if (Near(gl.Pixel(p.x(), p.y() + dy), QColor(128, 128, 128)))
                    return true;
            return false;
        };
        SCOPED_TRACE(across > 400 ? "wide" : "tall");
        EXPECT_TRUE(greyNear(100)) << "line between the cells";
        EXPECT_FALSE(greyNear(300)) << "no line inside the second cell";
        scene.DeleteTextures();
    }
}

TEST_F(Scene3DTest, ARulerWithAnUndefinedPositionSpreadsItsCellsEvenly)
{
    // As the 2D map stretches such a field, its plane takes evenly spread
    // cells: the same picture as a ruler of 0, 200 and 400 mm, not cells
    // and lines thrown far off by the undefined mark.
    const CFarbProfil profile = RedBelowTwoBlueAbove();
    auto picture = [&](const std::vector<int>& ruler, bool alongX) {
        auto field = alongX ? LayerField({kRed}, 0, ruler, {0, 400}) : LayerField({kRed}, 0, {0, 400}, ruler);
        FillAlong(*field, alongX, [](size_t k) { return k == 0 ? 3.0 : 1.0; });
        field->ColorProfile = profile;
        C3DScene scene;
        RenderStraightOn(scene, *field);
        scene.DeleteTextures();
        return gl.Picture();
    };
    for (const bool alongX : {true, false})
        EXPECT_TRUE(picture({0, MF_UNDEF_INT, 400}, alongX) == picture({0, 200, 400}, alongX))
            << (alongX ? "x ruler" : "y ruler");
}

TEST_F(Scene3DTest, APointWithoutAPositionStandsNowhere)
{
    // As on the 2D map, a point whose X or Y position was never given is
    // left out: no column, and no guide line running off to its mark. The
    // scene looks as if the field held only its other point.
    auto drawn = [this](CMessfeld& field) {
        C3DScene scene;
        RenderStraightOn(scene, field, -8);
        const int count = gl.CountNonWhite();
        scene.DeleteTextures();
        return count;
    };
    // A field of a kilometre, whose points stand in its middle: the mark
    // of a missing position then lies a few field widths off, in sight.
    auto field = [](int points) {
        auto f = DepthField(std::vector<std::vector<double>>(static_cast<size_t>(points), {1.0, 1.0}), {0, 10},
                            FlatProfile(kBlue));
        f->Width = f->Height = 1000000000;
        f->XRuler.assign(static_cast<size_t>(points), 500000000);
        f->YRuler.assign(static_cast<size_t>(points), 500000000);
        return f;
    };
    const int expected = drawn(*field(1));
    ASSERT_GT(expected, 0);
    for (const bool inX : {true, false}) {
        auto two = field(2);
        (inX ? two->XRuler : two->YRuler)[1] = MF_UNDEF_INT;
        EXPECT_EQ(drawn(*two), expected) << (inX ? "x undefined" : "y undefined");
    }
}

TEST_F(Scene3DTest, ProjectionIsGluPerspectiveOfThePanel)
{
    for (const auto& [w, h] : {std::pair{400, 300}, std::pair{120, 1}, std::pair{50, 0}}) {
        C3DScene::SetProjection(w, h);
        std::array<GLdouble, 16> ours{}, glu{};
        glMatrixMode(GL_PROJECTION);
        glGetDoublev(GL_PROJECTION_MATRIX, ours.data());
        glLoadIdentity();
        gluPerspective(30.0, static_cast<double>(w) / std::max(1, h), 0.1, 100.0);
        glGetDoublev(GL_PROJECTION_MATRIX, glu.data());
        glMatrixMode(GL_MODELVIEW);
        for (int i = 0; i < 16; ++i)
            EXPECT_DOUBLE_EQ(ours[i], glu[i]) << w << "x" << h << " element " << i;
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ(viewport[2], w);
        EXPECT_EQ(viewport[3], std::max(1, h));
    }
}

TEST_F(Scene3DTest, FieldsWithoutHeaderDimensionsStillDraw)
{
    // An unset height (or one of 0) takes the ruler spans for the shape.
    for (int height : {MF_UNDEF_INT, 0}) {
        auto field = LayerField({kRed}, 0, {0, 50, 100}, {0, 40, 80});
        field->Height = height;
        C3DScene scene;
        Build(scene, *field);
        scene.Spin = 0;
        scene.Tilt = 0;
        ASSERT_TRUE(scene.Render(*field, false));
        EXPECT_GT(gl.CountNonWhite(), 1000) << "height " << height;
        scene.DeleteTextures();
    }
}

TEST_F(Scene3DTest, FieldsWithMoreCellsThanTexturePixelsShowAllTheirColours)
{
    // Cells along one axis: the first half below the threshold (red), the
    // second half above it (blue). Seen straight on, a quarter of the plane
    // in from either end shows one half each, neither white (cells lost)
    // nor grey (cell lines closer than the pixels).
    const CFarbProfil profile = RedBelowTwoBlueAbove();
    struct Case {
        int Cells;
        bool AlongX;
    };
    for (const Case c : {Case{1000, true}, Case{2000, true}, Case{1000, false}}) {
        std::vector<int> across, along;
        for (int i = 0; i < c.Cells; ++i)
            along.push_back(i * 10);
        across = {0, along.back()};
        auto field = c.AlongX ? LayerField({kRed}, 0, along, across) : LayerField({kRed}, 0, across, along);
        // The working matrix of the current layer, as the table leaves it.
        FillAlong(*field, c.AlongX, [&c](size_t k) { return k < static_cast<size_t>(c.Cells / 2) ? 1.0 : 3.0; });
        field->ColorProfile = profile;
        C3DScene scene;
        RenderStraightOn(scene, *field);
        const QPoint a = c.AlongX ? Project(-0.5, 0, 0) : Project(0, 0.5, 0);
        const QPoint b = c.AlongX ? Project(0.5, 0, 0) : Project(0, -0.5, 0);
        const QColor first = gl.Pixel(a.x(), a.y());
        const QColor second = gl.Pixel(b.x(), b.y());
        SCOPED_TRACE(std::to_string(c.Cells) + (c.AlongX ? " columns" : " rows"));
        if (c.AlongX) {
            EXPECT_TRUE(Near(first, Win(kRed))) << "left quarter";
            EXPECT_TRUE(Near(second, Win(kBlue))) << "right quarter";
        } else {
            // The rows run from the last to the first: the halves change
            // places, but both show.
            EXPECT_TRUE((Near(first, Win(kRed)) && Near(second, Win(kBlue)))
                        || (Near(first, Win(kBlue)) && Near(second, Win(kRed))))
                << first.name().toStdString() << " " << second.name().toStdString();
        }
        scene.DeleteTextures();
    }
}

TEST_F(Scene3DTest, MirroredFieldsKeepTheirRulerInPlaceAndMirrorOnlyTheValues)
{
    // A ruler of 0, 100 and 400 mm: the cell lines lie a quarter of the way
    // in from the origin side whether the field is mirrored or not (as on
    // the 2D map and in the table); mirroring turns round only which values
    // stand at the ruler positions. Each case's values show 3, 1, 1 from
    // the origin side on, so every case looks alike: blue turning red in
    // the first quarter, red beyond it.
    const CFarbProfil profile = RedBelowTwoBlueAbove();
    struct Case {
        unsigned Flags;
        bool AlongX;
        std::vector<double> Values; // per column (along X) or per row
    };
    for (const Case& c : {Case{0, false, {3, 1, 1}}, Case{2, false, {1, 1, 3}}, Case{1, true, {1, 1, 3}},
                          Case{0, true, {3, 1, 1}}}) {
        const std::vector<int> ruler = {0, 100, 400};
        auto field = c.AlongX ? LayerField({kRed}, 0, ruler, {0, 400}) : LayerField({kRed}, 0, {0, 400}, ruler);
        field->Flags = c.Flags;
        FillAlong(*field, c.AlongX, [&c](size_t k) { return c.Values[k]; });
        field->ColorProfile = profile;
        C3DScene scene;
        RenderStraightOn(scene, *field);
        // Millimetres from the origin side (left, or top) to scene units.
        auto at = [&](int mm) {
            const double s = 2.0 * mm / 400;
            return c.AlongX ? Project(-1 + s, 0.3, 0) : Project(0.3, 1 - s, 0);
        };
        SCOPED_TRACE("flags " + std::to_string(c.Flags) + (c.AlongX ? " along x" : " along y"));
        for (const auto& [mm, colour] : {std::pair{20, kBlue}, std::pair{130, kRed}, std::pair{380, kRed}}) {
            const QPoint p = at(mm);
            EXPECT_TRUE(Near(gl.Pixel(p.x(), p.y()), Win(colour))) << mm << " mm";
        }
        scene.DeleteTextures();
    }
}

} // namespace
