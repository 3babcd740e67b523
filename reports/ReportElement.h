#pragma once
// A report element: one rectangular item of a report page (2D colour map,
// diagram, table, 3D picture, picture, text block, label or field-properties
// block). It travels as one '|'-separated report element line: root.rpt
// holds one per element and the settings keep their element pool as such
// lines. Its content lives in a resource file of the report folder
// ("resource", four digits and the kind's extension) and, once loaded, in
// memory.
//
// Ownership: the element owns its parameters, attribute list, cached
// picture and content (ReportContent, by kind):
//   1        Field a CMessfeld, held by Project (the CQelDatei holding it)
//            or, for a copied field, by OwnField
//   2        Chart a CChart copy made by an export, else null
//   4 32 64  Lines the lines
//   8 16 128 Picture a QImage
//   256      Properties (caption, value); Lines the raw "caption|value"
//            lines of the resource file
// Content is read as the kind it was placed for; reading a line of another
// kind releases it first.
#include "app/SettingsPools.h"
#include "reports/AttributeList.h"

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QImage;
class QMenu;
class QPainter;
class QPoint;
class CChart;
class CMessfeld;
class CQelDatei;
class TStringList;

// The change notification of reports, pages and elements; an element calls
// it with 0 after its popup menu changed it.
using ReportChangeCallback = std::function<bool(int)>;

// The element kinds (bit values; an element has exactly one).
enum ReportElementKind : int {
    rekPlot2D = 1,
    rekDiagram = 2,
    rekTable = 4,
    rekPlot3D = 8,
    rekPicture = 16,
    rekText = 32,
    rekLabel = 64,
    rekDiagramSection = 128,
    rekSignature = 256,
};

// The content of an element with its owners (see the top of this file).
struct ReportContent {
    ReportContent();
    ~ReportContent();
    ReportContent(ReportContent&&) noexcept;
    ReportContent& operator=(ReportContent&&) noexcept;

    static ReportContent OfField(std::unique_ptr<CMessfeld> field);
    // A field that project holds.
    static ReportContent OfProject(std::unique_ptr<CQelDatei> project, CMessfeld* field);
    static ReportContent OfChart(std::unique_ptr<CChart> chart);
    static ReportContent OfLines(std::unique_ptr<TStringList> lines);
    static ReportContent OfPicture(std::unique_ptr<QImage> picture);
    static ReportContent OfProperties(std::unique_ptr<CTextItemVector> properties,
                                      std::unique_ptr<TStringList> raw = nullptr);

    bool Empty() const;

    CMessfeld* Field = nullptr; // OwnField or a field of Project
    std::unique_ptr<CMessfeld> OwnField;
    std::unique_ptr<CQelDatei> Project;
    std::unique_ptr<CChart> Chart;
    std::unique_ptr<TStringList> Lines;
    std::unique_ptr<QImage> Picture;
    std::unique_ptr<CTextItemVector> Properties;
};

// A page rectangle in page units, edges as stored (right and bottom are
// edges, not the last unit inside).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    // Held to the int range, so rectangles from damaged files can't overflow.
    int Width() const { return Clamp(static_cast<long long>(Right) - Left); }
    int Height() const { return Clamp(static_cast<long long>(Bottom) - Top); }
    static int Clamp(long long v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v); }
    bool operator==(const TRect&) const = default;
};

// The resource file name of the element at position n (from 1) of a report
// or the pool, without extension: "resource" and the last four digits of
// "000" + n.
std::string ResourceBaseName(int n);
// The resource extension of a kind (".qel", ".tbl", ".txt", ".bmp"); empty
// for a kind without resource.
std::string ResourceExtension(int kind);
// Whether a name is one the program gives resources: "resource", four
// digits and the kind's extension. Only such names are ever read, copied
// or deleted, so a report file cannot reach outside its folder.
bool IsResourceFileName(const std::string& name, int kind);

// A text as one field of a '|'-separated line of a report file: '|' and
// line breaks would shift every later field or line, so they become blanks.
std::string ReportFieldText(std::string text);

// Whether a report element line has its eight fields but a colour field
// that is no number: the element is there but can't be read, unlike a line
// cut short.
bool ElementColourUnreadable(const std::string& line);

class CReportElement : public ReportPoolElement {
public:
    // Fields a report element line has at least.
    static constexpr int MinimumFieldCount = 8;
    static constexpr std::uint32_t White = 16777215;

    CReportElement();
    ~CReportElement() override;
    CReportElement(const CReportElement&) = delete;
    CReportElement& operator=(const CReportElement&) = delete;

    // The element as a report element line. A '|' or line break in the
    // caption becomes a blank in the element itself; parameters 1 and 2 are
    // regenerated from Parameter1, AttributeList and ExtraParameters and
    // stored back.
    std::string ToText() override;
    // Reads a report element line. False for a line of fewer than eight
    // fields or whose colour field is no number (nothing but the base
    // folder and the callback change then). baseFolder is the folder of the
    // resource file.
    bool FromText(const std::string& line, const std::string& baseFolder, const ReportChangeCallback& changed);
    // The settings' pool calls with a plain notification.
    bool FromText(const std::string& line, const std::string& baseFolder,
                  const std::function<void()>& changed) override;

