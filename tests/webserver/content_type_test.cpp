// The extension rules decide what clients do with a file, so every row of the table and
// every way an extension can fail to exist is pinned here.
#include "content_type.h"
#include "request.h"

#include <gtest/gtest.h>

using namespace pellory;

// One row of the extension table: a requested name and the content type contentTypeFor must return
// for it.
struct TypeCase {
    const char *name;
    const char *type;
};

class ContentType : public ::testing::TestWithParam<TypeCase>
{
};

// Streaming the name after the check makes a failing row say which input broke, since gtest would
// otherwise print the parameter as raw bytes.
TEST_P(ContentType, FollowsTheLowerCasedExtension)
{
    EXPECT_EQ(contentTypeFor(GetParam().name), GetParam().type) << GetParam().name;
}

// Only the text after the last dot counts, and its case is ignored: a.png.txt gives text/plain and
// img/logo.PNG gives image/png. A dot before a slash or backslash, a leading dot, a trailing dot
// or a space after the dot leaves no extension, and a name without one gives text/html. Unlisted
// extensions such as htm, jpeg, gz and html5 give application/octet-stream.
INSTANTIATE_TEST_SUITE_P(
    Names, ContentType,
    ::testing::Values(TypeCase{"index.html", "text/html"}, TypeCase{"INDEX.HTML", "text/html"},
                      TypeCase{"readme", "text/html"}, TypeCase{"trailing.", "text/html"},
                      TypeCase{"x.test", "text/html"}, TypeCase{"s.css", "text/css"},
                      TypeCase{"a.Js", "application/javascript"}, TypeCase{"a.gif", "image/gif"},
                      TypeCase{"a.jpg", "image/jpeg"},
                      TypeCase{"a.jpeg", "application/octet-stream"},
                      TypeCase{"img/logo.PNG", "image/png"}, TypeCase{"notes.txt", "text/plain"},
                      TypeCase{"a.zip", "application/zip"}, TypeCase{"a.pdf", "application/pdf"},
                      TypeCase{"page.htm", "application/octet-stream"},
                      TypeCase{"a.tar.gz", "application/octet-stream"},
                      TypeCase{"a.png.txt", "text/plain"}, TypeCase{"dir.png/file", "text/html"},
                      TypeCase{"dir.png\\file", "text/html"}, TypeCase{".png", "text/html"},
                      TypeCase{"dir/.png", "text/html"}, TypeCase{"dir\\.png", "text/html"},
                      TypeCase{"my file", "text/html"}, TypeCase{"a.b c", "text/html"},
                      TypeCase{"a.html5", "application/octet-stream"}));

// A raw request head, whether parseRequest should accept it, and the name it should leave in
// Request::RequestedFile.
struct ParseCase {
    const char *head;
    bool answered;
    const char *requestedFile;
};

class RequestLine : public ::testing::TestWithParam<ParseCase>
{
};

// RequestedFile is compared only for accepted heads, because a refused parse makes no promise
// about what it left in r.
TEST_P(RequestLine, GivesMethodAndRequestedFile)
{
    Request r;
    Settings settings;
    EXPECT_EQ(parseRequest(GetParam().head, settings, r), GetParam().answered);
    if (GetParam().answered) {
        EXPECT_EQ(r.RequestedFile, GetParam().requestedFile);
    }
}

// The expected name drops the leading slash and everything from the first question mark, keeps
// percent escapes and spaces as sent, and ends at the first HTTP in the line, which is why
// /docHTTP.html asks for doc. A bare slash means index.html. Lowercase methods, other methods,
// absolute-form targets and an empty head are refused.
INSTANTIATE_TEST_SUITE_P(
    Heads, RequestLine,
    ::testing::Values(ParseCase{"GET / HTTP/1.1\r\n\r\n", true, "index.html"},
                      ParseCase{"GET /a/b.txt?q=/x HTTP/1.1\r\n\r\n", true, "a/b.txt"},
                      ParseCase{"GET /docHTTP.html HTTP/1.1\r\n\r\n", true, "doc"},
                      ParseCase{"GET /a%20b HTTP/1.1\r\n\r\n", true, "a%20b"},
                      ParseCase{"GET /a b.txt HTTP/1.1\r\n\r\n", true, "a b.txt"},
                      ParseCase{"GET /sub/ HTTP/1.1\r\n\r\n", true, "sub/"},
                      ParseCase{"GET /caf\xC3\xA9.txt HTTP/1.1\r\n\r\n", true, "caf\xC3\xA9.txt"},
                      // Invalid UTF-8 is read as the replacement character, not passed on raw.
                      ParseCase{"GET /caf\xE9.txt HTTP/1.1\r\n\r\n", true, "caf\xEF\xBF\xBD.txt"},
                      // Positions count characters: the name starts five characters in.
                      ParseCase{"GET/\xC3\xA9x HTTP/1.1\r\n\r\n", true, "x"},
                      ParseCase{"get / HTTP/1.1\r\n\r\n", false, ""},
                      ParseCase{"HEAD / HTTP/1.1\r\n\r\n", false, ""},
                      ParseCase{"GET http://host/ HTTP/1.1\r\n\r\n", false, ""},
                      ParseCase{"\r\n\r\n", false, ""}));

// A requested name and whether isSafeRequestedFile should accept it.
struct SafetyCase {
    const char *name;
    bool safe;
};

class NameSafety : public ::testing::TestWithParam<SafetyCase>
{
};

TEST_P(NameSafety, RefusesEveryWayOut)
{
    EXPECT_EQ(isSafeRequestedFile(GetParam().name), GetParam().safe) << GetParam().name;
}

// Only a whole .. segment is refused, so ..a, a.., ... and the undecoded ..%2f pass. A leading
// slash, a drive letter with a colon, a .. between backslashes and control characters such as tab
// and newline are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Names, NameSafety,
    ::testing::Values(SafetyCase{"index.html", true}, SafetyCase{"a/b/c.txt", true},
                      SafetyCase{"..a", true}, SafetyCase{"a..", true}, SafetyCase{"...", true},
                      SafetyCase{"..%2f", true}, SafetyCase{"..", false}, SafetyCase{"../x", false},
                      SafetyCase{"a/../../x", false}, SafetyCase{"a/..", false},
                      SafetyCase{"/etc/passwd", false}, SafetyCase{"c:/x", false},
                      SafetyCase{"C:x", false}, SafetyCase{"a\\..\\x", false},
                      SafetyCase{"a\tb", false}, SafetyCase{"a\nb", false}));

// A valid four-byte sequence passes through untouched. A truncated sequence becomes one
// replacement for all of its bytes, while the overlong and surrogate forms become one replacement
// per byte: two bytes give two and three give three.
TEST(Utf8, InvalidSequencesBecomeOneReplacementEach)
{
    EXPECT_EQ(toValidUtf8("a\xF0\x9F\x98\x80z"), "a\xF0\x9F\x98\x80z");
    EXPECT_EQ(toValidUtf8("\xF0\x9F\x98z"), "\xEF\xBF\xBDz");                       // cut short
    EXPECT_EQ(toValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                 // overlong
    EXPECT_EQ(toValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // surrogate
}
