/*
 * Turns forms.xml attribute text into typed values. Enumeration names are looked up through the Qt
 * meta-object data of the enums declared with Q_ENUM_NS, and cursor names through a fixed table of
 * identifiers and Qt shapes. Bracketed name lists become bit sets, and stored colour integers
 * become QColor values, with system colours read from the application palette. The text parsers
 * fall back to a default instead of failing. It also matches a block's first bytes against a table
 * of file signatures and reports file sizes.
 */
#include "project/Parsers.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QPalette>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace project
{

namespace
{

// The enumeration declarations double as the vocabulary, so a name added for scripts can never
// drift from what the parser accepts. QMetaEnum::keyToValue is not used because it also takes
// scope-qualified and "|"-joined keys, which project files must not.
template <typename E>
E lookUp(const QString &text, E fallback, std::initializer_list<E> unnamed = {})
{
    // Keys are walked in declaration order and compared exactly, so "poscreencenter" or "
    // poScreenCenter" gives the fallback.
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (text != QLatin1StringView(meta.key(i)))
            continue;
        const auto value = static_cast<E>(meta.value(i));
        // Values listed in unnamed map to the fallback even though they have names:
        // StrToLeftRight("taCenter") gives taRightJustify.
        return std::find(unnamed.begin(), unnamed.end(), value) == unnamed.end() ? value : fallback;
    }
    return fallback;
}

struct CursorName {
    const char *name;
    qint16 id;
    Qt::CursorShape shape;
};

// crSize and crSizeAll both carry -22, so either name parses to it, and a lookup by id finds
// crSize first, whose shape equals crSizeAll's.
constexpr std::array<CursorName, 23> cursorNames{{
    {"crDefault", 0, Qt::ArrowCursor},        {"crNone", -1, Qt::BlankCursor},
    {"crArrow", -2, Qt::ArrowCursor},         {"crCross", -3, Qt::CrossCursor},
    {"crIBeam", -4, Qt::IBeamCursor},         {"crSize", -22, Qt::SizeAllCursor},
    {"crSizeNESW", -6, Qt::SizeBDiagCursor},  {"crSizeNS", -7, Qt::SizeVerCursor},
    {"crSizeNWSE", -8, Qt::SizeFDiagCursor},  {"crSizeWE", -9, Qt::SizeHorCursor},
    {"crUpArrow", -10, Qt::UpArrowCursor},    {"crHourGlass", -11, Qt::WaitCursor},
    {"crDrag", -12, Qt::DragMoveCursor},      {"crNoDrop", -13, Qt::ForbiddenCursor},
    {"crHSplit", -14, Qt::SplitHCursor},      {"crVSplit", -15, Qt::SplitVCursor},
    {"crMultiDrag", -16, Qt::DragCopyCursor}, {"crSQLWait", -17, Qt::WaitCursor},
    {"crNo", -18, Qt::ForbiddenCursor},       {"crAppStart", -19, Qt::BusyCursor},
    {"crHelp", -20, Qt::WhatsThisCursor},     {"crHandPoint", -21, Qt::PointingHandCursor},
    {"crSizeAll", -22, Qt::SizeAllCursor},
}};

struct SystemColorRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// This entry is shared by index 15, the unused index 25 and every index past the table.
constexpr SystemColorRole buttonFace{QPalette::Active, QPalette::Window};

// Indexed by the Windows system-colour number; the roles are chosen so that a form designed
// against the classic Windows scheme keeps its contrasts under any Qt style.
constexpr std::array<SystemColorRole, 31> systemColorRoles{{
    {QPalette::Active, QPalette::Midlight},          // 0 scroll bar
    {QPalette::Active, QPalette::Dark},              // 1 desktop background
    {QPalette::Active, QPalette::Highlight},         // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},       // 3 inactive caption
    {QPalette::Active, QPalette::Window},            // 4 menu
    {QPalette::Active, QPalette::Base},              // 5 window
    {QPalette::Active, QPalette::Shadow},            // 6 window frame
    {QPalette::Active, QPalette::WindowText},        // 7 menu text
    {QPalette::Active, QPalette::Text},              // 8 window text
    {QPalette::Active, QPalette::HighlightedText},   // 9 caption text
    {QPalette::Active, QPalette::Button},            // 10 active border
    {QPalette::Inactive, QPalette::Button},          // 11 inactive border
    {QPalette::Active, QPalette::Dark},              // 12 application workspace
    {QPalette::Active, QPalette::Highlight},         // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},   // 14 highlight text
    buttonFace,                                      // 15 button face
    {QPalette::Active, QPalette::Dark},              // 16 button shadow
    {QPalette::Disabled, QPalette::Text},            // 17 grey text
    {QPalette::Active, QPalette::ButtonText},        // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light},             // 20 button highlight
    {QPalette::Active, QPalette::Shadow},            // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},          // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},       // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},       // 24 info background
    buttonFace,                                      // 25 has no Windows meaning
    {QPalette::Active, QPalette::Link},              // 26 hot-tracked item
    {QPalette::Active, QPalette::Highlight},         // 27 gradient active caption
    {QPalette::Inactive, QPalette::Highlight},       // 28 gradient inactive caption
    {QPalette::Active, QPalette::Highlight},         // 29 menu highlight
    {QPalette::Active, QPalette::Window},            // 30 menu bar
}};

// Only the first length bytes count; the rest of the array is zero padding.
struct FileSignature {
    std::array<unsigned char, 6> bytes;
    qint64 length;
};

// The row position is the result of DetectFileSignature, so inserting a row renumbers every row
// after it.
constexpr std::array<FileSignature, 12> fileSignatures{{
    {{0x42, 0x4D}, 2},
    {{0x00, 0x00, 0x01, 0x00}, 4},
    {{0x00, 0x00, 0x02, 0x00}, 4},
    {{0x52, 0x49, 0x46, 0x46}, 4},
    {{0x4D, 0x54, 0x68, 0x64}, 4},
    {{0x48, 0x55, 0x43}, 3},
    {{0xFF, 0xD8, 0xFF}, 3},
    {{0x47, 0x49, 0x46, 0x38}, 4},
    {{0x49, 0x49, 0x2A, 0x00}, 4},
    {{0x4D, 0x4F, 0x33, 0x04}, 4},
    {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A}, 6},
    {{0x0A, 0x05}, 2},
}};

} // namespace

