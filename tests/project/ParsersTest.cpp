/*
 * Tests the parsers that turn form attribute text into values: enumerations, border and bevel
 * kinds, cursors, sets of flags, file signatures, colours and file sizes. A single table drives
 * every enumeration parser. Each EnumCase is built by enumCase from the parser function itself, so
 * the QMetaEnum of that parser's return type is checked alongside it, and words splits the
 * space-separated name lists. The other tests pin down the defaults chosen for empty, misspelt or
 * context-dependent input. The colour test replaces the application palette and restores it before
 * it ends.
 */
#include "project/Parsers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace project;

namespace
{

// One enumeration parser with its vocabulary in ordinal order ("-" marks an ordinal that has
// no accepted name), its default and the enumeration's names it must refuse.
struct EnumCase {
    // Label shown in the failure trace.
    const char *parser;
    // Meta-object enumeration of the parser's return type, used to compare names and the key
    // count.
    QMetaEnum meta;
    // The parser wrapped to return int, so parsers of different enumeration types fit into one
    // array.
    std::function<int(const QString &)> parse;
    const char *vocabulary;
    // What parse must return for any text that is not an accepted name.
    int defaultValue;
    // Names the enumeration defines but the parser must refuse. Empty when there are none.
    const char *refused;
};

// Parser is the function itself, passed as a template argument. E is the type it returns, found
// without calling it, and the lambda can name Parser without capturing anything.
template <auto Parser>
EnumCase enumCase(const char *parser, const char *vocabulary, int defaultValue,
                  const char *refused = "")
{
    using E = decltype(Parser(QString()));
    return {parser,
            QMetaEnum::fromType<E>(),
            [](const QString &t) { return int(Parser(t)); },
            vocabulary,
            defaultValue,
            refused};
}

// Empty parts are skipped, so an empty text gives an empty list and doubled spaces add no blank
// names.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

TEST(Parsers, EnumerationVocabulariesAndDefaults)
{
    const EnumCase cases[] = {
        enumCase<StrToPosition>("Position",
                                "poDesigned poDefault poDefaultPosOnly poDefaultSizeOnly "
                                "poScreenCenter poDesktopCenter poMainFormCenter "
                                "poOwnerFormCenter",
                                4),
        enumCase<StrToBiDiMode>(
            "BiDiMode", "bdLeftToRight bdRightToLeft bdRightToLeftNoAlign bdRightToLeftReadingOnly",
            0),
        enumCase<StrToFormBorderStyle>(
            "FormBorderStyle", "bsNone bsSingle bsSizeable bsDialog bsToolWindow bsSizeToolWin", 1),
        enumCase<StrToWindowState>("WindowState", "wsNormal wsMinimized wsMaximized", 0),
        enumCase<StrToDefaultMonitor>("DefaultMonitor",
                                      "dmDesktop dmPrimary dmMainForm dmActiveForm", 3),
        enumCase<StrToAlignment>("Alignment", "taLeftJustify taRightJustify taCenter", 0),
        enumCase<StrToLeftRight>("LeftRight", "taLeftJustify taRightJustify", 1, "taCenter"),
        enumCase<StrToVerticalAlignment>("VerticalAlignment",
                                         "taAlignTop taAlignBottom taVerticalCenter", 2),
        enumCase<StrToTextLayout>("TextLayout", "tlTop tlCenter tlBottom", 0),
        enumCase<StrToBevelKind>("BevelKind", "bkNone bkTile bkSoft bkFlat", 0),
        enumCase<StrToImageAlignment>("ImageAlignment", "iaLeft iaRight iaTop - iaCenter", 0,
                                      "iaBottom"),
        enumCase<StrToButtonStyle>("ButtonStyle", "bsPushButton bsCommandLink bsSplitButton", 0),
        enumCase<StrToCharCase>("CharCase", "ecNormal ecUpperCase ecLowerCase", 0),
        enumCase<StrToScrollStyle>("ScrollStyle", "ssNone ssHorizontal ssVertical ssBoth", 0),
        enumCase<StrToComboStyle>(
            "ComboStyle", "csDropDown csSimple csDropDownList csOwnerDrawFixed csOwnerDrawVariable",
            2),
        enumCase<StrToCalAlignment>("CalAlignment", "dtaLeft dtaRight", 0),
        enumCase<StrToGridLinesStyle>("GridLinesStyle",
                                      "lsNormal lsActiveHorzOnly lsActiveRows lsFramed "
                                      "lsHorizontalOnly lsVerticalOnly",
                                      2),
        enumCase<StrToGridStyle>("GridStyle", "gsReport gsSlides", 0),
        enumCase<StrToHeaderStyle>("HeaderStyle",
                                   "hsAuto hsFlatBorders hsOffice2007 hsOffice2010 hsOldStyle "
                                   "hsOutlook hsVista",
                                   0),
        enumCase<StrToHomeEndBehaviour>("HomeEndBehaviour", "hebTopBottom hebLeftRight", 0),
        enumCase<StrToSelectionMoveDirection>("SelectionMoveDirection",
                                              "mdNone mdUp mdDown mdLeft mdRight", 2),
        enumCase<StrToSortedStyle>("SortedStyle", "soDefault soDarker soWhite", 0),
        enumCase<StrToMapType>("MapType", "mtDefault mtSatellite mtHybrid mtTerrain", 0),
        enumCase<StrToMapLanguage>(
            "MapLanguage",
            "lnDefault lnArabic lnBasque lnBulgarian lnBengali lnCatalan lnCzech lnDanish "
            "lnGerman lnGreek lnEnglish lnEnglish_Australian lnEnglish_GreatBritain lnSpanish "
            "lnFarsi lnFinnish lnFilipino lnFrench lnGalician lnGujarati lnHindi lnCroatian "
            "lnHungarian lnIndonesian lnItalian lnHebrew lnJapanese lnKannada lnKorean "
            "lnLithuanian lnLatvian lnMalayalam lnMarathi lnDutch lnNorwegian lnPolish "
            "lnPortuguese lnPortuguese_Brazil lnPortuguese_Portugal lnRomanian lnRussian "
            "lnSlovak lnSlovenian lnSerbian lnSwedish lnTagalog lnTamil lnTelugu lnThai "
            "lnTurkish lnUkrainian lnVietnamese lnChinese_Simplified lnChinese_Tradtional",
            0),
    };
    for (const EnumCase &c : cases) {
        SCOPED_TRACE(c.parser);
        const QStringList vocabulary = words(c.vocabulary);
        const QStringList refused = words(c.refused);
        // Counts the entries other than "-". For ImageAlignment, "iaLeft iaRight iaTop - iaCenter"
        // gives 4 names, with iaCenter at ordinal 4 and nothing accepted for ordinal 3.
        int named = 0;
        for (int ordinal = 0; ordinal < vocabulary.size(); ++ordinal) {
            const QString &name = vocabulary[ordinal];
            if (name == u"-")
                continue;
            ++named;
            SCOPED_TRACE(name.toStdString());
            // A name's position in the vocabulary is the ordinal the parser must return.
            EXPECT_EQ(c.parse(name), ordinal);
            // Scripts reach the same names through the meta-object.
            EXPECT_EQ(c.meta.keyToValue(name.toLatin1().constData()), ordinal);
            // Letter case and surrounding blanks are significant.
            EXPECT_EQ(c.parse(name.toLower()), c.defaultValue);
            EXPECT_EQ(c.parse(name.toUpper()), c.defaultValue);
            EXPECT_EQ(c.parse(u' ' + name), c.defaultValue);
            EXPECT_EQ(c.parse(name + u' '), c.defaultValue);
        }
        // Each refused name must still exist in the enumeration, so that keyToValue does not give
        // -1, yet the parser returns the default for it.
        for (const QString &name : refused) {
            EXPECT_NE(c.meta.keyToValue(name.toLatin1().constData()), -1) << name.toStdString();
            EXPECT_EQ(c.parse(name), c.defaultValue) << name.toStdString();
        }
        // Every enumerator is either an accepted name or a listed refusal. For ImageAlignment that
        // is 4 + 1 = 5 keys.
        EXPECT_EQ(c.meta.keyCount(), named + refused.size());
        // Empty text falls back to the default like any unknown word.
        EXPECT_EQ(c.parse(QString()), c.defaultValue);
        EXPECT_EQ(c.parse(QStringLiteral("nonsense")), c.defaultValue);
    }
}

TEST(Parsers, DefaultsOfTypicalMistakes)
{
    // A wrong letter case does not fall back to the first name but to the parser's default,
    // poScreenCenter, ordinal 4 in the table above.
    EXPECT_EQ(StrToPosition("podesigned"), TPosition::poScreenCenter);
    EXPECT_EQ(StrToPosition("poscreencenter"), TPosition::poScreenCenter);
    EXPECT_EQ(StrToImageAlignment("iaBottom"), TImageAlignment::iaLeft);
    // LeftRight refuses the centre value and, like empty text, gives right justify.
    EXPECT_EQ(StrToLeftRight("taCenter"), TAlignment::taRightJustify);
    EXPECT_EQ(StrToLeftRight(""), TAlignment::taRightJustify);
    EXPECT_EQ(StrToComboStyle(""), TComboBoxStyle::csDropDownList);
    EXPECT_EQ(StrToGridLinesStyle(""), TGridLinesStyle::lsActiveRows);
    EXPECT_EQ(StrToSelectionMoveDirection(""), TSelectionMoveDirection::mdDown);
    EXPECT_EQ(StrToVerticalAlignment(""), TVerticalAlignment::taVerticalCenter);
    // Borders share names across enumerations; each parser stays within its own.
    EXPECT_EQ(StrToFormBorderStyle("bsSizeable"), TFormBorderStyle::bsSizeable);
    EXPECT_EQ(StrToEditBorderStyle("bsSizeable", false), TEditBorderStyle::bsSingle);
}

// Empty bevel text depends on both flags. A panel's inner bevel gives bvNone, a panel's outer
// bevel or any non-panel inner bevel gives bvRaised, and a non-panel outer bevel gives bvLowered.
// Wrong-case text such as "bvnone" takes the same default.
TEST(Parsers, KindDependentDefaults)
{
    using B = TBevelCut;
    struct Case {
        const char *text;
        bool inner;
        bool isPanel;
        TBevelCut expected;
    };
    const Case bevels[] = {
        {"", true, true, B::bvNone},
        {"", false, true, B::bvRaised},
        {"", true, false, B::bvRaised},
        {"", false, false, B::bvLowered},
        {"bvnone", true, false, B::bvRaised},
        {"bvNone", true, false, B::bvNone},
        {"bvLowered", true, true, B::bvLowered},
        {"bvRaised", false, false, B::bvRaised},
        {"bvSpace", false, true, B::bvSpace},
    };
    for (const Case &c : bevels)
        EXPECT_EQ(StrToBevelCut(c.text, c.inner, c.isPanel), c.expected)
            << c.text << " inner=" << c.inner << " panel=" << c.isPanel;

    // The flag chooses the default for edit borders: true gives bsNone and false gives bsSingle.
    // Wrong-case "bssingle" with true therefore comes back as bsNone.
    EXPECT_EQ(StrToEditBorderStyle("", true), TEditBorderStyle::bsNone);
    EXPECT_EQ(StrToEditBorderStyle("", false), TEditBorderStyle::bsSingle);
    EXPECT_EQ(StrToEditBorderStyle("bsSingle", true), TEditBorderStyle::bsSingle);
    EXPECT_EQ(StrToEditBorderStyle("bsNone", false), TEditBorderStyle::bsNone);
    EXPECT_EQ(StrToEditBorderStyle("bssingle", true), TEditBorderStyle::bsNone);
}

// Both crSize and crSizeAll give -22 in this table. Wrong case, a trailing blank and numeric text
// all give 0, the same as crDefault.
TEST(Parsers, Cursors)
{
    struct Case {
        const char *name;
        qint16 id;
    };
    const Case cases[] = {
        {"crDefault", 0},     {"crNone", -1},       {"crArrow", -2},    {"crCross", -3},
        {"crIBeam", -4},      {"crSize", -22},      {"crSizeNESW", -6}, {"crSizeNS", -7},
        {"crSizeNWSE", -8},   {"crSizeWE", -9},     {"crUpArrow", -10}, {"crHourGlass", -11},
        {"crDrag", -12},      {"crNoDrop", -13},    {"crHSplit", -14},  {"crVSplit", -15},
        {"crMultiDrag", -16}, {"crSQLWait", -17},   {"crNo", -18},      {"crAppStart", -19},
        {"crHelp", -20},      {"crHandPoint", -21}, {"crSizeAll", -22}, {"", 0},
        {"crhandpoint", 0},   {"crHandPoint ", 0},  {"-21", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StrToCursor(c.name), c.id) << c.name;

    // CursorShapeOf maps cursor ids to toolkit shapes. Ids it does not know, such as -5 and the
    // positive 7, give ArrowCursor.
    struct Shape {
        const char *name;
        Qt::CursorShape shape;
    };
    const Shape shapes[] = {
        {"crDefault", Qt::ArrowCursor},  {"crNone", Qt::BlankCursor},
        {"crIBeam", Qt::IBeamCursor},    {"crHandPoint", Qt::PointingHandCursor},
        {"crHourGlass", Qt::WaitCursor}, {"crSQLWait", Qt::WaitCursor},
        {"crAppStart", Qt::BusyCursor},  {"crSize", Qt::SizeAllCursor},
        {"crSizeNS", Qt::SizeVerCursor}, {"crSizeWE", Qt::SizeHorCursor},
        {"crNo", Qt::ForbiddenCursor},   {"crHelp", Qt::WhatsThisCursor},
    };
    for (const Shape &s : shapes)
        EXPECT_EQ(CursorShapeOf(StrToCursor(s.name)), s.shape) << s.name;
    EXPECT_EQ(CursorShapeOf(-5), Qt::ArrowCursor);
    EXPECT_EQ(CursorShapeOf(7), Qt::ArrowCursor);
}

// StrToSetValue builds a mask in which bit i stands for members[i]. The cases show that names
// match regardless of case, brackets are optional and doubled names are harmless. A name that is
// not a member, such as biClose, or a semicolon separator gives 0 for the whole set.
TEST(Parsers, Sets)
{
    // Forty names, so some lie beyond the 32 bits of the result. "[m3,m35,m31]" gives only bits 3
    // and 31: m35 is dropped and does not spoil the set.
    const QStringList numbered = [] {
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names << QStringLiteral("m%1").arg(i);
        return names;
    }();
    struct Case {
        const QStringList &members;
        const char *text;
        quint32 expected;
    };
    // Bit order follows the list checked below: biSystemMenu is bit 0, biMinimize 1, biMaximize 2
    // and biHelp 3, so "[biSystemMenu, biMinimize]" gives 0b0011.
    const QStringList &icons = BorderIconNames();
    const Case cases[] = {
        {icons, "[biSystemMenu, biMinimize]", 0b0011},
        {icons, "biSystemMenu,biMinimize", 0b0011},
        {icons, "[BISYSTEMMENU]biMinimize", 0b0011},
        {icons, "[BISYSTEMMENU,biminimize]", 0b0011},
        {icons, "[biSystemMenu,biClose]", 0},
        {icons, "[biClose,biSystemMenu]", 0},
        {icons, "[]", 0},
        {icons, "", 0},
        {icons, "   ", 0},
        {icons, "[biHelp,biHelp]", 0b1000},
        {icons, " [[ biMaximize]", 0b0100},
        {icons, "[biSystemMenu,, ]]biHelp]", 0b1001},
        {icons, "[biMaximize]]garbage", 0},
        {icons, "[biSystemMenu [biHelp]", 0},
        {icons, "[biSystemMenu;biHelp]", 0},
        {numbered, "[m3,m35,m31]", (1u << 3) | (1u << 31)},
        {GridOptionNames(), "", 0},
        {GridOptionNames(),
         "[goGrid,goHeader,goSelectFullRow,goDisableColumnMoving,goSecondClickEdit]",
         (1u << 6) | (1u << 7) | (1u << 15) | (1u << 2) | (1u << 14)},
        {GridOptionNames(), "[goRowResizing,goInplaceEditEvents]", (1u << 12) | (1u << 17)},
        {AppearanceOptionNames(), "[aoAlphaBlendedSelection]", 1u << 1},
        {AppearanceOptionNames(), "[ao3DGridLines,aoIndicateSortedColumn]", 1u | (1u << 9)},
    };
    // In the grid case, goDisableColumnMoving is index 2, goGrid 6, goHeader 7, goSecondClickEdit
    // 14 and goSelectFullRow 15 in GridOptionNames, which gives the five bits expected.
    for (const Case &c : cases)
        EXPECT_EQ(StrToSetValue(c.members, QString::fromLatin1(c.text)), c.expected) << c.text;

    // The order of these lists fixes every bit position, so the lists are pinned exactly.
    EXPECT_EQ(BorderIconNames().join(u' '), "biSystemMenu biMinimize biMaximize biHelp");
    EXPECT_EQ(GridOptionNames().join(u' '),
              "goArrowKeyExitEditing goCanHideColumn goDisableColumnMoving goDisableKeys "
              "goEscClearEdit goFooter goGrid goHeader goIndicator goInput goLockFixedCols "
              "goMultiSelect goRowResizing goRowMoving goSecondClickEdit goSelectFullRow "
              "goUseDefaultValues goInplaceEditEvents");
    EXPECT_EQ(AppearanceOptionNames().join(u' '),
              "ao3DGridLines aoAlphaBlendedSelection aoBoldTextSelection aoDontFillCells "
              "aoHideFocus aoHideSelection aoHighlightSlideCells aoHintMarks "
              "aoIndicateSelectedCell aoIndicateSortedColumn");
}

// DetectFileSignature returns the index of the table entry whose bytes begin the block, and 12
// when none matches.
TEST(Parsers, FileSignatures)
{
    struct Case {
        QByteArray block;
        int expected;
    };
    const Case cases[] = {
        {QByteArray::fromHex("424d"), 0},          {QByteArray::fromHex("00000100"), 1},
        {QByteArray::fromHex("00000200"), 2},      {QByteArray::fromHex("52494646"), 3},
        {QByteArray::fromHex("4d546864"), 4},      {QByteArray::fromHex("485543"), 5},
        {QByteArray::fromHex("ffd8ff"), 6},        {QByteArray::fromHex("47494638"), 7},
        {QByteArray::fromHex("49492a00"), 8},      {QByteArray::fromHex("4d4f3304"), 9},
        {QByteArray::fromHex("89504e470d0a"), 10}, {QByteArray::fromHex("0a05"), 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block.toHex().toStdString());
        EXPECT_EQ(DetectFileSignature(c.block.constData(), c.block.size()), c.expected);
        // Appending bytes after a pattern does not change the result, so only a leading match
        // counts.
        const QByteArray longer = c.block + QByteArray::fromHex("1a0a0000");
        EXPECT_EQ(DetectFileSignature(longer.constData(), longer.size()), c.expected);
        // The bytes beyond the stated length are never looked at.
        EXPECT_EQ(DetectFileSignature(longer.constData(), c.block.size() - 1), 12);
    }
    // A block that almost matches entry 7 still gives 12, while the text at the next line matches
    // it.
    const QByteArray gif9 = QByteArray::fromHex("4749463961");
    EXPECT_EQ(DetectFileSignature(gif9.constData(), gif9.size()), 12);
    EXPECT_EQ(DetectFileSignature("GIF89a", 6), 7);
    // No bytes, even through a null pointer with length 0, gives 12.
    EXPECT_EQ(DetectFileSignature("", 0), 12);
    EXPECT_EQ(DetectFileSignature(nullptr, 0), 12);
}

// ColorFromInteger takes red from the lowest byte: 0x00332211 gives red 0x11, green 0x22 and blue
// 0x33, and 0x000000FF is pure red. -16777201 is 0xFF00000F, so values with a top byte of 0xFF
// count as system colours and 0x7F00000F does not.
TEST(Parsers, Colours)
{
    EXPECT_EQ(ColorFromInteger(0x00332211), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(ColorFromInteger(0), QColor(0, 0, 0));
    EXPECT_EQ(ColorFromInteger(0x00FFFFFF), QColor(255, 255, 255));
    EXPECT_EQ(ColorFromInteger(0x000000FF), QColor(Qt::red));

    EXPECT_TRUE(IsSystemColor(-16777201));
    EXPECT_TRUE(IsSystemColor(int(0xFF0000FFu)));
    EXPECT_FALSE(IsSystemColor(0x00FFFFFF));
    EXPECT_FALSE(IsSystemColor(0x7F00000F));

    // System colours follow whatever palette the application runs with.
    const QPalette saved = QApplication::palette();
    // Each role gets a distinct colour, so every system index below can be matched to exactly one
    // role.
    QPalette p = saved;
    p.setColor(QPalette::Window, QColor(1, 2, 3));
    p.setColor(QPalette::Base, QColor(4, 5, 6));
    p.setColor(QPalette::Text, QColor(7, 8, 9));
    p.setColor(QPalette::Highlight, QColor(10, 11, 12));
    p.setColor(QPalette::HighlightedText, QColor(13, 14, 15));
    p.setColor(QPalette::Link, QColor(16, 17, 18));
    p.setColor(QPalette::ToolTipBase, QColor(19, 20, 21));
    QApplication::setPalette(p);
    struct Case {
        int value;
        QColor expected;
    };
    // The last two cases show that an index with no role falls back to the Window colour.
    const Case cases[] = {
        {-16777201, QColor(1, 2, 3)},           // button face
        {-16777211, QColor(4, 5, 6)},           // window background
        {-16777208, QColor(7, 8, 9)},           // window text
        {-16777203, QColor(10, 11, 12)},        // highlight
        {int(0xFF00000Eu), QColor(13, 14, 15)}, // highlight text
        {int(0xFF00001Au), QColor(16, 17, 18)}, // hot light
        {int(0xFF000018u), QColor(19, 20, 21)}, // info background
        {int(0xFF000019u), QColor(1, 2, 3)},    // unused index
        {int(0xFF0000FFu), QColor(1, 2, 3)},    // unknown index
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorFromInteger(c.value), c.expected) << c.value;
    // Restores the palette for later tests, then checks that a system colour follows the palette
    // that is now in use.
    QApplication::setPalette(saved);
    EXPECT_EQ(ColorFromInteger(-16777201), QApplication::palette().color(QPalette::Window));
}

// GetFileSizeOf gives the byte count, 0 for an empty file, and -1 for a missing file or an empty
// path.
TEST(Parsers, FileSizes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("five.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    EXPECT_EQ(GetFileSizeOf(path), 5);

    const QString empty = dir.filePath("empty.bin");
    QFile emptyFile(empty);
    ASSERT_TRUE(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();
    EXPECT_EQ(GetFileSizeOf(empty), 0);

    EXPECT_EQ(GetFileSizeOf(dir.filePath("missing.bin")), -1);
    EXPECT_EQ(GetFileSizeOf(QString()), -1);
}