    // Makes target an independent copy of this element, content included;
    // the copy has no resource file until it is saved. False for a diagram
    // as data, a kind without content and content that can't be loaded.
    bool CopyTo(CReportElement& target);
    // Loads the content from BaseFolder + ResourceFile into Data. False when
    // there is nothing to load or the file can't be read. Does not set
    // DataLoaded; the caller does.
    bool LoadData();
    // The content read when it is not yet (LoadData, DataLoaded set): true
    // when the element holds it. A large file is read as a step in which
    // the window answers and shows how far the reading is; a drawing asked
    // for from inside that step finds the element still without content.
    bool ReadData();
    // The largest resource file of a kind that LoadData reads: beyond it the
    // content is more than an element can show (a bitmap beyond the pixels
    // a picture may have, a text of thousands of pages), and reading it
    // would only hold the window and fill the memory.
    static std::uint64_t MaxResourceBytes(int kind);
    // The resource file LoadData last refused (empty when none) and why:
    // RefusalReason empty for a file too large to show, else why it does
    // not read; ResourceRefusalTold once the user was told.
    std::string RefusedResource;
    std::string RefusalReason;
    bool ResourceRefusalTold = false;
    // Where the point (page units) lies: 0 outside; mode 0 -1 inside; mode 1
    // 0 with the cursor set; mode 2 the edges taken (1 top, 2 right, 4
    // bottom, 8 left, 15 the whole element), also stored in EdgeFlags.
    // HitCursor gets the cursor the print view shows.
    short HitTest(int x, int y, int mode);
    // Writes the resource as baseName + the kind's extension into folder and
    // makes that the ResourceFile. False for a kind without resource and
    // when writing failed (a resource whose source file is missing is left
    // out, as a copy that can't be made).
    bool ExportResource(const std::string& folder, const std::string& baseName);

    // Draws the element into Rect (pixels of the canvas) with the page's
    // margin (0 to 3). An element with a white background (bit 1 of
    // Parameter1), other than a text block, keeps a picture of itself and
    // is drawn again only when marked or when its rectangle changed. False
    // when its content can't be loaded or its kind has no painter. scale
    // and lengthUnit are taken for the callers' sake; they change nothing.
    bool Paint(QPainter& canvas, double scale, int lengthUnit, int marginIndex);
    // The painters by kind, each into Rect and ContentRect with the
    // canvas's font.
    bool Paint2DPlot(QPainter& canvas);
    bool PaintTable(QPainter& canvas);
    bool PaintPicture(QPainter& canvas);
    bool PaintTextBlock(QPainter& canvas);
    bool PaintPropertiesBlock(QPainter& canvas);

    // The element's options menu (ElementMenu.cpp): its kind's display
    // options as check items and, for tables, text and properties blocks, an
    // editing action. With a menu, fills it, pops it up at the screen point
    // at (where the menu that offered it was opened; the mouse when null) and
    // answers the number of items; without one answers 1 when the kind has a
    // menu, 0 when it has none.
    int BuildPopupMenu(QMenu* menu, const QPoint* at = nullptr);
    // The handler of every item of the element's menu.
    void MenuItemClick(QAction* item);
    // Runs action n (the item's place in MenuItems); item is the clicked
    // item, or null when run without the menu (toggles need an item). Then
    // calls the change callback with 0; false without one.
    bool MenuAction(int n, QAction* item);
    // The double-click action: editing a table or a text, or the entries of
    // a properties block; false for any other kind.
    bool DefaultAction();

    // Calls the change callback with 0; false without one.
    bool NotifyChanged();

    // Content by kind (see the top of this file); null when not that kind
    // or not loaded.
    CMessfeld* Field() const;
    TStringList* Lines() const;
    QImage* Picture() const;
    CTextItemVector* Properties() const;
    CChart* Chart() const;
    // The project file holding the 2D field; null for a field of the
    // element's own and for every other kind.
    CQelDatei* Project() const;
    // Releases the content and clears DataLoaded.
    void ReleaseContent();

    std::vector<QAction*> MenuItems;
    std::unique_ptr<QImage> CachedBitmap;
    ReportChangeCallback ChangeCallback;
    bool NeedsRepaint = true;
    bool Resized = true;
    bool PaintDirect = false;
    bool DataLoaded = false;
    bool ChangedByMenu = false;
    // ReadData is reading the element's file.
    bool ReadingData = false;
    // The last painting of a text block could not show all of its text.
    bool TextCut = false;
    std::int16_t Kind = 0;
    std::string Caption;
    std::string ResourceFile;
    std::string BaseFolder;
    TRect Rect;
    TRect ContentRect;
    std::uint32_t Color = White;
    std::vector<std::string> Parameters;
    std::uint16_t EdgeFlags = 0;
    std::vector<int> ExtraParameters;
    // The most columns a field-properties block takes (ExtraParameters entry
    // 0): painting draws each column, at every repaint and print, and no
    // block on a page can show more.
    static constexpr int MaxPropertyColumns = 100;
    int Parameter1 = -1;
    std::unique_ptr<CAttributeList> AttributeList;
    ReportContent Content;
    Qt::CursorShape HitCursor = Qt::ArrowCursor;

    // Places content of the element's kind (an export, a copy, a new
    // element) in place of the present one; it is read as that kind.
    void AdoptContent(ReportContent content);

private:
    // The editors of a properties block: its number of columns and its
    // entries (ElementMenu.cpp).
    void EditColumnCount();
    void EditProperties();

    // The kind the content was placed for.
    int contentKind_ = 0;
    // LoadData's reading of the resource file at path.
    bool LoadFrom(const std::string& path, std::string& reason);
    // Refuses the resource at path (false): for reason, or with an empty
    // reason as too large to show.
    bool Refuse(const std::string& path, const std::string& reason);
};