TPosition StrToPosition(const QString &text)
{
    // Each parser below passes only its own default, plus any value that must not be accepted by
    // name.
    return lookUp(text, TPosition::poScreenCenter);
}

TBiDiMode StrToBiDiMode(const QString &text)
{
    return lookUp(text, TBiDiMode::bdLeftToRight);
}

TFormBorderStyle StrToFormBorderStyle(const QString &text)
{
    return lookUp(text, TFormBorderStyle::bsSingle);
}

TWindowState StrToWindowState(const QString &text)
{
    return lookUp(text, TWindowState::wsNormal);
}

TDefaultMonitor StrToDefaultMonitor(const QString &text)
{
    return lookUp(text, TDefaultMonitor::dmActiveForm);
}

TAlignment StrToAlignment(const QString &text)
{
    return lookUp(text, TAlignment::taLeftJustify);
}

TAlignment StrToLeftRight(const QString &text)
{
    return lookUp(text, TAlignment::taRightJustify, {TAlignment::taCenter});
}

TVerticalAlignment StrToVerticalAlignment(const QString &text)
{
    return lookUp(text, TVerticalAlignment::taVerticalCenter);
}

TTextLayout StrToTextLayout(const QString &text)
{
    return lookUp(text, TTextLayout::tlTop);
}

TBevelKind StrToBevelKind(const QString &text)
{
    return lookUp(text, TBevelKind::bkNone);
}

TImageAlignment StrToImageAlignment(const QString &text)
{
    return lookUp(text, TImageAlignment::iaLeft, {TImageAlignment::iaBottom});
}

