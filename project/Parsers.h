#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

namespace project
{

Q_NAMESPACE

// Enumerations of forms.xml property values. The names are the words project files and user
// scripts use, so they are kept exactly as written there (lnChinese_Tradtional included), and
// each value's number is its ordinal in the original enumeration.

enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
Q_ENUM_NS(TPosition)

enum class TBiDiMode {
    bdLeftToRight,
    bdRightToLeft,
    bdRightToLeftNoAlign,
    bdRightToLeftReadingOnly
};
Q_ENUM_NS(TBiDiMode)

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
Q_ENUM_NS(TFormBorderStyle)

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)

enum class TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
Q_ENUM_NS(TDefaultMonitor)

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

enum class TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
Q_ENUM_NS(TVerticalAlignment)

enum class TTextLayout { tlTop, tlCenter, tlBottom };
Q_ENUM_NS(TTextLayout)

enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
Q_ENUM_NS(TBevelKind)

enum class TImageAlignment { iaLeft = 0, iaRight = 1, iaTop = 2, iaBottom = 3, iaCenter = 4 };
Q_ENUM_NS(TImageAlignment)

enum class TButtonStyle { bsPushButton, bsCommandLink, bsSplitButton };
Q_ENUM_NS(TButtonStyle)

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
Q_ENUM_NS(TScrollStyle)

enum class TComboBoxStyle {
    csDropDown,
    csSimple,
    csDropDownList,
    csOwnerDrawFixed,
    csOwnerDrawVariable
};
Q_ENUM_NS(TComboBoxStyle)

enum class TCalAlignment { dtaLeft, dtaRight };
Q_ENUM_NS(TCalAlignment)

enum class TGridLinesStyle {
    lsNormal,
    lsActiveHorzOnly,
    lsActiveRows,
    lsFramed,
    lsHorizontalOnly,
    lsVerticalOnly
};
Q_ENUM_NS(TGridLinesStyle)

enum class TGridStyle { gsReport, gsSlides };
Q_ENUM_NS(TGridStyle)

enum class THeaderStyle {
    hsAuto,
    hsFlatBorders,
    hsOffice2007,
    hsOffice2010,
    hsOldStyle,
    hsOutlook,
    hsVista
};
Q_ENUM_NS(THeaderStyle)

enum class THomeEndBehaviour { hebTopBottom, hebLeftRight };
Q_ENUM_NS(THomeEndBehaviour)

enum class TSelectionMoveDirection { mdNone, mdUp, mdDown, mdLeft, mdRight };
Q_ENUM_NS(TSelectionMoveDirection)

enum class TSortedStyle { soDefault, soDarker, soWhite };
Q_ENUM_NS(TSortedStyle)

enum class TMapType { mtDefault, mtSatellite, mtHybrid, mtTerrain };
Q_ENUM_NS(TMapType)

enum class TMapLanguage {
    lnDefault,
    lnArabic,
    lnBasque,
    lnBulgarian,
    lnBengali,
    lnCatalan,
    lnCzech,
    lnDanish,
    lnGerman,
    lnGreek,
    lnEnglish,
    lnEnglish_Australian,
    lnEnglish_GreatBritain,
    lnSpanish,
    lnFarsi,
    lnFinnish,
    lnFilipino,
    lnFrench,
    lnGalician,
    lnGujarati,
    lnHindi,
    lnCroatian,
    lnHungarian,
    lnIndonesian,
    lnItalian,
    lnHebrew,
    lnJapanese,
    lnKannada,
    lnKorean,
    lnLithuanian,
    lnLatvian,
    lnMalayalam,
    lnMarathi,
    lnDutch,
    lnNorwegian,
    lnPolish,
    lnPortuguese,
    lnPortuguese_Brazil,
    lnPortuguese_Portugal,
    lnRomanian,
    lnRussian,
    lnSlovak,
    lnSlovenian,
    lnSerbian,
    lnSwedish,
    lnTagalog,
    lnTamil,
    lnTelugu,
    lnThai,
    lnTurkish,
    lnUkrainian,
    lnVietnamese,
    lnChinese_Simplified,
    lnChinese_Tradtional
};
Q_ENUM_NS(TMapLanguage)

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
Q_ENUM_NS(TBevelCut)

enum class TEditBorderStyle { bsNone, bsSingle };
Q_ENUM_NS(TEditBorderStyle)

