// The standard classes every engine offers (TStringList, TList, TComponent, the streams,
// TIniFile): their text forms directly, then small scripts with the output they print.
#include "../../pascal/src/stdlib/ini_file.h"
#include "../../pascal/src/stdlib/strings_text.h"

#include <pascal/engine.h>
#include <pascal/formatsettings.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Joins with | so empty items stay visible: "a", "", "b" prints as a||b.
std::string joined(const QStringList &items)
{
    return items.join(QLatin1Char('|')).toStdString();
}

// Each case splits text as comma text and joins the items back. Unquoted items also split at
// spaces and lose surrounding spaces, quoted ones keep them and undouble inner quotes, empty items
// between or after commas are kept, and an unterminated quote runs to the end. A lone "" is one
// empty item and joins back quoted, unlike empty input, which joins to nothing.
TEST(StandardClassesText, DelimitedTextSplitsAndQuotesLikeCommaText)
{
    struct Case {
        const char *text;
        const char *items;     // joined with |
        const char *commaText; // what the items give back
    } cases[] = {
        {"a,b,c", "a|b|c", "a,b,c"},
        {"a b  c", "a|b|c", "a,b,c"},
        {"\"a b\",c", "a b|c", "\"a b\",c"},
        {"\"say \"\"hi\"\"\",x", "say \"hi\"|x", "\"say \"\"hi\"\"\",x"},
        {" a , b ", "a|b", "a,b"},
        {"a,,b", "a||b", "a,,b"},
        {"a,", "a|", "a,"},
        {"\"\"", "", "\"\""},
        {"\"unterminated", "unterminated", "unterminated"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        QStringList items = pascal::splitDelimited(QString::fromUtf8(c.text));
        EXPECT_EQ(joined(items), c.items) << c.text;
        EXPECT_EQ(pascal::joinDelimited(items).toStdString(), c.commaText) << c.text;
    }
    // A NUL is part of an item, not a separator (it once stopped the split from moving on).
    QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b, c");
    EXPECT_EQ(pascal::splitDelimited(withNul).size(), 2);
    // A semicolon delimiter, a single-quote quote character and the third field set: spaces no
    // longer split or get trimmed, the trailing ; still yields an empty last item, and joining
    // quotes c;d again because it holds the delimiter.
    pascal::DelimitedFormat strict{QLatin1Char(';'), QLatin1Char('\''), true};
    QStringList items = pascal::splitDelimited(QStringLiteral(" a b;'c;d';"), strict);
    EXPECT_EQ(joined(items), " a b|c;d|");
    EXPECT_EQ(pascal::joinDelimited(items, strict).toStdString(), " a b;'c;d';");
}

TEST(StandardClassesText, LinesSplitAtEveryKindOfBreak)
{
    // CR LF, CR and LF each end a line; a break at the very end adds no empty last line, and empty
    // input gives no lines.
    EXPECT_EQ(joined(pascal::splitLines("a\r\nb\rc\nd")), "a|b|c|d");
    EXPECT_EQ(joined(pascal::splitLines("a\n\nb\n")), "a||b");
    EXPECT_TRUE(pascal::splitLines("").isEmpty());
    // A leading UTF-8 byte order mark is dropped and the rest decodes unchanged.
    EXPECT_EQ(pascal::decodeUtf8("\xEF\xBB\xBFx\xC3\xA9").toStdString(), "x\xC3\xA9");
}

TEST(StandardClassesText, IniDocumentKeepsTheFileAndChangesOnlyWhatIsWritten)
{
    pascal::IniDocument doc;
    // The input starts with a byte order mark, uses CR LF, quotes one value with a trailing space,
    // and repeats a key in another case.
    doc.parse("\xEF\xBB\xBF; comment\r\n[Main]\r\nName = \"Quoted\" \r\nname=second\r\n\r\n"
              "[Other]\r\nX=1\r\n");
    // Sections and keys match without regard to case; the quotes and outer spaces are removed, and
    // of the two Name keys the first is read.
    EXPECT_EQ(doc.value("MAIN", "NAME").toStdString(), "Quoted");
    // keys lists the repeated key once, spelled as it first appears.
    EXPECT_EQ(joined(doc.keys("main")), "Name");
    EXPECT_EQ(joined(doc.sections()), "Main|Other");
    doc.setValue("main", "New", "v");
    doc.setValue("other", "x", "2");
    doc.setValue("Third", "k", "3");
    doc.deleteKey("Main", "name");
    // Written back, the mark is gone, the comment and line ends stay, and only touched lines
    // change: deleteKey removed the first Name line, New was added at the end of Main before its
    // blank line, X kept its spelling with the new value, and Third came last after a blank line.
    EXPECT_EQ(doc.toUtf8().toStdString(), "; comment\r\n[Main]\r\nname=second\r\nNew=v\r\n\r\n"
                                          "[Other]\r\nX=2\r\n\r\n[Third]\r\nk=3\r\n");
    doc.eraseSection("OTHER");
    EXPECT_FALSE(doc.hasSection("Other"));
    EXPECT_TRUE(doc.hasKey("third", "K"));
}

// One script test; name becomes the test name, so it must be a valid identifier.
struct Script {
    const char *name;
    const char *source; // %DIR% stands for a fresh temporary folder
    const char *output;
};

// In SortedListWithDuplicates the sorted list compares without case, so apple is ignored as a
// duplicate, IndexOf('FIG') is 1 and Add('PEAR') returns the existing index 2. In
// IniFileRoundTrip, TIniFile writes reach the file at once and J sees later changes made through
// I, while the TMemIniFile write becomes visible to J only after UpdateFile; ReadInteger on the
// text value Zoë returns the default -1.
const Script scripts[] = {
    {"SortedListWithDuplicates",
     "var L: TStringList; begin L := TStringList.Create; L.Sorted := True;\n"
     "L.Add('pear'); L.Add('Apple'); L.Add('fig'); L.Add('apple');\n"
     "WriteLn(L.CommaText, ' ', L.IndexOf('FIG'), ' ', L.Add('PEAR'));\n"
     "L.Duplicates := dupAccept; L.Add('fig'); WriteLn(L.Count);\n"
     "L.Duplicates := dupError;\n"
     "try L.Add('FIG') except on E: EStringListError do WriteLn(E.Message) end;\n"
     "try L.Insert(0, 'x') except on E: EStringListError do WriteLn(E.Message) end;\n"
     "try L[9] := 'x' except on E: EStringListError do WriteLn(E.Message) end;\n"
     "L.Free; end.",
     "Apple,fig,pear 1 2\n4\nString list does not allow duplicates\n"
     "Operation not allowed on sorted list\nOperation not allowed on sorted list\n"},
    {"CaseSensitiveLists",
     "var L: TStringList; begin L := TStringList.Create; L.Add('B'); L.Add('a'); L.Add('b');\n"
     "WriteLn(L.IndexOf('A'), L.IndexOf('b')); L.CaseSensitive := True;\n"
     "WriteLn(L.IndexOf('A'), L.IndexOf('b')); L.Sort; WriteLn(L.CommaText); end.",
     "10\n-12\na,b,B\n"},
    {"NamesAndValues",
     "var L: TStringList; begin L := TStringList.Create;\n"
     "L.Text := 'host=db'#13#10'Port=3306'#10'plain'#13;\n"
     "L.Values['user'] := 'me'; L.Values['PORT'] := '3307';\n"
     "WriteLn(L.Count, ' ', L.Names[1], ' ', L.Values['port'], ' ', L.ValueFromIndex[3],\n"
     "  ' ', L.IndexOfName('USER'), ' [', L.Values['none'], '] [', L.Names[2], ']');\n"
     "L.Values['host'] := ''; Write(L.Text); end.",
     "4 PORT 3307 me 3 [] []\nPORT=3307\nplain\nuser=me\n"},
    {"CommaTextRoundTrip",
     "var A, B: TStringList; begin A := TStringList.Create; B := TStringList.Create;\n"
     "A.Add('plain'); A.Add('with space'); A.Add('comma,inside'); A.Add('say \"hi\"');\n"
     "A.Add(''); WriteLn(A.CommaText); B.CommaText := A.CommaText;\n"
     "WriteLn(B.Count, ' ', B[3], ' ', B.Text = A.Text);\n"
     "B.CommaText := 'x y,\"z w\"  v'; WriteLn(B.Count, ' ', B[2]); end.",
     "plain,\"with space\",\"comma,inside\",\"say \"\"hi\"\"\",\n5 say \"hi\" TRUE\n4 z w\n"},
    {"DelimitedText",
     "var L: TStringList; begin L := TStringList.Create; L.Delimiter := '|';\n"
     "L.QuoteChar := ''''; L.DelimitedText := 'a b|''c|d''|e';\n"
     "WriteLn(L.Count, ' ', L[2], ' ', L.DelimitedText);\n"
     "L.StrictDelimiter := True; L.DelimitedText := 'a b|c'; WriteLn(L.Count, ' ', L[0]);\n"
     "L.Assign(L); WriteLn(L.Delimiter, L.Count); end.",
     "4 c|d a|b|'c|d'|e\n2 a b\n|2\n"},
    {"ObjectsAssignAndExchange",
     "var A, B: TStringList; C: TComponent; begin C := TComponent.Create(nil);\n"
     "C.Name := 'Comp'; A := TStringList.Create; A.AddObject('x', C); A.Add('y');\n"
     "B := TStringList.Create; B.Assign(A); B.Exchange(0, 1);\n"
     "WriteLn(B.Text = 'y'#10'x'#10, ' ', TComponent(B.Objects[1]).Name, ' ',\n"
     "  B.IndexOfObject(C), ' ', B.Objects[0] = nil);\n"
     "B.AddStrings(A); WriteLn(B.Count);\n"
     "try B.Assign(C) except on E: Exception do WriteLn(E.ClassName, ': ', E.Message) end;\n"
     "end.",
     "TRUE Comp 1 TRUE\n4\nEConvertError: Cannot assign a TComponent to a TStringList\n"},
    {"StringListFilesAndStreams",
     "var L: TStringList; S: TStringStream; begin L := TStringList.Create;\n"
     "L.Add('één'); L.Add('two'); L.SaveToFile('%DIR%/l.txt'); L.Clear;\n"
     "L.LoadFromFile('%DIR%/l.txt'); WriteLn(L.Count, L[0]);\n"
     "S := TStringStream.Create(''); L.SaveToStream(S); WriteLn(S.Size);\n"
     "S.Position := 0; L.Clear; L.LoadFromStream(S); WriteLn(L.CommaText);\n"
     "try L.LoadFromFile('%DIR%/missing.txt') except on E: Exception do\n"
     "  WriteLn(E.ClassName, ' ', Pos('Cannot open file', E.Message)) end; end.",
     "2één\n10\néén,two\nEFOpenError 1\n"},
    {"Streams",
     "var S, T: TStringStream; M: TMemoryStream; F: TFileStream; B: string; begin\n"
     "S := TStringStream.Create('hello world'); S.Seek(-5, soFromEnd);\n"
     "WriteLn(S.ReadString(100), ' ', S.Position); S.Position := 5; S.WriteString('!');\n"
     "WriteLn(S.DataString, ' ', S.Size);\n"
     "F := TFileStream.Create('%DIR%/f.bin', fmCreate); F.CopyFrom(S, 0); F.Free;\n"
     "F := TFileStream.Create('%DIR%/f.bin', fmOpenRead or fmShareDenyNone);\n"
     "F.Seek(6, soFromBeginning); T := TStringStream.Create('');\n"
     "WriteLn(T.CopyFrom(F, 5), ' ', T.DataString, ' ', F.Size); F.Free;\n"
     "M := TMemoryStream.Create; M.LoadFromFile('%DIR%/f.bin'); M.Position := 6;\n"
     "M.Size := 8; M.SaveToFile('%DIR%/m.bin'); M.Clear; WriteLn(M.Size);\n"
     "M.LoadFromFile('%DIR%/m.bin'); T.Size := 0; T.CopyFrom(M, 0); WriteLn(T.DataString);\n"
     "try T.CopyFrom(M, 50) except on E: Exception do WriteLn(E.ClassName) end;\n"
     "T.Size := 0; T.Write('ab'#200'c', 3); T.Position := 1; WriteLn(T.Read(B, 9), ' ',\n"
     "  Ord(B[2]), ' ', T.Position);\n"
     "try F := TFileStream.Create('%DIR%/none', fmOpenReadWrite) except\n"
     "  on E: EStreamError do WriteLn(E.ClassName, ' ', E.Message = 'Cannot open file \"'\n"
     "  + '%DIR%/none\"') end; end.",
     "world 11\nhello!world 11\n5 world 11\n0\nhello!wo\nEReadError\n2 200 3\n"
     "EFOpenError TRUE\n"},
    {"IniFileRoundTrip",
     "var I, J: TIniFile; M: TCustomIniFile; L: TStringList;\n"
     "begin I := TIniFile.Create('%DIR%/a.ini');\n"
     "I.WriteString('Main', 'Name', 'Zoë'); I.WriteInteger('main', 'Count', 42);\n"
     "I.WriteBool('Flags', 'On', True); I.WriteFloat('Main', 'Ratio', 2.5);\n"
     "J := TIniFile.Create('%DIR%/a.ini');\n"
     "WriteLn(J.ReadString('MAIN', 'name', '?'), ' ', J.ReadInteger('Main', 'COUNT', 0), ' ',\n"
     "  J.ReadBool('flags', 'on', False), ' ', J.ReadFloat('Main', 'Ratio', 0), ' ',\n"
     "  J.ReadInteger('Main', 'Name', -1), ' ', J.ReadString('None', 'x', 'def'));\n"
     "L := TStringList.Create; J.ReadSections(L); WriteLn(L.CommaText);\n"
     "J.ReadSection('main', L); WriteLn(L.CommaText);\n"
     "J.ReadSectionValues('Main', L); WriteLn(L.Values['count']);\n"
     "I.DeleteKey('Main', 'COUNT'); I.EraseSection('flags');\n"
     "WriteLn(J.ValueExists('Main', 'Count'), J.SectionExists('Flags'), J.SectionExists('MAIN'));\n"
     "M := TMemIniFile.Create('%DIR%/a.ini'); M.WriteString('Mem', 'k', 'v');\n"
     "Write(J.SectionExists('mem'), M.ReadString('MEM', 'K', ''), ' '); M.UpdateFile;\n"
     "WriteLn(J.ReadString('mem', 'k', '')); I.Free; J.Free; M.Free; end.",
     "Zoë 42 TRUE 2.5 -1 def\nMain,Flags\nName,Count,Ratio\n42\nFALSEFALSETRUE\nFALSEv v\n"},
    {"ComponentsAndOwners",
     "var Root, A, B: TComponent; begin Root := TComponent.Create(nil); Root.Name := 'Root';\n"
     "A := TComponent.Create(Root); A.Name := 'First';\n"
     "B := TComponent.Create(Root); B.Name := 'Second';\n"
     "WriteLn(Root.ComponentCount, ' ', Root.Components[1].Name, ' ', B.Owner.Name, ' ',\n"
     "  Root.FindComponent('FIRST') = A, ' ', Root.FindComponent('none') = nil, ' ',\n"
     "  Root.Owner = nil);\n"
     "try B.Name := 'first' except on E: Exception do WriteLn(E.Message) end;\n"
     "try WriteLn(Root.Components[2].Name) except on E: Exception do WriteLn(E.Message) end;\n"
     "A.Free; WriteLn(Root.ComponentCount, ' ', Root.Components[0].Name); Root.Free; end.",
     "2 Second Root TRUE TRUE TRUE\nA component named first already exists\n"
     "List index out of bounds (2)\n1 Second\n"},
    {"List",
     "var L: TList; A, B, C: TComponent; begin L := TList.Create;\n"
     "A := TComponent.Create(nil); B := TComponent.Create(nil); C := TComponent.Create(nil);\n"
     "A.Name := 'A'; B.Name := 'B'; C.Name := 'C';\n"
     "L.Add(A); L.Add(B); L.Insert(0, C); L.Exchange(1, 2);\n"
     "WriteLn(L.Count, ' ', TComponent(L[0]).Name, TComponent(L[1]).Name,\n"
     "  TComponent(L.Items[2]).Name, ' ', L.IndexOf(A), ' ', L.Remove(B), ' ', L.Count);\n"
     "L.Delete(0); L[0] := nil; WriteLn(L.Count, ' ', L[0] = nil, ' ', L.IndexOf(A));\n"
     "try L.Delete(5) except on E: EListError do WriteLn(E.Message) end; end.",
     "3 CBA 2 1 2\n1 TRUE -1\nList index out of bounds (5)\n"},
    {"ListKeepsScriptObjects",
     "var L: TList; S: TStringList; E: Exception; begin L := TList.Create;\n"
     "E := Exception.Create('kept'); L.Add(E); L.Add(TObject.Create);\n"
     "S := TStringList.Create; S.AddObject('e', E);\n"
     "WriteLn(Exception(L[0]).Message, ' ', L[1].ClassName, ' ', L.IndexOf(E), ' ',\n"
     "  Exception(S.Objects[0]).Message, ' ', S.Objects[0] = E); end.",
     "kept TObject 0 kept TRUE\n"},
    {"FreedObjectsRaise",
     "var L: TStringList; begin L := TStringList.Create; L.Add('x'); L.Free;\n"
     "try L.Add('y'); WriteLn('used') except on E: Exception do WriteLn(E.ClassName) end;\n"
     "try L := TStringList(nil); L.Clear except on E: Exception do WriteLn(E.ClassName) end;\n"
     "end.",
     "EAccessViolation\nEAccessViolation\n"},
};

class StandardClassesScript : public testing::TestWithParam<Script>
{
};

TEST_P(StandardClassesScript, PrintsWhatItShould)
{
    // Format settings are process-wide; they are reset here because the scripts print floats such
    // as 2.5 and other tests change the settings.
    pascal::setFormatSettings(pascal::FormatSettings::invariant());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Script &s = GetParam();
    pascal::Engine e;
    QString out;
    e.setOutputHandler([&](const QString &t) { out += t; });
    // %DIR% becomes a fresh temporary folder per script in both source and expected output, so
    // file-writing scripts do not see each other's files.
    QString source = QString::fromUtf8(s.source).replace(QLatin1String("%DIR%"), dir.path());
    bool ok = e.compile(source) && e.execute();
    EXPECT_TRUE(ok) << e.error().message.toStdString() << " at line " << e.error().line;
    EXPECT_EQ(out.toStdString(),
              QString::fromUtf8(s.output).replace("%DIR%", dir.path()).toStdString());
    // The engine's standard classes must have registered without errors once the script has used
    // them.
    EXPECT_TRUE(e.registrationErrors().isEmpty())
        << e.registrationErrors().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, StandardClassesScript, testing::ValuesIn(scripts),
                         [](const testing::TestParamInfo<Script> &i) { return i.param.name; });

// The existing file has a byte order mark, LF line ends and a # line that is not a key. The script
// names section and key in other cases: the Host line keeps its spelling with the new value, User
// goes after the # line at the end of the section, the mark is dropped, LF stays and ü is written
// as UTF-8 bytes. The file is read while the engine still exists, so the writes happened during
// the run.
TEST(StandardClassesFiles, IniFileKeepsForeignLinesAndWritesUtf8WithoutBom)
{
    QTemporaryDir dir;
    QString path = dir.filePath("k.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF; settings\n[Db]\nHost=old\n# note\n");
    f.close();
    pascal::Engine e;
    ASSERT_TRUE(e.compile(QStringLiteral("var I: TIniFile; begin I := TIniFile.Create('%1');"
                                         "I.WriteString('DB', 'HOST', 'new'); I.WriteString("
                                         "'db', 'User', 'ü'); end.")
                              .arg(path)) &&
                e.execute())
        << e.error().message.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "; settings\n[Db]\nHost=new\n# note\nUser=\xC3\xBC\n");
}

} // namespace