TButtonStyle StrToButtonStyle(const QString &text)
{
    return lookUp(text, TButtonStyle::bsPushButton);
}

TEditCharCase StrToCharCase(const QString &text)
{
    return lookUp(text, TEditCharCase::ecNormal);
}

TScrollStyle StrToScrollStyle(const QString &text)
{
    return lookUp(text, TScrollStyle::ssNone);
}

TComboBoxStyle StrToComboStyle(const QString &text)
{
    return lookUp(text, TComboBoxStyle::csDropDownList);
}

TCalAlignment StrToCalAlignment(const QString &text)
{
    return lookUp(text, TCalAlignment::dtaLeft);
}

TGridLinesStyle StrToGridLinesStyle(const QString &text)
{
    return lookUp(text, TGridLinesStyle::lsActiveRows);
}

TGridStyle StrToGridStyle(const QString &text)
{
    return lookUp(text, TGridStyle::gsReport);
}

THeaderStyle StrToHeaderStyle(const QString &text)
{
    return lookUp(text, THeaderStyle::hsAuto);
}

THomeEndBehaviour StrToHomeEndBehaviour(const QString &text)
{
    return lookUp(text, THomeEndBehaviour::hebTopBottom);
}

TSelectionMoveDirection StrToSelectionMoveDirection(const QString &text)
{
    return lookUp(text, TSelectionMoveDirection::mdDown);
}

TSortedStyle StrToSortedStyle(const QString &text)
{
    return lookUp(text, TSortedStyle::soDefault);
}

TMapType StrToMapType(const QString &text)
{
    return lookUp(text, TMapType::mtDefault);
}

TMapLanguage StrToMapLanguage(const QString &text)
{
    return lookUp(text, TMapLanguage::lnDefault);
}

TBevelCut StrToBevelCut(const QString &text, bool inner, bool isPanel)
{
    // For example, a panel's inner bevel with unknown text gives bvNone, and another control's
    // outer bevel gives bvLowered.
    const TBevelCut fallback = isPanel ? (inner ? TBevelCut::bvNone : TBevelCut::bvRaised)
                                       : (inner ? TBevelCut::bvRaised : TBevelCut::bvLowered);
    return lookUp(text, fallback);
}

TEditBorderStyle StrToEditBorderStyle(const QString &text, bool isPanel)
{
    return lookUp(text, isPanel ? TEditBorderStyle::bsNone : TEditBorderStyle::bsSingle);
}

qint16 StrToCursor(const QString &text)
{
    // The match is exact and case-sensitive; unknown or empty text gives 0, crDefault.
    const auto it = std::find_if(cursorNames.begin(), cursorNames.end(), [&](const CursorName &c) {
        return text == QLatin1StringView(c.name);
    });
    return it == cursorNames.end() ? 0 : it->id;
}

Qt::CursorShape CursorShapeOf(qint16 cursor)
{
    const auto it = std::find_if(cursorNames.begin(), cursorNames.end(),
                                 [&](const CursorName &c) { return c.id == cursor; });
    // An identifier missing from the table, such as -5, gives the arrow.
    return it == cursorNames.end() ? Qt::ArrowCursor : it->shape;
}

quint32 StrToSetValue(const QStringList &memberNames, const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Leading blanks and any number of '[' are skipped. Each pass then reads a token up to a
    // blank, comma or ']' and skips the whole run of such separators after it.
    while (i < n && (text[i] == u' ' || text[i] == u'['))
        ++i;
    quint32 set = 0;
    for (;;) {
        const qsizetype start = i;
        while (i < n && text[i] != u' ' && text[i] != u',' && text[i] != u']')
            ++i;
        const QStringView token = QStringView(text).sliced(start, i - start);
        while (i < n && (text[i] == u' ' || text[i] == u',' || text[i] == u']'))
            ++i;
        // The first empty token ends the list, so "" and "[]" give 0. With BorderIconNames,
        // "[biSystemMenu, biMaximize]" gives ordinals 0 and 2, so 1 | 4 = 5, and a repeated name
        // only sets its bit again.
        if (token.isEmpty())
            return set;
        const auto member =
            std::find_if(memberNames.begin(), memberNames.end(), [&](const QString &m) {
                return token.compare(m, Qt::CaseInsensitive) == 0;
            });
        if (member == memberNames.end())
            return 0;
        const auto ordinal = member - memberNames.begin();
        // Shifting a 32-bit value by 32 or more is undefined, so members past bit 31 are skipped
        // rather than shifted.
        if (ordinal <= 31)
            set |= 1u << ordinal;
    }
}

