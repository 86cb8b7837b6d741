// Plain-text token streams, token output files and the token splitter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/core/TokenData.h"
#include "platform/host/core/TokenFileStream.h"

namespace {

// Reads in binary mode, so line ends are compared exactly as they were written.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PlainStreams, TextAndNumbersAsTheyAre)
{
    io::CToken_ostring out;
    out << AString(L"token");
    // From here on text goes out without quotes and nothing is put between the items, so 42
    // follows the text before it directly and the test writes its own blanks.
    out.Format(false);
    EXPECT_TRUE(out.IsPlain());
    out << L"\n a\t'b' " << AString(L"\u00e9\u4e2d") << 42 << L" " << -7 << L" " << 0.5 << L" " << 3.0 << L"\n";
    out.PlainText("raw\n");
    // The switch affects only what follows: the text after it is quoted again.
    out.Format(true);
    out << AString(L"x y");
    // A whole double keeps its decimal part: 3.0 does not become 3.
    EXPECT_EQ(std::wstring(out.Str()), L"'token'\n a\t'b' \u00e9\u4e2d42 -7 0.5 3.0\nraw\n'x y'");

    // Binary streams in plain mode give the same text.
    io::CToken_ostring binary(0, true);
    binary.Format(false);
    binary << L"\u00e9 " << 1;
    EXPECT_EQ(std::wstring(binary.Str()), L"\u00e9 1");
}

TEST(PlainStreams, ExtractionTakesTheRestOfTheInput)
{
    io::CToken_istring in(AString(L"first \n rest of\tthe text \u00e9\n"));
    AString word;
    in >> word;
    EXPECT_EQ(word, L"first");
    in.Format(false);
    AString rest;
    in >> rest;
    // The token read stopped right after "first", so the plain read begins with the blank before
    // the line end.
    EXPECT_EQ(rest, L" \n rest of\tthe text \u00e9\n");
    in >> rest;
    EXPECT_EQ(rest, L"");  // nothing left: an empty text
    // Reading at the end of the input is not a failure, so a caller cannot find the end through
    // fail().
    EXPECT_FALSE(in.fail());

    io::CToken_istring empty(AString(L""));
    empty.Format(false);
    empty >> rest;
    EXPECT_TRUE(rest.empty());
    EXPECT_FALSE(empty.fail());
}

TEST(TokenFileStream, WritesOnCloseOnly)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tokenfile_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "out.txt";
    const LongFileName name(AString::FromUTF8(file.string()));
    EXPECT_EQ(name.FilePath(), AString::FromUTF8(file.string()));
    {
        io::CToken_ostream out(name, io::CToken_ostream::kWriteText);
        out.Format(false);
        out << L"dropped";
        // A default position is the start, and going back there discards what was written:
        // "dropped" never reaches the file.
        out.Seek(io::CAbstract_stream_pos());
        out << L"kept " << 1 << L"\n";
        EXPECT_TRUE(out.Close());
        // Closing again is allowed and answers true as well.
        EXPECT_TRUE(out.Close());
        EXPECT_TRUE(out.IsClosed());
    }
    EXPECT_EQ(ReadFile(file), "kept 1\n");
    {
        // Abandoned without Close: the file stays as it was.
        io::CToken_ostream out(name, io::CToken_ostream::kWriteText);
        out.Format(false);
        out << L"never";
    }
    EXPECT_EQ(ReadFile(file), "kept 1\n");
    {
        io::CToken_ostream out(LongFileName(AString::FromUTF8((dir / "none" / "x").string())),
                               io::CToken_ostream::kWriteText);
        out << L"x";
        // The folder "none" does not exist. The failure is reported by Close, with a text in
        // GetError, so a caller that ignores the result would miss it.
        EXPECT_FALSE(out.Close());
        EXPECT_FALSE(out.GetError().empty());
    }
    {
        io::CToken_ostream out(name, io::CToken_ostream::kWriteText);  // tokens, as any stream
        // Without Format(false) the text is quoted and a blank separates it from the number.
        out << AString(L"a b") << 2;
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(ReadFile(file), "'a b' 2");
    std::filesystem::remove_all(dir);
}

TEST(TokenData, PiecesBetweenDelimiters)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* delimiters;
        std::vector<std::wstring> pieces;
    };
    // Each delimiter ends a piece, so there is one piece more than delimiters: "a\nb\n" gives "a",
    // "b" and an empty one, and an empty text gives one empty piece. Each character of the
    // delimiter text separates on its own, and with none the text stays whole.
    const Case cases[] = {
        {L"", L"\n", {L""}},
        {L"a", L"\n", {L"a"}},
        {L"a\nb\n", L"\n", {L"a", L"b", L""}},
        {L"\n\n", L"\n", {L"", L"", L""}},
        {L"a,b;c", L",;", {L"a", L"b", L"c"}},
        {L"a b", L"", {L"a b"}},
    };
    for (const Case& c : cases) {
        const TokenData data(c.text, c.delimiters);
        // A wrong count must stop the test here, before the loop uses it as its range.
        ASSERT_EQ(data.GetCount(), c.pieces.size()) << c.text;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(std::wstring(data.GetView(i)), c.pieces[i]);
            EXPECT_EQ(std::wstring(data.GetToken(i)), c.pieces[i]);
        }
        // An index just past the last piece gives an empty view.
        EXPECT_TRUE(data.GetView(c.pieces.size()).empty());
    }
}