// Enumeration parsers. A text matches a name only when it is exactly that name (letter case
// and blanks count); anything else, the empty text of a missing attribute included, gives the
// parser's default, so a damaged project still loads.
TPosition StrToPosition(const QString &text);               // default poScreenCenter
TBiDiMode StrToBiDiMode(const QString &text);               // default bdLeftToRight
TFormBorderStyle StrToFormBorderStyle(const QString &text); // default bsSingle
TWindowState StrToWindowState(const QString &text);         // default wsNormal
TDefaultMonitor StrToDefaultMonitor(const QString &text);   // default dmActiveForm
TAlignment StrToAlignment(const QString &text);             // default taLeftJustify
// The side of a check box's caption: taCenter is not a side, so it is not accepted.
TAlignment StrToLeftRight(const QString &text);                 // default taRightJustify
TVerticalAlignment StrToVerticalAlignment(const QString &text); // default taVerticalCenter
TTextLayout StrToTextLayout(const QString &text);               // default tlTop
TBevelKind StrToBevelKind(const QString &text);                 // default bkNone
// iaBottom is a value but not an accepted name.
TImageAlignment StrToImageAlignment(const QString &text);                 // default iaLeft
TButtonStyle StrToButtonStyle(const QString &text);                       // default bsPushButton
TEditCharCase StrToCharCase(const QString &text);                         // default ecNormal
TScrollStyle StrToScrollStyle(const QString &text);                       // default ssNone
TComboBoxStyle StrToComboStyle(const QString &text);                      // default csDropDownList
TCalAlignment StrToCalAlignment(const QString &text);                     // default dtaLeft
TGridLinesStyle StrToGridLinesStyle(const QString &text);                 // default lsActiveRows
TGridStyle StrToGridStyle(const QString &text);                           // default gsReport
THeaderStyle StrToHeaderStyle(const QString &text);                       // default hsAuto
THomeEndBehaviour StrToHomeEndBehaviour(const QString &text);             // default hebTopBottom
TSelectionMoveDirection StrToSelectionMoveDirection(const QString &text); // default mdDown
TSortedStyle StrToSortedStyle(const QString &text);                       // default soDefault
TMapType StrToMapType(const QString &text);                               // default mtDefault
TMapLanguage StrToMapLanguage(const QString &text);                       // default lnDefault

// Defaults differ by control kind because a panel draws its own raised frame while other
// controls look sunken: panel inner bvNone / outer bvRaised, others inner bvRaised / outer
// bvLowered.
TBevelCut StrToBevelCut(const QString &text, bool inner, bool isPanel);
// Default bsNone for a panel, bsSingle for any other control.
TEditBorderStyle StrToEditBorderStyle(const QString &text, bool isPanel);

// Cursor identifiers as project files name them (crDefault 0 down to crSizeAll -22; crSize is
// an alias of crSizeAll and -5 has no name). Unknown text gives crDefault.
qint16 StrToCursor(const QString &text);
// The closest Qt shape for a cursor identifier; identifiers without a counterpart give the
// arrow.
Qt::CursorShape CursorShapeOf(qint16 cursor);

// Set-valued properties: a bracketed, comma-separated list of member names, matched ignoring
// letter case. Member i of `memberNames` is bit 1u << i; members past bit 31 cannot be held and
// are dropped. One name that is not a member empties the whole set, because a half-understood
// set is worse than none.
quint32 StrToSetValue(const QStringList &memberNames, const QString &text);
const QStringList &BorderIconNames();
const QStringList &GridOptionNames();
const QStringList &AppearanceOptionNames();

// Colours are stored as $00BBGGRR, or with a top byte of $FF as a Windows system-colour index
// in the low byte, which is taken from the application palette so that forms follow the
// desktop theme. Unknown indexes give the button face.
// $20000000 means the default colour of whatever it is applied to: callers leave that colour
// alone (ColorFromInteger gives an invalid colour for it).
bool IsSystemColor(int value);
bool IsDefaultColor(int value);
QColor ColorFromInteger(int value);

// The row index (0..11) of the first known file signature the block starts with, or 12.
// Rows: BM, icon, cursor, RIFF, MThd, HUC, JPEG, GIF8, TIFF (II), MO3, PNG, PCX v5.
int DetectFileSignature(const char *data, qint64 length);

// The size of a file in bytes, or -1 when its attributes cannot be read (missing, no access).
qint64 GetFileSizeOf(const QString &path);

} // namespace project