const QStringList &BorderIconNames()
{
    // Position in the list is the bit: biSystemMenu sets bit 0, biMinimize bit 1, biMaximize bit 2
    // and biHelp bit 3.
    static const QStringList names{"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
    return names;
}

const QStringList &GridOptionNames()
{
    // Position in this list is the bit each option sets, so reordering the list changes the bits
    // callers test.
    static const QStringList names{
        "goArrowKeyExitEditing",
        "goCanHideColumn",
        "goDisableColumnMoving",
        "goDisableKeys",
        "goEscClearEdit",
        "goFooter",
        "goGrid",
        "goHeader",
        "goIndicator",
        "goInput",
        "goLockFixedCols",
        "goMultiSelect",
        "goRowResizing",
        "goRowMoving",
        "goSecondClickEdit",
        "goSelectFullRow",
        "goUseDefaultValues",
        "goInplaceEditEvents",
    };
    return names;
}

const QStringList &AppearanceOptionNames()
{
    static const QStringList names{
        "ao3DGridLines",
        "aoAlphaBlendedSelection",
        "aoBoldTextSelection",
        "aoDontFillCells",
        "aoHideFocus",
        "aoHideSelection",
        "aoHighlightSlideCells",
        "aoHintMarks",
        "aoIndicateSelectedCell",
        "aoIndicateSortedColumn",
    };
    return names;
}

bool IsSystemColor(int value)
{
    // The cast keeps the bits, so negative ints whose top byte is 0xFF count as system colours.
    return (quint32(value) >> 24) == 0xFF;
}

bool IsDefaultColor(int value)
{
    // Only this exact value is the marker; any other top byte is read as a colour.
    return quint32(value) == 0x20000000u;
}

QColor ColorFromInteger(int value)
{
    const auto bits = quint32(value);
    // It is checked first so the marker yields an invalid QColor, which callers can detect with
    // isValid.
    if (IsDefaultColor(value))
        return QColor();
    if (IsSystemColor(value)) {
        const quint32 index = bits & 0xFF;
        // Only the low byte is the index, and indexes 31 to 255 give the button face.
        const SystemColorRole entry =
            index < systemColorRoles.size() ? systemColorRoles[index] : buttonFace;
        // The palette is read at call time, so the colour follows the theme in force when the form
        // loads.
        return QGuiApplication::palette().color(entry.group, entry.role);
    }
    // The low byte is red, so 0x0000FF gives pure red and 0xFF0000 pure blue; any other top byte
    // is ignored here.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

int DetectFileSignature(const char *data, qint64 length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    // Rows are tried in order and the first match wins. The length check keeps the comparison
    // inside the block, so a block shorter than every signature gives 12.
    for (std::size_t row = 0; row < fileSignatures.size(); ++row) {
        const FileSignature &s = fileSignatures[row];
        if (length >= s.length && std::equal(s.bytes.begin(), s.bytes.begin() + s.length, bytes))
            return int(row);
    }
    return int(fileSignatures.size());
}

qint64 GetFileSizeOf(const QString &path)
{
    // An empty path gives -1 without asking the file system.
    if (path.isEmpty())
        return -1;
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    // A folder's attributes are readable but describe no content.
    return info.isDir() ? 0 : info.size();
}

} // namespace project
