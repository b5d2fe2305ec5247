/*
 * Declares, as constexpr tables, what the script language sees of the library: type aliases,
 * enumerations, constants, classes with their members, and free functions, all written as
 * script-language text. Small builders make each member: constructor, method, plain, read-only or
 * indexed property, or event. An event also stores its adapter and that adapter's parameter list.
 * libraryDeclarations gathers the tables into one static LibraryDeclarations, keeping the platform
 * types, the program's types, the two constant groups, the two class groups and the functions
 * apart. classCreationOrder flattens the three class tables and orders them so that each class
 * follows an ancestor declared in the tables.
 */
#include "LibraryDeclarations.h"

#include <cstring>

namespace script
{

namespace
{

using Kind = LibraryMember::Kind;

// Each event adapter is mapped to the parameter list, in script syntax, that a handler for that
// kind of event declares. Several events can share one adapter and so one signature.
constexpr const char *parametersOf(EventAdapter adapter)
{
    switch (adapter) {
    case EventAdapter::Notify:
        return "(Sender: TObject)";
    case EventAdapter::KeyPress:
        return "(Sender: TObject; var Key: Char)";
    case EventAdapter::Key:
        return "(Sender: TObject; var Key: Word; Shift: Integer)";
    case EventAdapter::CellClick:
        return "(Sender: TObject; ACol, ARow: Integer)";
    case EventAdapter::AfterEdit:
        return "(Sender: TObject; ACol, ARow: Integer; Value: string)";
    case EventAdapter::RowMove:
        return "(Sender: TObject; FromPos, ToPos: Integer; var Accept: Boolean)";
    case EventAdapter::AfterRowMove:
        return "(Sender: TObject; FromPos, ToPos: Integer)";
    case EventAdapter::MouseWheel:
        // MouseWheel is the only adapter whose list has both modifier flags and a var Handled
        // result.
        return "(Sender: TObject; Shift, Alt, Ctrl: Boolean; WheelDelta, X, Y: Integer; "
               "var Handled: Boolean)";
    case EventAdapter::MonthCalendarGetMonthInfo:
        return "(Sender: TObject; Month: Integer; var MonthBoldInfo: Integer)";
    case EventAdapter::TreeViewExpanding:
        return "(Sender: TObject; Node: TTreeNode; var AllowExpansion: Boolean)";
    case EventAdapter::RecieveData:
        return "(Sender: TObject; Data: string)";
    case EventAdapter::WebBrowserStatusTextChange:
        return "(ASender: TObject; Text: string)";
    case EventAdapter::WebBrowserProgressChange:
        return "(ASender: TObject; Progress, ProgressMax: Integer)";
    }
    // The switch has no default, so this return covers a value outside the enumerators and gives
    // it the Notify list.
    return "(Sender: TObject)";
}

// For constructors and methods, text holds the whole declaration with its parameters and any
// defaults. For properties and events it holds only the name, and type holds the type.
constexpr LibraryMember ctor(const char *declaration)
{
    return {.kind = Kind::Constructor, .text = declaration};
}
constexpr LibraryMember method(const char *declaration)
{
    return {.kind = Kind::Method, .text = declaration};
}
// Fields not named keep their defaults, so prop and readOnly differ only in readOnly being true.
constexpr LibraryMember prop(const char *name, const char *type)
{
    return {.kind = Kind::Property, .text = name, .type = type};
}
constexpr LibraryMember readOnly(const char *name, const char *type)
{
    return {.kind = Kind::Property, .text = name, .type = type, .readOnly = true};
}
// indexTypes is a comma-separated list with one type per index. For example, Pixels and Cells take
// "Integer, Integer". Without isReadOnly the property can be written.
constexpr LibraryMember indexed(const char *name, const char *indexTypes, const char *type,
                                bool isReadOnly = false)
{
    return {.kind = Kind::IndexedProperty,
            .text = name,
            .type = type,
            .indexTypes = indexTypes,
            .readOnly = isReadOnly};
}
// Sets isDefault, so with Pascal default properties a script can write Items[i] or Item[i] without
// naming the property. These properties are left writable, and the tables use them for the Item or
// Items of several collection classes.
constexpr LibraryMember defaultIndexed(const char *name, const char *indexTypes, const char *type)
{
    return {.kind = Kind::IndexedProperty,
            .text = name,
            .type = type,
            .indexTypes = indexTypes,
            .isDefault = true};
}
// The adapter and its parameter text are stored together, so an event's declaration always agrees
// with eventParameters for the same adapter. Without an adapter the event is a plain Notify that
// passes Sender only.
constexpr LibraryMember event(const char *name, EventAdapter adapter = EventAdapter::Notify)
{
    return {
        .kind = Kind::Event, .text = name, .adapter = adapter, .parameters = parametersOf(adapter)};
}

// Controls that can take the focus all offer these.
#define FOCUS_METHODS                                                                              \
    method("procedure SetFocus"), method("function CanFocus: boolean"),                            \
        method("function Focused: boolean")
// These macros expand to comma-separated members inside the array initialisers below. All three
// are undefined after the function table.
#define CLIPBOARD_METHODS                                                                          \
    method("procedure CopyToClipboard"), method("procedure CutToClipboard"),                       \
        method("procedure PasteFromClipboard")
// OnKeyUp and OnKeyDown share the Key adapter, a var Word key plus Shift, while OnKeyPress gets a
// var Char. OnChange, OnEnter and OnExit are plain notifications.
#define EDIT_EVENTS                                                                                \
    event("OnChange"), event("OnKeyPress", EventAdapter::KeyPress),                                \
        event("OnKeyUp", EventAdapter::Key), event("OnKeyDown", EventAdapter::Key),                \
        event("OnEnter"), event("OnExit")

// --- platform types the declarations use -------------------------------------------------

constexpr LibraryAlias platformAliases[] = {
    {"TColor", "Integer"},
};

// Each entry gives a name, the members in declaration order, and a flag. Among the enumerations in
// this file the flag is set for TFontStyles and the plural Options, Buttons and Settings types,
// and clear for the single-value types. TRegExOptions and TRegExOption share one member list and
// differ only in the flag.
constexpr LibraryEnum platformEnums[] = {
    {"TFontStyles", "fsBold, fsItalic, fsUnderline, fsStrikeOut", true},
    {"TFieldType",
     "ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, "
     "ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, "
     "ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, "
     "ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, "
     "ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo",
     false},
    {"TParamType", "ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult", false},
    {"TPrinterOrientation", "poPortrait, poLandscape", false},
    {"TVertAxis", "aLeftAxis, aRightAxis, aBothVertAxis, aCustomVertAxis", false},
    {"THorizAxis", "aTopAxis, aBottomAxis, aBothHorizAxis, aCustomHorizAxis", false},
};

// clRed keeps red in the low byte, the same packing that the RGB handler in LibText builds.
// TdbMap's LoadGPSRoute uses clRed as a default, so the name must exist.
constexpr LibraryConst platformConstants[] = {
    {"clRed", "TColor", 0x0000FF},
};

// Drawing on pictures and pages: what scripts use of the platform's canvas, pen and brush.
constexpr LibraryMember canvas[] = {
    method("procedure TextOut(X, Y: Integer; const Text: string)"),
    method("procedure Rectangle(X1, Y1, X2, Y2: Integer)"),
    method("procedure Ellipse(X1, Y1, X2, Y2: Integer)"),
    method("procedure MoveTo(X, Y: Integer)"),
    method("procedure LineTo(X, Y: Integer)"),
    method("procedure Draw(X, Y: Integer; Graphic: TGraphic)"),
    method("function TextWidth(const Text: string): Integer"),
    method("function TextHeight(const Text: string): Integer"),
    readOnly("Brush", "TBrush"),
    readOnly("Pen", "TPen"),
    indexed("Pixels", "Integer, Integer", "TColor"),
};
// TCanvas exposes Pen and Brush as read-only, so scripts set their Color or Width rather than
// assign new objects.
constexpr LibraryMember pen[] = {
    prop("Color", "TColor"),
    prop("Width", "Integer"),
};

// Platform classes are declared so that the program's classes and member types can name them.
// Every entry sets the third field, and only TCanvas and TPen add members. Ancestors such as
// TDataSet, TNxCustomColumn, TChartSeries and TChartPen are declared in the later classes table.
// TObject, TPersistent and TComponent are declared in no table at all, and classCreationOrder
// handles both cases.
constexpr LibraryClass platformClasses[] = {
    {"TControl", "TComponent", true, {}},
    {"TWinControl", "TControl", true, {}},
    {"TGraphicControl", "TControl", true, {}},
    {"TCustomControl", "TWinControl", true, {}},
    {"TForm", "TWinControl", true, {}},
    {"TCustomEdit", "TWinControl", true, {}},
    {"TEdit", "TCustomEdit", true, {}},
    {"TMaskEdit", "TCustomEdit", true, {}},
    {"TMemo", "TCustomEdit", true, {}},
    {"TButtonedEdit", "TCustomEdit", true, {}},
    {"TCheckBox", "TWinControl", true, {}},
    {"TButton", "TWinControl", true, {}},
    {"TComboBox", "TWinControl", true, {}},
    {"TDateTimePicker", "TWinControl", true, {}},
    {"TMonthCalendar", "TWinControl", true, {}},
    {"TLabel", "TGraphicControl", true, {}},
    {"TCustomPanel", "TCustomControl", true, {}},
    {"TPanel", "TCustomPanel", true, {}},
    {"TCustomPanelNoCaption", "TCustomPanel", true, {}},
    {"TGroupBox", "TCustomControl", true, {}},
    {"TPageControl", "TWinControl", true, {}},
    {"TTabSheet", "TWinControl", true, {}},
    {"TMenu", "TComponent", true, {}},
    {"TOleControl", "TWinControl", true, {}},
    {"TCanvas", "TPersistent", true, canvas},
    {"TFont", "TPersistent", true, {}},
    {"TPen", "TPersistent", true, pen},
    {"TGraphic", "TPersistent", true, {}},
    {"TGIFFrame", "TPersistent", true, {}},
    {"TCollection", "TPersistent", true, {}},
    {"TCollectionItem", "TPersistent", true, {}},
    {"TOwnedCollection", "TCollection", true, {}},
    {"TCustomConnection", "TComponent", true, {}},
    {"TCustomDAConnection", "TCustomConnection", true, {}},
    {"TCustomMyConnectionOptions", "TPersistent", true, {}},
    {"TCustomMyDataSet", "TDataSet", true, {}},
    {"TCustomClientDataSet", "TDataSet", true, {}},
    {"TDBXTransaction", "TObject", true, {}},
    {"TNextGrid", "TCustomControl", true, {}},
    {"TNxCustomScrollBar", "TPersistent", true, {}},
    {"TNxStringsColumn", "TNxCustomColumn", true, {}},
    {"TNxPopupColumn", "TNxCustomColumn", true, {}},
    {"TNxCustomNumberColumn", "TNxCustomColumn", true, {}},
    {"TWebGMaps", "TCustomControl", true, {}},
    {"TWebGMapsGeocodingService", "TComponent", true, {}},
    {"TfrxDataSet", "TComponent", true, {}},
    {"TCustomSeries", "TChartSeries", true, {}},
    {"TDottedGrayPen", "TChartPen", true, {}},
    {"TIdBaseComponent", "TComponent", true, {}},
    {"TIdMessageClient", "TIdBaseComponent", true, {}},
    {"TIdMessagePart", "TCollectionItem", true, {}},
};

// --- enumerations and constants ----------------------------------------------------------

constexpr LibraryEnum enums[] = {
    {"TGridOptions",
     "goArrowKeyExitEditing, goCanHideColumn, goDisableColumnMoving, goDisableKeys, "
     "goEscClearEdit, goFooter, goGrid, goHeader, goIndicator, goInput, goLockFixedCols, "
     "goMultiSelect, goRowResizing, goRowMoving, goSecondClickEdit, goSelectFullRow, "
     "goUseDefaultValues, goInplaceEditEvents",
     true},
    {"TColumnOptions",
     "coAutoSize, coCanClick, coCanInput, coCanSort, coDisableMoving, coDontHighlight, "
     "coEditing, coEditorAutoSelect, coFixedSize, coImageForIcon, coPublicUsing, coFullResort, "
     "coSearchColumn, coShowTextFitHint, coTextForCaption",
     true},
    {"TfrxPreviewButtons",
     "pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools, "
     "pbEdit, pbNavigator, pbExportQuick, pbNoClose, pbNoFullScreen, pbNoEmail",
     true},
    {"TAppearanceOptions",
     "ao3DGridLines, aoAlphaBlendedSelection, aoBoldTextSelection, aoDontFillCells, "
     "aoHideFocus, aoHideSelection, aoHighlightSlideCells, aoHintMarks, aoIndicateSelectedCell, "
     "aoIndicateSortedColumn",
     true},
    {"TNxHtmlSaveSettings",
     "hsAllRows, hsCreateStyleSheet, hsSaveHeaders, hsSaveFooter, hsSaveCaption", true},
    {"TRegExOptions",
     "roNone, roIgnoreCase, roMultiLine, roExplicitCapture, roCompiled, roSingleLine, "
     "roIgnorePatternSpace",
     true},

    {"TFormulaKind",
     "fkNone, fkAverage, fkCount, fkDistinct, fkMaximum, fkMinimum, fkSum, fkCustom", false},
    {"TActionDbType",
     "adbNone, adbSearch, adbNewRecord, adbSaveRecord, adbShowRecord, adbDelete, adbSQL, "
     "adbReportNoSQL, adbReport, adbShowForm, adbCloseForm, adbGridToExcel",
     false},
    {"TWrapKind", "wkNone, wkEllipsis, wkPathEllipsis, wkWordWrap", false},
    {"TVerticalAlignment", "taAlignTop, taAlignBottom, taVerticalCenter", false},
    {"TBestFitMode", "bfBoth, bfCells, bfHeader", false},
    {"TBiDiMode", "bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly",
     false},
    {"TSortKind", "skAscending, skDescending", false},
    {"THeaderOrientation", "hoHorizontal, hoVertical", false},
    {"THeaderStyle",
     "hsAuto, hsFlatBorders, hsOffice2007, hsOffice2010, hsOldStyle, hsOutlook, hsVista", false},
    {"TMenuAutoFlag", "maAutomatic, maManual", false},
    {"TMenuItemAutoFlag", "maAutomatic, maManual, maParent", false},
    {"TSortType",
     "stAlphabetic, stBoolean, stCaseInsensitive, stCustom, stNumeric, stDate, stIP, "
     "stUnicodeAlphabetic",
     false},
    {"TMPDeviceTypes",
     "dtAutoSelect, dtAVIVideo, dtCDAudio, dtDAT, dtDigitalVideo, dtMMMovie, dtOther, "
     "dtOverlay, dtScanner, dtSequencer, dtVCR, dtVideodisc, dtWaveAudio",
     false},
    {"TMPNotifyValues", "nvSuccessful, nvSuperseded, nvAborted, nvFailure", false},
    {"TFormatMaskKind", "mkText, mkFloat", false},
    {"TDefaultMonitor", "dmDesktop, dmPrimary, dmMainForm, dmActiveForm", false},
    {"TPosition",
     "poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, "
     "poDesktopCenter, poMainFormCenter, poOwnerFormCenter",
     false},
    {"TColorDepth", "cdDefault, cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit",
     false},
    {"TSlideCatpionLocation", "clLeft, clTop", false},
    {"TGeocodingResult",
     "erOk, erZeroResults, erOverQueryLimit, erRequestDenied, erInvalidRequest, erOtherProblem",
     false},
    {"TParity", "paNone, paOdd, paEven, paMark, paSpace", false},
    {"TStopBits", "sb1, sb1_5, sb2", false},
    {"TRegExOption",
     "roNone, roIgnoreCase, roMultiLine, roExplicitCapture, roCompiled, roSingleLine, "
     "roIgnorePatternSpace",
     false},
    {"TMapType", "mtDefault, mtSatellite, mtHybrid, mtTerrain", false},
    {"TErrorType",
     "etGMapsProblem, etScreenshotProblem, etJavascriptError, etNotValidMarker, "
     "etStreetViewUnknownError, etStreetViewNoResults, etInvalidWaypoint",
     false},
    {"TMarkerIconColor", "icBlue, icDefault, icGreen, icRed, icPurple", false},
    {"TIdUseTLS", "utNoTLSSupport, utUseImplicitTLS, utUseRequireTLS, utUseExplicitTLS", false},
    {"TImgType", "itBitmap, itJpeg, itPng", false},
    {"TLanguageName",
     "lnDefault, lnArabic, lnBasque, lnBulgarian, lnBengali, lnCatalan, lnCzech, lnDanish, "
     "lnGerman, lnGreek, lnEnglish, lnEnglish_Australian, lnEnglish_GreatBritain, lnSpanish, "
     "lnFarsi, lnFinnish, lnFilipino, lnFrench, lnGalician, lnGujarati, lnHindi, lnCroatian, "
     "lnHungarian, lnIndonesian, lnItalian, lnHebrew, lnJapanese, lnKannada, lnKorean, "
     "lnLithuanian, lnLatvian, lnMalayalam, lnMarathi, lnDutch, lnNorwegian, lnPolish, "
     "lnPortuguese, lnPortuguese_Brazil, lnPortuguese_Portugal, lnRomanian, lnRussian, lnSlovak, "
     "lnSlovenian, lnSerbian, lnSwedish, lnTagalog, lnTamil, lnTelugu, lnThai, lnTurkish, "
     "lnUkrainian, lnVietnamese, lnChinese_Simplified, lnChinese_Tradtional",
     false},
};

// These are plain Integer constants for the window, message-box, help and language routines in the
// function table, so scripts can add flags together. For example, MB_YESNO plus MB_ICONQUESTION
// gives 4 + 32 = 36. Some names share a value: MB_ICONSTOP, MB_ICONERROR and MB_ICONHAND are all
// 16, and LANG_CROATIAN and LANG_SERBIAN are both 26.
constexpr LibraryConst windowConstants[] = {
    // window placement
    {"HWND_TOPMOST", "Integer", -1},
    {"HWND_TOP", "Integer", 0},
    {"HWND_BOTTOM", "Integer", 1},
    {"HWND_NOTOPMOST", "Integer", -2},
    {"SWP_NOSIZE", "Integer", 1},
    {"SWP_NOMOVE", "Integer", 2},
    {"SWP_NOZORDER", "Integer", 4},
    {"SWP_NOREDRAW", "Integer", 8},
    {"SWP_NOACTIVATE", "Integer", 16},
    {"SWP_FRAMECHANGED", "Integer", 32},
    {"SWP_DRAWFRAME", "Integer", 32},
    {"SWP_SHOWWINDOW", "Integer", 64},
    {"SWP_HIDEWINDOW", "Integer", 128},
    {"SWP_NOCOPYBITS", "Integer", 256},
    {"SWP_NOOWNERZORDER", "Integer", 512},
    {"SWP_NOREPOSITION", "Integer", 512},
    {"SWP_NOSENDCHANGING", "Integer", 1024},
    {"SWP_DEFERERASE", "Integer", 8192},
    {"SWP_ASYNCWINDOWPOS", "Integer", 16384},
    // message box flags
    {"MB_OK", "Integer", 0},
    {"MB_OKCANCEL", "Integer", 1},
    {"MB_ABORTRETRYIGNORE", "Integer", 2},
    {"MB_YESNOCANCEL", "Integer", 3},
    {"MB_YESNO", "Integer", 4},
    {"MB_RETRYCANCEL", "Integer", 5},
    {"MB_HELP", "Integer", 16384},
    {"MB_ICONSTOP", "Integer", 16},
    {"MB_ICONERROR", "Integer", 16},
    {"MB_ICONHAND", "Integer", 16},
    {"MB_ICONQUESTION", "Integer", 32},
    {"MB_ICONEXCLAMATION", "Integer", 48},
    {"MB_ICONWARNING", "Integer", 48},
    {"MB_ICONINFORMATION", "Integer", 64},
    {"MB_ICONASTERISK", "Integer", 64},
    {"MB_DEFBUTTON1", "Integer", 0},
    {"MB_DEFBUTTON2", "Integer", 256},
    {"MB_DEFBUTTON3", "Integer", 512},
    {"MB_DEFBUTTON4", "Integer", 768},
    // message box results
    {"IDOK", "Integer", 1},
    {"IDCANCEL", "Integer", 2},
    {"IDABORT", "Integer", 3},
    {"IDRETRY", "Integer", 4},
    {"IDIGNORE", "Integer", 5},
    {"IDYES", "Integer", 6},
    {"IDNO", "Integer", 7},
    {"IDTRYAGAIN", "Integer", 10},
    {"IDCONTINUE", "Integer", 11},
    {"IDTIMEOUT", "Integer", 32000},
    // help
    {"HH_DISPLAY_TOC", "Integer", 1},
    {"HH_DISPLAY_INDEX", "Integer", 2},
    {"HH_DISPLAY_SEARCH", "Integer", 3},
    // languages
    {"LANG_NEUTRAL", "Integer", 0},
    {"LANG_ARABIC", "Integer", 1},
    {"LANG_BULGARIAN", "Integer", 2},
    {"LANG_CATALAN", "Integer", 3},
    {"LANG_CHINESE", "Integer", 4},
    {"LANG_CZECH", "Integer", 5},
    {"LANG_DANISH", "Integer", 6},
    {"LANG_GERMAN", "Integer", 7},
    {"LANG_GREEK", "Integer", 8},
    {"LANG_ENGLISH", "Integer", 9},
    {"LANG_SPANISH", "Integer", 10},
    {"LANG_FINNISH", "Integer", 11},
    {"LANG_FRENCH", "Integer", 12},
    {"LANG_HEBREW", "Integer", 13},
    {"LANG_HUNGARIAN", "Integer", 14},
    {"LANG_ICELANDIC", "Integer", 15},
    {"LANG_ITALIAN", "Integer", 16},
    {"LANG_JAPANESE", "Integer", 17},
    {"LANG_KOREAN", "Integer", 18},
    {"LANG_DUTCH", "Integer", 19},
    {"LANG_NORWEGIAN", "Integer", 20},
    {"LANG_POLISH", "Integer", 21},
    {"LANG_PORTUGUESE", "Integer", 22},
    {"LANG_ROMANIAN", "Integer", 24},
    {"LANG_RUSSIAN", "Integer", 25},
    {"LANG_CROATIAN", "Integer", 26},
    {"LANG_SERBIAN", "Integer", 26},
    {"LANG_SLOVAK", "Integer", 27},
    {"LANG_ALBANIAN", "Integer", 28},
    {"LANG_SWEDISH", "Integer", 29},
    {"LANG_THAI", "Integer", 30},
    {"LANG_TURKISH", "Integer", 31},
    {"LANG_INDONESIAN", "Integer", 33},
    {"LANG_UKRAINIAN", "Integer", 34},
    {"LANG_BELARUSIAN", "Integer", 35},
    {"LANG_SLOVENIAN", "Integer", 36},
    {"LANG_ESTONIAN", "Integer", 37},
    {"LANG_LATVIAN", "Integer", 38},
    {"LANG_LITHUANIAN", "Integer", 39},
    {"LANG_FARSI", "Integer", 41},
    {"LANG_VIETNAMESE", "Integer", 42},
    {"LANG_BASQUE", "Integer", 45},
    {"LANG_AFRIKAANS", "Integer", 54},
    {"LANG_FAEROESE", "Integer", 56},
    {"LANG_INVARIANT", "Integer", 127},
};

// The root keys from 0x80000000 upward do not fit a signed 32-bit value. The LL suffix makes each
// of them a signed 64-bit literal rather than an unsigned int. KEY_* are the access values for
// TRegistry.Access, and HKEY_* are the values for RootKey.
constexpr LibraryConst registryConstants[] = {
    {"HKEY_CLASSES_ROOT", "Integer", 0x80000000LL},
    {"HKEY_CURRENT_USER", "Integer", 0x80000001LL},
    {"HKEY_LOCAL_MACHINE", "Integer", 0x80000002LL},
    {"HKEY_USERS", "Integer", 0x80000003LL},
    {"HKEY_PERFORMANCE_DATA", "Integer", 0x80000004LL},
    {"HKEY_CURRENT_CONFIG", "Integer", 0x80000005LL},
    {"HKEY_DYN_DATA", "Integer", 0x80000006LL},
    {"KEY_READ", "Integer", 131097},
    {"KEY_WRITE", "Integer", 131078},
    {"KEY_ALL_ACCESS", "Integer", 983103},
};

// --- forms and screen ---------------------------------------------------------------------

constexpr LibraryMember aForm[] = {
    method("procedure SetFocusNextControl"),
    method("procedure SetFocus"),
    method("function CanFocus: boolean"),
    method("function Focused: boolean"),
    method("function FindComponent(const AName: string): TComponent"),
    method("procedure ShowRecord(TableName: string; id: integer)"),
    readOnly("ComponentCount", "Integer"),
    readOnly("ControlCount", "Integer"),
    readOnly("Handle", "Integer"),
    prop("Scaled", "Boolean"),
    prop("OnWheel", "Integer"),
    indexed("Controls", "Integer", "TControl", true),
    indexed("Components", "Integer", "TComponent", true),
    event("OnMouseWheel", EventAdapter::MouseWheel),
};
// TfrmMainOrvane descends from TAForm in the classes table and declares only SetFocusNextControl
// again. Everything else comes from TAForm.
constexpr LibraryMember mainForm[] = {
    method("procedure SetFocusNextControl"),
};
// Cursor is the only writable member, and the screen and work-area sizes are read-only. TScreen is
// one of only three classes with a fifth field, together with TMediaPlayer and TSQLConnection.
constexpr LibraryMember screen[] = {
    prop("Cursor", "Integer"),
    readOnly("Width", "Integer"),
    readOnly("Height", "Integer"),
    readOnly("WorkAreaLeft", "Integer"),
    readOnly("WorkAreaTop", "Integer"),
    readOnly("WorkAreaWidth", "Integer"),
    readOnly("WorkAreaHeight", "Integer"),
    readOnly("FormCount", "Integer"),
    indexed("Forms", "Integer", "TForm", true),
};

// --- data-bound controls ------------------------------------------------------------------

constexpr LibraryMember dbEdit[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    method("procedure Clear"),
    CLIPBOARD_METHODS,
    method("function GetTextLen: Integer"),
    method("procedure SelectAll"),
    method("procedure Repaint"),
    FOCUS_METHODS,
    prop("Parent", "TWinControl"),
    prop("SelLength", "Integer"),
    prop("SelStart", "Integer"),
    prop("SelText", "string"),
    EDIT_EVENTS,
};
// Like dbEdit but without Create, Free or Parent, so no constructor is declared for TdbEditCount.
// It adds BiDiMode, which uses the TBiDiMode enumeration.
constexpr LibraryMember dbEditCount[] = {
    method("procedure Clear"),
    CLIPBOARD_METHODS,
    method("function GetTextLen: Integer"),
    method("procedure SelectAll"),
    method("procedure Repaint"),
    FOCUS_METHODS,
    prop("SelLength", "Integer"),
    prop("SelStart", "Integer"),
    prop("SelText", "string"),
    prop("BiDiMode", "TBiDiMode"),
    EDIT_EVENTS,
};
// It has no key events, only OnChange, OnEnter and OnExit. Among the edit tables only this one
// declares Text and SaveToFileUTF8.
constexpr LibraryMember dbMemo[] = {
    method("procedure Clear"),
    CLIPBOARD_METHODS,
    method("function GetTextLen: Integer"),
    method("procedure SelectAll"),
    method("procedure Repaint"),
    FOCUS_METHODS,
    method("procedure SaveToFileUTF8(const FileName: string)"),
    prop("SelLength", "Integer"),
    prop("SelStart", "Integer"),
    prop("SelText", "string"),
    prop("Text", "string"),
    event("OnChange"),
    event("OnEnter"),
    event("OnExit"),
};
// Shared by controls that add nothing but the three focus members, such as TdbCheckBox.
constexpr LibraryMember focusOnly[] = {
    FOCUS_METHODS,
};
// DateTime is a writable TDateTime, and OpenCalendar is the one added method.
constexpr LibraryMember dbDateTimePicker[] = {
    FOCUS_METHODS,
    method("procedure OpenCalendar"),
    prop("DateTime", "TDateTime"),
};
// OnGetMonthInfo passes the Month and lets the handler return a value through its var
// MonthBoldInfo.
constexpr LibraryMember dbMonthCalendar[] = {
    FOCUS_METHODS,
    method("procedure BoldDays(Days: array; var MonthBoldInfo: Cardinal)"),
    event("OnGetMonthInfo", EventAdapter::MonthCalendarGetMonthInfo),
};
// dbIndexToID has the same signature as on TdbStringGridEx. ItemsChecked is a writable Boolean
// indexed by Integer, and SetAllCheckBoxes sets every item at once.
constexpr LibraryMember dbComboBox[] = {
    FOCUS_METHODS,
    method("function GetCount: integer"),
    method("procedure DoOnChange"),
    method("procedure Clear"),
    method("procedure SetAllCheckBoxes(const Checked: boolean)"),
    method("procedure dbAddRecord(id: integer; s: string)"),
    method("procedure dbEditRecord(id: integer; s: string)"),
    method("procedure dbDeleteRecord(id: integer)"),
    method("procedure dbSQLExecute (s: string);"),
    method("function dbIndexToID (index: integer): integer"),
    method("procedure dbUpdate"),
    prop("SelStart", "Integer"),
    indexed("ItemsChecked", "Integer", "Boolean"),
};
// LoadFromDatabase takes a table name, a field name and an id, the same three arguments as the
// global SaveFileFromDataBase.
constexpr LibraryMember dbImageDataBase[] = {
    method("procedure Clear"),
    method("function LoadFromDatabase (TableName, FieldName: string; id: integer): boolean"),
    method("procedure LoadPicture (FileName: string)"),
};
// TdbFileToDatabase descends from the platform's TButtonedEdit. Besides Clear it declares ClearEx,
// and it has the edit's clipboard and focus members but no events.
constexpr LibraryMember dbFileToDatabase[] = {
    method("procedure Clear"),
    method("procedure ClearEx"),
    CLIPBOARD_METHODS,
    FOCUS_METHODS,
    method("function GetTextLen: Integer"),
    method("procedure SelectAll"),
};
// Handle and Canvas are read-only, and Canvas brings the TCanvas drawing members from the platform
// table.
constexpr LibraryMember dbPanel[] = {
    FOCUS_METHODS,
    readOnly("Handle", "Integer"),
    readOnly("Canvas", "TCanvas"),
};
// FindComponent has the same signature as on TAForm.
constexpr LibraryMember dbGroupBox[] = {
    FOCUS_METHODS,
    method("function FindComponent(const AName: string): TComponent"),
};
// ActivePageIndex is writable. The matching TabIndex on TdbTabSheet is read-only.
constexpr LibraryMember dbPageControl[] = {
    FOCUS_METHODS,
    prop("ActivePageIndex", "integer"),
};
constexpr LibraryMember dbTabSheet[] = {
    FOCUS_METHODS,
    readOnly("TabIndex", "integer"),
};
// dbGetSqlStatement is declared as a read-only string property, not a method, so scripts read it
// without parentheses.
constexpr LibraryMember dbButton[] = {
    method("procedure Click"),
    FOCUS_METHODS,
    readOnly("dbGetSqlStatement", "string"),
};
// Cells reads and writes text, while Cell and Row are read-only and return TCell and TRow objects
// whose own properties can be set. OnChange shares CellClick's column and row parameters. Defaults
// written in the declarations, such as AddRow(Count = 1) or BestFitColumns(bfCells), are part of
// what scripts compile against, and bfCells comes from TBestFitMode.
constexpr LibraryMember dbStringGridEx[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    FOCUS_METHODS,
    method("procedure ScrollToRow(Index: Integer)"),
    method("function AddRow(Count: Integer = 1): Integer"),
    method("procedure DeleteRow(Index: Integer)"),
    method("procedure ClearRows"),
    method("function dbUpdate: string"),
    method("procedure LoadFromTextFile(const FileName: String; Separator: Char = ','; "
           "MultiLineSeparator: Char = '|'; StartRow: Integer = 0)"),
    method("procedure SaveToTextFile(const FileName: String; Separator: Char = ','; "
           "MultiLineSeparator: Char = '|')"),
    method("procedure BeginUpdate"),
    method("procedure EndUpdate"),
    method("procedure CalculateFooter(VisibleOnly: Boolean = False)"),
    method("function dbIndexToID (index: integer): integer"),
    method("procedure BestFitColumns(BestFitMode: TBestFitMode = bfCells)"),
    method("procedure BestFitRow(const Index: Integer)"),
    method("procedure dbSQLExecute"),
    method("procedure SaveToHtml(FileName: String; SaveHeaders: boolean = True; AllRows: boolean = "
           "False; CreateStyleSheet: boolean = True; SaveFooter: boolean = False; SaveCaption: "
           "boolean = False)"),
    method("function GetRowAtPos(X, Y: Integer): Integer"),
    method("function GetColumnAtPos(X, Y: Integer): TNxCustomColumn"),
    method("procedure SortColumn(AColumn: TNxCustomColumn; Asending: Boolean)"),
    readOnly("VisibleRows", "Integer"),
    readOnly("SelectedCount", "Integer"),
    readOnly("Canvas", "TCanvas"),
    readOnly("VertScrollBar", "TNxScrollBar"),
    readOnly("HorzScrollBar", "TNxScrollBar"),
    readOnly("SortedColumn", "TNxCustomColumn"),
    readOnly("Columns", "TNxColumns"),
    prop("FixedCols", "Integer"),
    prop("RowCount", "Integer"),
    prop("SelectedRow", "Integer"),
    prop("SelectedColumn", "Integer"),
    prop("ClientWidth", "Integer"),
    prop("ClientHeight", "Integer"),
    prop("Parent", "TWinControl"),
    indexed("Cells", "Integer, Integer", "string"),
    indexed("Cell", "Integer, Integer", "TCell", true),
    indexed("RowHeight", "Integer", "Integer"),
    indexed("Selected", "Integer", "Boolean"),
    indexed("Row", "Integer", "TRow", true),
    indexed("RowVisible", "Integer", "Boolean"),
    event("OnCellClick", EventAdapter::CellClick),
    event("OnChange", EventAdapter::CellClick),
    event("OnAfterEdit", EventAdapter::AfterEdit),
    event("OnKeyUp", EventAdapter::Key),
    event("OnRowMove", EventAdapter::RowMove),
    event("OnAfterRowMove", EventAdapter::AfterRowMove),
};
// Most map calls report success as a Boolean. XYToLonLat and LonLatToXY return their coordinates
// through var parameters. LoadGPSRoute's AColor default names clRed, and LoadMarkersFromPoi's
// default names icDefault from TMarkerIconColor.
constexpr LibraryMember dbMap[] = {
    method("function DeleteMapMarker(Id: Integer): Boolean"),
    method("function DeleteMapPolyline(Id: Integer): Boolean"),
    method("function DeleteMapPolygon(Id: Integer): Boolean"),
    method("function ScreenShot(ImgType: TImgType): TGraphic"),
    method("function AddGeoImage(FileName: string; Title: string = ''; Width: integer = -1; "
           "Height: integer = -1; ZoomWidth: integer = -1; ZoomHeight: integer = -1): TMarker"),
    method("function OpenMarkerInfoWindowHtml(Id: Integer; HtmlText: String): Boolean"),
    method("function CloseMarkerInfoWindowHtml(Id: Integer): Boolean"),
    method("procedure CloseAllMarkersInfoWindow"),
    method("function MapPanTo(Latitude, Longitude: Double): Boolean"),
    method("function MapZoomTo(Bounds: TBounds): Boolean"),
    method("function MapPanBy(X, Y: Integer): Boolean"),
    method("function XYToLonLat(X, Y: Integer; var Lon, Lat: Double): Boolean"),
    method("function LonLatToXY(Lon, Lat: Double; var X, Y: Integer): Boolean"),
    method("procedure SwitchToStreetView"),
    method("procedure SwitchToMap"),
    method("function Distance(la1, lo1, la2, lo2: double): Double"),
    method("function GetCurrentLocation: Boolean"),
    method("function LoadGPSRoute(Filename: string; AColor: TColor = clRed; AWidth: integer = 2; "
           "ZoomToRoute: boolean = false): string"),
    method("procedure LoadMarkersFromPoi(PoiFile: string; MarkerColor: TMarkerIconColor = "
           "icDefault)"),
    method("procedure SaveMarkersToPoi(PoiFile: string)"),
    method("procedure SetFocus"),
    method("function Launch: Boolean"),
    prop("CurrentLocation", "TLocation"),
    prop("APIChannel", "string"),
    prop("APIClientID", "string"),
    prop("APISignature", "string"),
    prop("APIClientAuthURL", "string"),
    prop("Visible", "Boolean"),
    // Beyond the list above: the map's shapes as collections, and clearing them at once.
    readOnly("Polylines", "TPolylines"),
    readOnly("Polygons", "TPolygons"),
    method("procedure DeleteAllMapPolyline"),
    method("procedure DeleteAllMapPolygon"),
};

// --- grid and map auxiliary classes -------------------------------------------------------

constexpr LibraryMember cell[] = {
    prop("Color", "TColor"),          prop("TextColor", "TColor"),
    prop("FontStyle", "TFontStyles"), prop("ObjectReference", "TObject"),
    prop("AsBoolean", "Boolean"),     prop("AsDateTime", "TDateTime"),
    prop("AsFloat", "Double"),        prop("AsInteger", "Integer"),
    prop("AsString", "string"),       prop("Hint", "string"),
    prop("Empty", "boolean"),
};
// Row height, selection and visibility of a single grid row, reached through TdbStringGridEx.Row.
constexpr LibraryMember row[] = {
    prop("RowHeight", "Integer"),
    prop("Selected", "Boolean"),
    prop("Visible", "Boolean"),
};
// Item is the default property, so a script can write Columns[i] for Columns.Item[i].
// InsertGraphicColumn and InsertCheckBoxColumn return the new column as a TNxCustomColumn.
constexpr LibraryMember nxColumns[] = {
    method("procedure Delete(index: integer)"),
    method("function InsertGraphicColumn(Pos: Integer): TNxCustomColumn"),
    method("function InsertCheckBoxColumn(Pos: Integer): TNxCustomColumn"),
    method("procedure Clear"),
    method("procedure Add(Source: TNxCustomColumn): TNxCustomColumn"),
    defaultIndexed("Item", "Integer", "TNxCustomColumn"),
    readOnly("Count", "Integer"),
};
// Index can be written. SlideWidth, Header and Footer are read-only objects whose own properties
// are writable.
constexpr LibraryMember nxCustomColumn[] = {
    prop("Color", "TColor"),
    prop("Index", "Integer"),
    readOnly("SlideWidth", "Integer"),
    // What scripts use of a column besides: its header and footer, width, visibility and sort.
    readOnly("Header", "TColumnHeader"),
    readOnly("Footer", "TColumnFooter"),
    prop("Width", "Integer"),
    prop("Visible", "Boolean"),
    prop("Sorted", "Boolean"),
    prop("SortKind", "TSortKind"),
};
// FormulaKind uses TFormulaKind from the enumerations table. CalculateFooter on the grid is
// declared alongside.
constexpr LibraryMember columnFooter[] = {
    prop("FormulaValue", "Double"),
    prop("FormulaKind", "TFormulaKind"),
};
constexpr LibraryMember columnHeader[] = {
    prop("Caption", "string"),
};
// Position and Visible are writable, and Max is read-only. Reached through the grid's
// VertScrollBar and HorzScrollBar.
constexpr LibraryMember nxScrollBar[] = {
    prop("Position", "Integer"),
    readOnly("Max", "Integer"),
    prop("Visible", "Boolean"),
};
constexpr LibraryMember mapLabel[] = {
    prop("OffsetLeft", "Integer"),
    prop("OffsetTop", "Integer"),
};
// TBounds has its own Create and Free, so a script can build one to pass to TdbMap.MapZoomTo.
// NorthEast and SouthWest are read-only TLocation objects whose Latitude and Longitude can be set.
constexpr LibraryMember bounds[] = {
    ctor("constructor Create"),
    method("procedure Free"),
    readOnly("NorthEast", "TLocation"),
    readOnly("SouthWest", "TLocation"),
};
constexpr LibraryMember location[] = {
    prop("Latitude", "Double"),
    prop("Longitude", "Double"),
};
// Polylines and polygons: a path of points and how it is drawn; opacities in percent.
constexpr LibraryMember polylines[] = {
    method("function Add: TPolylineItem"),
    method("procedure Clear"),
    method("procedure Delete(Index: Integer)"),
    readOnly("Count", "Integer"),
    defaultIndexed("Items", "Integer", "TPolylineItem"),
};
// Same shape as polylines, with TPolygonItem as the item type.
constexpr LibraryMember polygons[] = {
    method("function Add: TPolygonItem"),
    method("procedure Clear"),
    method("procedure Delete(Index: Integer)"),
    readOnly("Count", "Integer"),
    defaultIndexed("Items", "Integer", "TPolygonItem"),
};
// A path is built one point at a time with AddPoint and emptied with ClearPath. It is read back
// through the indexed PathLatitude and PathLongitude, with PathCount points.
constexpr LibraryMember polylineItem[] = {
    readOnly("Index", "Integer"),
    method("procedure AddPoint(Latitude, Longitude: Double)"),
    method("procedure ClearPath"),
    readOnly("PathCount", "Integer"),
    indexed("PathLatitude", "Integer", "Double"),
    indexed("PathLongitude", "Integer", "Double"),
    prop("Visible", "Boolean"),
    prop("Editable", "Boolean"),
    prop("Color", "TColor"),
    prop("Width", "Integer"),
    prop("Opacity", "Integer"),
};
// Border and background are styled separately, with two colours and two opacities, where a
// polyline has a single Color, Width and Opacity.
constexpr LibraryMember polygonItem[] = {
    readOnly("Index", "Integer"),
    method("procedure AddPoint(Latitude, Longitude: Double)"),
    method("procedure ClearPath"),
    readOnly("PathCount", "Integer"),
    indexed("PathLatitude", "Integer", "Double"),
    indexed("PathLongitude", "Integer", "Double"),
    prop("Visible", "Boolean"),
    prop("Editable", "Boolean"),
    prop("BorderColor", "TColor"),
    prop("BackgroundColor", "TColor"),
    prop("BorderWidth", "Integer"),
    prop("BorderOpacity", "Integer"),
    prop("BackgroundOpacity", "Integer"),
};
// Address is the input. LaunchGeocoding returns a TGeocodingResult from the enumerations table,
// and the Result members are read-only.
constexpr LibraryMember geocoding[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    prop("Address", "string"),
    method("function LaunchGeocoding: TGeocodingResult"),
    readOnly("ResultLatitude", "Double"),
    readOnly("ResultLongitude", "Double"),
    readOnly("ResultAddress", "TWebGMapsAddress"),
};
// The reverse direction: Latitude and Longitude go in, and ResultAddress comes out through
// LaunchReverseGeocoding.
constexpr LibraryMember reverseGeocoding[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    prop("Latitude", "Double"),
    prop("Longitude", "Double"),
    method("function LaunchReverseGeocoding: TGeocodingResult"),
    readOnly("ResultAddress", "TWebGMapsAddress"),
};
// TWebGMapsAddress appears in these tables only as the type of the geocoders' ResultAddress, and
// all its members are read-only.
constexpr LibraryMember webGMapsAddress[] = {
    readOnly("Street", "string"),      readOnly("StreetNumber", "string"),
    readOnly("City", "string"),        readOnly("Region", "string"),
    readOnly("PostalCode", "string"),  readOnly("Country", "string"),
    readOnly("CountryCode", "string"), readOnly("FormattedAddress", "string"),
};
// Index can be written here, whereas the polyline and polygon items declare their Index read-only.
constexpr LibraryMember marker[] = {
    prop("Index", "Integer"),
};
// Add takes a position and returns a TMarker. Items is the default, so Markers[i] works, and
// Bounds returns a TBounds.
constexpr LibraryMember markers[] = {
    method("function Add(Latitude, Longitude: Double): TMarker"),
    method("function Bounds: TBounds"),
    defaultIndexed("Items", "Integer", "TMarker"),
};

// --- data access --------------------------------------------------------------------------

constexpr LibraryMember myConnection[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    method("procedure Connect"),
    method("procedure Disconnect"),
    method("procedure ExecSQL(const SQL: string)"),
    prop("Connected", "boolean"),
    prop("LoginPromt", "boolean"),
    // The server and the login; Host and User are the same as Server and Username.
    prop("Server", "string"),
    prop("Host", "string"),
    prop("Port", "Integer"),
    prop("Username", "string"),
    prop("User", "string"),
    prop("Password", "string"),
    prop("Database", "string"),
    prop("ConnectionTimeout", "Integer"),
    readOnly("Options", "TMyConnectionOptions"),
};
// Reached through TMyConnection.Options, which is read-only, so scripts set these members instead
// of replacing the object.
constexpr LibraryMember myConnectionOptions[] = {
    prop("Charset", "string"),
    prop("UseUnicode", "Boolean"),
    prop("Compress", "Boolean"),
};
// Only Create and Free are declared. Everything else comes through TCustomClientDataSet and, from
// there, TDataSet.
constexpr LibraryMember clientDataSet[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
};
// SQL is a read-only TStrings, so scripts change its lines rather than assign a new list.
// Connection takes a TCustomMyConnection, the ancestor of TMyConnection.
constexpr LibraryMember myQuery[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    method("procedure Execute"),
    method("procedure Next"),
    method("procedure First"),
    method("procedure Last"),
    method("function FieldByName(const FielName: string): TField"),
    method("procedure Open"),
    method("procedure ExecSQL"),
    readOnly("Eof", "boolean"),
    readOnly("SQL", "TStrings"),
    prop("Connection", "TCustomMyConnection"),
    // Parameters of the statement (":name"), always bound, never written into its text.
    readOnly("Params", "TParams"),
    method("function ParamByName(const Value: string): TParam"),
};
// Execute takes the SQL and a TParams built by the script, since TParams has its own Create, and
// returns an Integer.
constexpr LibraryMember sqlConnection[] = {
    method("function Execute(const SQL: string; Params: TParams): Integer"),
};
// RecordCount is the only TDataSet member declared. It reaches TMyQuery and TClientDataSet through
// their ancestors, and SQLQuery returns its result as a TDataSet.
constexpr LibraryMember dataSet[] = {
    readOnly("RecordCount", "Integer"),
};
// FieldByName on TMyQuery and on TFields returns this type.
constexpr LibraryMember field[] = {
    method("function IsBlob: Boolean"),
};
constexpr LibraryMember fields[] = {
    method("function FieldByNumber(FieldNo: Integer): TField"),
    method("function FieldByName(const FieldName: string): TField"),
};
// CreateParam takes TFieldType and TParamType, both from the platform enumerations. Items is the
// default, so Params[i] works.
constexpr LibraryMember params[] = {
    ctor("constructor Create(Owner: TPersistent)"),
    method("function CreateParam(FldType: TFieldType; const ParamName: string; ParamType: "
           "TParamType): TParam"),
    method("function ParamByName(const Value: string): TParam"),
    method("procedure Clear"),
    readOnly("Count", "Integer"),
    defaultIndexed("Items", "Integer", "TParam"),
};
constexpr LibraryMember param[] = {
    // The blob type is one of the field types (ftBlob, ftGraphic), as scripts pass it.
    method("procedure LoadFromStream(Stream: TStream; BlobType: TFieldType)"),
    method("procedure Clear"),
    prop("Name", "string"),
    prop("DataType", "TFieldType"),
    prop("Value", "Variant"),
    prop("AsString", "string"),
    prop("AsInteger", "Integer"),
    prop("AsFloat", "Double"),
    prop("AsBoolean", "Boolean"),
    prop("AsDateTime", "TDateTime"),
    readOnly("IsNull", "Boolean"),
};
// Add2 is the only member declared on TList, and TChartAxes declares TList as its ancestor.
constexpr LibraryMember list[] = {
    method("function Add2(Item: TObject): integer"),
};

// --- reports ------------------------------------------------------------------------------

constexpr LibraryMember frxReport[] = {
    readOnly("DataSets", "TfrxReportDataSets"),
    method("procedure DesignReport"),
    method("function PrepareReport(ClearLastReport: boolean = True): boolean"),
    method("function Export(Filter: TfrxCustomExportFilter): boolean"),
};
// TfrxReportDataSets has an empty ancestor, which classCreationOrder treats as ready at once.
constexpr LibraryMember frxReportDataSets[] = {
    method("procedure Add(ds: TfrxDataSet)"),
    method("procedure Clear"),
};
// Script-created like the other owner-taking classes, with both Destroy and Free declared.
constexpr LibraryMember frxDBDataset[] = {
    ctor("constructor Create(AOwner: TComponent)"),
    method("procedure Destroy"),
    method("procedure Free"),
};
constexpr LibraryMember frxJPEGExport[] = {
    prop("SeparateFiles", "boolean"),
};

// --- charts -------------------------------------------------------------------------------

constexpr LibraryMember chart[] = {
    method("function AddSeries(const ASeries: TChartSeries): TChartSeries"),
    method("procedure SaveToBitmapFile(const FileName: string)"),
    method("procedure SaveToMetaFile(const FileName: string)"),
    method("procedure SaveToMetaFileEnh(const FileName: string)"),
    method("procedure CopyToClipboardBitmap"),
    method("procedure CopyToClipboardMetafile(Enhanced: Boolean)"),
    method("procedure Print"),
    method("procedure Preview"),
    indexed("Series", "Integer", "TChartSeries", true),
    readOnly("Axes", "TChartAxes"),
};
// VertAxis and HorizAxis use TVertAxis and THorizAxis from the platform enumerations. The Add*
// functions return an Integer, and their ALabel and AColor parameters can be left out.
constexpr LibraryMember chartSeries[] = {
    method("function AddXY(const AXValue: Double; const AYValue: Double; const ALabel: string=''; "
           "const AColor: TColor=536870912): Integer"),
    method("function AddNull(const Value: Double): Integer"),
    method("function AddNullXY(const X: Double; const Y: Double; const ALabel: string=''): "
           "Integer"),
    method("function AddX(const AXValue: Double; const ALabel: string=''; const AColor: "
           "TColor=536870912): Integer"),
    method("function AddY(const AYValue: Double; const ALabel: string=''; const AColor: "
           "TColor=536870912): Integer"),
    prop("Title", "string"),
    prop("XValues", "TChartValueList"),
    prop("YValues", "TChartValueList"),
    prop("VertAxis", "TVertAxis"),
    prop("HorizAxis", "THorizAxis"),
};
// TGanttSeries descends from the platform's TCustomSeries, whose ancestor is TChartSeries, so the
// chain reaches the chartSeries members.
constexpr LibraryMember ganttSeries[] = {
    method("function AddGantt(const AStart: Double; const AEnd: Double; const AY: Double; const "
           "AXLabel: string=''): Integer"),
};
// Ticks is a TTicks, which the classes table declares with TDottedGrayPen as its ancestor.
constexpr LibraryMember chartAxis[] = {
    method("procedure AdjustMaxMin"),
    readOnly("IsDateTime", "Boolean"),
    readOnly("Ticks", "TTicks"),
};
// The four axes are read-only TChartAxis objects, reached through TChart.Axes.
constexpr LibraryMember chartAxes[] = {
    readOnly("Bottom", "TChartAxis"),
    readOnly("Left", "TChartAxis"),
    readOnly("Top", "TChartAxis"),
    readOnly("Right", "TChartAxis"),
};
// Reached through TChartSeries.XValues and YValues.
constexpr LibraryMember chartValueList[] = {
    prop("DateTime", "boolean"),
};
// Frame is a TChartPen, which adds Color and descends from the platform's TPen with its Color and
// Width.
constexpr LibraryMember seriesPointer[] = {
    prop("Size", "Integer"),
    prop("Color", "TColor"),
    prop("Frame", "TChartPen"),
};
constexpr LibraryMember chartPen[] = {
    prop("Color", "TColor"),
};
// Shared by the series kinds in classes that need nothing but a constructor taking an owner.
constexpr LibraryMember createWithOwner[] = {
    ctor("constructor Create(AOwner:TComponent)"),
};

// The classes before the registry constants. Where no ancestor is named for a class of the
// platform packs it gets the pack's own: the series kinds are series, the designer a component.
constexpr LibraryClass classes[] = {
    {"TAForm", "TForm", false, aForm},
    {"TfrmMainOrvane", "TAForm", false, mainForm},
    {"TScreen", "TComponent", false, screen, "Screen"},

    {"TdbEdit", "TMaskEdit", false, dbEdit},
    {"TdbEditCount", "TEdit", false, dbEditCount},
    {"TdbMemo", "TMemo", false, dbMemo},
    {"TdbCheckBox", "TCheckBox", false, focusOnly},
    {"TdbDateTimePicker", "TDateTimePicker", false, dbDateTimePicker},
    {"TdbMonthCalendar", "TMonthCalendar", false, dbMonthCalendar},
    {"TdbComboBox", "TComboBox", false, dbComboBox},
    {"TdbImage", "TImage", false, {}},
    {"TdbImageDataBase", "TImage", false, dbImageDataBase},
    {"TdbFileToDatabase", "TButtonedEdit", false, dbFileToDatabase},
    {"TEditButton", "TPersistent", false, {}},
    {"TdbLabel", "TLabel", false, {}},
    {"TdbPanel", "TPanel", false, dbPanel},
    {"TdbGroupBox", "TGroupBox", false, dbGroupBox},
    {"TdbPageControl", "TPageControl", false, dbPageControl},
    {"TdbTabSheet", "TTabSheet", false, dbTabSheet},
    {"TdbButton", "TButton", false, dbButton},
    {"TdbStringGridEx", "TNextGrid", false, dbStringGridEx},
    {"TdbMap", "TWebGMaps", false, dbMap},

    {"TCell", "TObject", false, cell},
    {"TRow", "TObject", false, row},
    {"TNxColumns", "TComponent", false, nxColumns},
    {"TNxCustomColumn", "TNxColumns", false, nxCustomColumn},
    {"TNxTextColumn", "TNxCustomColumn", false, {}},
    {"TNxGraphicColumn", "TNxCustomColumn", false, {}},
    {"TNxListColumn", "TNxStringsColumn", false, {}},
    {"TNxDateColumn", "TNxPopupColumn", false, {}},
    {"TNxNumberColumn", "TNxCustomNumberColumn", false, {}},
    {"TNxCheckBoxColumn", "TNxCustomColumn", false, {}},
    {"TColumnFooter", "TComponent", false, columnFooter},
    {"TColumnPart", "TPersistent", false, {}},
    {"TNxSlideBounds", "TPersistent", false, {}},
    {"TColumnHeader", "TColumnPart", false, columnHeader},
    {"TNxScrollBar", "TNxCustomScrollBar", false, nxScrollBar},
    {"TMapOptions", "TPersistent", false, {}},
    {"TLocation", "TPersistent", false, location},
    {"TMapLabel", "TPersistent", false, mapLabel},
    {"TWebGMapsAddress", "TPersistent", false, webGMapsAddress},
    {"TBounds", "TPersistent", false, bounds},
    {"TMarker", "TCollectionItem", false, marker},
    {"TMarkers", "TCollection", false, markers},
    {"TPolylineItem", "TCollectionItem", false, polylineItem},
    {"TPolylines", "TCollectionItem", false, polylines},
    {"TPolygonItem", "TCollectionItem", false, polygonItem},
    {"TPolygons", "TCollectionItem", false, polygons},
    {"TWebGMapsGeocoding", "TWebGMapsGeocodingService", false, geocoding},
    {"TWebGMapsReverseGeocoding", "TWebGMapsGeocodingService", false, reverseGeocoding},

    {"TMyConnection", "TCustomMyConnection", false, myConnection},
    {"TMyQuery", "TCustomMyDataSet", false, myQuery},
    {"TMyConnectionOptions", "TCustomMyConnectionOptions", false, myConnectionOptions},
    {"TCustomMyConnection", "TCustomDAConnection", false, {}},
    {"TClientDataSet", "TCustomClientDataSet", false, clientDataSet},
    {"TDBXSqliteTransaction", "TDBXTransaction", false, {}},
    // The object stands for the project's SQLite connection.
    {"TSQLConnection", "TCustomConnection", false, sqlConnection, "SQLConnection"},
    {"TDataSet", "TComponent", true, dataSet},
    {"TField", "TComponent", true, field},
    {"TFields", "TObject", true, fields},
    {"TParams", "TCollection", true, params},
    {"TParam", "TCollectionItem", true, param},
    {"TList", "TObject", true, list},

    {"TfrxReport", "TComponent", true, frxReport},
    {"TfrxReportDataSets", "", false, frxReportDataSets},
    {"TfrxDBDataset", "TfrxDataSet", false, frxDBDataset},
    {"TfrxDesigner", "TComponent", false, {}},
    {"TfrxCustomExportFilter", "TComponent", false, {}},
    {"TfrxPDFExport", "TfrxCustomExportFilter", false, {}},
    {"TfrxRTFExport", "TfrxCustomExportFilter", false, {}},
    {"TfrxXLSExport", "TfrxCustomExportFilter", false, {}},
    {"TfrxHTMLExport", "TfrxCustomExportFilter", false, {}},
    {"TfrxODTExport", "TfrxCustomExportFilter", false, {}},
    {"TfrxODSExport", "TfrxCustomExportFilter", false, {}},
    {"TfrxJPEGExport", "TfrxCustomExportFilter", false, frxJPEGExport},
    {"TfrxTIFFExport", "TfrxCustomExportFilter", false, {}},

    {"TChart", "TCustomTeePanel", true, chart},
    {"TChartSeries", "TComponent", true, chartSeries},
    {"TGanttSeries", "TCustomSeries", false, ganttSeries},
    {"TChartAxis", "TPersistent", true, chartAxis},
    {"TChartAxes", "TList", false, chartAxes},
    {"TChartValueList", "TPersistent", true, chartValueList},
    {"TSeriesPointer", "TPersistent", true, seriesPointer},
    {"TChartPen", "TPen", true, chartPen},
    {"THorizLineSeries", "TCustomSeries", false, createWithOwner},
    {"THorizAreaSeries", "TCustomSeries", false, createWithOwner},
    {"TChartShape", "TCustomSeries", false, createWithOwner},
    {"TBubbleSeries", "TCustomSeries", false, createWithOwner},
    {"TArrowSeries", "TCustomSeries", false, createWithOwner},
    {"TTicks", "TDottedGrayPen", false, {}},
    {"TChartHiddenPen", "TDottedGrayPen", false, {}},
    {"TAxisGridPen", "TDottedGrayPen", false, {}},
    {"TCustomTeePanel", "TCustomPanelNoCaption", false, {}},
    {"TTeeFont", "TFont", false, {}},
};

// --- system, devices and media ------------------------------------------------------------

constexpr LibraryMember registry[] = {
    ctor("constructor Create"),
    method("function OpenKey(const Key: string; CanCreate: Boolean): Boolean"),
    method("procedure CloseKey"),
    method("function DeleteKey(const Key: string): Boolean"),
    method("function DeleteValue(const Name: string): Boolean"),
    method("function KeyExists(const Key: string): Boolean"),
    method("function ValueExists(const Key: string): Boolean"),
    method("function ReadCurrency(const Name: string): Currency"),
    method("function ReadBool(const Name: string): Boolean"),
    method("function ReadDate(const Name: string): TDateTime"),
    method("function ReadDateTime(const Name: string): TDateTime"),
    method("function ReadFloat(const Name: string): Double"),
    method("function ReadInteger(const Name: string): Integer"),
    method("function ReadString(const Name: string): string"),
    method("function ReadTime(const Name: string): TDateTime"),
    method("procedure RenameValue(const OldName, NewName: string)"),
    method("procedure WriteCurrency(const Name: string; Value: Currency)"),
    method("procedure WriteBool(const Name: string; Value: Boolean)"),
    method("procedure WriteDate(const Name: string; Value: TDateTime)"),
    method("procedure WriteDateTime(const Name: string; Value: TDateTime)"),
    method("procedure WriteFloat(const Name: string; Value: Double)"),
    method("procedure WriteInteger(const Name: string; Value: Integer)"),
    method("procedure WriteString(const Name, Value: string)"),
    method("procedure WriteTime(const Name: string; Value: TDateTime)"),
    prop("RootKey", "Integer"),
    prop("Access", "Integer"),
};
// Canvas gives the TCanvas drawing members for printing. Orientation uses TPrinterOrientation from
// the platform enumerations.
constexpr LibraryMember printer[] = {
    method("procedure Abort"),
    method("procedure BeginDoc"),
    method("procedure EndDoc"),
    method("procedure NewPage"),
    method("procedure Refresh"),
    readOnly("Aborted", "Boolean"),
    readOnly("Canvas", "TCanvas"),
    readOnly("Fonts", "TStrings"),
    readOnly("Handle", "Integer"),
    readOnly("PageHeight", "Integer"),
    readOnly("PageWidth", "Integer"),
    readOnly("Printers", "TStrings"),
    readOnly("Printing", "Boolean"),
    prop("Copies", "Integer"),
    prop("Orientation", "TPrinterOrientation"),
    prop("PrinterIndex", "Integer"),
    prop("Title", "string"),
};
// ReadString returns text through its var Str. OnRecieveData gets the received Data as a string
// through its own adapter.
constexpr LibraryMember comPort[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Destroy"),
    method("procedure Free"),
    method("function Open: Boolean"),
    method("function Close: Boolean"),
    method("function ReadString(var Str: string; Count: Integer): Integer"),
    method("function WriteString(const Str: string): Integer"),
    method("procedure GetComPorts (Ports: TStrings)"),
    readOnly("Connected", "Boolean"),
    // The device ("/dev/ttyUSB0", or a name such as "ttyS0") and its speed in bits per second.
    prop("Port", "string"),
    prop("CustomBaudRate", "Integer"),
    event("OnRecieveData", EventAdapter::RecieveData),
};
// OnNotify is a plain notification. NotifyValue has the TMPNotifyValues type and Notify is a
// writable flag.
constexpr LibraryMember mediaPlayer[] = {
    method("procedure PlayFile(FileName: string)"),
    method("procedure Play"),
    method("procedure Pause"),
    method("procedure Stop"),
    method("procedure Close"),
    method("procedure Open"),
    method("procedure DisplayRect(left, right, width, height: integer)"),
    readOnly("NotifyValue", "TMPNotifyValues"),
    prop("Notify", "boolean"),
    event("OnNotify"),
};
// OnStatusTextChange and OnProgressChange have their own adapters, with a status text and a
// progress and maximum, and both name the sender ASender. OnDownloadBegin is plain.
constexpr LibraryMember webBrowser[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    method("procedure Navigate(const URL: string)"),
    method("procedure Refresh"),
    method("procedure Refresh2"),
    method("procedure Stop"),
    method("procedure GoBack"),
    method("procedure GoForward"),
    method("function GetHTMLBody: string"),
    method("function ClickElement(TagName, innerText: string): boolean"),
    method("function GetAllInnerText(TagName: string): string"),
    method("function FillElementByID(ID: string; Value: string): boolean"),
    method("function FillElementByName(Name: string; Value: string): boolean"),
    readOnly("LocationName", "String"),
    readOnly("LocationURL", "String"),
    readOnly("ReadyState", "integer"),
    event("OnDownloadBegin"),
    event("OnStatusTextChange", EventAdapter::WebBrowserStatusTextChange),
    event("OnProgressChange", EventAdapter::WebBrowserProgressChange),
};
// AddPng returns an integer. ColorDepth uses TColorDepth from the enumerations table.
constexpr LibraryMember imageList[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    method("function AddPng(FileName: string): integer"),
    prop("ColorDepth", "TColorDepth"),
    readOnly("Count", "Integer"),
};
// Add takes any TPersistent source and an optional delay, and returns the TGIFFrame declared among
// the platform classes.
constexpr LibraryMember gifImage[] = {
    ctor("constructor Create"),
    method("procedure Free"),
    method("function Add(Source: TPersistent; Delay: Integer = 0): TGIFFrame"),
    method("procedure Loops(i: word)"),
    method("procedure SaveToFile(const Filename: string)"),
    method("procedure LoadFromFile(const Filename: string)"),
    prop("AnimationSpeed", "Integer"),
    prop("Animate", "Boolean"),
};
// Bitmap and Graphic are writable, and file loading and saving sit beside them.
constexpr LibraryMember picture[] = {
    prop("Bitmap", "TBitmap"),
    prop("Graphic", "TGraphic"),
    ctor("constructor Create"),
    method("procedure LoadFromFile(const Filename: string)"),
    method("procedure SaveToFile(const Filename: string)"),
};
// Width and Height can be set one at a time, or both at once with SetSize. Canvas is read-only.
constexpr LibraryMember bitmap[] = {
    method("procedure SetSize(AWidth, AHeight: Integer)"),
    ctor("constructor Create"),
    method("procedure LoadFromFile(const Filename: string)"),
    method("procedure SaveToFile(const Filename: string)"),
    prop("Width", "Integer"),
    prop("Height", "Integer"),
    readOnly("Canvas", "TCanvas"),
};
// TImage adds only Canvas. TdbImage and TdbImageDataBase descend from it.
constexpr LibraryMember image[] = {
    readOnly("Canvas", "TCanvas"),
};
// Reached through TCanvas.Brush. Its Bitmap and Color can be set.
constexpr LibraryMember brush[] = {
    prop("Bitmap", "TBitmap"),
    prop("Color", "TColor"),
};
constexpr LibraryMember strings[] = {
    method("procedure SaveToFile(const FileName: string)"),
    method("procedure LoadFromFile(const FileName: string)"),
};
// Shared by TMenuItem and TMainMenu.
constexpr LibraryMember click[] = {
    method("procedure Click"),
};
// The Help* calls plus writable hint timings and HelpFile.
constexpr LibraryMember application[] = {
    method("function HelpContext(Context: Integer): Boolean"),
    method("function HelpKeyword(const Keyword: string): Boolean"),
    method("function HelpContents: integer"),
    method("function HelpSearch: integer"),
    method("function HelpIndex(const Keyword: string): integer"),
    prop("HintHidePause", "Integer"),
    prop("HintPause", "Integer"),
    prop("HelpFile", "string"),
};
// Files, a read-only TStrings, is the only member declared.
constexpr LibraryMember openDialog[] = {
    readOnly("Files", "TStrings"),
};
// OnExpanding hands the node to the handler and lets it answer through var AllowExpansion.
constexpr LibraryMember treeView[] = {
    event("OnExpanding", EventAdapter::TreeViewExpanding),
    ctor("constructor Create(AOwner: TComponent)"),
    readOnly("Items", "TTreeNodes"),
    prop("Selected", "TTreeNode"),
};
constexpr LibraryMember treeNode[] = {
    method("procedure Expand(Recurse: Boolean)"),
    method("procedure DeleteChildren"),
    method("function getFirstChild: TTreeNode"),
    method("procedure Collapse(Recurse: Boolean)"),
    method("procedure Delete"),
    prop("Text", "string"),
    prop("Expanded", "Boolean"),
    // A node that shows it can be expanded before it has children (filled on expanding).
    prop("HasChildren", "Boolean"),
    readOnly("Count", "Integer"),
    readOnly("Parent", "TTreeNode"),
    readOnly("Level", "Integer"),
    indexed("Item", "Integer", "TTreeNode", true),
};
// Add takes a sibling node and AddChild takes a parent, each with the node text. Item is the
// default, so Items[i] works.
constexpr LibraryMember treeNodes[] = {
    method("function Add(Sibling: TTreeNode; const S: string): TTreeNode"),
    method("function AddChild(Parent: TTreeNode; const S: string): TTreeNode"),
    method("procedure Clear"),
    readOnly("Count", "Integer"),
    defaultIndexed("Item", "Integer", "TTreeNode"),
};

// --- mail ---------------------------------------------------------------------------------

constexpr LibraryMember idPop3[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    method("procedure Connect"),
    method("procedure Disconnect"),
    method("function Connected: boolean"),
    method("function CheckMessages: longint"),
    method("function Retrieve(const MsgNum: Integer; AMsg: TIdMessage): boolean"),
    method("function RetrieveHeader(const MsgNum: Integer; AMsg: TIdMessage): boolean"),
    method("function Delete(const MsgNum: Integer): boolean"),
    // The connection: where, who, and how it is secured (certificates are always verified;
    // RootCertFile names an extra authority's PEM file). Timeouts in milliseconds.
    prop("Host", "string"),
    prop("Port", "Integer"),
    prop("Username", "string"),
    prop("Password", "string"),
    prop("UseTLS", "TIdUseTLS"),
    prop("RootCertFile", "string"),
    prop("ConnectTimeout", "Integer"),
    prop("ReadTimeout", "Integer"),
};
// From is a single address item, while Recipients, CCList and ReplyTo are address lists. All four
// are read-only references whose contents can be changed.
constexpr LibraryMember idMessage[] = {
    ctor("constructor Create(AOwner:TComponent)"),
    method("procedure Free"),
    method("procedure Clear"),
    readOnly("MessageParts", "TIdMessageParts"),
    prop("Subject", "string"),
    readOnly("From", "TIdEMailAddressItem"),
    readOnly("Recipients", "TIdEMailAddressList"),
    readOnly("CCList", "TIdEMailAddressList"),
    readOnly("ReplyTo", "TIdEMailAddressList"),
    prop("Date", "TDateTime"),
    prop("MsgId", "string"),
    prop("ContentType", "string"),
    // The text of a message that is a single text (multipart messages keep theirs in parts).
    readOnly("Body", "TStrings"),
};
// Items here is not the default indexed property, unlike on TIdEMailAddressList.
constexpr LibraryMember idMessageParts[] = {
    readOnly("Count", "Integer"),
    indexed("Items", "Integer", "TIdMessagePart"),
};
constexpr LibraryMember idEMailAddressItem[] = {
    prop("Address", "string"),
    prop("Name", "string"),
    readOnly("Text", "string"),
};
// Items is the default property. EMailAddresses gives the whole list as one read-only string.
constexpr LibraryMember idEMailAddressList[] = {
    readOnly("Count", "Integer"),
    defaultIndexed("Items", "Integer", "TIdEMailAddressItem"),
    readOnly("EMailAddresses", "string"),
};
// TIdAttachment and TIdText both descend from the platform's TIdMessagePart.
constexpr LibraryMember idAttachment[] = {
    method("procedure SaveToFile(const FileName: string)"),
    readOnly("FileName", "string"),
    readOnly("ContentType", "string"),
};
// Body is writable here but read-only on TIdMessage.
constexpr LibraryMember idText[] = {
    prop("Body", "TStrings"),
    readOnly("ContentType", "string"),
};

// --- the program's own extension classes --------------------------------------------------

constexpr LibraryMember regExp[] = {
    ctor("constructor Create(const RegExp: string)"),
    method("procedure Free"),
    method("procedure Destroy"),
    method("function Exec: boolean"),
    method("function ExecNext: boolean"),
    prop("InputString", "String"),
    readOnly("Match", "TStringList"),
};
// Login and password go to Auth once, whereas TClickatellCom takes its credentials on every call.
constexpr LibraryMember turboSmsUa[] = {
    ctor("constructor Create"),
    method("procedure Destroy"),
    method("procedure Free"),
    method("function Auth(Login, Password: string): string"),
    method("function SendSMS (Sender, PhoneNumber, TextMessage: string): string"),
    method("function GetBalance: string"),
    method("function GetMessageStatus (MessageId: string): string"),
    readOnly("Connected", "boolean"),
};
// Every call carries Login, Password and Api_ID. SendSMS has an optional Sender.
constexpr LibraryMember clickatellCom[] = {
    ctor("constructor Create"),
    method("procedure Destroy"),
    method("procedure Free"),
    method("function SendSMS (Login, Password, Api_ID, PhoneNumber, TextMessage: string; Sender: "
           "string = ''): string"),
    method("function GetBalance (Login, Password, Api_ID: string): string"),
    method("function GetMessageStatus (Login, Password, Api_ID, MessageId: string): string"),
};
// Open defaults ReadOnly to False, and FindAndReplace defaults ReplaceAll to true.
constexpr LibraryMember word[] = {
    ctor("constructor Create"),
    method("procedure Destroy"),
    method("procedure Free"),
    method("procedure Open(FileName: string; ReadOnly: boolean = False)"),
    method("function FindAndReplace(const FindText, ReplaceText: string; ReplaceAll: boolean = "
           "true): boolean"),
    method("procedure AddDocument"),
    method("procedure AddTemplate(FileName: string)"),
    method("function DocumentsCount: integer"),
    method("function GetDocumentName(index: integer): string"),
    method("procedure ActivateDocument(index: integer)"),
    method("function ActiveDocumentText: string"),
    method("procedure Insert(text: string; pos: integer)"),
    method("procedure InsertBefore(text: string)"),
    method("procedure InsertAfter(text: string)"),
    method("procedure InsertFile(FileName: string)"),
    method("procedure SetRange(AStart, AEnd: integer)"),
    method("procedure RangeInsertBefore(text: string)"),
    method("procedure RangeInsertAfter(text: string)"),
    method("procedure SaveAs(FileName: string)"),
    method("procedure ActiveDocumentClose"),
    method("procedure Quit"),
};

// The classes after the registry constants.
constexpr LibraryClass moreClasses[] = {
    {"TRegistry", "TObject", false, registry},
    {"TPrinter", "TObject", false, printer},
    {"TComPort", "TComponent", false, comPort},
    {"TMediaPlayer", "TCustomControl", false, mediaPlayer, "MediaPlayer"},
    {"TWebBrowser", "TOleControl", false, webBrowser},
    // Registered onto itself: the members go to the platform's image list.
    {"TImageList", "TComponent", true, imageList},
    {"TGIFImage", "TGraphic", false, gifImage},
    {"TPicture", "TPersistent", true, picture},
    {"TBitmap", "TGraphic", true, bitmap},
    {"TImage", "TGraphicControl", true, image},
    {"TBrush", "TPersistent", true, brush},
    {"TStrings", "TPersistent", true, strings},
    {"TMenuItem", "TComponent", true, click},
    {"TMainMenu", "TMenu", false, click},
    {"TApplication", "TComponent", true, application},
    {"TOpenDialog", "TComponent", true, openDialog},
    {"TTreeView", "TWinControl", true, treeView},
    {"TTreeNode", "TPersistent", true, treeNode},
    {"TTreeNodes", "TPersistent", true, treeNodes},
    {"TMargins", "TPersistent", false, {}},
    {"TSizeConstraints", "TPersistent", false, {}},

    {"TIdPOP3", "TIdMessageClient", false, idPop3},
    {"TIdMessage", "TIdBaseComponent", false, idMessage},
    {"TIdMessageParts", "TOwnedCollection", false, idMessageParts},
    {"TIdEMailAddressItem", "TCollectionItem", false, idEMailAddressItem},
    {"TIdEMailAddressList", "TOwnedCollection", false, idEMailAddressList},
    {"TIdAttachment", "TIdMessagePart", false, idAttachment},
    {"TIdText", "TIdMessagePart", false, idText},

    {"TRegExp", "", false, regExp},
    {"TTurboSmsUa", "", false, turboSmsUa},
    {"TClickatellCom", "", false, clickatellCom},
    {"TWord", "TObject", false, word},
};

// Each entry is one full declaration in script syntax, and the group comments only sort them. Each
// name in the text group has a handler in LibText's textFunctions that reads its arguments in this
// order. HTTPEncode, EncodeString and DecodeString take only the text and get the code page from
// the LibraryContext. SelectDirectory's parameters follow the shape of
// LibraryContext::selectDirectory, and GetAdaptersInfo's four lists match NetworkAdapter's four
// fields.
constexpr LibraryFunction functions[] = {
    // database
    {"function SQLExecute(s: String): Variant"},
    {"function SQLQuery(SQL: String; var Results: TDataSet): integer"},
    {"function Last_Insert_id: integer"},
    {"function Total_changes: integer"},
    {"procedure UpdateDatabase(TableName: string)"},
    {"function SaveFileFromDataBase (TableName, FieldName: string; id: integer): string"},
    {"function BeginSQLiteTransaction: TDBXSqliteTransaction"},
    {"procedure CommitSQLiteTransaction(Transaction: TDBXSqliteTransaction)"},
    {"function DataSetToXML(DataSet: TDataSet; const FileName: string): boolean"},
    {"function escape_special_characters(Str: string): string"},
    // files and folders
    {"function FileExists(const FileName: string): boolean;"},
    {"function DirectoryExists(const Directory: string): boolean"},
    {"function GetFilesList(Path: string; ext: string = '*.*'): string"},
    {"function GetDirectories(Path: string; SearchPattern: string = '*'): string"},
    {"function RemoveDir(const Dir: string): Boolean"},
    {"function CopyFile(ExistingFileName, NewFileName: string; bFailIfExists: boolean = False): "
     "boolean"},
    {"function DeleteFile(const FileName: string): Boolean"},
    {"function RenameFile(const OldName, NewName: string): Boolean"},
    {"function ExtractFilePath(const FileName: string): string"},
    {"function ExtractFileDir(const FileName: string): string"},
    {"function ExtractFileDrive(const FileName: string): string"},
    {"function ExtractFileName(const FileName: string): string"},
    {"function ExtractFileExt(const FileName: string): string"},
    {"function ChangeFileExt(const FileName, Extension: string): string"},
    {"function SelectDirectory(const Caption: string; const Root: String; var Directory: string; "
     "optNewFolder: boolean = False; optShowFiles: boolean = False) : Boolean"},
    {"procedure WriteLnToFile(const FileName: string; text: string)"},
    {"function GetTempFileName: string"},
    {"function CreatedFileTime(const FileName: string; var FileTime: TDateTime): boolean"},
    {"function ModifiedFileTime(const FileName: string; var FileTime: TDateTime): boolean"},
    {"function AccessedFileTime(const FileName: string; var FileTime: TDateTime): boolean"},
    {"procedure DirectoryCopy(const SourceDirName, DestDirName: string)"},
    {"procedure DirectoryMove(const SourceDirName, DestDirName: string)"},
    {"function CreateDir(Dir: string): boolean"},
    {"function ForceDirectories(Dir: string): boolean"},
    {"function GetFileSize(const FileName: string): Int64"},
    {"function OpenFile(FileName: string; OpenWith: string = '');"},
    {"procedure CompressDirectory(DirectoryName, ZlibFilename: string)"},
    {"procedure CompressFile(FileName, ZlibFilename: string)"},
    {"procedure DecompressFiles(const ZlibFilename, DestDirectory : string)"},
    // text, numbers and conversions
    {"function StrToMD5 (s: string): string"},
    {"function ReplaceStr(const AText, AFromText, AToText: string): string"},
    {"function SplitString(const S, Delimiters: string): array of string"},
    {"function PosEx(const SubStr, S: string; Offset: Integer = 1): Integer"},
    {"function ToWords(value: real; currencyName: string = 'usd'; qDec: integer = 2; Fraction: "
     "boolean = false): string"},
    {"function ToWordsRu(value: real; currencyName: string = 'rub'; qDec: integer = 2; Fraction: "
     "boolean = false): string"},
    {"function StrToCurrency(s: string; DecimalSeparator: Char = '.'; ThousandSeparator: Char = "
     "','): Currency"},
    {"function DecimalSeparator: string"},
    {"function IntToHex(Value: Integer; Digits: Integer): string"},
    {"function HTTPEncode(const AStr: string): string"},
    {"function Power(const Base: Extended; const Exponent: Extended): Extended"},
    {"function IntPower(const Base: Extended; const Exponent: integer): Extended"},
    {"function RGB(r, g, b: Byte): TColor"},
    {"function Calculator(const Expression: string): variant"},
    {"function EncodeString(const Input: string): string"},
    {"function DecodeString(const Input: string): string"},
    {"function ObjectToInt(Object: TObject): integer"},
    {"function EncryptFileRC5(FileName: string; Key: string): boolean"},
    {"function DecryptFileRC5(FileName: string; Key: string): boolean"},
    {"function EncryptStreamRC5(Stream: TStream; Key: string): boolean"},
    {"function DecryptStreamRC5(Stream: TStream; Key: string): boolean"},
    {"function EncryptRC5(Text: string; Key: string): string"},
    {"function DecryptRC5(Text: string; Key: string): string"},
    // dates and times (all pass through the runtime's date routines)
    {"function WeekOfTheYear (const AValue: TDateTime): Word"},
    {"function WeekOfTheYear2 (const AValue: TDateTime; var AYear: Word): Word"},
    {"function YearsBetween(const ANow, AThen: TDateTime): Integer"},
    {"function MonthsBetween(const ANow, AThen: TDateTime): Integer"},
    {"function WeeksBetween(const ANow, AThen: TDateTime): Integer"},
    {"function DaysBetween(const ANow, AThen: TDateTime): Integer"},
    {"function HoursBetween(const ANow, AThen: TDateTime): Int64"},
    {"function MinutesBetween (const ANow, AThen: TDateTime): Int64"},
    {"function SecondsBetween(const ANow, AThen: TDateTime): Int64"},
    {"function MilliSecondsBetween(const ANow, AThen: TDateTime): Int64"},
    {"function IncMonth(const DateTime: TDateTime; NumberOfMonths: TDateTime): TDateTime"},
    {"function SQLDateTimeToDateTime (const DateTime: string) : TDateTime"},
    // user interface, system and windows
    {"function OpenURL(Url: string);"},
    {"procedure MessageBeep(TypeSound: integer)"},
    {"procedure Beep(Freq, Duration: integer)"},
    {"procedure ClipboardSet(text: string)"},
    {"function ClipboardGet: string"},
    {"procedure Sleep(milliseconds: integer)"},
    {"function MessageDlgTimeOut(Msg, Caption: string; Flags: integer; Milliseconds: integer)"},
    {"function GetTickCount: cardinal"},
    {"function PlaySound(FileName: string): boolean"},
    {"function FindWindow(ClassName, WindowName: string): integer"},
    {"procedure ChartPreview(AOwner: TComponent; TeePanel: TCustomTeePanel)"},
    {"procedure ShowRecord(Form: TForm; TableName: string; id: integer)"},
    {"function SetParent(hWndChild, hWndNewParent: integer): integer"},
    {"function SetWindowPos(hWnd: integer; hWndInsertAfter: integer; X, Y, cx, cy: Integer; "
     "uFlags: integer): boolean"},
    {"function MessageBox(const Text, Caption: string; Flags: Longint): Integer"},
    {"function ParamStr(Index: Integer): string"},
    {"function ParamCount: Integer"},
    {"procedure Translate(NameMessage: string; Value: string)"},
    {"function GetUserName: string"},
    {"function GetComputerName: string"},
    {"function ChangeKeyboardLayout(Lang: integer): Boolean"},
    {"function GetHardDiskSerial(DriveLetter: string): string"},
    {"function GetAdaptersInfo(var slMac: TStringList; var slFriendlyName: TStringList; var "
     "slDescription: TStringList; var slType: TStringList): boolean"},
    {"function GetFirstMacAddress: string"},
    // network and e-mail
    {"function HTTPGet(Url: string; EnableExeption: boolean = False): string"},
    {"function HTTPGetFile(Url: string; SaveToFile: string; EnableExeption: boolean = False): "
     "boolean"},
    {"function HTTPPost(Url: string; ASource: TStrings): string"},
    {"function SendMail(Host, Username, Password: string; Port: integer; FromAddress, Recipient, "
     "Subject, Msg: string; FileName: string=''): boolean"},
    {"function Ping(Host: string; RaiseException: boolean = false; Timeout: integer = 1000): "
     "boolean"},
    {"function PingEx(Host: string; Times: integer; var AvgMS: Double): boolean"},
};

#undef FOCUS_METHODS
#undef CLIPBOARD_METHODS
#undef EDIT_EVENTS

} // namespace

// Gives code outside this file the same texts that event() stores, so handler signatures built
// elsewhere match the declared events.
const char *eventParameters(EventAdapter adapter)
{
    return parametersOf(adapter);
}

const LibraryDeclarations &libraryDeclarations()
{
    // Built once on the first call, since a function-local static gets thread-safe initialisation,
    // and returned by reference. The arrays it refers to have static storage and stay valid for
    // the whole run.
    static const LibraryDeclarations tables{
        .platformAliases = platformAliases,
        .platformEnums = platformEnums,
        .platformConstants = platformConstants,
        .platformClasses = platformClasses,
        .enums = enums,
        .windowConstants = windowConstants,
        .classes = classes,
        .registryConstants = registryConstants,
        .moreClasses = moreClasses,
        .functions = functions,
    };
    return tables;
}

// Collects every class of the three class tables in table order, then makes repeated passes. A
// class moves to the result when its ancestor is empty, is itself, is declared in no table, or is
// already in the result. For example, TControl goes out in the first pass, because TComponent is
// in no table, and TWinControl follows it in the same pass. TCustomMyDataSet must wait for the
// second pass, since TDataSet sits later, in classes.
std::vector<const LibraryClass *> classCreationOrder()
{
    const LibraryDeclarations &d = libraryDeclarations();
    std::vector<const LibraryClass *> pending;
    for (auto group : {d.platformClasses, d.classes, d.moreClasses})
        for (const LibraryClass &c : group)
            pending.push_back(&c);
    // Searches all three tables by name. An ancestor declared nowhere, such as TObject,
    // TPersistent or TComponent, is not waited for.
    auto inTables = [&](const char *name) {
        for (auto group : {d.platformClasses, d.classes, d.moreClasses})
            for (const LibraryClass &c : group)
                if (std::strcmp(c.name, name) == 0)
                    return true;
        return false;
    };

    std::vector<const LibraryClass *> order;
    // Only classes already placed count. A class whose ancestor comes later in the tables waits
    // for a later pass.
    auto created = [&](const char *name) {
        for (const LibraryClass *c : order)
            if (std::strcmp(c->name, name) == 0)
                return true;
        return false;
    };
    while (!pending.empty()) {
        const size_t before = pending.size();
        for (auto it = pending.begin(); it != pending.end();) {
            const char *ancestor = (*it)->ancestor;
            // A self-named ancestor is treated as ready, so it cannot block the loop.
            const bool ready = !*ancestor || std::strcmp(ancestor, (*it)->name) == 0 ||
                               !inTables(ancestor) || created(ancestor);
            if (ready) {
                order.push_back(*it);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        // before holds the pending count from the start of the pass. An unchanged count means no
        // class became ready, and without this exit the loop would never end. The rest are
        // appended in table order.
        if (pending.size() == before) { // a cycle: leave the engine to report it
            order.insert(order.end(), pending.begin(), pending.end());
            break;
        }
    }
    return order;
}

} // namespace script
